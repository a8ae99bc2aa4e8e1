// Stretched drawing: the resampled pixels and their blending, the kernel's refusals, and the
// requests (normalising, mirroring, clipping, the source check, the scale factor, the queue).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "engine/render/draw_queue.h"
#include "engine/texts.h"
#include "engine/transform/stretch.h"
#include "tests/render/render_fixture.h"
#include "tests/support/test_support.h"
#include "tests/transform/transform_fixture.h"

namespace {

using transform_test::kGuard;
using transform_test::TestSurface;

// A context with a display object (display surfaces come from the render fixture's Display).
struct StretchTest : public render_test::RenderFixture {
    // Calls the kernel directly, with no normalising or clipping in front of it. The rectangles
    // come by value, so the pointers handed on refer to this call's own copies and a test can pass
    // brace lists. Level 256 is full strength; the kernel returns 1 when it has drawn and 0 when
    // it refuses.
    int32_t Stretch(TestSurface& source, TestSurface& dest, DDRect d, DDRect s, int32_t level = 256) {
        return DDStretchPixels(source.get(), level, dest.get(), &d, &s, 0, 0, 0);
    }
    // Tests compare this with absolute counts (0 or 2), so they rely on the recorded list being
    // empty when a test starts.
    size_t Boxes() const { return platform::headless::MessageBoxes().size(); }
};

// ---- resampled pixels -----------------------------------------------------------------------

TEST_F(StretchTest, BlueAndRedReducedToOnePixelAverageEvenly) {
    TestSurface source(context.get(), 2, 1);
    source.at(0, 0) = 0xFF0000FF;
    source.at(1, 0) = 0xFFFF0000;
    TestSurface dest(context.get(), 1, 1, 0xFF123456);
    ASSERT_EQ(Stretch(source, dest, {0, 0, 1, 1}, {0, 0, 2, 1}), 1);
    // Each channel is averaged on its own and rounded down: 255 / 2 = 127 = 0x7F for red and for
    // blue, while alpha averages 255 with 255 and stays 0xFF. Being fully covered, the result
    // replaces 0xFF123456 with no trace of it.
    EXPECT_EQ(dest.at(0, 0), 0xFF7F007Fu);
}

TEST_F(StretchTest, EnlargementRepeatsTheNearestPixelRoundedDown) {
    TestSurface source(context.get(), 2, 1);
    source.at(0, 0) = 0xFF0000FF;
    source.at(1, 0) = 0xFFFF0000;
    TestSurface dest(context.get(), 3, 1);
    ASSERT_EQ(Stretch(source, dest, {0, 0, 3, 1}, {0, 0, 2, 1}), 1);
    // Destination column x reads source column x * 2 / 3 rounded down: 0 gives 0, 1 gives 0 (0.67)
    // and 2 gives 1 (1.33). Rounding to the nearest whole number would turn the middle pixel red.
    EXPECT_EQ(dest.at(0, 0), 0xFF0000FFu);
    EXPECT_EQ(dest.at(1, 0), 0xFF0000FFu);
    EXPECT_EQ(dest.at(2, 0), 0xFFFF0000u);
    EXPECT_EQ(dest.padding(0), 0u);  // odd width: the row's padding word stays
    EXPECT_EQ(dest.guard(), kGuard);
}

// The parameter is the whole-number enlargement factor, used for both axes.
class WholeEnlargement : public StretchTest, public ::testing::WithParamInterface<int32_t> {};

// 1 : 2 and 1 : 3: every source pixel becomes a block of factor x factor destination pixels.
TEST_P(WholeEnlargement, CopiesEverySourcePixelIntoABlock) {
    const int32_t factor = GetParam();
    TestSurface source(context.get(), 3, 2);
    // The low byte differs for each of the six pixels (1 to 3 in row 0, 17 to 19 in row 1), so a
    // swapped row or column shows up as a wrong value. Alpha is 0xFF because a pixel with alpha 0
    // would be skipped.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) source.at(x, y) = 0xFF000000u | static_cast<uint32_t>(y * 16 + x + 1);
    TestSurface dest(context.get(), 3 * factor, 2 * factor);
    ASSERT_EQ(Stretch(source, dest, {0, 0, 3 * factor, 2 * factor}, {0, 0, 3, 2}), 1);
    // Integer division leads each destination pixel back to its source: with factor 3, column 5
    // belongs to source column 5 / 3 = 1.
    for (int y = 0; y < 2 * factor; ++y)
        for (int x = 0; x < 3 * factor; ++x)
            EXPECT_EQ(dest.at(x, y), source.at(x / factor, y / factor)) << x << "," << y;
}

// Factor 1 runs the same check on a draw without any enlargement.
INSTANTIATE_TEST_SUITE_P(Factors, WholeEnlargement, ::testing::Values(1, 2, 3));

TEST_F(StretchTest, SameSizeCopiesPixelForPixelAndKeepsTransparency) {
    TestSurface source(context.get(), 3, 2);
    source.at(0, 0) = 0xFF102030;
    source.at(1, 0) = 0x00FFFFFF;  // alpha 0 with colour: transparent on this path
    source.at(2, 0) = 0x80405060;  // a partial alpha is copied as it stands
    source.at(0, 1) = 0;
    source.at(1, 1) = 0xFFFFFFFF;
    source.at(2, 1) = 0x01000000;
    TestSurface dest(context.get(), 3, 2, 0xFF777777);
    ASSERT_EQ(Stretch(source, dest, {0, 0, 3, 2}, {0, 0, 3, 2}), 1);
    // 0xFF777777 remains at the two positions whose source alpha is 0. The last pixel has alpha 1
    // and still overwrites the destination: when one source pixel feeds one destination pixel at
    // full level, any alpha above 0 is stored, unlike the half-coverage rule for averaged pixels.
    const uint32_t expected[2][3] = {{0xFF102030, 0xFF777777, 0x80405060}, {0xFF777777, 0xFFFFFFFF, 0x01000000}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dest.at(x, y), expected[y][x]) << x << "," << y;
}

TEST_F(StretchTest, TenToThreeWeightsAFootprintOfFourPixels) {
    TestSurface source(context.get(), 10, 1);
    // Pixel x holds x * 10 in its blue byte, so a result can be read as ten times the mean source
    // position, rounded down.
    for (int x = 0; x < 10; ++x) source.at(x, 0) = 0xFF000000u | static_cast<uint32_t>(x * 10);
    TestSurface dest(context.get(), 3, 1);
    ASSERT_EQ(Stretch(source, dest, {0, 0, 3, 1}, {0, 0, 10, 1}), 1);
    // The results rise by exactly 30, which is three source pixels. The footprints therefore start
    // at pixels 0, 3 and 6 with the same four weights, and the last one ends on pixel 9. An exact
    // area average from 3.33 to 6.67 would give 45 in the middle instead of 41, so don't replace
    // these numbers with the ideal ones.
    EXPECT_EQ(dest.at(0, 0), 0xFF000000u | 11);
    EXPECT_EQ(dest.at(1, 0), 0xFF000000u | 41);
    EXPECT_EQ(dest.at(2, 0), 0xFF000000u | 71);
}

TEST_F(StretchTest, TwoByTwoBlockIsReducedRowByRowThenDownTheRows) {
    TestSurface source(context.get(), 2, 2);
    source.at(0, 0) = 0xFF000000;
    source.at(1, 0) = 0xFF0000FF;
    source.at(0, 1) = 0xFF00FF00;
    source.at(1, 1) = 0xFFFF0000;
    TestSurface dest(context.get(), 1, 1);
    ASSERT_EQ(Stretch(source, dest, {0, 0, 1, 1}, {0, 0, 2, 2}), 1);
    // Across the rows first: black with blue gives 0xFF00007F, green with red gives 0xFF7F7F00.
    // Averaging these two down the column halves each 0x7F to 0x3F, and alpha stays 0xFF.
    EXPECT_EQ(dest.at(0, 0), 0xFF3F3F3Fu);
}

// Single columns with Pair or Run rows (one source column, several rows) are weighted down the rows.
TEST_F(StretchTest, ColumnOfPixelsReducedVertically) {
    TestSurface source(context.get(), 1, 3);
    source.at(0, 0) = 0xFFFFFFFF;
    source.at(0, 1) = 0xFFFFFFFF;
    source.at(0, 2) = 0;
    TestSurface dest(context.get(), 1, 1);
    ASSERT_EQ(Stretch(source, dest, {0, 0, 1, 1}, {0, 0, 1, 3}), 1);
    // Two white rows out of three give 255 * 2 / 3 = 170 = 0xAA in all four bytes. Coverage 170 is
    // at least 128, so at full level the averaged word is stored as it is, alpha included.
    EXPECT_EQ(dest.at(0, 0), 0xAAAAAAAAu);
}

// One blend of the same half-covered pixel: the level used, and the destination word before and
// after the draw.
struct CoverageCase {
    int32_t level;
    uint32_t before;
    uint32_t after;
};

// Coverage 127 lies just below the 128 needed for storing at full level, which makes this pixel
// the lower side of that limit.
class HalfCoveredPixel : public StretchTest, public ::testing::WithParamInterface<CoverageCase> {};

// White beside transparent, reduced 2 : 1: P = 0x7F7F7F7F, coverage 127.
TEST_P(HalfCoveredPixel, BlendsByCoverageAndLevel) {
    const CoverageCase& c = GetParam();
    TestSurface source(context.get(), 2, 1);
    source.at(0, 0) = 0xFFFFFFFF;
    source.at(1, 0) = 0;
    TestSurface dest(context.get(), 1, 1, c.before);
    ASSERT_EQ(Stretch(source, dest, {0, 0, 1, 1}, {0, 0, 2, 1}, c.level), 1);
    EXPECT_EQ(dest.at(0, 0), c.after);
}

// At level 128 the destination's share is 256 - t with t = 127 * 128 / 255 = 63. For the byte 0x20
// that is (127 * 128 + 32 * 193) >> 8 = 87 = 0x57; 0x40 and 0x60 give 0x6F and 0x87 in the same
// way. Alpha goes through the same formula, so it becomes 0x3F over an empty word and stays 0xFF
// over an opaque one. At level 0 both shares leave the destination as it was.
INSTANTIATE_TEST_SUITE_P(Levels, HalfCoveredPixel,
                         ::testing::Values(CoverageCase{256, 0xFF204060, 0xFF204060},  // under half: unchanged
                                           CoverageCase{128, 0x00000000, 0x3F3F3F3F},
                                           CoverageCase{128, 0xFF000000, 0xFF3F3F3F},
                                           CoverageCase{128, 0xFF204060, 0xFF576F87},
                                           CoverageCase{0, 0xFF204060, 0xFF204060}));

// One reduction of a whole source row into a single pixel; the name becomes the test's suffix.
struct BlendCase {
    const char* name;
    std::vector<uint32_t> row;  // reduced into one pixel
    int32_t level;
    uint32_t before;
    uint32_t after;
};

class BlendRule : public StretchTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendRule, Applies) {
    const BlendCase& c = GetParam();
    // The row's length is the source width, so the footprint of the single destination pixel is
    // the entire row and its average follows directly from the listed words.
    const int32_t n = static_cast<int32_t>(c.row.size());
    TestSurface source(context.get(), n, 1);
    for (int32_t x = 0; x < n; ++x) source.at(x, 0) = c.row[static_cast<size_t>(x)];
    TestSurface dest(context.get(), 1, 1, c.before);
    ASSERT_EQ(Stretch(source, dest, {0, 0, 1, 1}, {0, 0, n, 1}, c.level), 1);
    EXPECT_EQ(dest.at(0, 0), c.after) << std::hex << dest.at(0, 0);
}

