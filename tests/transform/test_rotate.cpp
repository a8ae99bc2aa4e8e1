// Rotated drawing: bounding boxes and sampled pixels at the usual angles, the cut to the scratch
// surface, refusals, and the rotated draw through the scaled path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "engine/render/draw_queue.h"
#include "engine/texts.h"
#include "engine/transform/rotate.h"
#include "engine/transform/stretch.h"
#include "tests/support/test_support.h"
#include "tests/transform/transform_fixture.h"

namespace {

using transform_test::TestSurface;

// Turns a small marked picture into a larger target and checks which source pixel arrives at which
// place, then repeats this for the draw that also scales and blends. RotateTest owns the source
// and target, and its Rotate helper puts the source's centre on the target's; RotateBltTest adds a
// destination, a display object and a count of message pumps. Source pixels carry their own
// coordinates, so a target word tells where it came from. Three kinds of target word are told
// apart: this filler means not written, zero means written as transparent, and a marked word means
// copied.
constexpr uint32_t kUntouched = 0x12345678u;

// Global because the pump hook is a plain function without user data; SetUp clears it so that no
// count carries over between tests.
int gPumps = 0;
void CountPump() { ++gPumps; }

// Every pixel names its own column and row, and none is transparent.
uint32_t Marked(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x); }

// As a vector the rectangle can be compared and printed by the test library.
std::vector<int32_t> Corners(const DDRect& r) { return {r.left, r.top, r.right, r.bottom}; }

struct RotateTest : public testing_support::EngineFixture {
    TestSurface source{nullptr, 100, 50};
    TestSurface target{nullptr, 220, 220, kUntouched};

    void SetUp() override {
        EngineFixture::SetUp();
        // The surfaces are constructed without a context, before SetUp runs, and are attached once
        // the base fixture has been set up.
        source.record.context = context.get();
        target.record.context = context.get();
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) source.at(x, y) = Marked(x, y);
        gPumps = 0;
    }
    void TearDown() override {
        // The hook is global and would otherwise go on counting in later tests.
        DDSetPumpHook(nullptr);
        DDRelease(context.get());
        EngineFixture::TearDown();
    }
    // The 100 x 50 source about its centre, with the pivot at the middle of the 220 x 220 target.
    DDRect Rotate(double angle) {
        // No expected box has these values, so a box the call left unset is noticed.
        DDRect box{-7, -7, -7, -7};
        // Null rectangles stand for the whole surfaces.
        EXPECT_EQ(DDRotateSurface(source.get(), angle, target.get(), nullptr, 110, 110, nullptr, 50, 25, &box), 1);
        return box;
    }
    // Searches the complete target, so a false result means that the word was drawn nowhere.
    bool Shows(uint32_t word) {
        for (int y = 0; y < 220; ++y)
            for (int x = 0; x < 220; ++x)
                if (target.at(x, y) == word) return true;
        return false;
    }
};

struct BoxCase {
    double angle;
    DDRect box;
};

class RotationBox : public RotateTest, public ::testing::WithParamInterface<BoxCase> {};

// Compares the reported box with the pixels really written, one by one. Inside it a pixel may be
// transparent, but it has to be written; outside it the filler must remain.
TEST_P(RotationBox, CoversTheTurnedRectangleAndNothingElse) {
    const BoxCase& c = GetParam();
    const DDRect box = Rotate(c.angle);
    EXPECT_EQ(Corners(box), Corners(c.box));
    EXPECT_EQ(target.at(110, 110), Marked(50, 25));  // the pivot lands on its point at every angle
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 220; ++x) {
            const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            if (inside) {
                ASSERT_NE(target.at(x, y), kUntouched) << x << "," << y;
            } else {
                ASSERT_EQ(target.at(x, y), kUntouched) << x << "," << y;
            }
        }
    EXPECT_EQ(target.guard(), transform_test::kGuard);
}

// At 45 degrees both half extents are (50 + 25) * 0.707 = 53.03, cut to 53: 110 - 53 = 57 and 110
// + 53 = 163. At 30 degrees the width uses 50 * 0.866 + 25 * 0.5 = 55.8 and the height 50 * 0.5 +
// 25 * 0.866 = 46.65, cut to 55 and 46.
INSTANTIATE_TEST_SUITE_P(Angles, RotationBox,
                         ::testing::Values(BoxCase{0, {60, 85, 160, 135}}, BoxCase{90, {85, 60, 135, 160}},
                                           BoxCase{180, {60, 85, 160, 135}}, BoxCase{45, {57, 57, 163, 163}},
                                           BoxCase{30, {55, 64, 165, 156}}, BoxCase{-90, {85, 60, 135, 160}},
                                           BoxCase{360, {60, 85, 160, 135}}));

