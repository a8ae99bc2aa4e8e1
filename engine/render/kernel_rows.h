// The row loops under the pixel kernels: one table of functions per instruction set (plain C++,
// SSE2, AVX2), all giving the same bits, and the choice of the table, made once per run. Each
// table also names the stretched kernel's rows for its instruction set, so that one choice serves
// both.
#pragma once

#include <cstdint>

struct DDStretchRows;  // engine/transform/stretch_rows.h

// Every function works on one row of `count` pixels, left to right; count may be 0 or negative
// (nothing is done). No function reads or writes outside its row.
struct DDRowKernels {
    // Each source word s becomes s | orMask; a word that then equals `key` leaves the destination
    // as it was, any other is written. An alpha source uses (0, 0): the word 0 is transparent. A
    // display source uses (0xFF000000, key word): with key word 0 nothing is skipped.
    void (*copyKeyed)(uint32_t* dest, const uint32_t* source, int32_t count, uint32_t orMask, uint32_t key);
    // The same selection, the written pixels blended per byte at level 0..255:
    // out = (src * level + dst * (256 - level)) >> 8, alpha byte included.
    void (*blendKeyed)(uint32_t* dest, const uint32_t* source, int32_t count, uint32_t orMask, uint32_t key,
                       int32_t level);
    // Every pixel becomes `word`.
    void (*fill32)(uint32_t* dest, int32_t count, uint32_t word);
    // Every pixel becomes `word` blended over it per byte at level 0..255.
    void (*blendFill32)(uint32_t* dest, int32_t count, uint32_t word, int32_t level);
    void (*fill16)(uint16_t* dest, int32_t count, uint16_t word);
    // 0xAARRGGBB to 5-6-5: the top five bits of red, six of green, five of blue.
    void (*to565)(uint16_t* dest, const uint32_t* source, int32_t count);
    // Three bytes blue, green, red per pixel to an opaque word; `half` non-zero halves each channel.
    void (*dibRow)(uint32_t* dest, const uint8_t* source, int32_t count, int32_t half);
    // The stretched kernel's row loops for this instruction set (AVX2 uses the SSE2 ones).
    const DDStretchRows* stretch;
};

enum class DDKernelPath : int32_t { Scalar = 0, Sse2 = 1, Avx2 = 2 };

// The tables; Sse2 and Avx2 are null where the build has no such path.
const DDRowKernels* DDRowKernelsFor(DDKernelPath path);
// True when the path is compiled in and this processor can run it.
bool DDKernelPathAvailable(DDKernelPath path);
// The table the kernels use: the best available path, chosen on first use.
const DDRowKernels& DDActiveRowKernels();
// The path of that table; the stretched kernel's rows follow it (stretch_rows.h).
DDKernelPath DDActiveKernelPath();
// For tests and benchmarks: makes the kernels, the stretched one included, use `path` from now
// on; false when it is not available.
bool DDSelectKernelPath(DDKernelPath path);

// The tables themselves (kernel_rows_*.cpp).
extern const DDRowKernels kDDRowKernelsScalar;
#if defined(__x86_64__)
extern const DDRowKernels kDDRowKernelsSse2;
extern const DDRowKernels kDDRowKernelsAvx2;
#endif
