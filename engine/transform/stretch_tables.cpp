// The span tables of the stretched kernel: the shape every span of an axis shares, the spans of
// each destination column and row, and the storage they are built in.
#include <memory>
#include <new>

#include "engine/transform/stretch.h"
#include "engine/transform/stretch_rows.h"

namespace {

DDStretchSpan stretchColumns[DD_STRETCH_COLUMNS];
DDStretchSpan stretchRows[DD_STRETCH_ROWS];

// Tables for destinations wider or taller than the shared ones; made on the first such request
// and kept, so a later request of that size allocates nothing.
struct GrownTable {
    std::unique_ptr<DDStretchSpan[]> spans;
    int32_t capacity = 0;
};
GrownTable grownColumns;
GrownTable grownRows;

DDStretchSpan* SpansFor(int32_t count, DDStretchSpan* shared, int32_t sharedSize, GrownTable& grown) {
    if (count <= sharedSize) return shared;
    if (grown.capacity < count) {
        grown.spans.reset(new (std::nothrow) DDStretchSpan[static_cast<size_t>(count)]);
        grown.capacity = grown.spans ? count : 0;
    }
    return grown.spans.get();
}

// The shape every span of one axis shares.
struct AxisShape {
    int32_t shape;  // 0 Single, 1 Pair, 2 Run
    uint16_t first, middle, last;
    int32_t middleCount;
    int32_t covered;  // source pixels (rows) one span covers
};

AxisShape ShapeOfAxis(uint64_t extent, uint64_t sourceExtent) {
    const uint64_t h = (extent * 256) / sourceExtent;  // the weight of one whole source pixel
    AxisShape single{0, 256, 256, 256, 0, 1};
    if (sourceExtent <= extent) return single;

    // The footprint starts at the beginning of its first pixel, which counts whole.
    int64_t first = static_cast<int64_t>(h);
    int64_t n = static_cast<int64_t>((sourceExtent - extent) / extent);
    int64_t last = static_cast<int64_t>((((sourceExtent - extent) % extent) * 256) / sourceExtent);
    if (last == 0) {
        if (n == 0 || h == 0) return single;
        n -= 1;  // the footprint ends on a pixel boundary: its last whole pixel is the last pixel
        last = static_cast<int64_t>(h);
    }
    if (n == 0 || h == 0) {
        const int64_t c = 256 - first - last;
        last += c / 2;
        first += c - c / 2;
        return AxisShape{1, static_cast<uint16_t>(first), 256, static_cast<uint16_t>(last), 0, 2};
    }

    // A Run: hand the weight lost by rounding down back to the pixels.
    const int64_t c = 256 - (n * static_cast<int64_t>(h) + first + last);
    int64_t middle = static_cast<int64_t>(h);
    bool spread = true;
    if (c <= n && n < 2 * c) {
        // One more for every middle pixel overshoots by x, taken off the ends again -- unless
        // an end would go below zero (strong reductions), where the weights could no longer be
        // multiplied out in 16-bit lanes; then the loss is spread over the ends instead.
        const int64_t x = n - c;
        if (last - x / 2 >= 0 && first - (x - x / 2) >= 0) {
            middle = static_cast<int64_t>(h) + 1;
            last -= x / 2;
            first -= x - x / 2;
            spread = false;
        }
    }
    if (spread) {
        last += c / 2;
        first += c - c / 2;
    }
    return AxisShape{2, static_cast<uint16_t>(first), static_cast<uint16_t>(middle), static_cast<uint16_t>(last),
                     static_cast<int32_t>(n), static_cast<int32_t>(n + 2)};
}

void SetWeights(uint16_t (&lanes)[4], uint16_t weight) {
    for (uint16_t& lane : lanes) lane = weight;
}

constexpr int32_t kColumnKinds[3] = {DD_SPAN_SINGLE, DD_SPAN_COLUMN_PAIR, DD_SPAN_COLUMN_RUN};
constexpr int32_t kRowKinds[3] = {DD_SPAN_SINGLE, DD_SPAN_ROW_PAIR, DD_SPAN_ROW_RUN};

void BuildAxis(DDStretchSpan* spans, int32_t extent, int32_t sourceExtent, bool columns, uint32_t* firstPixel,
               int32_t stride, bool mirrored, int32_t bytesPerPixel) {
    const AxisShape shape = ShapeOfAxis(static_cast<uint64_t>(extent), static_cast<uint64_t>(sourceExtent));
    DDStretchSpan model{};
    model.spanKind = columns ? kColumnKinds[shape.shape] : kRowKinds[shape.shape];
    SetWeights(model.firstWeight, shape.first);
    SetWeights(model.middleWeight, shape.middle);
    SetWeights(model.lastWeight, shape.last);
    model.middleCount = shape.middleCount;
    if (columns) model.rowSkip = (stride - shape.covered) * bytesPerPixel;

    for (int32_t k = 0; k < extent; ++k) {
        // The first source pixel of footprint k; a mirrored axis shows the last footprint first.
        const int64_t q = static_cast<int64_t>((static_cast<uint64_t>(k) * static_cast<uint64_t>(sourceExtent)) /
                                               static_cast<uint64_t>(extent));
        DDStretchSpan& span = spans[mirrored ? extent - 1 - k : k];
        span = model;
        if (columns) {
            span.rowAddress = nullptr;
            span.columnOffset = static_cast<int32_t>(q * bytesPerPixel);
        } else {
            span.rowAddress = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(firstPixel) +
                                                          q * stride * bytesPerPixel);
            span.columnOffset = 0;
        }
    }
}

}  // namespace

DDStretchSpan* DDStretchColumnSpans(int32_t count) {
    return SpansFor(count, stretchColumns, DD_STRETCH_COLUMNS, grownColumns);
}

DDStretchSpan* DDStretchRowSpans(int32_t count) { return SpansFor(count, stretchRows, DD_STRETCH_ROWS, grownRows); }

int32_t DDBuildStretchTables(DDStretchSpan* columns, DDStretchSpan* rows, int32_t dw, int32_t dh, int32_t sw,
                             int32_t sh, uint32_t* firstPixel, int32_t stride, int32_t mirrorX, int32_t mirrorY,
                             int32_t bytesPerPixel) {
    if (columns != nullptr && dw > 0 && sw > 0) {
        BuildAxis(columns, dw, sw, true, firstPixel, stride, mirrorX == 1, bytesPerPixel);
    }
    if (rows != nullptr && dh > 0 && sh > 0) {
        BuildAxis(rows, dh, sh, false, firstPixel, stride, mirrorY == 1, bytesPerPixel);
    }
    return 1;
}