TEST_F(RotateTest, NoTurnIsAnExactCopy) {
    Rotate(0);
    // The source's origin lies at 110 - 50 = 60 across and 110 - 25 = 85 down.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(target.at(60 + x, 85 + y), source.at(x, y)) << x << "," << y;
}

// Target row y shows source column 160 - y, and target column x shows source row x - 85. Row 60
// would need column 100, which does not exist, and column 0 would need row 160, just below the
// box.
TEST_F(RotateTest, QuarterTurnShowsTheRightColumnOnTopAndDropsColumnZero) {
    Rotate(90);
    for (int x = 85; x < 135; ++x) EXPECT_EQ(target.at(x, 60), 0u) << x;  // the transparent top row
    for (int r = 0; r < 50; ++r) {
        EXPECT_EQ(target.at(85 + r, 61), Marked(99, r)) << r;
        EXPECT_EQ(target.at(85 + r, 159), Marked(1, r)) << r;
    }
    for (int r = 0; r < 50; ++r) EXPECT_FALSE(Shows(Marked(0, r))) << r;
    EXPECT_EQ(target.at(110, 110), Marked(50, 25));  // the pivot stays put
}

// Target row y shows source column y - 60, and target column x shows source row 135 - x. Column 85
// would need row 50, past the source, and row 0 would need column 135, past the box.
TEST_F(RotateTest, QuarterTurnBackTurnsTheOtherWay) {
    Rotate(-90);
    for (int y = 60; y < 160; ++y) EXPECT_EQ(target.at(85, y), 0u) << y;  // the transparent left column
    EXPECT_EQ(target.at(86, 60), Marked(0, 49));
    EXPECT_EQ(target.at(134, 159), Marked(99, 1));
    // The source pixel right of the pivot lands below it (above it at +90).
    EXPECT_EQ(target.at(110, 159), Marked(99, 25));
    for (int c = 0; c < 100; ++c) EXPECT_FALSE(Shows(Marked(c, 0))) << c;
}

TEST_F(RotateTest, HalfTurnDropsTheFirstRowAndColumn) {
    Rotate(180);
    int transparent = 0;
    for (int y = 85; y < 135; ++y)
        for (int x = 60; x < 160; ++x)
            if (target.at(x, y) == 0) ++transparent;
    // One row of 100 and one column of 50 share a corner: 100 + 50 - 1 = 149.
    EXPECT_EQ(transparent, 149);
    for (int x = 60; x < 160; ++x) EXPECT_EQ(target.at(x, 85), 0u);
    for (int y = 85; y < 135; ++y) EXPECT_EQ(target.at(60, y), 0u);
    // Target (x, y) shows source (160 - x, 135 - y), so the last pixel of the box reaches only (1,
    // 1).
    EXPECT_EQ(target.at(159, 134), Marked(1, 1));
    EXPECT_EQ(target.at(61, 86), Marked(99, 49));
    for (int c = 0; c < 100; ++c) EXPECT_FALSE(Shows(Marked(c, 0))) << c;
    for (int r = 0; r < 50; ++r) EXPECT_FALSE(Shows(Marked(0, r))) << r;
}

TEST_F(RotateTest, EighthTurnLeavesTheBoxCornersTransparent) {
    Rotate(45);
    // The box ends at 163, exclusive, so 162 is its last row and column. Zero rather than the
    // filler shows that the corners were written.
    EXPECT_EQ(target.at(57, 57), 0u);
    EXPECT_EQ(target.at(162, 57), 0u);
    EXPECT_EQ(target.at(57, 162), 0u);
    EXPECT_EQ(target.at(162, 162), 0u);
    EXPECT_EQ(target.at(110, 110), Marked(50, 25));
}

// At 30 degrees the engine's degree constant (a shade above pi / 180) gives S = 2048 exactly
// (pi / 180 would give 2047), and two samples next to the pivot fall exactly on a pixel edge:
// two right of the pivot, v = 2 * 2048 = 4096 reaches source row 26; two above it,
// u = 2 * 2048 = 4096 reaches source column 51.
TEST_F(RotateTest, ThirtyDegreesSamplesWithTheEnginesDegreeConstant) {
    Rotate(30);
    // With S = 2047 the row offset would be 4094 / 4096, which rounds down to 0 and shows row 25.
    EXPECT_EQ(target.at(112, 110), Marked(51, 26));
    // The row offset is -2 * 3547 = -7094, or -1.73 in units of 4096. It rounds down to -2, which
    // gives 25 - 2 = 23; rounding toward zero would give 24.
    EXPECT_EQ(target.at(110, 108), Marked(51, 23));
}

