// Text surfaces: line splitting by the Shift-JIS rule, layout, outline passes, the keyed
// background and its conversion into transparency. The headless rasteriser draws every
// character as a solid box inset (1, 2) in its cell, half a cell wide for one-byte characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "engine/render/text_surface.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::EngineFixture;

struct LineCase {
    std::string text;
    std::vector<int32_t> lengths;  // the length of each line the layout records
};

std::vector<int32_t> LineLengths(const std::string& text) {
    std::vector<int32_t> lengths;
    const char* position = text.c_str();
    if (*position == '\0') return lengths;
    for (;;) {
        int32_t length = -1;
        const char* next = DDNextTextLine(position, &length);
        lengths.push_back(length);
        if (*next == '\0') break;
        position = next;
    }
    return lengths;
}

TEST(TextLines, SplitByLineBreaksAndTwoByteCharacters) {
    const std::vector<LineCase> cases = {
        {"AB\nC", {2, 1}},
        {"AB\n", {2}},               // a final line break adds no empty line
        {"A\n\nB", {1, 0, 1}},       // two breaks in a row add a line of length 0
        {"\x81\x5C" "A", {3}},       // 0x5C after a lead byte is its second byte
        {"\x81\n" "A", {3}},         // even a line-break byte is taken by a lead byte
        {"\xF0" "A\nB", {2, 1}},     // 0xF0 is a character of its own
        {"\xA0\xDF", {2}},           // half-width kana are one byte each
        {"AB\x81", {3}},             // a lead byte right before the end counts as one byte
    };
    for (const auto& c : cases) EXPECT_EQ(LineLengths(c.text), c.lengths) << "text: " << c.text;
}

TEST(TextLines, LeadByteAtTheEndStopsAtTheTerminator) {
    const char text[] = "A\x81";
    int32_t length = 0;
    const char* next = DDNextTextLine(text, &length);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(next, text + 2);  // points at the 0 byte, never past it
}

class TextSurfaceTest : public EngineFixture {
protected:
    void BuildDisplay(uint32_t depth) {
        platform::headless::SetScreen(1280, 1024, depth);
        ASSERT_NE(DDCreate(context.get()), nullptr);
    }
    platform::Font* Font(int32_t height) {
        platform::Font* font = DDCreateFont(context.get(), "MS", height, 400, 0, 0, 0, 0);
        fonts.push_back(font);
        return font;
    }
    void TearDown() override {
        for (auto* font : fonts) platform::DeleteFont(font);
        EngineFixture::TearDown();
    }
    std::vector<platform::Font*> fonts;
};

TEST_F(TextSurfaceTest, EmptyMiddleLineStillMovesTheLinesBelowDown) {
    TextItem item{"A\n\nB", 0x0000FF, Font(20)};
    TextLayout layout;
    DDLayoutText(&layout, 1, &item, 0, 0, 0);
    ASSERT_EQ(layout.lineCount, 3);
    EXPECT_EQ(layout.lines[1].length, 0);
    EXPECT_EQ(layout.lines[1].height, 20);
    EXPECT_EQ(layout.totalHeight, 60);
    EXPECT_EQ(layout.maxWidth, 10);
}

TEST_F(TextSurfaceTest, CentredLinesGetHalfTheSpareWidthRoundedDown) {
    // At height 2 a one-byte character is 1 pixel wide: lines 100 and 61 pixels wide.
    std::string text = std::string(100, 'a') + "\n" + std::string(61, 'a');
    TextItem item{text.c_str(), 0, Font(2)};
    TextLayout centred, left;
    DDLayoutText(&centred, 1, &item, 1, 0, 0);
    DDLayoutText(&left, 1, &item, 0, 0, 0);
    ASSERT_EQ(centred.lineCount, 2);
    EXPECT_EQ(centred.lines[0].offsetX, 0);
    EXPECT_EQ(centred.lines[1].offsetX, 19);
    EXPECT_EQ(left.lines[0].offsetX, 0);
    EXPECT_EQ(left.lines[1].offsetX, 0);
    int32_t width = 0, height = 0;
    DDGetTextSize(&centred, &width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 4);
}

