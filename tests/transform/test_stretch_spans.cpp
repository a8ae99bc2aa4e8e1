// The span tables of the stretched path: shapes and weights by ratio, positions, mirrored order,
// and the guarantees every ratio must keep (weights sum to 256, footprints stay in the source).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/transform/stretch.h"

namespace {

constexpr int32_t kStride = 1024;  // a source row stride in pixels, wider than any span here

struct Axis {
    std::vector<DDStretchSpan> columns, rows;
    std::vector<uint32_t> source;
};

// Builds both axes for the same ratio (extent destination pixels from sourceExtent source pixels).
Axis Build(int32_t extent, int32_t sourceExtent, int32_t mirror = 0, int32_t stride = kStride) {
    Axis axis;
    axis.columns.resize(static_cast<size_t>(extent));
    axis.rows.resize(static_cast<size_t>(extent));
    axis.source.resize(16);
    EXPECT_EQ(DDBuildStretchTables(axis.columns.data(), axis.rows.data(), extent, extent, sourceExtent, sourceExtent,
                                   axis.source.data(), stride, mirror, mirror, 4),
              1);
    return axis;
}

int32_t Covered(const DDStretchSpan& span) {
    if (span.spanKind == DD_SPAN_SINGLE) return 1;
    if (span.spanKind == DD_SPAN_COLUMN_PAIR || span.spanKind == DD_SPAN_ROW_PAIR) return 2;
    return span.middleCount + 2;
}

struct RatioCase {
    int32_t source, dest;
    int32_t columnKind;  // the column span kind; the row kind is the matching row code
    int32_t first, middle, middleCount, last;
    std::vector<int32_t> firstColumns;  // source column of each destination column's first pixel
};

void PrintTo(const RatioCase& c, std::ostream* out) { *out << c.source << " : " << c.dest; }

class SpanRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(SpanRatio, ShapeWeightsAndPositions) {
    const RatioCase& c = GetParam();
    Axis axis = Build(c.dest, c.source);
    const int32_t rowKind = c.columnKind == DD_SPAN_COLUMN_PAIR  ? DD_SPAN_ROW_PAIR
                            : c.columnKind == DD_SPAN_COLUMN_RUN ? DD_SPAN_ROW_RUN
                                                                 : DD_SPAN_SINGLE;
    for (int32_t k = 0; k < c.dest; ++k) {
        SCOPED_TRACE(k);
        const DDStretchSpan& column = axis.columns[static_cast<size_t>(k)];
        const DDStretchSpan& row = axis.rows[static_cast<size_t>(k)];
        EXPECT_EQ(column.spanKind, c.columnKind);
        EXPECT_EQ(row.spanKind, rowKind);
        if (c.columnKind != DD_SPAN_SINGLE) {
            EXPECT_EQ(column.firstWeight[0], c.first);
            EXPECT_EQ(column.lastWeight[0], c.last);
        }
        if (c.columnKind == DD_SPAN_COLUMN_RUN) {
            EXPECT_EQ(column.middleWeight[0], c.middle);
            EXPECT_EQ(column.middleCount, c.middleCount);
        }
        EXPECT_EQ(row.firstWeight[0], column.firstWeight[0]);
        EXPECT_EQ(row.lastWeight[0], column.lastWeight[0]);
        EXPECT_EQ(column.columnOffset, c.firstColumns[static_cast<size_t>(k)] * 4);
        EXPECT_EQ(row.rowAddress, axis.source.data() + static_cast<ptrdiff_t>(c.firstColumns[static_cast<size_t>(k)]) * kStride);
        EXPECT_EQ(column.rowSkip, (kStride - Covered(column)) * 4);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, SpanRatio,
    ::testing::Values(
        RatioCase{3, 2, DD_SPAN_COLUMN_PAIR, 171, 0, 0, 85, {0, 1}},
        RatioCase{2, 1, DD_SPAN_COLUMN_PAIR, 128, 0, 0, 128, {0}},
        RatioCase{4, 1, DD_SPAN_COLUMN_RUN, 64, 64, 2, 64, {0}},
        RatioCase{3, 1, DD_SPAN_COLUMN_RUN, 85, 86, 1, 85, {0}},
        RatioCase{5, 2, DD_SPAN_COLUMN_RUN, 102, 103, 1, 51, {0, 2}},
        RatioCase{10, 3, DD_SPAN_COLUMN_RUN, 78, 76, 2, 26, {0, 3, 6}},
        // A strong reduction: 39 pixels into one. The overshoot correction would drive both end
        // weights below zero (-2 and -1); the rounding loss is spread over the ends instead.
        RatioCase{39, 1, DD_SPAN_COLUMN_RUN, 17, 6, 37, 17, {0}},
        // Enlargement and the same size: nearest pixel, rounded down.
        RatioCase{2, 3, DD_SPAN_SINGLE, 0, 0, 0, 0, {0, 0, 1}},
        RatioCase{1, 2, DD_SPAN_SINGLE, 0, 0, 0, 0, {0, 0}},
        RatioCase{3, 6, DD_SPAN_SINGLE, 0, 0, 0, 0, {0, 0, 1, 1, 2, 2}},
        RatioCase{4, 4, DD_SPAN_SINGLE, 0, 0, 0, 0, {0, 1, 2, 3}},
        // More than 256 source pixels per destination pixel: no whole pixel has any weight left.
        RatioCase{600, 2, DD_SPAN_SINGLE, 0, 0, 0, 0, {0, 300}}),
    [](const ::testing::TestParamInfo<RatioCase>& info) {
        return std::to_string(info.param.source) + "to" + std::to_string(info.param.dest);
    });

TEST(SpanTables, MirroredAxisShowsTheLastFootprintFirst) {
    Axis plain = Build(3, 10);
    Axis mirrored = Build(3, 10, 1);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(mirrored.columns[k].columnOffset, plain.columns[2 - k].columnOffset);
        EXPECT_EQ(mirrored.rows[k].rowAddress - mirrored.source.data(), plain.rows[2 - k].rowAddress - plain.source.data());
        EXPECT_EQ(mirrored.columns[k].firstWeight[0], plain.columns[k].firstWeight[0]);  // same shape
    }
    EXPECT_EQ(mirrored.columns[0].columnOffset, 6 * 4);
}

TEST(SpanTables, MirrorFlagOnlyCountsWhenItIsOne) {
    Axis plain = Build(3, 10);
    Axis two = Build(3, 10, 2);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(two.columns[k].columnOffset, plain.columns[k].columnOffset);
}

TEST(SpanTables, EachWeightIsStoredOncePerChannel) {
    Axis axis = Build(3, 10);
    for (const DDStretchSpan& span : axis.columns) {
        for (int lane = 1; lane < 4; ++lane) {
            EXPECT_EQ(span.firstWeight[lane], span.firstWeight[0]);
            EXPECT_EQ(span.middleWeight[lane], span.middleWeight[0]);
            EXPECT_EQ(span.lastWeight[lane], span.lastWeight[0]);
        }
    }
}

// Over a wide range of ratios: every Pair and Run sums to exactly 256 with weights that can be
// multiplied out in 16-bit lanes, and every footprint lies inside the source extent.
TEST(SpanTables, EveryRatioSumsTo256AndStaysInsideTheSource) {
    for (int32_t dest = 1; dest <= 40; ++dest) {
        for (int32_t source = 1; source <= 700; source += (source < 100 ? 1 : 7)) {
            Axis axis = Build(dest, source);
            for (int32_t k = 0; k < dest; ++k) {
                const DDStretchSpan& span = axis.columns[static_cast<size_t>(k)];
                SCOPED_TRACE(::testing::Message() << source << " into " << dest << ", span " << k);
                const int32_t firstPixel = span.columnOffset / 4;
                ASSERT_GE(firstPixel, 0);
                ASSERT_LE(firstPixel + Covered(span), source);
                if (span.spanKind == DD_SPAN_SINGLE) {
                    // A reduction falls back to the nearest pixel only when one whole source
                    // pixel has no weight left (more than 256 source pixels per destination pixel).
                    if (source > dest) {
                        EXPECT_GT(source, 256 * dest);
                    }
                    continue;
                }
                ASSERT_GT(source, dest);
                const int32_t n = span.spanKind == DD_SPAN_COLUMN_RUN ? span.middleCount : 0;
                if (span.spanKind == DD_SPAN_COLUMN_RUN) {
                    EXPECT_GE(n, 1);
                }
                EXPECT_EQ(span.firstWeight[0] + n * span.middleWeight[0] + span.lastWeight[0], 256);
                EXPECT_LE(span.firstWeight[0], 256);
                EXPECT_LE(span.lastWeight[0], 256);
            }
        }
    }
}

TEST(SpanTables, SameSizeOrLargerIsSingleWithOneCoveredPixel) {
    Axis axis = Build(5, 5, 0, 7);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(axis.columns[k].spanKind, DD_SPAN_SINGLE);
        EXPECT_EQ(axis.columns[k].columnOffset, static_cast<int32_t>(k) * 4);
        EXPECT_EQ(axis.columns[k].rowSkip, (7 - 1) * 4);
    }
}

}  // namespace
