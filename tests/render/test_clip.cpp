// The clip of a plain copy: a source rectangle at a position, cut to the source and the
// destination so that every pixel left is drawn where it would have been.
#include "engine/render/clip.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ClipCopy, CutsToTheSourceAndTheDestinationKeepingEachPixelInPlace) {
    // A 10 x 8 source copied into a 20 x 16 destination.
    const struct {
        const char* what;
        DDRect rect;
        int32_t x, y;
        bool drawn;
        DDRect clipped;
        int32_t clippedX, clippedY;
    } cases[] = {
        {"inside both", {2, 1, 6, 5}, 3, 4, true, {2, 1, 6, 5}, 3, 4},
        {"before the source's corner", {-2, -1, 4, 3}, 5, 5, true, {0, 0, 4, 3}, 7, 6},
        {"past the source's far corner", {6, 5, 14, 12}, 0, 0, true, {6, 5, 10, 8}, 0, 0},
        {"before the destination's corner", {0, 0, 10, 8}, -3, -2, true, {3, 2, 10, 8}, 0, 0},
        {"past the destination's far corner", {0, 0, 10, 8}, 15, 12, true, {0, 0, 5, 4}, 15, 12},
        {"cut on both sides of one edge", {-3, 0, 10, 8}, -5, 0, true, {2, 0, 10, 8}, 0, 0},
        {"moved back inside by the source cut", {-2, 0, 10, 8}, -1, 0, true, {0, 0, 10, 8}, 1, 0},
        {"right of the destination", {0, 0, 10, 8}, 20, 0, false, {}, 0, 0},
        {"below the destination", {0, 0, 10, 8}, 0, 16, false, {}, 0, 0},
        {"left of the destination", {0, 0, 10, 8}, -10, 0, false, {}, 0, 0},
        {"above the destination", {0, 0, 10, 8}, 0, -8, false, {}, 0, 0},
        {"outside the source", {10, 0, 14, 8}, 0, 0, false, {}, 0, 0},
        {"empty", {3, 3, 3, 5}, 0, 0, false, {}, 0, 0},
        {"reversed", {5, 2, 3, 4}, 0, 0, false, {}, 0, 0},
        {"far-off position", {0, 0, 10, 8}, INT32_MIN, INT32_MIN, false, {}, 0, 0},
        {"far-off rectangle", {INT32_MIN, 0, INT32_MAX, 8}, INT32_MAX, 0, false, {}, 0, 0},
        // Source pixel 0 of a rectangle starting at INT32_MIN drawn at INT32_MIN lands on 0.
        {"far-off rectangle and position that meet", {INT32_MIN, 0, 4, 8}, INT32_MIN, 0, true, {0, 0, 4, 8}, 0, 0},
    };
    for (const auto& c : cases) {
        DDRect rect = c.rect;
        int32_t x = c.x, y = c.y;
        ASSERT_EQ(DDClipCopy(&rect, &x, &y, 10, 8, 20, 16), c.drawn) << c.what;
        if (!c.drawn) continue;
        EXPECT_EQ(rect.left, c.clipped.left) << c.what;
        EXPECT_EQ(rect.top, c.clipped.top) << c.what;
        EXPECT_EQ(rect.right, c.clipped.right) << c.what;
        EXPECT_EQ(rect.bottom, c.clipped.bottom) << c.what;
        EXPECT_EQ(x, c.clippedX) << c.what;
        EXPECT_EQ(y, c.clippedY) << c.what;
    }
}

}  // namespace
