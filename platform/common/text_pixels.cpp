// Writing glyph coverage and text backgrounds into off-screen surfaces of either depth.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/common/backend.h"
#include "platform/common/pixels.h"

namespace platform::detail {
namespace {

Rgb FromColorRef(uint32_t color) { return Rgb{color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF}; }

void WriteRgb(uint8_t* p, uint32_t bits, Rgb c) { WritePixel(p, 0, bits, RgbToPixel(c, bits)); }

bool Writable(const Surface* surface) {
    return surface != nullptr && !surface->primary && (surface->bitsPerPixel == 16 || surface->bitsPerPixel == 32) &&
           !surface->pixels.empty();
}

// The ink as BlendPixel uses it: its channels, its stored value, and at 32 bits its red and blue
// together (0x00RR00BB) and its green in place (0x0000GG00).
struct Ink {
    Rgb rgb;
    uint32_t pixel;
    uint32_t redBlue, green;
};

// One pixel of a depth under coverage a: 0 leaves it alone, 255 stores the ink, anything between
// mixes each 8-bit channel as (ink * a + old * (255 - a) + 127) / 255.
template <uint32_t Bits>
inline void BlendPixel(uint8_t* p, uint32_t a, const Ink& ink);

template <>
inline void BlendPixel<16>(uint8_t* p, uint32_t a, const Ink& ink) {
    if (a == 0) return;
    if (a == 255) {
        WritePixel(p, 0, 16, ink.pixel);
        return;
    }
    const Rgb old = PixelToRgb(ReadPixel(p, 0, 16), 16);
    const uint32_t rest = 255 - a;
    const Rgb mixed{(ink.rgb.r * a + old.r * rest + 127) / 255, (ink.rgb.g * a + old.g * rest + 127) / 255,
                    (ink.rgb.b * a + old.b * rest + 127) / 255};
    WritePixel(p, 0, 16, RgbToPixel(mixed, 16));
}

// At 32 bits red and blue are mixed side by side in one word, 16 bits each: a channel's sum is at
// most 255 * 255 + 127, so neither spills into the other, and t / 255 is (t + 1 + (t >> 8)) >> 8
// for every t below 65535.
template <>
inline void BlendPixel<32>(uint8_t* p, uint32_t a, const Ink& ink) {
    if (a == 0) return;
    if (a == 255) {
        WritePixel(p, 0, 32, ink.pixel);
        return;
    }
    const uint32_t old = ReadPixel(p, 0, 32);
    const uint32_t rest = 255 - a;
    const uint32_t redBlue = (old & 0xFF00FFu) * rest + ink.redBlue * a + 0x7F007Fu;
    const uint32_t green = (old & 0xFF00u) * rest + ink.green * a + 0x7F00u;
    const uint32_t mixedRedBlue = ((redBlue + 0x10001u + ((redBlue >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    const uint32_t mixedGreen = ((green + 0x100u + ((green >> 8) & 0xFF00u)) >> 8) & 0xFF00u;
    WritePixel(p, 0, 32, mixedRedBlue | mixedGreen);
}

#if defined(__SSE2__)
// Four 32-bit pixels under four coverage values at once, each channel in a 16-bit lane with the
// same sums and the same division as BlendPixel<32>: coverage 255 gives the ink itself, and
// coverage 0 leaves the pixel as it was, its top byte included.
inline void BlendFour32(uint8_t* p, uint32_t fourCoverage, __m128i ink16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // a0 a0 a0 a0 a1 a1 a1 a1 ... as bytes: each pixel's coverage over its four channels.
    __m128i a = _mm_cvtsi32_si128(static_cast<int>(fourCoverage));
    a = _mm_unpacklo_epi8(a, a);
    a = _mm_unpacklo_epi16(a, a);
    const __m128i aLow = _mm_unpacklo_epi8(a, zero), aHigh = _mm_unpackhi_epi8(a, zero);
    const __m128i full = _mm_set1_epi16(255), round = _mm_set1_epi16(127), one = _mm_set1_epi16(1);
    const auto mix = [&](__m128i old16, __m128i a16) {
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(ink16, a16), _mm_mullo_epi16(old16, _mm_sub_epi16(full, a16)));
        t = _mm_add_epi16(t, round);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
    };
    __m128i mixed = _mm_packus_epi16(mix(_mm_unpacklo_epi8(old, zero), aLow), mix(_mm_unpackhi_epi8(old, zero), aHigh));
    mixed = _mm_and_si128(mixed, _mm_set1_epi32(0x00FFFFFF));
    const __m128i untouched = _mm_cmpeq_epi32(a, zero);
    const __m128i result = _mm_or_si128(_mm_and_si128(untouched, old), _mm_andnot_si128(untouched, mixed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), result);
}
#endif

// One row of coverage blended into one row of pixels. The ink's forms are worked out once by the
// caller, and empty coverage is skipped eight bytes at a time, since most
// of a glyph's box is empty.
template <uint32_t Bits>
void BlendRow(uint8_t* line, const uint8_t* coverage, int32_t count, const Ink& ink) {
    constexpr size_t kBytes = Bits / 8;
#if defined(__SSE2__)
    // The ink's channels as 16-bit lanes in the pixels' byte order: blue, green, red, then 0.
    const __m128i ink16 = _mm_setr_epi16(static_cast<int16_t>(ink.rgb.b), static_cast<int16_t>(ink.rgb.g),
                                         static_cast<int16_t>(ink.rgb.r), 0, static_cast<int16_t>(ink.rgb.b),
                                         static_cast<int16_t>(ink.rgb.g), static_cast<int16_t>(ink.rgb.r), 0);
#endif
    int32_t col = 0;
    for (; col + 8 <= count; col += 8) {
        uint64_t eight;
        std::memcpy(&eight, coverage + col, 8);
        if (eight == 0) continue;
#if defined(__SSE2__)
        if constexpr (Bits == 32) {
            uint8_t* p = line + static_cast<size_t>(col) * kBytes;
            if (static_cast<uint32_t>(eight) != 0) BlendFour32(p, static_cast<uint32_t>(eight), ink16);
            if ((eight >> 32) != 0) BlendFour32(p + 16, static_cast<uint32_t>(eight >> 32), ink16);
            continue;
        }
#endif
        for (int32_t i = col; i < col + 8; ++i) {
            BlendPixel<Bits>(line + static_cast<size_t>(i) * kBytes, coverage[i], ink);
        }
    }
    for (; col < count; ++col) BlendPixel<Bits>(line + static_cast<size_t>(col) * kBytes, coverage[col], ink);
}

}  // namespace

void BlendCoverage(Surface* surface, int32_t x, int32_t y, const uint8_t* coverage, int32_t width, int32_t height,
                   int32_t pitch, uint32_t color) {
    if (!Writable(surface) || coverage == nullptr) return;
    const uint32_t bits = surface->bitsPerPixel;
    const Rgb rgb = FromColorRef(color);
    const Ink ink{rgb, RgbToPixel(rgb, bits), (rgb.r << 16) | rgb.b, rgb.g << 8};
    const int64_t w = surface->width, h = surface->height;
    // The part of the bitmap that lies on the surface, in the bitmap's own columns and rows.
    const int64_t firstCol = std::max<int64_t>(0, -static_cast<int64_t>(x));
    const int64_t endCol = std::min<int64_t>(width, w - x);
    const int64_t firstRow = std::max<int64_t>(0, -static_cast<int64_t>(y));
    const int64_t endRow = std::min<int64_t>(height, h - y);
    if (firstCol >= endCol || firstRow >= endRow) return;
    const int32_t count = static_cast<int32_t>(endCol - firstCol);
    const size_t bytes = bits / 8;
    for (int64_t row = firstRow; row < endRow; ++row) {
        uint8_t* line = surface->pixels.data() + static_cast<size_t>(y + row) * surface->pitch +
                        static_cast<size_t>(x + firstCol) * bytes;
        const uint8_t* source = coverage + static_cast<size_t>(row) * pitch + static_cast<size_t>(firstCol);
        if (bits == 16) {
            BlendRow<16>(line, source, count, ink);
        } else {
            BlendRow<32>(line, source, count, ink);
        }
    }
}

void FillTextBackground(Surface* surface, Rect rect, uint32_t color) {
    if (!Writable(surface)) return;
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, static_cast<int32_t>(surface->width));
    rect.bottom = std::min(rect.bottom, static_cast<int32_t>(surface->height));
    const uint32_t bytes = surface->bitsPerPixel / 8;
    for (int32_t yy = rect.top; yy < rect.bottom; ++yy) {
        uint8_t* line = surface->pixels.data() + static_cast<size_t>(yy) * surface->pitch;
        for (int32_t xx = rect.left; xx < rect.right; ++xx) WriteRgb(line + xx * bytes, surface->bitsPerPixel, FromColorRef(color));
    }
}

}  // namespace platform::detail