TEST_F(RotateTest, LargeSourceIsCutToTheScratchSquare) {
    TestSurface big(context.get(), 300, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) big.at(x, y) = Marked(x, y);
    DDRect box{};
    ASSERT_EQ(DDRotateSurface(big.get(), 0, target.get(), nullptr, 110, 110, nullptr, 150, 150, &box), 1);
    // Uncut, the box would run from 110 - 150 = -40 to 260 on both axes.
    EXPECT_EQ(Corners(box), (std::vector<int32_t>{0, 0, 220, 220}));
    // The cut must not move the picture: target 0 still shows source 150 - 110 = 40, and target
    // 219 shows 259.
    EXPECT_EQ(target.at(0, 0), Marked(40, 40));
    EXPECT_EQ(target.at(219, 219), Marked(259, 259));
    EXPECT_EQ(target.guard(), transform_test::kGuard);
}

TEST_F(RotateTest, SourceAndTargetRectanglesAreHonoured) {
    TestSurface small(context.get(), 100, 100, kUntouched);
    const DDRect targetRect{10, 20, 60, 70};
    const DDRect sourceRect{20, 10, 30, 20};  // 10 x 10, pivot at its centre
    DDRect box{};
    // Both pivots count from the corner of their own rectangle. The box starts at 25 - 5 = 20, and
    // with the target rectangle's corner at (10, 20) the first pixel lands on (30, 40).
    ASSERT_EQ(DDRotateSurface(source.get(), 0, small.get(), &targetRect, 25, 25, &sourceRect, 5, 5, &box), 1);
    EXPECT_EQ(Corners(box), (std::vector<int32_t>{20, 20, 30, 30}));  // relative to the target rectangle
    EXPECT_EQ(small.at(30, 40), Marked(20, 10));
    EXPECT_EQ(small.at(39, 49), Marked(29, 19));
    EXPECT_EQ(small.at(29, 40), kUntouched);
    EXPECT_EQ(small.at(40, 49), kUntouched);

    // A box reaching past the target rectangle is cut at its edge, not at the surface's.
    ASSERT_EQ(DDRotateSurface(source.get(), 0, small.get(), &targetRect, 48, 48, &sourceRect, 5, 5, &box), 1);
    // The box would be 43 to 53, but the target rectangle is only 50 wide and high. The surface
    // itself has room to spare, so the cut can only come from the rectangle.
    EXPECT_EQ(Corners(box), (std::vector<int32_t>{43, 43, 50, 50}));
    EXPECT_EQ(small.at(60, 60), kUntouched);
}

struct RefusedCase {
    const char* name;
    DDRect targetRect, sourceRect;
    double angle;
    bool displaySource;
};

class RotationRefused : public RotateTest, public ::testing::WithParamInterface<RefusedCase> {};

