// The stretched kernel's rows in plain C++: every destination pixel of the request one at a time.
#include "engine/transform/stretch_pixels.h"
#include "engine/transform/stretch_rows.h"

namespace {

template <int Col, int Row, bool Full>
struct PlainRows {
    [[gnu::always_inline]] static void Draw(uint32_t* out, const uint8_t* rowStart, const DDStretchSpan* columns,
                                            int32_t dw, const DDStretchSpan& r, ptrdiff_t rowBytes, int32_t level) {
        stretch_pixels::StretchRun<Col, Row, Full>(out, rowStart, columns, 0, dw, r, rowBytes, level);
    }
};

}  // namespace

const DDStretchRows kDDStretchRowsScalar = stretch_pixels::RowsTable<PlainRows>();