TEST_F(TextSurfaceTest, LayoutKeepsAtMostItsCapacityOfLines) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "x\n";
    TextItem item{text.c_str(), 0, Font(4)};
    TextLayout layout;
    DDLayoutText(&layout, 1, &item, 0, 0, 0);
    EXPECT_EQ(layout.lineCount, DD_TEXT_MAX_LINES);
}

TEST_F(TextSurfaceTest, OutlineSurroundsTheTextOnA32BitDisplay) {
    BuildDisplay(32);
    // One character of height 20: a cell 10 x 20, its box at x 1..8, y 2..17.
    DDSurface* surface = DDCreateTextSurface(context.get(), "A", 0x0000FF, Font(20), 2, 0x00FF00, 1, 0x000808);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->width, 14);
    EXPECT_EQ(surface->height, 24);
    EXPECT_EQ(surface->kind, DD_KIND_DIRECTDRAW);
    EXPECT_EQ(DDGetColorKey(surface), 0xFF080800u);

    const uint32_t* pixels = static_cast<const uint32_t*>(DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(pixels, nullptr);
    const int32_t stride = DDStride32(surface->width);
    auto at = [&](int x, int y) { return pixels[y * stride + x] & 0x00FFFFFF; };
    EXPECT_EQ(pixels[0], 0xFF080800u) << "background, filled opaque";
    EXPECT_EQ(at(1, 2), 0x00FF00u) << "outline of the pass at offset (0, 0)";
    EXPECT_EQ(at(12, 21), 0x00FF00u) << "outline of the pass at offset (4, 4)";
    EXPECT_EQ(at(13, 23), 0x080800u) << "past every pass";
    EXPECT_EQ(at(3, 4), 0xFF0000u) << "the text itself, drawn at (2, 2)";
    EXPECT_EQ(at(10, 19), 0xFF0000u);
    EXPECT_EQ(at(11, 19), 0x00FF00u);
    DDReleaseSurfaceDC(surface);

    ASSERT_EQ(DDConvertToAlpha(surface), 1);
    const int32_t s = DDStride32(surface->width);
    EXPECT_EQ(surface->alphaPixels[0], 0u) << "the background becomes transparent";
    EXPECT_EQ(surface->alphaPixels[2 * s + 1], 0xFF00FF00u);
    EXPECT_EQ(surface->alphaPixels[4 * s + 3], 0xFFFF0000u);
    DDReleaseSurface(surface);
    DDDeleteSurface(surface);
}

TEST_F(TextSurfaceTest, WithoutOutlineTheTextStartsAtTheLineOffset) {
    BuildDisplay(32);
    DDSurface* surface = DDCreateTextSurface(context.get(), "AB", 0xFFFFFF, Font(10), 0, 0, 1, 0x000808);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->width, 10);
    EXPECT_EQ(surface->height, 10);
    const uint32_t* pixels = static_cast<const uint32_t*>(DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(pixels, nullptr);
    const int32_t stride = DDStride32(surface->width);
    EXPECT_EQ(pixels[2 * stride + 1] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pixels[2 * stride + 0] & 0xFFFFFF, 0x080800u);
    DDReleaseSurfaceDC(surface);
    DDReleaseSurface(surface);
    DDDeleteSurface(surface);
}

TEST_F(TextSurfaceTest, KeyedBackgroundOnA16BitDisplay) {
    BuildDisplay(16);
    DDSurface* surface = DDCreateKeyedSurface(context.get(), 8, 3, 1, 0x000808);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->bitsPerPixel, 16);
    EXPECT_EQ(DDGetColorKey(surface), 0xFF000840u);
    const uint16_t* pixels = static_cast<const uint16_t*>(DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0x0840);
    EXPECT_EQ(pixels[2 * DDStride16(8) + 7], 0x0840);
    DDReleaseSurfaceDC(surface);
    ASSERT_EQ(DDConvertToAlpha(surface), 1);
    EXPECT_EQ(surface->alphaPixels[0], 0u);
    DDReleaseSurface(surface);
    DDDeleteSurface(surface);
}

