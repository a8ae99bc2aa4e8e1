// What every row file of the stretched kernel shares: the pixel arithmetic (spreading pixels into
// 16-bit lanes, the area-averaged resample of one destination pixel, the level blends), the plain
// loop over a run of one destination row (the whole row on the scalar path, what the wide loops
// leave over on the others), and the walk down a request's rows that makes a file's table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/transform/stretch.h"
#include "engine/transform/stretch_rows.h"

namespace stretch_pixels {

// A pixel's four bytes spread into 16-bit lanes: blue, red, green, alpha from the lowest lane.
// A lane holds any weighted sum of bytes whose weights add up to at most 256.
inline uint64_t Spread(uint32_t p) {
    return static_cast<uint64_t>(p & 0x00FF00FFu) | (static_cast<uint64_t>(p & 0xFF00FF00u) << 24);
}
// Each lane divided by 256 and rounded down.
inline uint64_t Shift8(uint64_t lanes) { return (lanes >> 8) & 0x00FF00FF00FF00FFull; }
inline uint32_t Gather(uint64_t lanes) {
    return static_cast<uint32_t>(lanes & 0x00FF00FFu) | static_cast<uint32_t>((lanes >> 24) & 0xFF00FF00u);
}

inline uint32_t Load(const uint8_t* at) {
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// One covered source row reduced to one value by the column span (lanes, each 0..255).
template <int Col>
inline uint64_t ReduceRow(const uint8_t* at, const DDStretchSpan& c) {
    if constexpr (Col == 0) {
        return Spread(Load(at));
    } else if constexpr (Col == 1) {
        return Shift8(c.firstWeight[0] * Spread(Load(at)) + c.lastWeight[0] * Spread(Load(at + 4)));
    } else {
        uint64_t middle = 0;
        const int32_t n = c.middleCount;
        for (int32_t k = 1; k <= n; ++k) middle += Spread(Load(at + 4 * k));
        return Shift8(c.firstWeight[0] * Spread(Load(at)) + c.middleWeight[0] * middle +
                      c.lastWeight[0] * Spread(Load(at + 4 * (n + 1))));
    }
}

// The resampled pixel: every covered row reduced and rounded down first, then weighted down the rows.
template <int Col, int Row>
inline uint32_t Resample(const uint8_t* at, const DDStretchSpan& c, const DDStretchSpan& r, ptrdiff_t rowBytes) {
    if constexpr (Row == 0) {
        return Gather(ReduceRow<Col>(at, c));
    } else if constexpr (Row == 1) {
        return Gather(Shift8(r.firstWeight[0] * ReduceRow<Col>(at, c) +
                             r.lastWeight[0] * ReduceRow<Col>(at + rowBytes, c)));
    } else {
        uint64_t middle = 0;
        const int32_t n = r.middleCount;
        for (int32_t k = 1; k <= n; ++k) middle += ReduceRow<Col>(at + k * rowBytes, c);
        return Gather(Shift8(r.firstWeight[0] * ReduceRow<Col>(at, c) + r.middleWeight[0] * middle +
                             r.lastWeight[0] * ReduceRow<Col>(at + (n + 1) * rowBytes, c)));
    }
}

// One byte of a blend: (src * srcWeight + dst * dstWeight) >> 8, held at the ends of the 16-bit
// range rather than wrapped when the sum leaves it.
inline uint32_t BlendByte(uint32_t src, uint32_t dst, int32_t srcWeight, int32_t dstWeight) {
    int64_t sum = static_cast<int64_t>(src) * srcWeight + static_cast<int64_t>(dst) * dstWeight;
    if (sum < 0) sum = 0;
    if (sum > 0xFFFF) sum = 0xFFFF;
    return static_cast<uint32_t>(sum) >> 8;
}

inline uint32_t BlendBytes(uint32_t src, uint32_t dst, int32_t srcWeight, int32_t dstWeight) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        out |= BlendByte((src >> shift) & 0xFFu, (dst >> shift) & 0xFFu, srcWeight, dstWeight) << shift;
    }
    return out;
}

// The same blend of all four bytes at once in 16-bit lanes, for weights where no lane can pass
// 16 bits: both weights 0..256 and src * srcWeight + 255 * dstWeight at most 65535.
inline uint32_t BlendLanes(uint32_t src, uint32_t dst, uint32_t srcWeight, uint32_t dstWeight) {
    return Gather(Shift8(Spread(src) * srcWeight + Spread(dst) * dstWeight));
}

inline bool IsLevel(int32_t level) { return level >= 0 && level <= 256; }

// The level blend: (src * a + dst * (256 - a)) >> 8 for each byte.
inline uint32_t BlendLevel(uint32_t s, uint32_t d, int32_t level) {
    if (IsLevel(level)) return BlendLanes(s, d, static_cast<uint32_t>(level), static_cast<uint32_t>(256 - level));
    return BlendBytes(s, d, level, 256 - level);
}

