// The row loops in AVX2: eight pixels per step. Compiled for AVX2 function by function (the rest
// of the program stays plain x86-64) and used only when the processor reports AVX2. The last
// pixels of a row that do not fill a step go through the plain loops.
#if defined(__x86_64__)

#include <immintrin.h>

#include "engine/render/kernel_rows.h"

#define KAMORIN_AVX2 __attribute__((target("avx2")))

namespace {

// How many leading elements of a row go one at a time so that the wide stores that follow land on
// 32-byte boundaries (a store across a cache line costs about two).
template <typename T>
inline int32_t Head(const T* dest, int32_t count) {
    int32_t misaligned = static_cast<int32_t>((reinterpret_cast<uintptr_t>(dest) & 31) / sizeof(T));
    int32_t head = misaligned == 0 ? 0 : static_cast<int32_t>(32 / sizeof(T)) - misaligned;
    return head < count ? head : (count > 0 ? count : 0);
}

KAMORIN_AVX2 inline __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
KAMORIN_AVX2 inline void Store(uint32_t* p, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }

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

KAMORIN_AVX2 void CopyKeyed(uint32_t* dest, const uint32_t* source, int32_t count, uint32_t orMask,
                            uint32_t key) {
    const __m256i vor = _mm256_set1_epi32(static_cast<int32_t>(orMask));
    const __m256i vkey = _mm256_set1_epi32(static_cast<int32_t>(key));
    int32_t i = Head(dest, count);
    kDDRowKernelsScalar.copyKeyed(dest, source, i, orMask, key);
    for (; i + 8 <= count; i += 8) {
        __m256i s = _mm256_or_si256(Load(source + i), vor);
        __m256i skip = _mm256_cmpeq_epi32(s, vkey);
        Store(dest + i, _mm256_blendv_epi8(s, Load(dest + i), skip));
    }
    kDDRowKernelsScalar.copyKeyed(dest + i, source + i, count - i, orMask, key);
}

KAMORIN_AVX2 void BlendKeyed(uint32_t* dest, const uint32_t* source, int32_t count, uint32_t orMask, uint32_t key,
                             int32_t level) {
    const __m256i vor = _mm256_set1_epi32(static_cast<int32_t>(orMask));
    const __m256i vkey = _mm256_set1_epi32(static_cast<int32_t>(key));
    const __m256i wa = _mm256_set1_epi16(static_cast<int16_t>(level));
    const __m256i wd = _mm256_set1_epi16(static_cast<int16_t>(256 - level));
    int32_t i = Head(dest, count);
    kDDRowKernelsScalar.blendKeyed(dest, source, i, orMask, key, level);
    for (; i + 8 <= count; i += 8) {
        __m256i s = _mm256_or_si256(Load(source + i), vor);
        __m256i skip = _mm256_cmpeq_epi32(s, vkey);
        __m256i d = Load(dest + i);
        Store(dest + i, _mm256_blendv_epi8(Blend(s, d, wa, wd), d, skip));
    }
    kDDRowKernelsScalar.blendKeyed(dest + i, source + i, count - i, orMask, key, level);
}

KAMORIN_AVX2 void Fill32(uint32_t* dest, int32_t count, uint32_t word) {
    const __m256i v = _mm256_set1_epi32(static_cast<int32_t>(word));
    int32_t i = Head(dest, count);
    kDDRowKernelsScalar.fill32(dest, i, word);
    for (; i + 8 <= count; i += 8) Store(dest + i, v);
    if (i + 4 <= count) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm256_castsi256_si128(v));
        i += 4;
    }
    kDDRowKernelsScalar.fill32(dest + i, count - i, word);
}

KAMORIN_AVX2 void BlendFill32(uint32_t* dest, int32_t count, uint32_t word, int32_t level) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wa = _mm256_set1_epi16(static_cast<int16_t>(level));
    const __m256i wd = _mm256_set1_epi16(static_cast<int16_t>(256 - level));
    // The colour's share is the same for every pixel: c * a per channel, once.
    const __m256i ca =
        _mm256_mullo_epi16(_mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int32_t>(word)), zero), wa);
    int32_t i = Head(dest, count);
    kDDRowKernelsScalar.blendFill32(dest, i, word, level);
    for (; i + 8 <= count; i += 8) {
        __m256i d = Load(dest + i);
        __m256i lo = _mm256_add_epi16(ca, _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), wd));
        __m256i hi = _mm256_add_epi16(ca, _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), wd));
        Store(dest + i, _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
    }
    kDDRowKernelsScalar.blendFill32(dest + i, count - i, word, level);
}

KAMORIN_AVX2 void Fill16(uint16_t* dest, int32_t count, uint16_t word) {
    const __m256i v = _mm256_set1_epi16(static_cast<int16_t>(word));
    int32_t i = Head(dest, count);
    kDDRowKernelsScalar.fill16(dest, i, word);
    for (; i + 16 <= count; i += 16) _mm256_store_si256(reinterpret_cast<__m256i*>(dest + i), v);
    if (i + 8 <= count) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm256_castsi256_si128(v));
        i += 8;
    }
    kDDRowKernelsScalar.fill16(dest + i, count - i, word);
}

// The 5-6-5 word of each pixel in the low half of its 32-bit lane.
KAMORIN_AVX2 inline __m256i Pack565(__m256i p) {
    __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 8), _mm256_set1_epi32(0xF800));
    __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 5), _mm256_set1_epi32(0x07E0));
    __m256i b = _mm256_and_si256(_mm256_srli_epi32(p, 3), _mm256_set1_epi32(0x001F));
    return _mm256_or_si256(_mm256_or_si256(r, g), b);
}

KAMORIN_AVX2 void To565(uint16_t* dest, const uint32_t* source, int32_t count) {
    int32_t i = Head(dest, count);
    kDDRowKernelsScalar.to565(dest, source, i);
    for (; i + 16 <= count; i += 16) {
        // The pack interleaves the two halves; the permute puts the pixels back in order.
        __m256i packed = _mm256_packus_epi32(Pack565(Load(source + i)), Pack565(Load(source + i + 8)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(dest + i), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    kDDRowKernelsScalar.to565(dest + i, source + i, count - i);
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
        Store(dest + i, _mm256_or_si256(words, opaque));
    }
    kDDRowKernelsScalar.dibRow(dest + i, source + 3 * i, count - i, half);
}

}  // namespace

const DDRowKernels kDDRowKernelsAvx2 = {CopyKeyed, BlendKeyed, Fill32, BlendFill32, Fill16, To565, DibRow};

#endif
