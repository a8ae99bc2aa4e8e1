// Stretched drawing: scale and stretch requests, their clipping, the span tables of the
// area-averaging resampler and the kernel that combines one column span with one row span.
#include "engine/transform/stretch.h"

#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/display/surfaces.h"
#include "engine/render/draw_queue.h"
#include "engine/texts.h"
#include "platform/platform.h"

namespace {

// ---- span tables ------------------------------------------------------------------------------

DDStretchSpan stretchColumns[DD_STRETCH_COLUMNS];
DDStretchSpan stretchRows[DD_STRETCH_ROWS];

// Tables for destinations wider or taller than the shared ones; made on the first such request
// and kept, so a later request of that size allocates nothing.
struct GrownTable {
    std::unique_ptr<DDStretchSpan[]> spans;
    int32_t capacity = 0;
};
GrownTable grownColumns;
GrownTable grownRows;

DDStretchSpan* SpansFor(int32_t count, DDStretchSpan* shared, int32_t sharedSize, GrownTable& grown) {
    if (count <= sharedSize) return shared;
    if (grown.capacity < count) {
        grown.spans.reset(new (std::nothrow) DDStretchSpan[static_cast<size_t>(count)]);
        grown.capacity = grown.spans ? count : 0;
    }
    return grown.spans.get();
}

// The shape every span of one axis shares.
struct AxisShape {
    int32_t shape;  // 0 Single, 1 Pair, 2 Run
    uint16_t first, middle, last;
    int32_t middleCount;
    int32_t covered;  // source pixels (rows) one span covers
};

AxisShape ShapeOfAxis(uint64_t extent, uint64_t sourceExtent) {
    const uint64_t h = (extent * 256) / sourceExtent;  // the weight of one whole source pixel
    AxisShape single{0, 256, 256, 256, 0, 1};
    if (sourceExtent <= extent) return single;

    // The footprint starts at the beginning of its first pixel, which counts whole.
    int64_t first = static_cast<int64_t>(h);
    int64_t n = static_cast<int64_t>((sourceExtent - extent) / extent);
    int64_t last = static_cast<int64_t>((((sourceExtent - extent) % extent) * 256) / sourceExtent);
    if (last == 0) {
        if (n == 0 || h == 0) return single;
        n -= 1;  // the footprint ends on a pixel boundary: its last whole pixel is the last pixel
        last = static_cast<int64_t>(h);
    }
    if (n == 0 || h == 0) {
        const int64_t c = 256 - first - last;
        last += c / 2;
        first += c - c / 2;
        return AxisShape{1, static_cast<uint16_t>(first), 256, static_cast<uint16_t>(last), 0, 2};
    }

    // A Run: hand the weight lost by rounding down back to the pixels.
    const int64_t c = 256 - (n * static_cast<int64_t>(h) + first + last);
    int64_t middle = static_cast<int64_t>(h);
    bool spread = true;
    if (c <= n && n < 2 * c) {
        // One more for every middle pixel overshoots by x, taken off the ends again -- unless
        // an end would go below zero (strong reductions), where the weights could no longer be
        // multiplied out in 16-bit lanes; then the loss is spread over the ends instead.
        const int64_t x = n - c;
        if (last - x / 2 >= 0 && first - (x - x / 2) >= 0) {
            middle = static_cast<int64_t>(h) + 1;
            last -= x / 2;
            first -= x - x / 2;
            spread = false;
        }
    }
    if (spread) {
        last += c / 2;
        first += c - c / 2;
    }
    return AxisShape{2, static_cast<uint16_t>(first), static_cast<uint16_t>(middle), static_cast<uint16_t>(last),
                     static_cast<int32_t>(n), static_cast<int32_t>(n + 2)};
}

void SetWeights(uint16_t (&lanes)[4], uint16_t weight) {
    for (uint16_t& lane : lanes) lane = weight;
}

constexpr int32_t kColumnKinds[3] = {DD_SPAN_SINGLE, DD_SPAN_COLUMN_PAIR, DD_SPAN_COLUMN_RUN};
constexpr int32_t kRowKinds[3] = {DD_SPAN_SINGLE, DD_SPAN_ROW_PAIR, DD_SPAN_ROW_RUN};

void BuildAxis(DDStretchSpan* spans, int32_t extent, int32_t sourceExtent, bool columns, uint32_t* firstPixel,
               int32_t stride, bool mirrored, int32_t bytesPerPixel) {
    const AxisShape shape = ShapeOfAxis(static_cast<uint64_t>(extent), static_cast<uint64_t>(sourceExtent));
    DDStretchSpan model{};
    model.spanKind = columns ? kColumnKinds[shape.shape] : kRowKinds[shape.shape];
    SetWeights(model.firstWeight, shape.first);
    SetWeights(model.middleWeight, shape.middle);
    SetWeights(model.lastWeight, shape.last);
    model.middleCount = shape.middleCount;
    if (columns) model.rowSkip = (stride - shape.covered) * bytesPerPixel;

    for (int32_t k = 0; k < extent; ++k) {
        // The first source pixel of footprint k; a mirrored axis shows the last footprint first.
        const int64_t q = static_cast<int64_t>((static_cast<uint64_t>(k) * static_cast<uint64_t>(sourceExtent)) /
                                               static_cast<uint64_t>(extent));
        DDStretchSpan& span = spans[mirrored ? extent - 1 - k : k];
        span = model;
        if (columns) {
            span.rowAddress = nullptr;
            span.columnOffset = static_cast<int32_t>(q * bytesPerPixel);
        } else {
            span.rowAddress = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(firstPixel) +
                                                          q * stride * bytesPerPixel);
            span.columnOffset = 0;
        }
    }
}

