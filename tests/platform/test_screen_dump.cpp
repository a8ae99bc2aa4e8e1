// The PNG dumps of the test support code: the headless screen at either depth and a word buffer
// come back from the written file with the colours they show.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"
#include "tools/image_io.h"

namespace {

// Uses EXPECT, since gtest's ASSERT macros need a function returning void. A failed decode is
// therefore recorded and the image still returned, so callers check its size before they index
// pixels.
RgbImage ReadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RgbImage image;
    std::string error;
    EXPECT_TRUE(DecodePng(bytes, &image, &error)) << error;
    return image;
}

// Pixels are three bytes each with no gap between rows: (3, 1) of a 5-wide image starts at byte (1
// * 5 + 3) * 3 = 24. Nothing checks the range here.
std::vector<uint8_t> Pixel(const RgbImage& image, int32_t x, int32_t y) {
    const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
    return {p[0], p[1], p[2]};
}

TEST(ScreenDump, TheScreenIsWrittenInTheColoursItShowsAtEitherDepth) {
    struct Case {
        uint32_t bits, fill;
        std::vector<uint8_t> rgb;
    };
    // A 16-bit channel is widened by shifting, with its low bits left zero: five full bits give 31
    // << 3 = 0xF8, six give 63 << 2 = 0xFC, not 0xFF.
    const Case cases[] = {
        {32, 0x00123456, {0x12, 0x34, 0x56}},
        {16, 0xF800, {0xF8, 0, 0}},       // 5-6-5 red
        {16, 0x07E0, {0, 0xFC, 0}},       // green
        {16, 0x001F, {0, 0, 0xF8}},       // blue
    };
    testing_support::TempDir dir;
    for (const Case& c : cases) {
        platform::headless::Reset();
        platform::headless::SetScreen(5, 3, c.bits);
        platform::Display* display = nullptr;
        platform::Surface* primary = nullptr;
        ASSERT_EQ(platform::CreateDisplay(&display), DD_OK);
        ASSERT_EQ(platform::CreateSurface(display, DDSCAPS_PRIMARYSURFACE, 0, 0, &primary), DD_OK);
        // Right and bottom are exclusive, so this is the single pixel (3, 1); its left neighbour
        // is checked below to have stayed black.
        const platform::Rect pixel{3, 1, 4, 2};
        ASSERT_EQ(platform::Blt(primary, &pixel, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, c.fill), DD_OK);
        // Both are released before the dump, so what was drawn has to outlive the surface.
        platform::ReleaseSurface(primary);
        platform::ReleaseDisplay(display);

        const std::string path = dir.File("screen" + std::to_string(c.fill) + ".png");
        ASSERT_TRUE(testing_support::WriteScreenPng(path));
        const RgbImage image = ReadPng(path);
        ASSERT_EQ(image.width, 5);
        ASSERT_EQ(image.height, 3);
        EXPECT_EQ(Pixel(image, 3, 1), c.rgb) << c.bits << " " << c.fill;
        EXPECT_EQ(Pixel(image, 2, 1), (std::vector<uint8_t>{0, 0, 0}));
    }
}

TEST(ScreenDump, WordsAreWrittenRowByRowWithTheirStride) {
    // The top byte is ignored: 0xFF010203 and 0x00040506 both give just their low three bytes,
    // highest first.
    const uint32_t words[] = {0xFF010203, 0x00040506, 0xDEADBEEF,  // the third word of each row is padding
                              0x00070809, 0x000A0B0C, 0xDEADBEEF};
    testing_support::TempDir dir;
    ASSERT_TRUE(testing_support::WritePng32(dir.File("words.png"), words, 2, 2, 3));
    const RgbImage image = ReadPng(dir.File("words.png"));
    ASSERT_EQ(image.width, 2);
    EXPECT_EQ(image.rgb, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_FALSE(testing_support::WritePng32(dir.File("no/such/folder.png"), words, 2, 2, 3));
}

}  // namespace