// The source pixel itself (one source pixel covers the destination pixel): alpha 0 is transparent.
[[gnu::always_inline]] inline uint32_t BlendCopied(uint32_t s, uint32_t d, int32_t level) {
    if ((s >> 24) == 0) return d;
    if (level == 256) return s;
    return BlendLevel(s, d, level);
}

// An averaged pixel: its alpha is the share of the footprint that is covered.
[[gnu::always_inline]] inline uint32_t BlendAveraged(uint32_t p, uint32_t d, int32_t level) {
    const uint32_t coverage = p >> 24;
    if (level == 256) return coverage < 128 ? d : p;
    if (coverage == 255) return BlendLevel(p, d, level);
    if (coverage == 0) return d;
    const int32_t t = static_cast<int32_t>((static_cast<int64_t>(coverage) * level) / 255);
    // Colour bytes not above the coverage (what averaging 0-or-opaque pixels gives) keep every
    // lane inside 16 bits; anything else takes the held path.
    if (IsLevel(level) && (p & 0xFFu) <= coverage && ((p >> 8) & 0xFFu) <= coverage &&
        ((p >> 16) & 0xFFu) <= coverage) {
        return BlendLanes(p, d, static_cast<uint32_t>(level), static_cast<uint32_t>(256 - t));
    }
    return BlendBytes(p, d, level, 256 - t);
}

// Destination pixels from..to-1 of one row: the row span `r`, its first covered source row at
// rowStart, `out` the row's pixel 0.
template <int Col, int Row, bool Full>
[[gnu::always_inline]] inline void StretchRun(uint32_t* out, const uint8_t* rowStart, const DDStretchSpan* columns,
                                              int32_t from, int32_t to, const DDStretchSpan& r, ptrdiff_t rowBytes,
                                              int32_t level) {
    for (int32_t i = from; i < to; ++i) {
        const DDStretchSpan& c = columns[i];
        const uint8_t* at = rowStart + c.columnOffset;
        if constexpr (Col == 0 && Row == 0) {
            const uint32_t s = Load(at);
            if constexpr (Full) {
                if ((s >> 24) != 0) out[i] = s;
            } else {
                out[i] = BlendCopied(s, out[i], level);
            }
        } else {
            const uint32_t p = Resample<Col, Row>(at, c, r, rowBytes);
            if constexpr (Full) {
                if ((p >> 24) >= 128) out[i] = p;
            } else {
                out[i] = BlendAveraged(p, out[i], level);
            }
        }
    }
}

// A whole request, top down: Rows<Col, Row, Full>::Draw(out, rowStart, columns, dw, r, rowBytes,
// level) for each destination row, with `out` the row's pixel 0, `rowStart` its first covered
// source row and `r` its row span.
template <template <int, int, bool> class Rows, int Col, int Row, bool Full>
void RunRequest(const DDStretchJob& job) {
    // Held in locals: the destination may be any memory, so the compiler would reload them.
    const DDStretchSpan* const columns = job.columns;
    const DDStretchSpan* const rows = job.rows;
    uint32_t* const destFirst = job.destFirst;
    const int32_t dw = job.dw, dh = job.dh, level = job.level, destStride = job.destStride;
    const ptrdiff_t rowBytes = job.sourceRowBytes;
    for (int32_t j = 0; j < dh; ++j) {
        const DDStretchSpan& r = rows[j];
        Rows<Col, Row, Full>::Draw(destFirst + static_cast<ptrdiff_t>(j) * destStride,
                                   reinterpret_cast<const uint8_t*>(r.rowAddress), columns, dw, r, rowBytes, level);
    }
}

// The table of a row file, one RunRequest per pixel case and kind of level.
template <template <int, int, bool> class Rows>
constexpr DDStretchRows RowsTable() {
    return {{RunRequest<Rows, 0, 0, true>, RunRequest<Rows, 1, 0, true>, RunRequest<Rows, 2, 0, true>,
             RunRequest<Rows, 0, 1, true>, RunRequest<Rows, 1, 1, true>, RunRequest<Rows, 2, 1, true>,
             RunRequest<Rows, 0, 2, true>, RunRequest<Rows, 1, 2, true>, RunRequest<Rows, 2, 2, true>},
            {RunRequest<Rows, 0, 0, false>, RunRequest<Rows, 1, 0, false>, RunRequest<Rows, 2, 0, false>,
             RunRequest<Rows, 0, 1, false>, RunRequest<Rows, 1, 1, false>, RunRequest<Rows, 2, 1, false>,
             RunRequest<Rows, 0, 2, false>, RunRequest<Rows, 1, 2, false>, RunRequest<Rows, 2, 2, false>}};
}

}  // namespace stretch_pixels
