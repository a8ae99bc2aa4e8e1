// The row loops in SSE2 (present on every x86-64 processor): four pixels per step, the four
// channels of a pixel in 16-bit lanes for the blends. The pixels before a row's first 16-byte
// boundary and the last ones that do not fill a step go through the plain loops, so every wide
// store is aligned and none reaches past the row.
#if defined(__x86_64__)

#include <emmintrin.h>

#include "engine/render/kernel_rows.h"
#include "engine/transform/stretch_rows.h"

namespace {

// How many leading elements of a row go one at a time so that the wide stores that follow land on
// 16-byte boundaries.
template <typename T>
inline int32_t Head(const T* dest, int32_t count) {
    int32_t misaligned = static_cast<int32_t>((reinterpret_cast<uintptr_t>(dest) & 15) / sizeof(T));
    int32_t head = misaligned == 0 ? 0 : static_cast<int32_t>(16 / sizeof(T)) - misaligned;
    return head < count ? head : (count > 0 ? count : 0);
}

inline __m128i LoadU(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Load(const uint32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }

// Per byte (s * a + d * (256 - a)) >> 8 with the weights held in 16-bit lanes; every sum fits
// 16 bits since it is at most 255 * 256.
inline __m128i Blend(__m128i s, __m128i d, __m128i wa, __m128i wd) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), wa),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), wd));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), wa),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), wd));
    return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

// skip ? d : s
inline __m128i Select(__m128i skip, __m128i d, __m128i s) {
    return _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, s));
}

void CopyKeyed(uint32_t* dest, const uint32_t* source, int32_t count, uint32_t orMask, uint32_t key) {
    const __m128i vor = _mm_set1_epi32(static_cast<int32_t>(orMask));
    const __m128i vkey = _mm_set1_epi32(static_cast<int32_t>(key));
    int32_t i = Head(dest, count);
    kDDRowKernelsScalar.copyKeyed(dest, source, i, orMask, key);
    for (; i + 4 <= count; i += 4) {
        __m128i s = _mm_or_si128(LoadU(source + i), vor);
        __m128i skip = _mm_cmpeq_epi32(s, vkey);
        // With no keyed pixel in the step the destination need not be read.
        Store(dest + i, _mm_movemask_epi8(skip) == 0 ? s : Select(skip, Load(dest + i), s));
    }
    kDDRowKernelsScalar.copyKeyed(dest + i, source + i, count - i, orMask, key);
}

void BlendKeyed(uint32_t* dest, const uint32_t* source, int32_t count, uint32_t orMask, uint32_t key,
                int32_t level) {
    const __m128i vor = _mm_set1_epi32(static_cast<int32_t>(orMask));
    const __m128i vkey = _mm_set1_epi32(static_cast<int32_t>(key));
    const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(level));
    const __m128i wd = _mm_set1_epi16(static_cast<int16_t>(256 - level));
    int32_t i = Head(dest, count);
    kDDRowKernelsScalar.blendKeyed(dest, source, i, orMask, key, level);
    for (; i + 4 <= count; i += 4) {
        __m128i s = _mm_or_si128(LoadU(source + i), vor);
        __m128i skip = _mm_cmpeq_epi32(s, vkey);
        __m128i d = Load(dest + i);
        Store(dest + i, Select(skip, d, Blend(s, d, wa, wd)));
    }
    kDDRowKernelsScalar.blendKeyed(dest + i, source + i, count - i, orMask, key, level);
}

void Fill32(uint32_t* dest, int32_t count, uint32_t word) {
    const __m128i v = _mm_set1_epi32(static_cast<int32_t>(word));
    int32_t i = Head(dest, count);
    kDDRowKernelsScalar.fill32(dest, i, word);
    for (; i + 8 <= count; i += 8) {
        Store(dest + i, v);
        Store(dest + i + 4, v);
    }
    if (i + 4 <= count) {
        Store(dest + i, v);
        i += 4;
    }
    kDDRowKernelsScalar.fill32(dest + i, count - i, word);
}

void BlendFill32(uint32_t* dest, int32_t count, uint32_t word, int32_t level) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(level));
    const __m128i wd = _mm_set1_epi16(static_cast<int16_t>(256 - level));
    // The colour's share is the same for every pixel: c * a per channel, once.
    const __m128i ca = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int32_t>(word)), zero), wa);
    int32_t i = Head(dest, count);
    kDDRowKernelsScalar.blendFill32(dest, i, word, level);
    for (; i + 4 <= count; i += 4) {
        __m128i d = Load(dest + i);
        __m128i lo = _mm_add_epi16(ca, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), wd));
        __m128i hi = _mm_add_epi16(ca, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), wd));
        Store(dest + i, _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
    kDDRowKernelsScalar.blendFill32(dest + i, count - i, word, level);
}

void Fill16(uint16_t* dest, int32_t count, uint16_t word) {
    const __m128i v = _mm_set1_epi16(static_cast<int16_t>(word));
    int32_t i = Head(dest, count);
    kDDRowKernelsScalar.fill16(dest, i, word);
    for (; i + 16 <= count; i += 16) {
        _mm_store_si128(reinterpret_cast<__m128i*>(dest + i), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(dest + i + 8), v);
    }
    if (i + 8 <= count) {
        _mm_store_si128(reinterpret_cast<__m128i*>(dest + i), v);
        i += 8;
    }
    kDDRowKernelsScalar.fill16(dest + i, count - i, word);
}

// The 5-6-5 word of each pixel in the upper half of its 32-bit lane, so that an arithmetic
// shift and a signed pack give exactly its 16 bits.
inline __m128i Pack565High(__m128i p) {
    __m128i r = _mm_and_si128(_mm_slli_epi32(p, 8), _mm_set1_epi32(static_cast<int32_t>(0xF8000000u)));
    __m128i g = _mm_and_si128(_mm_slli_epi32(p, 11), _mm_set1_epi32(0x07E00000));
    __m128i b = _mm_and_si128(_mm_slli_epi32(p, 13), _mm_set1_epi32(0x001F0000));
    return _mm_srai_epi32(_mm_or_si128(_mm_or_si128(r, g), b), 16);
}

void To565(uint16_t* dest, const uint32_t* source, int32_t count) {
    int32_t i = Head(dest, count);
    kDDRowKernelsScalar.to565(dest, source, i);
    for (; i + 8 <= count; i += 8) {
        __m128i lo = Pack565High(LoadU(source + i));
        __m128i hi = Pack565High(LoadU(source + i + 4));
        _mm_store_si128(reinterpret_cast<__m128i*>(dest + i), _mm_packs_epi32(lo, hi));
    }
    kDDRowKernelsScalar.to565(dest + i, source + i, count - i);
}

// The picture row has no SSE2 form worth having (three-byte pixels need byte shuffles).
void DibRow(uint32_t* dest, const uint8_t* source, int32_t count, int32_t half) {
    kDDRowKernelsScalar.dibRow(dest, source, count, half);
}

}  // namespace

const DDRowKernels kDDRowKernelsSse2 = {CopyKeyed, BlendKeyed, Fill32, BlendFill32, Fill16, To565, DibRow,
                                        &kDDStretchRowsSse2};

#endif
