// The two resampling paths of the stretched kernel (SSE2 lanes, plain scalar) give the same bits
// on seeded random pictures, rectangles, levels and mirror flags; a failing seed reruns alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/transform/stretch.h"
#include "tests/transform/transform_fixture.h"

namespace {

using transform_test::TestSurface;

// Both tests end with the switch at 0, and a failed ASSERT can leave it at either setting, so
// TearDown puts it back to 1 before the base fixture is torn down.
struct StretchPaths : public testing_support::EngineFixture {
    void TearDown() override {
        DDSetStretchSimd(1);
        EngineFixture::TearDown();
    }
};

uint32_t RandomPixel(std::mt19937& random) {
    switch (random() % 4) {
        case 0: return 0;                                   // transparent
        case 1: return 0xFF000000u | (random() & 0xFFFFFFu);  // opaque
        case 2: return random() & 0x00FFFFFFu;              // alpha 0 with colour
        default: return random();                           // anything
    }
}

TEST_F(StretchPaths, SameBitsOnRandomRequests) {
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        std::mt19937 random(seed);
        const int32_t sw = 1 + static_cast<int32_t>(random() % 90), sh = 1 + static_cast<int32_t>(random() % 60);
        // The spare 3 columns and 2 rows leave room for the random start: with sw 10 and left 3
        // the rectangle spans columns 3 to 13 of a surface 13 wide.
        TestSurface source(context.get(), sw + 3, sh + 2);
        for (uint32_t& word : source.pixels) word = RandomPixel(random);
        // The fill above ran over the guard word as well, so it is put back.
        source.pixels.back() = transform_test::kGuard;
        const int32_t dw = 1 + static_cast<int32_t>(random() % 70), dh = 1 + static_cast<int32_t>(random() % 50);
        const DDRect s{static_cast<int32_t>(random() % 4), static_cast<int32_t>(random() % 3), 0, 0};
        const DDRect sr{s.left, s.top, s.left + std::min(sw, source.record.width - s.left),
                        s.top + std::min(sh, source.record.height - s.top)};
        // The target stops short of every edge of the dw + 3 by dh + 4 surface, so a stray write
        // by one path lands on a border pixel and shows in the comparison.
        const DDRect d{1, 2, 1 + dw, 2 + dh};
        // 300 and -20 lie outside the 0 to 256 that the random entry spans.
        const int32_t levels[] = {256, 256, 128, 0, 1, 200, static_cast<int32_t>(random() % 257), 300, -20};
        const int32_t level = levels[random() % 9];
        const int32_t mirrorX = static_cast<int32_t>(random() % 2), mirrorY = static_cast<int32_t>(random() % 2);

        TestSurface lanes(context.get(), dw + 3, dh + 4), scalar(context.get(), dw + 3, dh + 4);
        // One draw fills the same pixel of both surfaces, since the old contents may show through;
        // the loop stops before the guard word.
        for (size_t k = 0; k + 1 < lanes.pixels.size(); ++k) lanes.pixels[k] = scalar.pixels[k] = RandomPixel(random);

        DDSetStretchSimd(1);
        ASSERT_EQ(DDStretchPixels(source.get(), level, lanes.get(), &d, &sr, 0, mirrorX, mirrorY), 1);
        DDSetStretchSimd(0);
        ASSERT_EQ(DDStretchPixels(source.get(), level, scalar.get(), &d, &sr, 0, mirrorX, mirrorY), 1);
        ASSERT_EQ(lanes.pixels, scalar.pixels)
            << "seed " << seed << ": " << sr.right - sr.left << " x " << sr.bottom - sr.top << " into " << dw
            << " x " << dh << " at level " << level << ", mirror " << mirrorX << mirrorY;
    }
}

// Strong reductions: long runs on both axes, where the middle sums are largest.
TEST_F(StretchPaths, SameBitsOnLongRuns) {
    std::mt19937 random(77);
    TestSurface source(context.get(), 600, 300);
    for (size_t k = 0; k + 1 < source.pixels.size(); ++k) source.pixels[k] = RandomPixel(random);
    // Only sizes from 3 x 2 up give runs, with 200 columns and 150 rows per pixel; 1 x 1 and 2 x 1
    // need over 256, where the tables fall back to single pixels.
    const int32_t sizes[][2] = {{1, 1}, {2, 1}, {3, 2}, {5, 7}, {17, 3}, {40, 30}};
    for (const auto& size : sizes) {
        TestSurface lanes(context.get(), size[0], size[1], 0xFF102030), scalar(context.get(), size[0], size[1], 0xFF102030);
        const DDRect d{0, 0, size[0], size[1]}, s{0, 0, 600, 300};
        // The second level draws over the result of the first, which the ASSERT has already shown
        // to be equal on both surfaces.
        for (int32_t level : {256, 100}) {
            DDSetStretchSimd(1);
            DDStretchPixels(source.get(), level, lanes.get(), &d, &s, 0, 0, 0);
            DDSetStretchSimd(0);
            DDStretchPixels(source.get(), level, scalar.get(), &d, &s, 0, 0, 0);
            ASSERT_EQ(lanes.pixels, scalar.pixels) << size[0] << " x " << size[1] << " at " << level;
        }
    }
}

}  // namespace