// The rule behind these cases: with P the averaged word and t = P's alpha * level / 255, each byte
// becomes (P * level + before * (256 - t)) >> 8, while full level stores P or leaves the pixel,
// depending on coverage. In the overfull case P is 0x7FFFFFFF and t is 63, so a colour sum is 255
// * 128 + 255 * 193 = 81855, above 65535. Wrapped to 16 bits it would come out as 0x3F; held at
// the top it gives 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlendRule,
    ::testing::Values(
        // Two thirds covered at full level: stored with its own alpha, not 0xFF.
        BlendCase{"TwoThirdsStoredAsIs", {0xFFFFFFFF, 0xFFFFFFFF, 0}, 256, 0xFF112233, 0xAAAAAAAA},
        // Two thirds covered at level 128: t = 170 * 128 / 255 = 85.
        BlendCase{"TwoThirdsAtHalfLevel", {0xFFFFFFFF, 0xFFFFFFFF, 0}, 128, 0xFF000000, 0xFF555555},
        // Fully covered at level 128: the plain per-byte level blend.
        BlendCase{"CoveredLevelBlend", {0xFFFFFFFF, 0xFFFFFFFF}, 128, 0xFF000000, 0xFF7F7F7F},
        // Nothing covered: unchanged at any level.
        BlendCase{"UncoveredUnchanged", {0, 0, 0}, 77, 0xFF445566, 0xFF445566},
        // Exactly half covered (alpha 255 beside alpha 1) at full level: 128 is enough to be stored.
        BlendCase{"HalfCoveredStoredAtFullLevel", {0xFF204060, 0x01000000}, 256, 0xFF445566, 0x80102030},
        // Two thirds covered at level 200: t = 170 * 200 / 255 = 133 (a division by 256 would give
        // 132), so each colour byte is (170 * 200 + 0x60 * 123) >> 8 = 0xB2.
        BlendCase{"TwoThirdsDividesBy255", {0xFFFFFFFF, 0xFFFFFFFF, 0}, 200, 0xFF606060, 0xFFB2B2B2},
        // Colour on alpha-0 words averages to a pixel with colour but no coverage: still unchanged.
        BlendCase{"UncoveredColourUnchanged", {0x00FFFFFF, 0x00FFFFFF}, 77, 0xFF445566, 0xFF445566},
        // Colour above its alpha (alpha-0 pixels with colour enter the sums): the blend sum
        // would pass 16 bits; it is held at the top instead of wrapping to a dark value.
        BlendCase{"OverfullSumHeldAtTop", {0xFFFFFFFF, 0x00FFFFFF}, 128, 0xFFFFFFFF, 0xFFFFFFFF}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST_F(StretchTest, SingleSourcePixelAtPartialLevelSkipsAlphaZero) {
    TestSurface source(context.get(), 2, 1);
    source.at(0, 0) = 0xFFFFFFFF;
    source.at(1, 0) = 0x00FFFFFF;
    TestSurface dest(context.get(), 4, 1, 0xFF000000);
    // Going from 2 to 4 columns, each destination pixel has one source pixel, so nothing is
    // averaged. The white one blends to 255 * 128 >> 8 = 127 = 0x7F over black. Pixels 2 and 3
    // come from a white word with alpha 0 and must stay black, which shows that alpha is tested
    // before the colour is used.
    ASSERT_EQ(Stretch(source, dest, {0, 0, 4, 1}, {0, 0, 2, 1}, 128), 1);
    EXPECT_EQ(dest.at(0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(dest.at(1, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(dest.at(2, 0), 0xFF000000u);
    EXPECT_EQ(dest.at(3, 0), 0xFF000000u);
}

TEST_F(StretchTest, OnlyTheDestinationRectangleIsWritten) {
    TestSurface source(context.get(), 4, 4, 0xFFFFFFFF);
    TestSurface dest(context.get(), 9, 7, 0xFF010203);
    // A 3 x 3 source part is enlarged to 5 x 5, away from all edges of the destination, so a write
    // too far in any direction lands on a pixel that is checked.
    ASSERT_EQ(Stretch(source, dest, {2, 1, 7, 6}, {1, 1, 4, 4}), 1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            // The right and bottom edges are exclusive: columns 2 to 6 and rows 1 to 5 are drawn.
            const bool inside = x >= 2 && x < 7 && y >= 1 && y < 6;
            EXPECT_EQ(dest.at(x, y), inside ? 0xFFFFFFFFu : 0xFF010203u) << x << "," << y;
        }
    // Width 9 is odd, so each row is followed by a padding word holding the fill colour. A row
    // written too far would change it without touching a visible pixel of that row.
    for (int y = 0; y < 7; ++y) EXPECT_EQ(dest.padding(y), 0xFF010203u);
    EXPECT_EQ(dest.guard(), kGuard);
}

TEST_F(StretchTest, SourceRectangleOffsetIsHonoured) {
    TestSurface source(context.get(), 8, 8);
    // The colour encodes the position, row in the green byte and column in the blue one, so a
    // wrong offset can be told from the value: (5, 3) is 0xFF000305.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) source.at(x, y) = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
    TestSurface dest(context.get(), 2, 2);
    ASSERT_EQ(Stretch(source, dest, {0, 0, 2, 2}, {5, 3, 7, 5}), 1);
    EXPECT_EQ(dest.at(0, 0), source.at(5, 3));
    EXPECT_EQ(dest.at(1, 1), source.at(6, 4));
}

// Wider than the shared column table and taller than the row table: tables of the request's size.
TEST_F(StretchTest, DestinationsBeyondTheSharedTablesAreDrawnWhole) {
    TestSurface source(context.get(), 2, 2);
    source.at(0, 0) = 0xFF0000FF;
    source.at(1, 0) = 0xFFFF0000;
    source.at(0, 1) = 0xFF00FF00;
    source.at(1, 1) = 0xFFFFFFFF;
    TestSurface dest(context.get(), 1000, 900);
    ASSERT_EQ(Stretch(source, dest, {0, 0, 1000, 900}, {0, 0, 2, 2}), 1);
    // The four colours meet at the middle, since 499 * 2 / 1000 rounds down to 0 and 500 * 2 /
    // 1000 is 1; for the rows the change falls between 449 and 450. Checking both sides of it and
    // the far corner shows that the spans stay right over the full width and height.
    EXPECT_EQ(dest.at(0, 0), 0xFF0000FFu);
    EXPECT_EQ(dest.at(499, 449), 0xFF0000FFu);
    EXPECT_EQ(dest.at(500, 449), 0xFFFF0000u);
    EXPECT_EQ(dest.at(499, 450), 0xFF00FF00u);
    EXPECT_EQ(dest.at(999, 899), 0xFFFFFFFFu);
    EXPECT_EQ(dest.guard(), kGuard);
    // A small request afterwards still uses its own spans.
    TestSurface small(context.get(), 1, 1);
    // Source column 0 holds blue above green, so the reduction down two rows gives 0x7F in both
    // bytes. Spans left over from the large request would give another colour.
    ASSERT_EQ(Stretch(source, small, {0, 0, 1, 1}, {0, 0, 1, 2}), 1);
    EXPECT_EQ(small.at(0, 0), 0xFF007F7Fu);
}

// Rectangles handed to the kernel as they stand, for 4 x 4 surfaces.
struct RefusalCase {
    const char* name;
    DDRect dest, source;
};

class KernelRefusal : public StretchTest, public ::testing::WithParamInterface<RefusalCase> {};

// The kernel neither clips nor reorders its rectangles; a request does that beforehand. Anything
// empty, reversed or out of bounds must be turned down before the first pixel is written, hence
// the check of the whole destination.
TEST_P(KernelRefusal, WritesNothing) {
    TestSurface source(context.get(), 4, 4, 0xFFFFFFFF);
    TestSurface dest(context.get(), 4, 4, 0xFF000000);
    DDRect d = GetParam().dest, s = GetParam().source;
    EXPECT_EQ(DDStretchPixels(source.get(), 256, dest.get(), &d, &s, 0, 0, 0), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.at(x, y), 0xFF000000u);
}

// Edges are exclusive, so equal edges mean empty and a right edge of 5 is one past a width of 4.
// Apart from the tested fault, the rectangles of each case are valid.
INSTANTIATE_TEST_SUITE_P(Rectangles, KernelRefusal,
                         ::testing::Values(RefusalCase{"EmptyDestination", {1, 1, 1, 3}, {0, 0, 2, 2}},
                                           RefusalCase{"EmptySource", {0, 0, 2, 2}, {0, 2, 2, 2}},
                                           RefusalCase{"ReversedSource", {0, 0, 2, 2}, {3, 0, 1, 2}},
                                           RefusalCase{"DestinationPastTheEdge", {2, 2, 5, 4}, {0, 0, 2, 2}},
                                           RefusalCase{"SourcePastTheEdge", {0, 0, 2, 2}, {-1, 0, 2, 2}}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// ---- requests -------------------------------------------------------------------------------

TEST_F(StretchTest, RightToLeftDestinationReversesTheRow) {
    TestSurface source(context.get(), 3, 1);
    for (int x = 0; x < 3; ++x) source.at(x, 0) = 0xFF000000u | static_cast<uint32_t>(x + 1);
    TestSurface dest(context.get(), 3, 1);
    // Left greater than right asks for a mirrored draw. The request reorders the edges to 0 and 3
    // and remembers the mirroring.
    const DDRect reversed{3, 0, 0, 1};
    // The strength is given here in percent, not as the kernel's 0 to 256. A null source rectangle
    // means the whole source, and the last argument chooses between drawing at once (1) and
    // queueing (0).
    ASSERT_EQ(DDStretchBltSurface(source.get(), dest.get(), &reversed, 100, nullptr, 0, 1), 1);
    EXPECT_EQ(dest.at(0, 0), 0xFF000003u);
    EXPECT_EQ(dest.at(1, 0), 0xFF000002u);
    EXPECT_EQ(dest.at(2, 0), 0xFF000001u);
}

// A destination rectangle as requested, and the rectangles and mirror flags expected in the queue
// entry.
struct ClipCase {
    const char* name;
    DDRect dest;            // as the caller gives it
    DDRect queuedDest;      // what is queued
    DDRect queuedSource;
    int32_t mirrorX, mirrorY;
};

class RequestClip : public StretchTest, public ::testing::WithParamInterface<ClipCase> {};

// A 100 x 50 source onto a 640 x 720 destination, queued so that the clipped request shows.
TEST_P(RequestClip, QueuesTheClippedRectangles) {
    const ClipCase& c = GetParam();
    TestSurface source(context.get(), 100, 50, 0xFFFFFFFF);
    TestSurface dest(context.get(), 640, 720);
    // 50 percent becomes level 50 * 256 / 100 = 128 in the entry.
    ASSERT_EQ(DDStretchBltSurface(source.get(), dest.get(), &c.dest, 50, nullptr, 1, 0), 1);
    ASSERT_EQ(context->commandCount, 1);
    const DDDrawCommand& entry = context->commands[0];
    EXPECT_EQ(entry.source, source.get());
    EXPECT_EQ(entry.dest, dest.get());
    EXPECT_EQ(entry.level, 128);
    EXPECT_EQ(entry.colorKey, 1);  // an alpha surface always has a key: the flag is carried
    EXPECT_EQ(entry.rotate, 0);
    EXPECT_EQ(entry.dib, nullptr);
    // Queued rectangles have their edges in ascending order and lie inside both surfaces, as the
    // kernel demands; the direction survives only in the mirror flags.
    const DDRect& d = entry.destRect;
    const DDRect& s = entry.sourceRect;
    EXPECT_EQ((std::vector<int32_t>{d.left, d.top, d.right, d.bottom}),
              (std::vector<int32_t>{c.queuedDest.left, c.queuedDest.top, c.queuedDest.right, c.queuedDest.bottom}));
    EXPECT_EQ((std::vector<int32_t>{s.left, s.top, s.right, s.bottom}),
              (std::vector<int32_t>{c.queuedSource.left, c.queuedSource.top, c.queuedSource.right,
                                    c.queuedSource.bottom}));
    EXPECT_EQ(entry.mirrorX, c.mirrorX);
    EXPECT_EQ(entry.mirrorY, c.mirrorY);
    EXPECT_EQ(dest.at(0, 0), 0u);  // queued, not drawn
}

// What is cut from the destination is cut from the source in proportion. "ClippedLeft" loses 50 of
// 200 pixels, so 25 of 100 columns go and the source starts at 25. Mirrored, the same cut comes
// off the other end and leaves 0 to 75. Fractions round inwards: for 740 pixels showing 50 rows,
// cutting 10 at each end puts the edges at 0.68 and 49.32, which become 1 and 49.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, RequestClip,
    ::testing::Values(ClipCase{"Inside", {10, 20, 210, 120}, {10, 20, 210, 120}, {0, 0, 100, 50}, 0, 0},
                      ClipCase{"MirroredClippedLeft", {150, 0, -50, 100}, {0, 0, 150, 100}, {0, 0, 75, 50}, 1, 0},
                      ClipCase{"ClippedLeft", {-50, 0, 150, 100}, {0, 0, 150, 100}, {25, 0, 100, 50}, 0, 0},
                      ClipCase{"ClippedRight", {540, 0, 740, 100}, {540, 0, 640, 100}, {0, 0, 50, 50}, 0, 0},
                      ClipCase{"MirroredClippedRight", {740, 0, 540, 100}, {540, 0, 640, 100}, {50, 0, 100, 50}, 1, 0},
                      ClipCase{"ClippedTopAndBottom", {0, -10, 100, 730}, {0, 0, 100, 720}, {0, 1, 100, 49}, 0, 0},
                      ClipCase{"UpsideDownClippedTop", {0, 90, 100, -10}, {0, 0, 100, 90}, {0, 0, 100, 45}, 0, 1}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST_F(StretchTest, MirroredClippedRequestDrawsTheReflectedColumns) {
    TestSurface source(context.get(), 100, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) source.at(x, y) = 0xFF000000u | static_cast<uint32_t>(x);
    TestSurface dest(context.get(), 640, 720);
    const DDRect d{150, 0, -50, 100};
    ASSERT_EQ(DDStretchBltSurface(source.get(), dest.get(), &d, 100, nullptr, 0, 1), 1);
    // After clipping, source columns 0 to 74 fill destination columns 0 to 149 backwards at two
    // pixels each. Column x shows (149 - x) / 2, so 0 gives 74 and 149 gives 0; column 150 lies
    // outside the request.
    EXPECT_EQ(dest.at(0, 0), 0xFF000000u | 74);
    EXPECT_EQ(dest.at(149, 99), 0xFF000000u | 0);
    EXPECT_EQ(dest.at(150, 0), 0u);
}

// A request that is valid but leaves nothing to draw, with the width of its source.
struct NothingCase {
    const char* name;
    DDRect dest;
    int32_t sourceWidth;
};

class RequestDrawsNothing : public StretchTest, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(RequestDrawsNothing, ReturnsOneAndQueuesNothing) {
    TestSurface source(context.get(), GetParam().sourceWidth, 50, 0xFFFFFFFF);
    TestSurface dest(context.get(), 640, 720);
    // Nothing visible counts as success: the result is 1, with no message and no queue entry,
    // although this call asks for queueing. A return of 0 is kept for requests that are refused.
    EXPECT_EQ(DDStretchBltSurface(source.get(), dest.get(), &GetParam().dest, 100, nullptr, 0, 0), 1);
    EXPECT_EQ(context->commandCount, 0);
    EXPECT_EQ(Boxes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RequestDrawsNothing,
    ::testing::Values(NothingCase{"LessThanOneSourceColumnVisible", {-950, 0, 50, 100}, 10},
                      NothingCase{"RightOfTheDestination", {640, 0, 700, 100}, 10},
                      NothingCase{"LeftOfTheDestination", {-60, 0, 0, 100}, 10},
                      NothingCase{"BelowTheDestination", {0, 720, 10, 800}, 10},
                      NothingCase{"ZeroWidth", {5, 5, 5, 100}, 10},
                      // Clipped on both sides, the two truncated source edges cross.
                      NothingCase{"BothSidesClippedToLessThanAColumn", {-200000, 0, 200000, 100}, 3}),
    [](const ::testing::TestParamInfo<NothingCase>& info) { return std::string(info.param.name); });

TEST_F(StretchTest, ClipRectangleTable) {
    struct Case {
        DDRect dest, source;
        int32_t result;
        DDRect clippedDest, clippedSource;
    };
    // The clipper works on the caller's rectangles in place and expects ascending edges, which is
    // why the reversed rectangle in the table gets 0.
    const DDRect bounds{0, 0, 640, 720};
    const Case cases[] = {
        {{10, 10, 20, 20}, {0, 0, 5, 5}, 1, {10, 10, 20, 20}, {0, 0, 5, 5}},
        {{-50, 0, 150, 100}, {0, 0, 100, 50}, 1, {0, 0, 150, 100}, {25, 0, 100, 50}},
        {{600, 700, 700, 740}, {0, 0, 100, 40}, 1, {600, 700, 640, 720}, {0, 0, 40, 20}},
        {{640, 0, 700, 10}, {0, 0, 10, 10}, 0, {}, {}},
        {{-950, 0, 50, 100}, {0, 0, 10, 50}, 0, {}, {}},
        {{20, 10, 10, 20}, {0, 0, 5, 5}, 0, {}, {}},  // reversed: normalise first
    };
    for (const Case& c : cases) {
        DDRect d = c.dest, s = c.source;
        ASSERT_EQ(DDClipStretchRect(&bounds, &d, &s), c.result) << c.dest.left << "," << c.dest.top;
        // After a result of 0 the contents of the rectangles are not part of the contract, so they
        // are compared for successful cases alone.
        if (c.result == 1) {
            EXPECT_EQ((std::vector<int32_t>{d.left, d.top, d.right, d.bottom, s.left, s.top, s.right, s.bottom}),
                      (std::vector<int32_t>{c.clippedDest.left, c.clippedDest.top, c.clippedDest.right,
                                            c.clippedDest.bottom, c.clippedSource.left, c.clippedSource.top,
                                            c.clippedSource.right, c.clippedSource.bottom}));
        }
    }
}

TEST_F(StretchTest, SourceRectangleBeyondTheSourceIsReported) {
    TestSurface source(context.get(), 100, 50, 0xFFFFFFFF);
    TestSurface dest(context.get(), 640, 720);
    const DDRect d{0, 0, 200, 100};
    // One column more than the source has. Unlike the destination, a source rectangle is neither
    // clipped nor mirrored by its edge order; both requests here are refused, one drawn at once
    // and one queued, so the check comes before that choice.
    const DDRect tooWide{0, 0, 101, 50};
    EXPECT_EQ(DDStretchBltSurface(source.get(), dest.get(), &d, 100, &tooWide, 0, 1), 0);
    const DDRect reversed{60, 0, 10, 50};
    EXPECT_EQ(DDStretchBltSurface(source.get(), dest.get(), &d, 100, &reversed, 0, 0), 0);
    ASSERT_EQ(Boxes(), 2u);
    for (const auto& box : platform::headless::MessageBoxes()) {
        EXPECT_EQ(box.text, std::string(kTextStretchSourceRect));
        EXPECT_TRUE(box.hasTitle);
        EXPECT_EQ(box.title, "");
    }
    EXPECT_EQ(dest.at(0, 0), 0u);
    EXPECT_EQ(context->commandCount, 0);
}

TEST_F(StretchTest, FullQueueDropsTheRequestButReportsSuccess) {
    TestSurface source(context.get(), 10, 10, 0xFFFFFFFF);
    TestSurface dest(context.get(), 20, 20);
    // Setting the count is enough to make the queue look full; the entries themselves are never
    // filled in.
    context->commandCount = DD_QUEUE_SIZE;
    const DDRect d{0, 0, 20, 20};
    EXPECT_EQ(DDStretchBltSurface(source.get(), dest.get(), &d, 100, nullptr, 0, 0), 1);
    EXPECT_EQ(context->commandCount, DD_QUEUE_SIZE);
    EXPECT_EQ(dest.at(0, 0), 0u);
    // Puts the count back so that nothing later treats those unfilled entries as commands.
    context->commandCount = 0;
}

TEST_F(StretchTest, QueuedStretchDrawsWhenTheQueueRunsLikeAnImmediateOne) {
    TestSurface source(context.get(), 20, 3);
    // Every third pixel along the diagonals is transparent, so the reduction produces partly
    // covered pixels and the blend has to match as well as the positions.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 20; ++x)
            source.at(x, y) = (x + y) % 3 == 0 ? 0 : 0xFF000000u | static_cast<uint32_t>(x * 12 << 8 | y * 90);
    TestSurface queued(context.get(), 20, 20, 0xFF203040);
    TestSurface immediate(context.get(), 20, 20, 0xFF203040);
    const std::vector<uint32_t> background = immediate.pixels;
    // Across, 20 columns go into 14; down, 3 rows go into 7. Together with 70 percent strength
    // this sends mirroring, averaging, repeating and blending through one queue entry.
    const DDRect d{17, 1, 3, 8};  // mirrored, reduced across, enlarged down
    ASSERT_EQ(DDStretchBltSurface(source.get(), queued.get(), &d, 70, nullptr, 0, 0), 1);
    ASSERT_EQ(context->commandCount, 1);
    // Runs the entry by itself, so the entry alone must hold all that the draw needs.
    DDExecuteCommand(&context->commands[0]);
    ASSERT_EQ(DDStretchBltSurface(source.get(), immediate.get(), &d, 70, nullptr, 0, 1), 1);
    EXPECT_EQ(queued.pixels, immediate.pixels);
    // Without this, two draws that both did nothing would also compare equal.
    EXPECT_NE(immediate.pixels, background);
}

TEST_F(StretchTest, MinimisedWindowRefusesTheRequest) {
    platform::RegisterWindowClass("TransformTest", 0, platform::DefWindowProc);
    platform::Window* window = platform::CreateWindow(0, "TransformTest", "t", WS_VISIBLE, 0, 0, 100, 100);
    ASSERT_NE(window, nullptr);
    // The request looks at the window held by the context, so it must be attached before the
    // minimised state can matter.
    context->window = window;
    platform::headless::SetIconic(window, true);
    TestSurface source(context.get(), 10, 10, 0xFFFFFFFF);
    TestSurface dest(context.get(), 10, 10);
    const DDRect d{0, 0, 5, 5};
    EXPECT_EQ(DDStretchBltSurface(source.get(), dest.get(), &d, 100, nullptr, 0, 1), 0);
    // The scaling call does not pass on the refusal of the stretch beneath it, so its result of 1
    // is no proof that anything was drawn.
    EXPECT_EQ(DDScaleBltSurface(source.get(), dest.get(), 5, 5, 512, 100, nullptr, 0, 1), 1);  // still 1
    EXPECT_EQ(dest.at(2, 2), 0u);
    platform::headless::SetIconic(window, false);
    // The same request as before succeeds once the window is restored, so the refusal came from
    // the window state alone.
    EXPECT_EQ(DDStretchBltSurface(source.get(), dest.get(), &d, 100, nullptr, 0, 1), 1);
    EXPECT_EQ(dest.at(2, 2), 0xFFFFFFFFu);
    // Detached before it is destroyed, so the context is not left pointing at a window that is
    // gone.
    context->window = nullptr;
    platform::DestroyWindow(window);
}

TEST_F(StretchTest, LostSurfacesRefuseTheRequestAndAKeylessSourceClearsTheFlag) {
    DDSurface* display = Display(8, 8, 32, 0);
    ASSERT_NE(display, nullptr);
    // Being lost is a state of DirectDraw surfaces, so the test makes sure that it got one.
    ASSERT_EQ(display->kind, DD_KIND_DIRECTDRAW);
    TestSurface alpha(context.get(), 8, 8, 0xFFFFFFFF);
    const DDRect d{0, 0, 4, 4};

    // A display surface without a source colour key: the flag is queued as 0.
    ASSERT_EQ(DDStretchBltSurface(display, alpha.get(), &d, 100, nullptr, 1, 0), 1);
    ASSERT_EQ(context->commandCount, 1);
    EXPECT_EQ(context->commands[0].colorKey, 0);

    platform::headless::SetSurfaceLost(display->ddSurface, true);
    EXPECT_EQ(DDStretchBltSurface(display, alpha.get(), &d, 100, nullptr, 1, 0), 0);  // lost source
    EXPECT_EQ(DDStretchBltSurface(alpha.get(), display, &d, 100, nullptr, 1, 0), 0);  // lost destination
    // The count is still 1 from the first request; neither refused request added an entry.
    EXPECT_EQ(context->commandCount, 1);
    platform::headless::SetSurfaceLost(display->ddSurface, false);
}

// Display surfaces of a 32-bit screen are drawn through their lock, and their words' own alpha
// decides transparency: a display word is not made opaque on this path.
TEST_F(StretchTest, DisplaySurfacesAreReadAndWrittenThroughTheirLock) {
    DDSurface* display = Display(4, 2, 32, 0);
    ASSERT_NE(display, nullptr);
    // For a 32-bit display surface this yields a pointer to its pixels. With width 4 and no gap
    // between rows, word k is column k % 4 of row k / 4.
    auto* words = static_cast<uint32_t*>(DDGetSurfaceDC(display, nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(words, nullptr);
    for (int k = 0; k < 8; ++k) words[k] = 0xFF000000u | static_cast<uint32_t>(k + 1);
    words[1] = 0x00ABCDEF;  // alpha 0: transparent here, though the flat draw would show it

    TestSurface alpha(context.get(), 4, 2, 0xFF555555);
    const DDRect d{0, 0, 4, 2};
    ASSERT_EQ(DDStretchBltSurface(display, alpha.get(), &d, 100, nullptr, 0, 1), 1);
    EXPECT_EQ(alpha.at(0, 0), 0xFF000001u);
    EXPECT_EQ(alpha.at(1, 0), 0xFF555555u);
    // Column 3 of row 1 is word 7, which was filled with 8.
    EXPECT_EQ(alpha.at(3, 1), 0xFF000008u);

    TestSurface white(context.get(), 2, 1, 0xFFFFFFFF);
    const DDRect corner{2, 0, 4, 1};
    ASSERT_EQ(DDStretchBltSurface(white.get(), display, &corner, 100, nullptr, 0, 1), 1);
    EXPECT_EQ(words[2], 0xFFFFFFFFu);
    EXPECT_EQ(words[3], 0xFFFFFFFFu);
    // Word 4 starts the next row. Its old value shows that the two-pixel write ended at the right
    // edge.
    EXPECT_EQ(words[4], 0xFF000005u);
}

TEST_F(StretchTest, SixteenBitDisplaySurfacesAreRefusedAtTheRequest) {
    DDSurface* display = Display(8, 8, 16, 0);
    ASSERT_NE(display, nullptr);
    TestSurface alpha(context.get(), 8, 8, 0xFFFFFFFF);
    const DDRect d{0, 0, 8, 8};
    // Both directions are refused, with the display surface first as destination of an immediate
    // draw and then as source of a queued one.
    EXPECT_EQ(DDStretchBltSurface(alpha.get(), display, &d, 100, nullptr, 0, 1), 0);
    EXPECT_EQ(DDStretchBltSurface(display, alpha.get(), &d, 100, nullptr, 0, 0), 0);
    EXPECT_EQ(context->commandCount, 0);
    // The kernel itself refuses them too, had such an entry been queued by other means.
    const DDRect s{0, 0, 8, 8};
    EXPECT_EQ(DDStretchPixels(alpha.get(), 256, display, &d, &s, 0, 0, 0), 0);
}

// ---- scale --------------------------------------------------------------------------------

TEST_F(StretchTest, HalfScaleStretchesIntoTheCentredRectangle) {
    TestSurface source(context.get(), 100, 50, 0xFFFFFFFF);
    TestSurface dest(context.get(), 640, 720);
    ASSERT_EQ(DDScaleBltSurface(source.get(), dest.get(), 200, 100, 512, 100, nullptr, 0, 0), 1);
    ASSERT_EQ(context->commandCount, 1);
    const DDRect& d = context->commands[0].destRect;
    // Factor 1024 is actual size, so 512 turns 100 x 50 into 50 x 25. Half of that size is taken
    // off the centre (200, 100), rounded down: 200 - 25 = 175 and 100 - 12 = 88. Adding the size
    // gives 225 and 113.
    EXPECT_EQ((std::vector<int32_t>{d.left, d.top, d.right, d.bottom}), (std::vector<int32_t>{175, 88, 225, 113}));
}

TEST_F(StretchTest, ActualSizeIsTheFlatDraw) {
    TestSurface source(context.get(), 100, 50, 0xFFFFFFFF);
    TestSurface dest(context.get(), 640, 720);
    ASSERT_EQ(DDScaleBltSurface(source.get(), dest.get(), 200, 100, 1024, 100, nullptr, 0, 0), 1);
    ASSERT_EQ(context->commandCount, 1);
    const DDRect& d = context->commands[0].destRect;
    // The corner is the centre less half the size, 200 - 50 and 100 - 25. A flat draw has no
    // stretched size, so right and bottom hold -1 instead of edges.
    EXPECT_EQ((std::vector<int32_t>{d.left, d.top, d.right, d.bottom}), (std::vector<int32_t>{150, 75, -1, -1}));
}

TEST_F(StretchTest, ScaledToNothingReturnsZero) {
    TestSurface source(context.get(), 100, 50, 0xFFFFFFFF);
    TestSurface dest(context.get(), 640, 720);
    // With factor 1 the width is 100 / 1024, which rounds down to 0. This returns 0, whereas a
    // stretch request with nothing visible returns 1.
    EXPECT_EQ(DDScaleBltSurface(source.get(), dest.get(), 200, 100, 1, 100, nullptr, 0, 1), 0);
    EXPECT_EQ(DDScaleBltSurface(source.get(), dest.get(), 200, 100, 0, 100, nullptr, 0, 1), 0);
    EXPECT_EQ(context->commandCount, 0);
    // Sizes beyond any coordinate cannot be placed: refused like an empty size.
    TestSurface wide(context.get(), 4000, 2, 0xFFFFFFFF);
    // The width would be about 4000 * 2^31 / 1024, some 8.4 billion, which doesn't fit a 32-bit
    // coordinate.
    EXPECT_EQ(DDScaleBltSurface(wide.get(), dest.get(), 200, 100, INT32_MAX, 100, nullptr, 0, 0), 0);
    EXPECT_EQ(context->commandCount, 0);
}

TEST_F(StretchTest, NegativeFactorTurnsTheImageAboutTheSameCentre) {
    TestSurface source(context.get(), 100, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) source.at(x, y) = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
    TestSurface dest(context.get(), 640, 720);
    // The sign turns the image and the magnitude sets the size, so -1024 draws at actual size with
    // both axes reversed, a half turn.
    ASSERT_EQ(DDScaleBltSurface(source.get(), dest.get(), 200, 100, -1024, 100, nullptr, 0, 1), 1);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(dest.at(150 + x, 75 + y), source.at(99 - x, 49 - y)) << x << "," << y;
    // The pixels just outside the left, right and bottom edges stay empty; turning about the
    // centre must not shift the rectangle by one.
    EXPECT_EQ(dest.at(149, 75), 0u);
    EXPECT_EQ(dest.at(250, 75), 0u);
    EXPECT_EQ(dest.at(150, 125), 0u);
}

}  // namespace