// A refusal has to come before any output: the caller's box keeps its values, and neither
// transparent nor source pixels reach the target.
TEST_P(RotationRefused, WritesNothingAndLeavesTheBox) {
    const RefusedCase& c = GetParam();
    if (c.displaySource) {
        source.record.kind = DD_KIND_DIRECTDRAW;
    }
    DDRect box{1, 2, 3, 4};
    EXPECT_EQ(DDRotateSurface(source.get(), c.angle, target.get(), &c.targetRect, 110, 110, &c.sourceRect, 50, 25,
                              &box),
              0);
    EXPECT_EQ(Corners(box), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(Shows(0));
    // Column 50 passes through the pivot, so a picture drawn in spite of the refusal would show at
    // least one of its pixels.
    for (int y = 0; y < 50; ++y) EXPECT_FALSE(Shows(Marked(50, y)));
}

// Each row departs from a valid call in one respect, so the refusal can be put down to that input
// alone.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RotationRefused,
    ::testing::Values(RefusedCase{"DisplaySurfaceSource", {0, 0, 220, 220}, {0, 0, 100, 50}, 0, true},
                      RefusedCase{"TargetRectPastTheTarget", {0, 0, 221, 220}, {0, 0, 100, 50}, 0, false},
                      RefusedCase{"SourceRectPastTheSource", {0, 0, 220, 220}, {0, 0, 100, 51}, 0, false},
                      RefusedCase{"ReversedSourceRect", {0, 0, 220, 220}, {100, 0, 0, 50}, 0, false},
                      RefusedCase{"NotANumber", {0, 0, 220, 220}, {0, 0, 100, 50},
                                  std::numeric_limits<double>::quiet_NaN(), false},
                      RefusedCase{"Infinite", {0, 0, 220, 220}, {0, 0, 100, 50},
                                  std::numeric_limits<double>::infinity(), false}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(RotateTest, DisplaySurfaceTargetIsRefused) {
    target.record.kind = DD_KIND_DIRECTDRAW;
    DDRect box{1, 2, 3, 4};
    EXPECT_EQ(DDRotateSurface(source.get(), 30, target.get(), nullptr, 110, 110, nullptr, 50, 25, &box), 0);
    EXPECT_EQ(Corners(box), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(Shows(0));
}

// Unlike the refused inputs, a picture that misses the target is a success: the call returns 1 and
// reports a box without area.
TEST_F(RotateTest, PivotFarOutsideGivesAnEmptyBoxAndWritesNothing) {
    DDRect box{};
    // The picture would span columns 110 - 1000 = -890 to -790, left of the target.
    ASSERT_EQ(DDRotateSurface(source.get(), 0, target.get(), nullptr, 110, 110, nullptr, 1000, 25, &box), 1);
    EXPECT_GE(box.left, box.right);
    EXPECT_FALSE(Shows(0));
    // After a quarter turn the rows run sideways, so a pivot 900 rows above the source pushes the
    // picture right, from column 110 + 900 = 1010 on.
    ASSERT_EQ(DDRotateSurface(source.get(), 90, target.get(), nullptr, 110, 110, nullptr, 50, -900, &box), 1);
    EXPECT_TRUE(box.left >= box.right || box.top >= box.bottom);
    EXPECT_FALSE(Shows(0));
}

// ---- the rotated draw -----------------------------------------------------------------------

struct RotateBltTest : public RotateTest {
    TestSurface dest{nullptr, 640, 720, 0xFF101010};
    void SetUp() override {
        RotateTest::SetUp();
        dest.record.context = context.get();
        // The screen is set before DDCreate, which makes the display object that the scratch
        // surface is created with.
        platform::headless::SetScreen(1280, 1024, 32);
        ASSERT_NE(DDCreate(context.get()), nullptr);
        // Hooked up last, so that gPumps counts only what the test's own draws cause.
        DDSetPumpHook(CountPump);
    }
};

TEST_F(RotateBltTest, ActualSizeWithoutTurnIsTheFlatDraw) {
    // 100 is full opacity and 1024 is actual size. The pivot puts the corner at 300 - 50 = 250 and
    // 200 - 25 = 175, the position given to the flat draw below.
    ASSERT_EQ(DDRotateBltSurface(source.get(), 0, 100, 1024, dest.get(), 300, 200, nullptr, 50, 25), 1);
    TestSurface flat(context.get(), 640, 720, 0xFF101010);
    ASSERT_EQ(DDBltSurface(source.get(), flat.get(), 250, 175, 100, nullptr, 0, 1), 1);
    EXPECT_EQ(dest.pixels, flat.pixels);
    EXPECT_EQ(dest.at(250, 175), Marked(0, 0));
}

TEST_F(RotateBltTest, QuarterTurnAtDoubleSizeGoesThroughTheStretchedPath) {
    ASSERT_EQ(DDRotateBltSurface(source.get(), 90, 100, 2048, dest.get(), 300, 200, nullptr, 50, 25), 1);
    // The 50 x 100 box becomes 100 x 200 centred on (300, 200): every box pixel a 2 x 2 block.
    for (int x = 250; x < 350; ++x) {
        EXPECT_EQ(dest.at(x, 100), 0xFF101010u);  // the transparent top row, alpha 0, leaves the destination
        EXPECT_EQ(dest.at(x, 101), 0xFF101010u);
    }
    // The second row of the turned box begins with source column 99, row 0. Doubled, it fills rows
    // 102 and 103, below the two rows that the transparent one became.
    EXPECT_EQ(dest.at(250, 102), Marked(99, 0));
    EXPECT_EQ(dest.at(251, 103), Marked(99, 0));
    EXPECT_EQ(dest.at(349, 299), Marked(1, 49));
    EXPECT_EQ(dest.at(249, 150), 0xFF101010u);
    EXPECT_EQ(dest.at(350, 150), 0xFF101010u);
    EXPECT_EQ(dest.at(300, 300), 0xFF101010u);
}

TEST_F(RotateBltTest, HalfSizeAveragesAtHalfOpacity) {
    TestSurface white(context.get(), 4, 4, 0xFFFFFFFF);
    ASSERT_EQ(DDRotateBltSurface(white.get(), 0, 50, 512, dest.get(), 100, 100, nullptr, 2, 2), 1);
    // 4 x 4 into 2 x 2 centred on (100, 100): (99, 99, 101, 101), white at level 128 over 0x10.
    EXPECT_EQ(dest.at(99, 99), 0xFF878787u);
    EXPECT_EQ(dest.at(100, 100), 0xFF878787u);
    EXPECT_EQ(dest.at(98, 99), 0xFF101010u);
    EXPECT_EQ(dest.at(101, 100), 0xFF101010u);
}

// The scratch surface is shared by all rotated draws and belongs to the context of the source that
// first needed it. Making it runs the message pump once, so gPumps also counts how often it was
// made.
TEST_F(RotateBltTest, ScratchIsMadeOnceInTheSourcesContextAndPumpsOnce) {
    ASSERT_EQ(DDRotateBltSurface(source.get(), 30, 100, 1024, dest.get(), 300, 200, nullptr, 50, 25), 1);
    DDSurface* scratch = DDRotateScratch();
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch->width, DD_ROTATE_SCRATCH_SIZE);
    EXPECT_EQ(scratch->height, DD_ROTATE_SCRATCH_SIZE);
    EXPECT_EQ(scratch->kind, DD_KIND_ALPHA);
    EXPECT_EQ(scratch->context, context.get());
    bool listed = false;
    // Being in the context's list is what lets DDReleaseAllSurfaces find it later.
    for (DDSurface* s = context->surfaceList; s != nullptr; s = s->next) listed = listed || s == scratch;
    EXPECT_TRUE(listed);
    EXPECT_EQ(gPumps, 1);

    ASSERT_EQ(DDRotateBltSurface(source.get(), 60, 100, 1024, dest.get(), 300, 200, nullptr, 50, 25), 1);
    EXPECT_EQ(DDRotateScratch(), scratch);
    EXPECT_EQ(gPumps, 1);

    // Released with its context's surfaces: made afresh by the next rotated draw.
    DDReleaseAllSurfaces(context.get());
    // The pointer must be cleared along with the surface, or the next rotated draw would use
    // released memory.
    EXPECT_EQ(DDRotateScratch(), nullptr);
    ASSERT_EQ(DDRotateBltSurface(source.get(), 0, 100, 1024, dest.get(), 300, 200, nullptr, 50, 25), 1);
    ASSERT_NE(DDRotateScratch(), nullptr);
    EXPECT_EQ(gPumps, 2);
}

// Without a display object the scratch surface is still made (an alpha surface needs none), after
// the "no display object" message of both creation steps, and the rotated image is drawn.
TEST_F(RotateTest, ScratchMadeWithoutADisplayObjectReportsItTwice) {
    // RotateTest never calls DDCreate, which is why this case is not built on RotateBltTest.
    ASSERT_EQ(context->directDraw, nullptr);
    TestSurface dest(context.get(), 640, 720, 0xFF101010);
    ASSERT_EQ(DDRotateBltSurface(source.get(), 0, 100, 1024, dest.get(), 300, 200, nullptr, 50, 25), 1);
    const auto& boxes = platform::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, std::string(kTextNoDirectDraw));
        EXPECT_EQ(box.title, "");
    }
    ASSERT_NE(DDRotateScratch(), nullptr);
    EXPECT_EQ(dest.at(250, 175), Marked(0, 0));

    // Made once: a later rotated draw shows nothing more.
    ASSERT_EQ(DDRotateBltSurface(source.get(), 0, 100, 1024, dest.get(), 300, 200, nullptr, 50, 25), 1);
    EXPECT_EQ(boxes.size(), 2u);
}

// Nothing to draw still returns 1 here, even when DDRotateSurface refuses the source, so a caller
// cannot tell the cases apart by the result.
TEST_F(RotateBltTest, RefusedOrEmptyRotationsDrawNothing) {
    const std::vector<uint32_t> before = dest.pixels;
    TestSurface display(context.get(), 100, 50, 0xFFFFFFFF);
    display.record.kind = DD_KIND_DIRECTDRAW;
    EXPECT_EQ(DDRotateBltSurface(display.get(), 0, 100, 1024, dest.get(), 300, 200, nullptr, 50, 25), 1);
    EXPECT_EQ(DDRotateBltSurface(source.get(), 0, 100, 1024, dest.get(), 300, 200, nullptr, 5000, 25), 1);
    // At double size an empty box must be caught before the stretched path as well.
    EXPECT_EQ(DDRotateBltSurface(source.get(), 0, 100, 2048, dest.get(), 300, 200, nullptr, 5000, 5000), 1);
    EXPECT_EQ(dest.pixels, before);
    // Nothing may be left in the queue either, since a waiting command would draw later.
    EXPECT_EQ(context->commandCount, 0);
}

}  // namespace
