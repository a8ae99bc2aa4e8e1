// The engine's pixels in a display's own layout: depth 15 (5-5-5) from 5-6-5 and from 32 bits,
// depth 30 (10-10-10, both channel orders) from 32 bits, with the channel ends exact, and the
// layouts that cannot be converted to.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/common/display_layout.h"

namespace {

using platform::detail::ConvertToLayout;
using platform::detail::DisplayLayout;
using platform::detail::EngineBitsForLayout;
using platform::detail::LayoutConversion;
using platform::detail::MakeLayoutConversion;

// The masks stand in the order red, green, blue after the byte count. Five bits each leave bit 15
// in no mask, so a converted pixel has it clear.
const DisplayLayout kDepth15{2, 0x7C00, 0x03E0, 0x001F};
const DisplayLayout kDepth16{2, 0xF800, 0x07E0, 0x001F};
const DisplayLayout kDepth24{4, 0xFF0000, 0x00FF00, 0x0000FF};
const DisplayLayout kDepth30{4, 0x3FF00000, 0x000FFC00, 0x000003FF};
// The bit ranges are those of kDepth30 with red and blue exchanged, so a conversion that ignores
// which mask belongs to which channel fails here.
const DisplayLayout kDepth30Bgr{4, 0x000003FF, 0x000FFC00, 0x3FF00000};

// The engine value is a pixel of engineBits bits, and display is the whole pixel expected once it
// is placed by the layout's masks.
struct PixelCase {
    const char* name;
    uint32_t engineBits;
    DisplayLayout layout;
    uint32_t engine;
    uint32_t display;
};

// Narrowing drops low bits without rounding: 0x08 becomes 1 in five bits and 0x07 becomes 0.
// Widening to ten bits shifts left by two and fills the low end with the channel's own top two
// bits, so 0x80 gives 0x200 + 2 = 0x202 and 0xFF gives exactly 0x3FF. Three channels of 0x202 make
// 0x20280A02.
const PixelCase kPixels[] = {
    {"5-6-5 white to 15", 16, kDepth15, 0xFFFF, 0x7FFF},
    {"5-6-5 black to 15", 16, kDepth15, 0x0000, 0x0000},
    {"5-6-5 red to 15", 16, kDepth15, 0xF800, 0x7C00},
    {"5-6-5 green to 15", 16, kDepth15, 0x07E0, 0x03E0},
    {"5-6-5 blue to 15", 16, kDepth15, 0x001F, 0x001F},
    {"5-6-5 lowest green bit is dropped", 16, kDepth15, 0x0020, 0x0000},
    {"5-6-5 second green bit is the lowest of 15", 16, kDepth15, 0x0040, 0x0020},
    {"5-6-5 to 16 is the same", 16, kDepth16, 0x1234, 0x1234},
    {"32-bit white to 15", 32, kDepth15, 0x00FFFFFF, 0x7FFF},
    {"32-bit top bits to 15", 32, kDepth15, 0x00F80808, 0x7C21},
    {"32-bit below a 15 step is black", 32, kDepth15, 0x00070707, 0x0000},
    {"32-bit white to 30", 32, kDepth30, 0x00FFFFFF, 0x3FFFFFFF},
    {"32-bit black to 30", 32, kDepth30, 0x00000000, 0x00000000},
    {"the alpha byte is not shown", 32, kDepth30, 0xFF000000, 0x00000000},
    {"32-bit red to 30", 32, kDepth30, 0x00FF0000, 0x3FF00000},
    {"32-bit middle grey to 30 repeats the top bits", 32, kDepth30, 0x00808080, 0x20280A02},
    {"32-bit 1 2 3 to 30", 32, kDepth30, 0x00010203, 0x0040200C},
    {"32-bit red to 30 with blue on top", 32, kDepth30Bgr, 0x00FF0000, 0x000003FF},
    {"32-bit blue to 30 with blue on top", 32, kDepth30Bgr, 0x000000FF, 0x3FF00000},
    {"32-bit to 24 is the same", 32, kDepth24, 0x00123456, 0x00123456},
};

// Converts a rectangle of one pixel, so the pitches of 4 play no part. Copying only the low bytes
// of the integers in and out relies on a little-endian machine. The value starts at zero, so a
// two-byte result compares directly with the expected number.
uint32_t ConvertOne(const LayoutConversion& conversion, uint32_t engineBits, uint32_t bytesOut, uint32_t pixel) {
    uint8_t in[4] = {}, out[4] = {};
    std::memcpy(in, &pixel, engineBits / 8);
    ConvertToLayout(conversion, in, 4, out, 4, 1, 1);
    uint32_t value = 0;
    std::memcpy(&value, out, bytesOut);
    return value;
}

}  // namespace

