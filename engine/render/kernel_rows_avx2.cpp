// The row loops in AVX2: eight pixels per step. Compiled for AVX2 function by function (the rest
// of the program stays plain x86-64) and used only when the processor reports AVX2. A row's ends
// are whole steps too, masked or overlapping, so that short rows do not fall back to one pixel at
// a time; rows shorter than a step go through the plain loops.
#if defined(__x86_64__)

#include <immintrin.h>

#include "engine/render/kernel_rows.h"
#include "engine/transform/stretch_rows.h"

#define KAMORIN_AVX2 __attribute__((target("avx2")))

namespace {

// How many leading elements of a row lie before its first 32-byte boundary; the whole steps start
// there, so that no store of theirs crosses a cache line (such a store costs about two).
template <typename T>
inline int32_t Head(const T* dest, int32_t count) {
    int32_t misaligned = static_cast<int32_t>((reinterpret_cast<uintptr_t>(dest) & 31) / sizeof(T));
    int32_t head = misaligned == 0 ? 0 : static_cast<int32_t>(32 / sizeof(T)) - misaligned;
    return head < count ? head : (count > 0 ? count : 0);
}

KAMORIN_AVX2 inline __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
KAMORIN_AVX2 inline void Store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Partial steps at either end of a row: a full eight-pixel step whose masked lanes store back
// the destination as it stands. Lanes from `first` on are kept:
KAMORIN_AVX2 inline __m256i KeepFrom(int32_t first) {
    return _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(first - 1));
}
// and lanes before `end`:
KAMORIN_AVX2 inline __m256i KeepBefore(int32_t end) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(end), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Per byte (s * a + d * (256 - a)) >> 8 in 16-bit lanes (every sum is at most 255 * 256). The
// unpacks and the pack both work inside each 128-bit half, so the pixel order is kept.
KAMORIN_AVX2 inline __m256i Blend(__m256i s, __m256i d, __m256i wa, __m256i wd) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), wa),
                                  _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), wd));
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), wa),
                                  _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), wd));
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

// With the colour's share c * a already in 16-bit lanes.
KAMORIN_AVX2 inline __m256i BlendOver(__m256i ca, __m256i d, __m256i wd) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = _mm256_add_epi16(ca, _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), wd));
    __m256i hi = _mm256_add_epi16(ca, _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), wd));
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

struct KeyedRow {
    __m256i orMask, key, wa, wd;
};

// Eight pixels of a keyed copy (blend = false) or blend; `keep` lanes stay as they are.
template <bool blend>
KAMORIN_AVX2 inline void KeyedStep(uint32_t* dest, const uint32_t* source, const KeyedRow& row, __m256i keep) {
    __m256i s = _mm256_or_si256(Load(source), row.orMask);
    __m256i skip = _mm256_or_si256(_mm256_cmpeq_epi32(s, row.key), keep);
    __m256i d = Load(dest);
    __m256i out = blend ? Blend(s, d, row.wa, row.wd) : s;
    Store(dest, _mm256_blendv_epi8(out, d, skip));
}

// A row of at least eight pixels: a partial step up to the first 32-byte boundary, whole
// aligned steps, and a partial step over the last eight pixels for what is left.
//
// The first and the last step overlap the whole steps next to them. When the source and the
// destination rows do not share memory, both read their destination before any step stores, work
// on all eight lanes and store after the whole steps (the lanes they share with those get the same
// words again): a read of words that a store covered only in part waits until that store reaches
// the cache, which costs about as much as a whole short row.
template <bool blend>
KAMORIN_AVX2 inline __m256i KeyedLanes(const uint32_t* source, __m256i d, const KeyedRow& row) {
    const __m256i s = _mm256_or_si256(Load(source), row.orMask);
    const __m256i out = blend ? Blend(s, d, row.wa, row.wd) : s;
    return _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(s, row.key));
}

template <bool blend>
KAMORIN_AVX2 inline void KeyedRowLoop(uint32_t* dest, const uint32_t* source, int32_t count, const KeyedRow& row) {
    const int32_t head = Head(dest, count);
    const int32_t whole = head + (count - head) / 8 * 8;
    if (dest + count <= source || source + count <= dest) {
        const __m256i headDest = Load(dest), tailDest = Load(dest + count - 8);
        for (int32_t i = head; i < whole; i += 8) KeyedStep<blend>(dest + i, source + i, row, _mm256_setzero_si256());
        if (head > 0) Store(dest, KeyedLanes<blend>(source, headDest, row));
        if (whole < count) Store(dest + count - 8, KeyedLanes<blend>(source + count - 8, tailDest, row));
        return;
    }
    if (head > 0) KeyedStep<blend>(dest, source, row, KeepFrom(head));
    for (int32_t i = head; i < whole; i += 8) KeyedStep<blend>(dest + i, source + i, row, _mm256_setzero_si256());
    if (whole < count) KeyedStep<blend>(dest + count - 8, source + count - 8, row, KeepBefore(8 - (count - whole)));
}

KAMORIN_AVX2 void CopyKeyed(uint32_t* dest, const uint32_t* source, int32_t count, uint32_t orMask,
                            uint32_t key) {
    if (count < 8) return kDDRowKernelsScalar.copyKeyed(dest, source, count, orMask, key);
    const KeyedRow row{_mm256_set1_epi32(static_cast<int32_t>(orMask)), _mm256_set1_epi32(static_cast<int32_t>(key)),
                       _mm256_setzero_si256(), _mm256_setzero_si256()};
    KeyedRowLoop<false>(dest, source, count, row);
}

