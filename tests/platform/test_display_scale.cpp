// The platform's picture scale: the choice from the option and the desktop's settings, the
// fullscreen fit, where a scaled picture sits in a window, and the block copy, bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/common/display_scale.h"

using namespace platform::detail;

namespace {

// A requested scale of 0 stands for no option, a null string for a setting that is absent, and a
// screen size of 0 for one that is unknown and so sets no limit.
struct ScaleCase {
    const char* what;
    int32_t requested;
    const char* gdkScale;
    const char* resources;
    int32_t screenWidth, screenHeight;
    int32_t expected;
};

TEST(DisplayScaleTest, ChoiceFollowsTheOptionThenTheDesktop) {
    // A usable option comes first, then GDK_SCALE, then Xft.dpi divided by 96 and rounded down:
    // 191 gives 1, 192 gives 2, and 2000 would give 20 but is held to 4. A value that cannot be
    // used passes the choice on to the next source. Whichever source decides, a known screen size
    // can still lower the result.
    const ScaleCase cases[] = {
        {"nothing set", 0, nullptr, nullptr, 0, 0, 1},
        {"--scale 1 on a 192 dpi desktop", 1, nullptr, "Xft.dpi:\t192\n", 3840, 2160, 1},
        {"--scale 3 lowered to what a 1280 x 1024 screen holds", 3, nullptr, nullptr, 1280, 1024, 1},
        {"--scale 3 lowered to 2 on a screen that holds 2", 3, nullptr, nullptr, 2560, 1600, 2},
        {"--scale 2 on a screen just large enough", 2, nullptr, nullptr, 1280, 1440, 2},
        {"--scale 3 where the screen size is unknown", 3, nullptr, nullptr, 0, 0, 3},
        {"--scale 4", 4, "1", nullptr, 0, 0, 4},
        {"Xft.dpi 96", 0, nullptr, "Xft.antialias:\t1\nXft.dpi:\t96\n", 0, 0, 1},
        {"Xft.dpi 191", 0, nullptr, "Xft.dpi:\t191\n", 0, 0, 1},
        {"Xft.dpi 192", 0, nullptr, "Xft.dpi:\t192\n", 0, 0, 2},
        {"Xft.dpi 192.5 among other resources", 0, nullptr, "*background:\t#000\nXft.dpi: 192.5\nXft.hinting:\t1", 0, 0, 2},
        {"Xft.dpi 288", 0, nullptr, "Xft.dpi:\t288\n", 0, 0, 3},
        {"Xft.dpi far too high", 0, nullptr, "Xft.dpi:\t2000\n", 0, 0, 4},
        {"another resource named like it", 0, nullptr, "Xft.dpiX:\t192\nXXft.dpi:\t192\n", 0, 0, 1},
        {"Xft.dpi not a number", 0, nullptr, "Xft.dpi:\tlarge\n", 0, 0, 1},
        {"GDK_SCALE 2", 0, "2", nullptr, 0, 0, 2},
        {"GDK_SCALE 1 wins over Xft.dpi", 0, "1", "Xft.dpi:\t192\n", 0, 0, 1},
        {"GDK_SCALE not a number: Xft.dpi decides", 0, "two", "Xft.dpi:\t192\n", 0, 0, 2},
        {"GDK_SCALE 0: Xft.dpi decides", 0, "0", "Xft.dpi:\t192\n", 0, 0, 2},
        {"GDK_SCALE empty", 0, "", nullptr, 0, 0, 1},
        {"GDK_SCALE 3 on a screen that holds only 2", 0, "3", nullptr, 2560, 1600, 2},
        {"192 dpi on a screen too small for 2", 0, nullptr, "Xft.dpi:\t192\n", 1920, 1080, 1},
        {"192 dpi on a screen just large enough", 0, nullptr, "Xft.dpi:\t192\n", 1280, 1440, 2},
        {"an option out of range is not given", 7, "2", nullptr, 0, 0, 2},
    };
    for (const ScaleCase& c : cases) {
        DesktopScaleSettings desktop;
        desktop.gdkScale = c.gdkScale;
        desktop.resources = c.resources;
        desktop.screenWidth = c.screenWidth;
        desktop.screenHeight = c.screenHeight;
        // The picture is 640 by 720 before scaling, so scale 2 needs 1280 by 1440. A 1920 by 1080
        // screen is wide enough but too low, and the scale falls to 1.
        EXPECT_EQ(ChooseScale(c.requested, desktop, 640, 720), c.expected) << c.what;
    }
}

TEST(DisplayScaleTest, PlacementKeepsTheClientAreaOnTheScreen) {
    struct Case {
        const char* what;
        platform::Point asked;
        int32_t width, height;
        platform::Point expected;
    };
    // The extents are left, top, right and bottom, as the expected positions show. All four
    // differ, so using the wrong side gives a wrong position.
    const FrameExtents frame{2, 20, 3, 4};
    // The last two numbers are the right and bottom edges, not a width and height: the usable rows
    // run from 30 to 1024.
    const platform::Rect area{0, 30, 1280, 1024};  // a panel of 30 rows along the top
    // Positions are those of the client area, with the frame outside it. Off the right edge, x
    // becomes 1280 - 3 - 704 = 573, which leaves the frame its 3 pixels. When both cannot fit, the
    // left and top sides win: a client 1278 wide sits at 2 and ends exactly at 1280, its right
    // frame off the screen. A client larger than the area gives up the frame on that axis and
    // starts at the area's own edge.
    const Case cases[] = {
        {"inside: kept", {102, 50}, 704, 720, {102, 50}},
        {"off the right edge", {700, 50}, 704, 720, {1280 - 3 - 704, 50}},
        {"under the panel", {102, 0}, 704, 720, {102, 30 + 20}},
        {"off the bottom", {102, 400}, 704, 720, {102, 1024 - 4 - 720}},
        {"left of the screen", {-300, 50}, 704, 720, {2, 50}},
        {"room for the client but not its frame", {102, 50}, 1278, 720, {2, 50}},
        {"wider than the screen: its left edge on the screen", {102, 50}, 1408, 720, {0, 50}},
        {"taller than the screen: its top on the screen", {102, 50}, 704, 1440, {102, 30}},
    };
    for (const Case& c : cases) {
        const platform::Point at = KeepOnArea(c.asked, c.width, c.height, frame, area);
        EXPECT_EQ(at.x, c.expected.x) << c.what;
        EXPECT_EQ(at.y, c.expected.y) << c.what;
    }
}

// The result is the smaller of the two whole quotients, kept between 1 and 4. For 3840 by 2160
// they are 6 and 3, giving 3; for 7680 by 4320 they are 12 and 6, held to 4. A window smaller than
// the picture would divide to 0, hence the lower limit.
TEST(DisplayScaleTest, FullscreenTakesTheLargestScaleThatFits) {
    EXPECT_EQ(FittingScale(1920, 1080, 640, 720), 1);
    EXPECT_EQ(FittingScale(2560, 1440, 640, 720), 2);
    EXPECT_EQ(FittingScale(3840, 2160, 640, 720), 3);
    EXPECT_EQ(FittingScale(7680, 4320, 640, 720), 4);
    EXPECT_EQ(FittingScale(1280, 2159, 640, 720), 2);  // the height decides
    EXPECT_EQ(FittingScale(600, 700, 640, 720), 1);    // smaller than the picture: as it is
}

// The logical size is the window size divided by the scale, rounded down, and each offset is half
// the remainder, also rounded down. A single leftover pixel therefore falls on the right or
// bottom, as 3841 = 3 * 1280 + 1 shows with its offset of 0.
TEST(DisplayScaleTest, ViewSharesTheLeftoverPixelsOnBothSides) {
    ScaledView exact = ViewOf(1280, 1440, 2);
    EXPECT_EQ(exact.logicalWidth, 640);
    EXPECT_EQ(exact.logicalHeight, 720);
    EXPECT_EQ(exact.offsetX, 0);
    EXPECT_EQ(exact.offsetY, 0);
    ScaledView odd = ViewOf(3841, 2162, 3);  // 1 and 2 pixels left over
    EXPECT_EQ(odd.logicalWidth, 1280);
    EXPECT_EQ(odd.logicalHeight, 720);
    EXPECT_EQ(odd.offsetX, 0);
    EXPECT_EQ(odd.offsetY, 1);
    ScaledView one = ViewOf(700, 800, 1);
    EXPECT_EQ(one.logicalWidth, 700);
    EXPECT_EQ(one.offsetX, 0);
}

// Every destination pixel (x, y) is source pixel (x / scale, y / scale); a guard around the
// destination stays untouched.
TEST(DisplayScaleTest, CopyMakesEachPixelABlock) {
    // The fixed seed makes the source bytes the same on every run, so a failure can be repeated.
    std::mt19937 random(20261222);
    for (int32_t bytes : {2, 4}) {
        // The limit comes from the header, so a larger kMaxScale is tested without a change here.
        for (int32_t scale = 1; scale <= kMaxScale; ++scale) {
            for (int32_t width : {1, 3, 7, 8, 9, 17, 640}) {
                const int32_t height = 5;
                const int32_t sourcePitch = width * bytes + 8;  // rows padded, and aligned to the pixel as on a surface
                // The padding differs from the source's 8 bytes, so the two pitches are unequal
                // even at scale 1 and exchanging them is noticed.
                const int32_t destPitch = width * scale * bytes + 12;
                std::vector<uint8_t> source(static_cast<size_t>(sourcePitch) * height);
                for (uint8_t& b : source) b = static_cast<uint8_t>(random());
                // Eight of the 16 extra bytes lie ahead of the picture, which is why each access
                // below adds 8.
                std::vector<uint8_t> dest(static_cast<size_t>(destPitch) * height * scale + 16, 0xA5);
                CopyScaled(source.data(), sourcePitch, dest.data() + 8, destPitch, width, height, bytes, scale);
                bool same = true;
                // The loops stop at the first wrong byte, and the message after them names the
                // combination that failed.
                for (int32_t y = 0; y < height * scale && same; ++y) {
                    for (int32_t x = 0; x < width * scale && same; ++x) {
                        // At scale 3 the destination pixel (7, 4) must equal source pixel (2, 1).
                        // Each side steps by its own pitch, and x counts whole pixels of the given
                        // byte size.
                        same = std::memcmp(dest.data() + 8 + y * destPitch + x * bytes,
                                           source.data() + (y / scale) * sourcePitch + (x / scale) * bytes, bytes) == 0;
                    }
                    // The padding of each destination row is not written.
                    for (int32_t p = width * scale * bytes; p < destPitch && same && y + 1 < height * scale; ++p)
                        same = dest[8 + y * destPitch + p] == 0xA5;
                }
                for (int32_t g = 0; g < 8; ++g) same = same && dest[g] == 0xA5;
                EXPECT_TRUE(same) << bytes << " bytes, scale " << scale << ", width " << width;
            }
        }
    }
}

}  // namespace
