// The row loops under the stretched kernel: one table of routines per instruction set (plain C++
// in stretch_rows_scalar.cpp, SSE2 in stretch_rows_sse2.cpp), all giving the same bits, named by
// the render kernels' tables and so chosen with them (kernel_rows.h); and the span tables they
// read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/transform/stretch.h"

// One stretched request, clipped and inside both surfaces, with its span tables built.
struct DDStretchJob {
    const DDStretchSpan* columns;
    const DDStretchSpan* rows;
    int32_t dw, dh;
    uint32_t* destFirst;  // destination pixel (D.left, D.top)
    int32_t destStride;   // pixels
    ptrdiff_t sourceRowBytes;
    int32_t level;
};

using DDStretchRoutine = void (*)(const DDStretchJob&);

// One routine per pixel case, indexed by (column kind + row kind) / 4, and per kind of level: at
// full level (the usual one) a pixel is either kept or replaced, so that test is settled once per
// request rather than per pixel.
struct DDStretchRows {
    DDStretchRoutine full[9];     // level 256
    DDStretchRoutine blended[9];  // any other level
};

extern const DDStretchRows kDDStretchRowsScalar;
#if defined(__x86_64__)
extern const DDStretchRows kDDStretchRowsSse2;
#endif

// The span tables of a request: shared ones of DD_STRETCH_COLUMNS and DD_STRETCH_ROWS spans, or
// for a larger count tables of that size, made once and kept. Null when memory runs out.
DDStretchSpan* DDStretchColumnSpans(int32_t count);
DDStretchSpan* DDStretchRowSpans(int32_t count);
