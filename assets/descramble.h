// The one 16-byte additive table that picture files, sound files and the packer share.
#pragma once

#include <cstdint>

extern const uint8_t DescrambleTable[16];

// Reading back a stored byte at index i: swap its 4-bit halves, then add DescrambleTable[i % 16].
inline uint8_t DescrambleByte(uint8_t stored, uint32_t index) {
    uint8_t swapped = static_cast<uint8_t>((stored << 4) | (stored >> 4));
    return static_cast<uint8_t>(swapped + DescrambleTable[index % 16]);
}
// The inverse, for the packer: subtract the table value, then swap the halves.
inline uint8_t ScrambleByte(uint8_t plain, uint32_t index) {
    uint8_t shifted = static_cast<uint8_t>(plain - DescrambleTable[index % 16]);
    return static_cast<uint8_t>((shifted << 4) | (shifted >> 4));
}
