// The stretched kernel's rows in SSE2 (present on every x86-64 processor): copies at full level
// four pixels a step, every other case two destination pixels side by side in the eight 16-bit
// lanes of one register, with the very same sums as the plain path: every product and sum stays
// below 65536, so the lanes are exact. What a row leaves over, and levels outside 0..256, go
// through the plain loop.
#if defined(__x86_64__)

#include <emmintrin.h>

#include "engine/transform/stretch_pixels.h"
#include "engine/transform/stretch_rows.h"

namespace {

using stretch_pixels::IsLevel;
using stretch_pixels::Load;

inline __m128i LanesOfTwo(const uint8_t* a, const uint8_t* b) {
    const __m128i words = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(Load(a))),
                                             _mm_cvtsi32_si128(static_cast<int>(Load(b))));
    return _mm_unpacklo_epi8(words, _mm_setzero_si128());
}

// The four-times-stored weights of two spans, one span per half.
inline __m128i WeightsOfTwo(const uint16_t (&a)[4], const uint16_t (&b)[4]) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
}

struct ColumnWeights {
    __m128i first, middle, last;
    int32_t middleCount;
};

template <int Col>
inline __m128i ReduceRowOfTwo(const uint8_t* a, const uint8_t* b, const ColumnWeights& w) {
    if constexpr (Col == 0) {
        return LanesOfTwo(a, b);
    } else if constexpr (Col == 1) {
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(LanesOfTwo(a, b), w.first),
                                          _mm_mullo_epi16(LanesOfTwo(a + 4, b + 4), w.last));
        return _mm_srli_epi16(sum, 8);
    } else {
        const int32_t n = w.middleCount;
        __m128i middle = _mm_setzero_si128();
        for (int32_t k = 1; k <= n; ++k) middle = _mm_add_epi16(middle, LanesOfTwo(a + 4 * k, b + 4 * k));
        __m128i sum = _mm_mullo_epi16(LanesOfTwo(a, b), w.first);
        sum = _mm_add_epi16(sum, _mm_mullo_epi16(middle, w.middle));
        sum = _mm_add_epi16(sum, _mm_mullo_epi16(LanesOfTwo(a + 4 * (n + 1), b + 4 * (n + 1)), w.last));
        return _mm_srli_epi16(sum, 8);
    }
}

// The resampled pixels of two destination pixels, each channel in a 16-bit lane (0..255).
template <int Col, int Row>
inline __m128i ResampleTwo(const uint8_t* a, const uint8_t* b, const ColumnWeights& w, const DDStretchSpan& r,
                           ptrdiff_t rowBytes) {
    if constexpr (Row == 0) {
        return ReduceRowOfTwo<Col>(a, b, w);
    } else {
        const __m128i first = WeightsOfTwo(r.firstWeight, r.firstWeight);
        const __m128i last = WeightsOfTwo(r.lastWeight, r.lastWeight);
        __m128i lanes;
        if constexpr (Row == 1) {
            lanes = _mm_add_epi16(_mm_mullo_epi16(ReduceRowOfTwo<Col>(a, b, w), first),
                                  _mm_mullo_epi16(ReduceRowOfTwo<Col>(a + rowBytes, b + rowBytes, w), last));
        } else {
            const int32_t n = r.middleCount;
            __m128i middle = _mm_setzero_si128();
            for (int32_t k = 1; k <= n; ++k) {
                middle = _mm_add_epi16(middle, ReduceRowOfTwo<Col>(a + k * rowBytes, b + k * rowBytes, w));
            }
            lanes = _mm_mullo_epi16(ReduceRowOfTwo<Col>(a, b, w), first);
            lanes = _mm_add_epi16(lanes, _mm_mullo_epi16(middle, WeightsOfTwo(r.middleWeight, r.middleWeight)));
            lanes = _mm_add_epi16(lanes, _mm_mullo_epi16(
                                             ReduceRowOfTwo<Col>(a + (n + 1) * rowBytes, b + (n + 1) * rowBytes, w), last));
        }
        return _mm_srli_epi16(lanes, 8);
    }
}

// Each pixel's alpha lane copied into its other three lanes.
inline __m128i AlphaOfTwo(__m128i lanes) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xFF), 0xFF); }

// BlendCopied for two pixels at a level 0..255.
inline __m128i BlendCopiedTwo(__m128i s, __m128i d, __m128i level, __m128i rest) {
    const __m128i out = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, level), _mm_mullo_epi16(d, rest)), 8);
    const __m128i keep = _mm_cmpeq_epi16(AlphaOfTwo(s), _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out));
}

