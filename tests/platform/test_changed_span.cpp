// The changed part of a row about to be copied onto the screen, at both pixel sizes and at the
// platform's scales: every differing pixel lies inside the span, and its ends are differing pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/common/changed_span.h"

namespace {

struct SpanCase {
    const char* name;
    int32_t count;
    std::vector<int32_t> changed;  // pixels that differ; none: the rows are the same
};

// Widths around the eight-byte steps of the search, changes at the ends and in the middle.
const SpanCase kCases[] = {
    {"same", 37, {}},
    {"one pixel row, same", 1, {}},
    {"one pixel row, changed", 1, {0}},
    {"first", 37, {0}},
    {"last", 37, {36}},
    {"both ends", 37, {0, 36}},
    {"middle", 37, {18}},
    {"second and last but one", 40, {1, 38}},
    {"inside the first eight bytes", 16, {3}},
    {"apart", 640, {17, 600}},
    {"every pixel", 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
};

class ChangedSpanTest : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

}  // namespace

TEST_P(ChangedSpanTest, FindsTheFirstAndLastDifferingPixel) {
    const auto [bytes, scale] = GetParam();
    for (const SpanCase& c : kCases) {
        std::vector<uint8_t> source(static_cast<size_t>(c.count * bytes));
        for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 37 + 11);
        // The screen shows every source pixel `scale` times; a changed pixel differs in one byte
        // of its first copy only (the one compared), the last byte of the pixel.
        std::vector<uint8_t> screen(source.size() * static_cast<size_t>(scale));
        for (int32_t x = 0; x < c.count; ++x)
            for (int32_t k = 0; k < scale; ++k)
                std::memcpy(&screen[static_cast<size_t>((x * scale + k) * bytes)], &source[static_cast<size_t>(x * bytes)],
                            static_cast<size_t>(bytes));
        for (int32_t x : c.changed) screen[static_cast<size_t>((x * scale + 1) * bytes - 1)] ^= 0x40;
        int32_t first = -7, last = -7;
        const bool found = platform::detail::ChangedSpan(source.data(), screen.data(), c.count, bytes, scale, &first, &last);
        if (c.changed.empty()) {
            EXPECT_FALSE(found) << c.name;
            EXPECT_EQ(first, -7) << c.name;
            continue;
        }
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(first, c.changed.front()) << c.name;
        EXPECT_EQ(last, c.changed.back()) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(PixelSizesAndScales, ChangedSpanTest,
                         ::testing::Combine(::testing::Values(2, 4), ::testing::Values(1, 2, 3)),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param) * 8) + "bit_scale" +
                                    std::to_string(std::get<1>(info.param));
                         });
