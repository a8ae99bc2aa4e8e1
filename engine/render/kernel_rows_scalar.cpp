// The plain row loops: one pixel at a time, written as the pixel rules read. They are the
// reference the SIMD rows must match bit for bit, and the rows of every non-x86 build.
#include "engine/render/kernel_rows.h"

namespace {

// One byte of the level blend: (src * a + dst * (256 - a)) >> 8.
inline uint32_t BlendByte(uint32_t src, uint32_t dst, uint32_t a) { return (src * a + dst * (256 - a)) >> 8; }

inline uint32_t BlendWord(uint32_t src, uint32_t dst, uint32_t a) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        out |= BlendByte((src >> shift) & 0xFF, (dst >> shift) & 0xFF, a) << shift;
    }
    return out;
}

void CopyKeyed(uint32_t* dest, const uint32_t* source, int32_t count, uint32_t orMask, uint32_t key) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t s = source[i] | orMask;
        if (s != key) dest[i] = s;
    }
}

void BlendKeyed(uint32_t* dest, const uint32_t* source, int32_t count, uint32_t orMask, uint32_t key,
                int32_t level) {
    uint32_t a = static_cast<uint32_t>(level);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t s = source[i] | orMask;
        if (s != key) dest[i] = BlendWord(s, dest[i], a);
    }
}

void Fill32(uint32_t* dest, int32_t count, uint32_t word) {
    for (int32_t i = 0; i < count; ++i) dest[i] = word;
}

void BlendFill32(uint32_t* dest, int32_t count, uint32_t word, int32_t level) {
    uint32_t a = static_cast<uint32_t>(level);
    for (int32_t i = 0; i < count; ++i) dest[i] = BlendWord(word, dest[i], a);
}

void Fill16(uint16_t* dest, int32_t count, uint16_t word) {
    for (int32_t i = 0; i < count; ++i) dest[i] = word;
}

void To565(uint16_t* dest, const uint32_t* source, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t p = source[i];
        dest[i] = static_cast<uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
    }
}

void DibRow(uint32_t* dest, const uint8_t* source, int32_t count, int32_t half) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = source + 3 * i;
        uint32_t word = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
        if (half != 0) word = (word >> 1) & 0x007F7F7F;
        dest[i] = word | 0xFF000000;
    }
}

}  // namespace

const DDRowKernels kDDRowKernelsScalar = {CopyKeyed, BlendKeyed, Fill32, BlendFill32, Fill16, To565, DibRow};