// ---- the pixel cases ---------------------------------------------------------------------------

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

struct StretchJob {
    const DDStretchSpan* columns;
    const DDStretchSpan* rows;
    int32_t dw, dh;
    uint32_t* destFirst;  // destination pixel (D.left, D.top)
    int32_t destStride;   // pixels
    ptrdiff_t sourceRowBytes;
    int32_t level;
};

#if defined(__SSE2__)
// Two destination pixels resampled side by side in the eight 16-bit lanes of one register, with
// the very same sums as Resample: every product and sum stays below 65536, so the lanes are exact.
bool stretchSimd = true;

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
#endif

// One routine per case and per kind of level: at full level (the usual one) a pixel is either
// kept or replaced, so that test is settled once per request rather than per pixel.
template <int Col, int Row, bool Full>
void StretchLoop(const StretchJob& job) {
    // Held in locals: the destination may be any memory, so the compiler would reload them.
    const DDStretchSpan* const columns = job.columns;
    const int32_t dw = job.dw, dh = job.dh, level = job.level, destStride = job.destStride;
    const ptrdiff_t rowBytes = job.sourceRowBytes;
    for (int32_t j = 0; j < dh; ++j) {
        const DDStretchSpan& r = job.rows[j];
        const auto* rowStart = reinterpret_cast<const uint8_t*>(r.rowAddress);
        uint32_t* out = job.destFirst + static_cast<ptrdiff_t>(j) * destStride;
        int32_t i = 0;
#if defined(__SSE2__)
        // Copies at full level, four pixels a step: a source word with alpha 0 keeps the destination.
        if constexpr (Col == 0 && Row == 0 && Full) {
            if (stretchSimd) {
                for (; i + 3 < dw; i += 4) {
                    const __m128i words = _mm_set_epi32(
                        static_cast<int>(Load(rowStart + columns[i + 3].columnOffset)),
                        static_cast<int>(Load(rowStart + columns[i + 2].columnOffset)),
                        static_cast<int>(Load(rowStart + columns[i + 1].columnOffset)),
                        static_cast<int>(Load(rowStart + columns[i].columnOffset)));
                    const __m128i keep = _mm_cmpeq_epi32(_mm_srli_epi32(words, 24), _mm_setzero_si128());
                    auto* at = reinterpret_cast<__m128i*>(out + i);
                    const __m128i old = _mm_loadu_si128(at);
                    _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, words)));
                }
            }
        }
        // Pairs of pixels in SSE2 lanes; levels outside 0..256 are left to the scalar path.
        if constexpr (!(Col == 0 && Row == 0 && Full)) {
            if (stretchSimd && IsLevel(level)) {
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
        }
#endif
        for (; i < dw; ++i) {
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
}

using StretchRoutine = void (*)(const StretchJob&);
// Indexed by (column kind + row kind) / 4.
constexpr StretchRoutine kStretchCasesFull[9] = {
    StretchLoop<0, 0, true>, StretchLoop<1, 0, true>, StretchLoop<2, 0, true>,
    StretchLoop<0, 1, true>, StretchLoop<1, 1, true>, StretchLoop<2, 1, true>,
    StretchLoop<0, 2, true>, StretchLoop<1, 2, true>, StretchLoop<2, 2, true>,
};
constexpr StretchRoutine kStretchCasesBlended[9] = {
    StretchLoop<0, 0, false>, StretchLoop<1, 0, false>, StretchLoop<2, 0, false>,
    StretchLoop<0, 1, false>, StretchLoop<1, 1, false>, StretchLoop<2, 1, false>,
    StretchLoop<0, 2, false>, StretchLoop<1, 2, false>, StretchLoop<2, 2, false>,
};

// The 32-bit pixels of a surface: an alpha surface's buffer, a display surface's lock (left
// locked, as by every kernel). Null for a surface with other pixels or none to offer.
uint32_t* Pixels32(DDSurface* surface) {
    if (surface->bitsPerPixel != 32) return nullptr;
    if (surface->kind == DD_KIND_ALPHA) return surface->alphaPixels;
    if (surface->kind == DD_KIND_DIRECTDRAW) {
        return static_cast<uint32_t*>(DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    return nullptr;
}

bool LiesInside(const DDRect& r, const DDSurface* surface) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= surface->width &&
           r.bottom <= surface->height;
}

bool Minimised(const DDSurface* source) {
    return source->context != nullptr && source->context->window != nullptr &&
           platform::IsIconic(source->context->window);
}

bool FitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

}  // namespace

int32_t DDSetStretchSimd(int32_t enabled) {
#if defined(__SSE2__)
    const int32_t previous = stretchSimd ? 1 : 0;
    stretchSimd = enabled == 1;
    return previous;
#else
    (void)enabled;
    return 0;
#endif
}

int32_t DDBuildStretchTables(DDStretchSpan* columns, DDStretchSpan* rows, int32_t dw, int32_t dh, int32_t sw,
                             int32_t sh, uint32_t* firstPixel, int32_t stride, int32_t mirrorX, int32_t mirrorY,
                             int32_t bytesPerPixel) {
    if (columns != nullptr && dw > 0 && sw > 0) {
        BuildAxis(columns, dw, sw, true, firstPixel, stride, mirrorX == 1, bytesPerPixel);
    }
    if (rows != nullptr && dh > 0 && sh > 0) {
        BuildAxis(rows, dh, sh, false, firstPixel, stride, mirrorY == 1, bytesPerPixel);
    }
    return 1;
}

int32_t DDStretchPixels(DDSurface* source, int32_t level, DDSurface* dest, const DDRect* destRect,
                        const DDRect* sourceRect, int32_t colorKey, int32_t mirrorX, int32_t mirrorY) {
    (void)colorKey;  // transparency is the alpha byte alone on this path
    if (source == nullptr || dest == nullptr || destRect == nullptr || sourceRect == nullptr) return 0;
    const DDRect d = *destRect;
    const DDRect s = *sourceRect;
    // Empty, reversed or outside: nothing this kernel could touch safely.
    if (!LiesInside(d, dest) || !LiesInside(s, source)) return 0;
    uint32_t* sourcePixels = Pixels32(source);
    uint32_t* destPixels = Pixels32(dest);
    if (sourcePixels == nullptr || destPixels == nullptr) return 0;

    const int32_t dw = d.right - d.left, dh = d.bottom - d.top;
    const int32_t sw = s.right - s.left, sh = s.bottom - s.top;
    DDStretchSpan* columns = SpansFor(dw, stretchColumns, DD_STRETCH_COLUMNS, grownColumns);
    DDStretchSpan* rows = SpansFor(dh, stretchRows, DD_STRETCH_ROWS, grownRows);
    if (columns == nullptr || rows == nullptr) return 0;

    const int32_t sourceStride = DDStride32(source->width);
    uint32_t* first = sourcePixels + static_cast<ptrdiff_t>(s.top) * sourceStride + s.left;
    DDBuildStretchTables(columns, rows, dw, dh, sw, sh, first, sourceStride, mirrorX, mirrorY, 4);

    const int32_t destStride = DDStride32(dest->width);
    StretchJob job{columns, rows, dw, dh,
                   destPixels + static_cast<ptrdiff_t>(d.top) * destStride + d.left, destStride,
                   static_cast<ptrdiff_t>(sourceStride) * 4, level};
    // Every span of an axis has the same shape, so the case is the same for the whole request.
    const int32_t pixelCase = (columns[0].spanKind + rows[0].spanKind) / 4;
    (level == 256 ? kStretchCasesFull : kStretchCasesBlended)[pixelCase](job);
    return 1;
}

int32_t DDClipStretchRect(const DDRect* bounds, DDRect* destRect, DDRect* sourceRect) {
    if (bounds == nullptr || destRect == nullptr || sourceRect == nullptr) return 0;
    const DDRect t = *bounds;
    const DDRect d0 = *destRect;
    const DDRect s0 = *sourceRect;
    if (d0.right < d0.left || d0.bottom < d0.top) return 0;  // a reversed rectangle is the caller's to normalise
    if (d0.left >= t.right || d0.right <= t.left || d0.top >= t.bottom || d0.bottom <= t.top) return 0;

    // Each clipped source edge is measured from the opposite, unclipped one, in 64 bits so that
    // far-off rectangles cannot overflow.
    const int64_t w = static_cast<int64_t>(d0.right) - d0.left;
    const int64_t h = static_cast<int64_t>(d0.bottom) - d0.top;
    const int64_t sw = static_cast<int64_t>(s0.right) - s0.left;
    const int64_t sh = static_cast<int64_t>(s0.bottom) - s0.top;
    DDRect d = d0, s = s0;
    if (d0.left < t.left) {
        s.left = static_cast<int32_t>(s0.right - ((static_cast<int64_t>(d0.right) - t.left) * sw) / w);
        d.left = t.left;
    }
    if (d0.right > t.right) {
        s.right = static_cast<int32_t>(s0.left + ((static_cast<int64_t>(t.right) - d0.left) * sw) / w);
        d.right = t.right;
    }
    if (d0.top < t.top) {
        s.top = static_cast<int32_t>(s0.bottom - ((static_cast<int64_t>(d0.bottom) - t.top) * sh) / h);
        d.top = t.top;
    }
    if (d0.bottom > t.bottom) {
        s.bottom = static_cast<int32_t>(s0.top + ((static_cast<int64_t>(t.bottom) - d0.top) * sh) / h);
        d.bottom = t.bottom;
    }
    *destRect = d;
    *sourceRect = s;
    // A visible part that maps to less than one source pixel draws nothing; when both sides are
    // clipped the two truncations can even cross, which means the same.
    return (d.left < d.right && d.top < d.bottom && s.left < s.right && s.top < s.bottom) ? 1 : 0;
}

int32_t DDStretchBltSurface(DDSurface* source, DDSurface* dest, const DDRect* destRect, int32_t percent,
                            const DDRect* sourceRect, int32_t colorKey, int32_t immediate) {
    if (source == nullptr || dest == nullptr || destRect == nullptr) return 0;
    if (Minimised(source)) return 0;
    if (DDCheckSurface(dest) == 0) return 0;
    if (DDCheckSurface(source) == 0) return 0;
    // The kernel reads and writes 32-bit pixels only; a request it could never draw fails here
    // rather than being reported as drawn.
    if (source->bitsPerPixel != 32 || dest->bitsPerPixel != 32) return 0;
    if (DDHasColorKey(source) == 0) colorKey = 0;

    DDRect s0{};
    if (sourceRect != nullptr) s0 = *sourceRect;
    else DDGetSurfaceRect(source, &s0, nullptr);
    // A source rectangle given reversed does not lie inside the source either.
    if (s0.right < s0.left || s0.bottom < s0.top) {
        DDMessage(kTextStretchSourceRect);
        return 0;
    }

    DDRect d = *destRect;
    int32_t mirrorX = 0, mirrorY = 0;
    if (d.right < d.left) {
        const int32_t swap = d.left;
        d.left = d.right;
        d.right = swap;
        mirrorX = 1;
    }
    if (d.bottom < d.top) {
        const int32_t swap = d.top;
        d.top = d.bottom;
        d.bottom = swap;
        mirrorY = 1;
    }

    // Clipped as if unmirrored; a mirrored axis then shows the reflected part of the source.
    const DDRect bounds{0, 0, dest->width, dest->height};
    DDRect s = s0;
    if (DDClipStretchRect(&bounds, &d, &s) == 0) return 1;
    if (mirrorX == 1) {
        const int32_t left = s0.left + s0.right - s.right;
        s.right = s0.left + s0.right - s.left;
        s.left = left;
    }
    if (mirrorY == 1) {
        const int32_t top = s0.top + s0.bottom - s.bottom;
        s.bottom = s0.top + s0.bottom - s.top;
        s.top = top;
    }

    if (s.left < 0 || s.right > source->width || s.top < 0 || s.bottom > source->height) {
        DDMessage(kTextStretchSourceRect);
        return 0;
    }

    const int32_t level = DDPercentToLevel(percent);
    if (immediate == 1) {
        DDStretchPixels(source, level, dest, &d, &s, colorKey, mirrorX, mirrorY);
    } else {
        DDQueueStretchBlt(source, level, dest, &d, &s, colorKey, mirrorX, mirrorY);  // a full queue drops it
    }
    return 1;
}

int32_t DDScaleBltSurface(DDSurface* source, DDSurface* dest, int32_t cx, int32_t cy, int32_t factor,
                          int32_t percent, const DDRect* sourceRect, int32_t colorKey, int32_t immediate) {
    if (source == nullptr) return 0;
    DDRect s{};
    if (sourceRect != nullptr) s = *sourceRect;
    else DDGetSurfaceRect(source, &s, nullptr);
    const int64_t w = static_cast<int64_t>(s.right) - s.left;
    const int64_t h = static_cast<int64_t>(s.bottom) - s.top;
    if (!FitsInt32(w) || !FitsInt32(h)) return 0;  // no surface is that large

    if (factor == 1024) {
        const int64_t x = cx - w / 2, y = cy - h / 2;
        if (FitsInt32(x) && FitsInt32(y)) {
            DDBltSurface(source, dest, static_cast<int32_t>(x), static_cast<int32_t>(y), percent, &s, colorKey,
                         immediate);
        }
        return 1;
    }

    const int64_t scaledW = (w * factor) >> 10;  // arithmetic: rounds toward minus infinity
    const int64_t scaledH = (h * factor) >> 10;
    if (scaledW == 0 || scaledH == 0) return 0;
    const int64_t left = cx - scaledW / 2, top = cy - scaledH / 2;
    const int64_t right = left + scaledW, bottom = top + scaledH;
    // A scaled image too large to be placed in coordinates is refused like an empty one.
    if (!FitsInt32(left) || !FitsInt32(top) || !FitsInt32(right) || !FitsInt32(bottom)) return 0;
    const DDRect d{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                   static_cast<int32_t>(bottom)};
    DDStretchBltSurface(source, dest, &d, percent, &s, colorKey, immediate);
    return 1;
}
