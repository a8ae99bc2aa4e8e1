// The Dib record: a loaded picture's size, palette and pixel rows, and the widths of its rows.
// A leaf: the engine's picture copies and the picture loader both read it, so it includes nothing
// of either.
#pragma once

#include <cstdint>

struct Dib {
    int16_t width;
    int16_t height;
    int16_t bitCount;
    uint8_t* palette;  // owned, or null when the bit count has no palette
    uint8_t* bits;     // owned: unpadded rows, bottom row of the picture first
};

// Bytes per row: in the file (padded to 4 bytes) and in `bits` (unpadded), as 64-bit values so
// that no header can overflow them.
inline int64_t DDDibFileRowBytes(int64_t width, int64_t bitCount) { return ((width * bitCount + 31) / 32) * 4; }
inline int64_t DDDibRowBytes(int64_t width, int64_t bitCount) { return (width * bitCount + 7) / 8; }