KAMORIN_AVX2 void BlendKeyed(uint32_t* dest, const uint32_t* source, int32_t count, uint32_t orMask, uint32_t key,
                             int32_t level) {
    if (count < 8) return kDDRowKernelsScalar.blendKeyed(dest, source, count, orMask, key, level);
    const KeyedRow row{_mm256_set1_epi32(static_cast<int32_t>(orMask)), _mm256_set1_epi32(static_cast<int32_t>(key)),
                       _mm256_set1_epi16(static_cast<int16_t>(level)),
                       _mm256_set1_epi16(static_cast<int16_t>(256 - level))};
    KeyedRowLoop<true>(dest, source, count, row);
}

// Fills may store a pixel twice: the ends of the row are whole unaligned steps over its first
// and last eight pixels.
KAMORIN_AVX2 void Fill32(uint32_t* dest, int32_t count, uint32_t word) {
    if (count < 8) return kDDRowKernelsScalar.fill32(dest, count, word);
    const __m256i v = _mm256_set1_epi32(static_cast<int32_t>(word));
    Store(dest, v);
    int32_t i = Head(dest, count);
    for (; i + 8 <= count; i += 8) Store(dest + i, v);
    Store(dest + count - 8, v);
}

KAMORIN_AVX2 inline void BlendFillStep(uint32_t* dest, __m256i ca, __m256i wd, __m256i keep) {
    __m256i d = Load(dest);
    Store(dest, _mm256_blendv_epi8(BlendOver(ca, d, wd), d, keep));
}

KAMORIN_AVX2 void BlendFill32(uint32_t* dest, int32_t count, uint32_t word, int32_t level) {
    if (count < 8) return kDDRowKernelsScalar.blendFill32(dest, count, word, level);
    const __m256i wa = _mm256_set1_epi16(static_cast<int16_t>(level));
    const __m256i wd = _mm256_set1_epi16(static_cast<int16_t>(256 - level));
    // The colour's share is the same for every pixel: c * a per channel, once.
    const __m256i ca = _mm256_mullo_epi16(
        _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int32_t>(word)), _mm256_setzero_si256()), wa);
    int32_t i = Head(dest, count);
    if (i > 0) BlendFillStep(dest, ca, wd, KeepFrom(i));
    for (; i + 8 <= count; i += 8) BlendFillStep(dest + i, ca, wd, _mm256_setzero_si256());
    if (i < count) BlendFillStep(dest + count - 8, ca, wd, KeepBefore(8 - (count - i)));
}

KAMORIN_AVX2 void Fill16(uint16_t* dest, int32_t count, uint16_t word) {
    if (count < 16) return kDDRowKernelsScalar.fill16(dest, count, word);
    const __m256i v = _mm256_set1_epi16(static_cast<int16_t>(word));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest), v);
    int32_t i = Head(dest, count);
    for (; i + 16 <= count; i += 16) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + count - 16), v);
}

// The 5-6-5 word of each pixel in the low half of its 32-bit lane.
KAMORIN_AVX2 inline __m256i Pack565(__m256i p) {
    __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 8), _mm256_set1_epi32(0xF800));
    __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 5), _mm256_set1_epi32(0x07E0));
    __m256i b = _mm256_and_si256(_mm256_srli_epi32(p, 3), _mm256_set1_epi32(0x001F));
    return _mm256_or_si256(_mm256_or_si256(r, g), b);
}

KAMORIN_AVX2 inline void To565Step(uint16_t* dest, const uint32_t* source) {
    // The pack interleaves the two halves; the permute puts the pixels back in order.
    __m256i packed = _mm256_packus_epi32(Pack565(Load(source)), Pack565(Load(source + 8)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest), _mm256_permute4x64_epi64(packed, 0xD8));
}

// The back surface is never the work surface, so a pixel may be converted twice: the ends of the
// row are whole unaligned steps over its first and last sixteen pixels.
KAMORIN_AVX2 void To565(uint16_t* dest, const uint32_t* source, int32_t count) {
    if (count < 16) return kDDRowKernelsScalar.to565(dest, source, count);
    To565Step(dest, source);
    int32_t i = Head(dest, count);
    for (; i + 16 <= count; i += 16) To565Step(dest + i, source + i);
    To565Step(dest + count - 16, source + count - 16);
}

KAMORIN_AVX2 void DibRow(uint32_t* dest, const uint8_t* source, int32_t count, int32_t half) {
    // Each half takes four three-byte pixels from a 16-byte load and spreads them to words.
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m256i halfMask = _mm256_set1_epi32(0x007F7F7F);
    int32_t i = Head(dest, count);
    kDDRowKernelsScalar.dibRow(dest, source, i, half);
    // The second load reads 16 bytes from pixel i + 4, four bytes past pixel i + 7: the step runs
    // only while two more pixels of the row follow it.
    for (; i + 10 <= count; i += 8) {
        const uint8_t* p = source + 3 * i;
        __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 12),
                                            reinterpret_cast<const __m128i*>(p));
        __m256i words = _mm256_shuffle_epi8(bytes, spread);
        if (half != 0) words = _mm256_and_si256(_mm256_srli_epi32(words, 1), halfMask);
        _mm256_store_si256(reinterpret_cast<__m256i*>(dest + i), _mm256_or_si256(words, opaque));
    }
    kDDRowKernelsScalar.dibRow(dest + i, source + 3 * i, count - i, half);
}

}  // namespace

const DDRowKernels kDDRowKernelsAvx2 = {CopyKeyed, BlendKeyed, Fill32, BlendFill32, Fill16, To565, DibRow,
                                        &kDDStretchRowsSse2};

#endif