TEST(DisplayLayoutTest, ConvertsEachPixelToTheDisplaysBits) {
    for (const PixelCase& c : kPixels) {
        LayoutConversion conversion;
        // A refusal ends the whole test, because the next line would otherwise convert with a
        // conversion that was never set up.
        ASSERT_TRUE(MakeLayoutConversion(c.engineBits, c.layout, &conversion)) << c.name;
        EXPECT_EQ(ConvertOne(conversion, c.engineBits, c.layout.bytesPerPixel, c.engine), c.display) << c.name;
    }
}

// An expected 0 means that no engine format suits the layout.
TEST(DisplayLayoutTest, ChoosesTheEngineFormatThatLosesNothing) {
    struct LayoutCase {
        const char* name;
        DisplayLayout layout;
        uint32_t bits;
    };
    // The refused layouts mostly break one rule each. The overlapping green mask 0x01FF00 shares
    // bit 16 with red, 0xFD0000 lacks bit 17, and a two-byte pixel ends at bit 15, below a red
    // mask of 0xFF0000. The three-byte layout has good masks and fails on its size alone.
    const LayoutCase cases[] = {
        {"depth 15", kDepth15, 16},
        {"depth 16", kDepth16, 16},
        {"depth 24", kDepth24, 32},
        {"depth 30", kDepth30, 32},
        {"depth 30, blue on top", kDepth30Bgr, 32},
        {"a palette (no masks)", DisplayLayout{1, 0, 0, 0}, 0},
        {"no masks", DisplayLayout{4, 0, 0, 0}, 0},
        {"three bytes a pixel", DisplayLayout{3, 0xFF0000, 0x00FF00, 0x0000FF}, 0},
        {"overlapping masks", DisplayLayout{4, 0xFF0000, 0x01FF00, 0x0000FF}, 0},
        {"a mask with a hole", DisplayLayout{4, 0xFD0000, 0x00FF00, 0x0000FF}, 0},
        {"masks wider than the pixel", DisplayLayout{2, 0xFF0000, 0x00FF00, 0x0000FF}, 0},
    };
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(EngineBitsForLayout(c.layout), c.bits) << c.name;
        LayoutConversion conversion;
        // From 32 bits every usable layout can be reached, including the two for which 16 is the
        // preferred engine format, so success depends only on the layout.
        EXPECT_EQ(MakeLayoutConversion(32, c.layout, &conversion), c.bits != 0) << c.name;
    }
    LayoutConversion conversion;
    // The layout is good here; the engine depth of 24 is what gets refused.
    EXPECT_FALSE(MakeLayoutConversion(24, kDepth30, &conversion));
}

// A rectangle inside larger rows: only its pixels are written, each from its own source pixel.
TEST(DisplayLayoutTest, ConvertsOnlyTheRectangleAtEachPitch) {
    LayoutConversion conversion;
    ASSERT_TRUE(MakeLayoutConversion(16, kDepth15, &conversion));
    // Pitches are in bytes: rows of 7 and 9 two-byte pixels. Both buffers have a third row beyond
    // the height of 2, so writing a row too many shows up.
    const int32_t fromPitch = 7 * 2, toPitch = 9 * 2, width = 3, height = 2;
    std::vector<uint16_t> from(7 * 3), to(9 * 3, 0xAAAA);
    // The index runs to 20 and fits in the five blue bits, so each source pixel has a value of its
    // own and survives the conversion.
    for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint16_t>(0xF800 | i);  // red, blue = i
    ConvertToLayout(conversion, reinterpret_cast<const uint8_t*>(from.data()), fromPitch,
                    reinterpret_cast<uint8_t*>(to.data()), toPitch, width, height);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
            const uint16_t seen = to[static_cast<size_t>(y) * 9 + static_cast<size_t>(x)];
            if (y < height && x < width) {
                // At x = 2, y = 1 the source index is 9, so 0xF809 must arrive as 0x7C09. The fill
                // 0xAAAA has bit 15 set and cannot be mistaken for a converted pixel.
                EXPECT_EQ(seen, 0x7C00 | (7 * y + x)) << x << "," << y;
            } else {
                EXPECT_EQ(seen, 0xAAAA) << x << "," << y;
            }
        }
    }
}