// BlendAveraged for two pixels at a level 0..255: t = coverage * level / 255 (exactly, by the
// multiply-high by 0x8081 and a shift), a saturating sum where the scalar path holds it at the
// top, and the destination kept where nothing is covered. Full coverage gives t = level, the
// plain level blend.
inline __m128i BlendAveragedTwo(__m128i p, __m128i d, __m128i level) {
    const __m128i coverage = AlphaOfTwo(p);
    const __m128i t = _mm_srli_epi16(
        _mm_mulhi_epu16(_mm_mullo_epi16(coverage, level), _mm_set1_epi16(static_cast<int16_t>(0x8081))), 7);
    const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(256), t);
    const __m128i out = _mm_srli_epi16(_mm_adds_epu16(_mm_mullo_epi16(p, level), _mm_mullo_epi16(d, rest)), 8);
    const __m128i keep = _mm_cmpeq_epi16(coverage, _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out));
}

inline __m128i LoadTwo(const uint32_t* at) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), _mm_setzero_si128());
}
inline void StoreTwo(uint32_t* at, __m128i lanes) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(lanes, lanes));
}

// One destination row: the wide loop, then the plain one for what it leaves over.
template <int Col, int Row, bool Full>
struct WideRows {
    [[gnu::always_inline]] static void Draw(uint32_t* out, const uint8_t* rowStart, const DDStretchSpan* columns,
                                            int32_t dw, const DDStretchSpan& r, ptrdiff_t rowBytes, int32_t level) {
        int32_t i = 0;
        if constexpr (Col == 0 && Row == 0 && Full) {
            // Copies at full level, four pixels a step: a source word with alpha 0 keeps the destination.
            for (; i + 3 < dw; i += 4) {
                const __m128i words = _mm_set_epi32(static_cast<int>(Load(rowStart + columns[i + 3].columnOffset)),
                                                    static_cast<int>(Load(rowStart + columns[i + 2].columnOffset)),
                                                    static_cast<int>(Load(rowStart + columns[i + 1].columnOffset)),
                                                    static_cast<int>(Load(rowStart + columns[i].columnOffset)));
                const __m128i keep = _mm_cmpeq_epi32(_mm_srli_epi32(words, 24), _mm_setzero_si128());
                auto* at = reinterpret_cast<__m128i*>(out + i);
                const __m128i old = _mm_loadu_si128(at);
                _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, words)));
            }
        } else if (IsLevel(level)) {
            // Pairs of pixels in SSE2 lanes.
            const __m128i levelLanes = _mm_set1_epi16(static_cast<int16_t>(level));
            const __m128i restLanes = _mm_set1_epi16(static_cast<int16_t>(256 - level));
            for (; i + 1 < dw; i += 2) {
                const DDStretchSpan& c0 = columns[i];
                const DDStretchSpan& c1 = columns[i + 1];
                if constexpr (Col == 0 && Row == 0) {
                    StoreTwo(out + i, BlendCopiedTwo(LanesOfTwo(rowStart + c0.columnOffset, rowStart + c1.columnOffset),
                                                     LoadTwo(out + i), levelLanes, restLanes));
                } else {
                    if (c0.middleCount != c1.middleCount) break;  // never within one table; kept exact anyway
                    const ColumnWeights w{WeightsOfTwo(c0.firstWeight, c1.firstWeight),
                                          WeightsOfTwo(c0.middleWeight, c1.middleWeight),
                                          WeightsOfTwo(c0.lastWeight, c1.lastWeight), c0.middleCount};
                    const __m128i p =
                        ResampleTwo<Col, Row>(rowStart + c0.columnOffset, rowStart + c1.columnOffset, w, r, rowBytes);
                    if constexpr (Full) {
                        const __m128i packed = _mm_packus_epi16(p, p);
                        const auto p0 = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
                        const auto p1 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4)));
                        if ((p0 >> 24) >= 128) out[i] = p0;
                        if ((p1 >> 24) >= 128) out[i + 1] = p1;
                    } else {
                        StoreTwo(out + i, BlendAveragedTwo(p, LoadTwo(out + i), levelLanes));
                    }
                }
            }
        }
        stretch_pixels::StretchRun<Col, Row, Full>(out, rowStart, columns, i, dw, r, rowBytes, level);
    }
};

}  // namespace

const DDStretchRows kDDStretchRowsSse2 = stretch_pixels::RowsTable<WideRows>();

#endif
