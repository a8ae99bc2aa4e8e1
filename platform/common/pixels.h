// Pixels of the display's two formats (32-bit 0x00RRGGBB and 16-bit 5-6-5) in packed rows: the
// row pitch, one pixel read or written, and 5-6-5 to and from 8-bit channels.
#pragma once

#include <cstdint>
#include <cstring>

namespace platform::detail {

// Bytes per row of a packed buffer: the width rounded up to an even number of pixels at 32 bits,
// to a multiple of four at 16 bits (8-byte rows). The engine's DDStride32 and DDStride16 give the
// same rule in pixels.
inline int32_t PackedPitch(uint32_t width, uint32_t bitsPerPixel) {
    if (bitsPerPixel == 16) return static_cast<int32_t>((width + 3) / 4 * 4 * 2);
    return static_cast<int32_t>((width + 1) / 2 * 2 * 4);
}

// The raw 16- or 32-bit value of pixel x of a row.
inline uint32_t ReadPixel(const uint8_t* row, int32_t x, uint32_t bitsPerPixel) {
    if (bitsPerPixel == 16) {
        uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, row + x * 4, 4);
    return v;
}

inline void WritePixel(uint8_t* row, int32_t x, uint32_t bitsPerPixel, uint32_t value) {
    if (bitsPerPixel == 16) {
        uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(row + x * 2, &v, 2);
    } else {
        std::memcpy(row + x * 4, &value, 4);
    }
}

struct Rgb {
    uint32_t r, g, b;  // 0-255 each
};

// A 5-6-5 value widened by shifting (the low bits zero), and 8-bit channels cut to 5-6-5.
inline Rgb RgbFrom565(uint32_t v) { return Rgb{((v >> 11) & 0x1Fu) << 3, ((v >> 5) & 0x3Fu) << 2, (v & 0x1Fu) << 3}; }
inline uint32_t RgbTo565(Rgb c) { return ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3); }

// A pixel of either format as 8-bit channels, and back.
inline Rgb PixelToRgb(uint32_t pixel, uint32_t bitsPerPixel) {
    if (bitsPerPixel == 16) return RgbFrom565(pixel);
    return Rgb{(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF};
}
inline uint32_t RgbToPixel(Rgb c, uint32_t bitsPerPixel) {
    if (bitsPerPixel == 16) return RgbTo565(c);
    return (c.r << 16) | (c.g << 8) | c.b;
}

}  // namespace platform::detail
