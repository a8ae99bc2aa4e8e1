// The plain row loops: one pixel at a time, written as the pixel rules read. They are the
// reference the SIMD rows must match bit for bit, and the rows of every non-x86 build.
#include "engine/render/kernel_rows.h"
#include "engine/transform/stretch_rows.h"

namespace {

// The level blend of two pixels, the four channels side by side in 16-bit lanes of one 64-bit
// word: per byte out = (src * a + dst * (256 - a)) >> 8, alpha included. No lane can carry into
// the next, since src * a + dst * (256 - a) is at most 255 * 256.
inline uint64_t Lanes(uint32_t word) {
    uint64_t w = word;
    return (w & 0xFF) | (w & 0xFF00) << 8 | (w & 0xFF0000) << 16 | (w & 0xFF000000) << 24;
}

inline uint32_t BlendWord(uint32_t src, uint32_t dst, uint32_t a) {
    uint64_t sum = Lanes(src) * a + Lanes(dst) * (256 - a);
    uint64_t out = (sum >> 8) & 0x00FF00FF00FF00FFull;
    return static_cast<uint32_t>((out & 0xFF) | (out >> 8 & 0xFF00) | (out >> 16 & 0xFF0000) | (out >> 24 & 0xFF000000));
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

const DDRowKernels kDDRowKernelsScalar = {CopyKeyed, BlendKeyed, Fill32, BlendFill32, Fill16, To565, DibRow,
                                          &kDDStretchRowsScalar};
