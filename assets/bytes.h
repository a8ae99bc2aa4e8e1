// Little-endian byte order: reading 16- and 32-bit values from file bytes and appending them.
#pragma once

#include <cstdint>
#include <vector>

// Assembles and splits values byte by byte with shifts, so neither the host's byte order nor the
// pointer's alignment matters.
inline uint16_t ReadLe16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
inline uint32_t ReadLe32(const uint8_t* at) {
    // Each byte is widened first: a byte of 0x80 or more shifted by 24 would not fit an int.
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

inline void PutLe16(std::vector<uint8_t>* out, uint16_t value) {
    out->push_back(static_cast<uint8_t>(value));
    out->push_back(static_cast<uint8_t>(value >> 8));
}
inline void PutLe32(std::vector<uint8_t>* out, uint32_t value) {
    PutLe16(out, static_cast<uint16_t>(value));
    PutLe16(out, static_cast<uint16_t>(value >> 16));
}