// Two items of different fonts and colours, centred, with an empty and an absent item between
// them that add no line. Heights 20 and 10: "AB" is 20 wide, "C" 5 wide, so the second line sits
// 7 pixels in and 20 pixels down inside the block, and every pass draws it there.
TEST_F(TextSurfaceTest, ItemsAreDrawnBelowEachOtherInTheirOwnColours) {
    BuildDisplay(32);
    const TextItem items[] = {
        {"AB", 0x0000FF, Font(20)},
        {nullptr, 0x00FFFF, Font(20)},
        {"", 0x00FFFF, Font(20)},
        {"C", 0xFF0000, Font(10)},
    };
    DDSurface* surface = DDCreateTextItemsSurface(context.get(), 4, items, 1, 1, 0x00FF00, 1, 0x000808);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->width, 22);
    EXPECT_EQ(surface->height, 32);

    const uint32_t* pixels = static_cast<const uint32_t*>(DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(pixels, nullptr);
    const int32_t stride = DDStride32(surface->width);
    auto at = [&](int x, int y) { return pixels[y * stride + x] & 0x00FFFFFF; };
    struct Expect {
        int x, y;
        uint32_t rgb;
        const char* what;
    };
    const Expect expected[] = {
        {5, 10, 0xFF0000, "first line, its item's colour"},
        {10, 19, 0x00FF00, "outline between the first line's characters"},
        {10, 25, 0x0000FF, "second line at (1 + 7, 1 + 20), its item's colour"},
        {8, 22, 0x00FF00, "second line's outline at offset (0, 0), shifted by the line's offset"},
        {12, 29, 0x00FF00, "second line's outline at offset (2, 2)"},
        {7, 25, 0x080800, "left of the second line's outline"},
        {13, 25, 0x080800, "right of it"},
        {10, 21, 0x080800, "between the lines"},
        {10, 30, 0x080800, "below the last line"},
    };
    for (const Expect& e : expected) EXPECT_EQ(at(e.x, e.y), e.rgb) << e.what << " (" << e.x << ", " << e.y << ")";
    DDReleaseSurfaceDC(surface);
    DDReleaseSurface(surface);
    DDDeleteSurface(surface);
}

// A device context that cannot be had is reported; the surface still comes back with its keyed
// background, and it is given back unlocked like any finished text surface.
TEST_F(TextSurfaceTest, SurfaceWithoutADeviceContextIsStillGivenBackUnlocked) {
    BuildDisplay(32);
    platform::headless::DisplayFaultSwitches().getDC = DDERR_GENERIC;
    DDSurface* surface = DDCreateTextSurface(context.get(), "A", 0x0000FF, Font(20), 2, 0x00FF00, 1, 0x000808);
    platform::headless::DisplayFaultSwitches().getDC = DD_OK;
    ASSERT_NE(surface, nullptr);
    const auto& boxes = platform::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "DDGetSurfaceDC getDC");
    EXPECT_EQ(surface->lockedPixels, nullptr);
    EXPECT_EQ(surface->dc, nullptr);
    EXPECT_EQ(DDGetColorKey(surface), 0xFF080800u);
    ASSERT_EQ(DDConvertToAlpha(surface), 1);
    EXPECT_EQ(surface->alphaPixels[4 * DDStride32(surface->width) + 3], 0u) << "no glyph was drawn";
    DDReleaseSurface(surface);
    DDDeleteSurface(surface);
}

TEST_F(TextSurfaceTest, EmptyTextGivesNoSurface) {
    BuildDisplay(32);
    EXPECT_EQ(DDCreateTextSurface(context.get(), "", 0, Font(10), 0, 0, 1, 0), nullptr);
}

}  // namespace
