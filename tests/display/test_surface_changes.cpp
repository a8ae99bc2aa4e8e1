// Draws the engine leaves out because the work surface already holds them, and conversions of only
// the tiles that changed: frame after frame of seeded draws, each frame's work surface, back surface
// and screen must be exactly what the same draws give on a surface that nothing is left out of.
#include <cstring>
#include <functional>
#include <random>

#include "engine/display/present.h"
#include "engine/display/surface_changes.h"
#include "engine/render/draw_queue.h"
#include "tests/display/display_fixture.h"

using namespace display_test;
namespace headless = platform::headless;

namespace {

constexpr int32_t L = 40, T = 20;  // the client area's place on the screen

uint32_t To565(uint32_t p) { return ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F); }

struct SurfaceChangesTest : public DisplayFixture, public ::testing::WithParamInterface<uint32_t> {
    DDSurface* reference = nullptr;  // an alpha surface like the work surface, never left out of
    DDSurface* picture = nullptr;    // opaque: what it writes does not depend on what is below
    DDSurface* sprite = nullptr;     // a fifth transparent
    std::vector<DDSurface*> made;

    void TearDown() override {
        for (DDSurface* surface : made) DDDeleteSurface(surface);
        DisplayFixture::TearDown();
    }
    DDSurface* Make(int32_t width, int32_t height, uint32_t seed, bool transparent) {
        DDSurface* surface = DDCreateSurface(context.get(), width, height, 0, 0, 1);
        EXPECT_NE(surface, nullptr);
        made.push_back(surface);
        std::mt19937 random(seed);
        for (int64_t i = 0; i < int64_t{DDStride32(width)} * height; ++i) {
            const uint32_t word = 0xFF000000u | (random() & 0xFFFFFF);
            surface->alphaPixels[i] = transparent && random() % 5 == 0 ? 0 : word;
        }
        return surface;
    }
    // The same draw onto the work surface and onto the reference.
    void Copy(DDSurface* source, int32_t x, int32_t y, int32_t percent, const DDRect& rect) {
        DDDrawSurface(source, x, y, percent, &rect, 0, 1);
        DDBltSurface(source, reference, x, y, percent, &rect, 0, 1);
    }
    void Fill(uint32_t color, const DDRect& rect, int32_t percent) {
        DDFillRect(context.get(), color, &rect, percent, 1);
        DDFillSurfaceRect(reference, color, &rect, percent, 1);
    }
    // The board as the game draws it, cells of 144 x 180 right of a 64-pixel panel, with the piece
    // of cell (0, 0) `step` quarters of the way to the gap below it.
    void Board(int32_t step, int32_t gapRow) {
        for (int32_t c = 0; c < 4; ++c)
            for (int32_t r = 0; r < 4; ++r) {
                const DDRect cell{64 + c * 144, r * 180, 64 + (c + 1) * 144, (r + 1) * 180};
                if ((c == 0 && r <= gapRow) || (c == 0 && r == 0)) {
                    Fill(0, cell, 100);
                } else {
                    Copy(picture, cell.left, cell.top, 100, DDRect{(3 - c) * 144, r * 180, (4 - c) * 144, (r + 1) * 180});
                }
            }
        Fill(0, DDRect{0, 0, 64, 720}, 100);
        Copy(sprite, 8, 128, 100, DDRect{0, 0, 48, 100});
        Copy(picture, 64, (step * 180) / 4, 100, DDRect{0, 0, 144, 180});
    }
    void ExpectFrame(const char* what, int frame) {
        const int32_t stride = DDStride32(640);
        // The back surface read through the display's own lock, which the engine does not see.
        void* back = nullptr;
        ASSERT_EQ(platform::LockSurface(context->back.ddSurface, 0, &back), DD_OK);
        platform::SurfaceDesc desc{};
        platform::GetSurfaceDesc(context->back.ddSurface, &desc);
        for (int32_t y = 0; y < 720; ++y)
            for (int32_t x = 0; x < 640; ++x) {
                const uint32_t expected = reference->alphaPixels[y * stride + x];
                const uint32_t shown = GetParam() == 32 ? expected : To565(expected);
                const uint8_t* row = static_cast<const uint8_t*>(back) + static_cast<size_t>(y) * desc.pitch;
                const uint32_t held = GetParam() == 32 ? reinterpret_cast<const uint32_t*>(row)[x]
                                                       : reinterpret_cast<const uint16_t*>(row)[x];
                const uint32_t work = context->work.alphaPixels[y * stride + x];
                const uint32_t screen = headless::ScreenPixel(L + x, T + y);
                const uint32_t seen = headless::ShownPixel(L + x, T + y);
                if (work == expected && held == shown && screen == shown && seen == shown) continue;
                EXPECT_EQ(work, expected) << what << ", frame " << frame << ": work surface at (" << x << ", " << y << ")";
                EXPECT_EQ(held, shown) << what << ", frame " << frame << ": back surface at (" << x << ", " << y << ")";
                EXPECT_EQ(screen, shown) << what << ", frame " << frame << ": screen at (" << x << ", " << y << ")";
                EXPECT_EQ(seen, shown) << what << ", frame " << frame << ": shown at (" << x << ", " << y << ")";
                platform::UnlockSurface(context->back.ddSurface, back);
                FAIL();
            }
        platform::UnlockSurface(context->back.ddSurface, back);
    }
};

}  // namespace

TEST_P(SurfaceChangesTest, EveryFrameHoldsWhatTheWholeDrawsWouldHaveLeft) {
    headless::KeepScreen(true);
    BuildDisplay(GetParam(), 640, 720, L, T);
    reference = Make(640, 720, 1, false);
    std::memcpy(reference->alphaPixels, context->work.alphaPixels, size_t{640} * 720 * 4);
    picture = Make(576, 720, 2, false);
    sprite = Make(64, 128, 3, true);
    std::mt19937 random(20261231);
    auto any = [&](int32_t below) { return static_cast<int32_t>(random() % static_cast<uint32_t>(below)); };

    // What may happen between two presents, one kind of thing per entry.
    const std::vector<std::pair<const char*, std::function<void()>>> happenings = {
        {"a slide", [&] { for (int32_t k = 0; k < 4; ++k) Board(k, 1); }},
        {"the board again", [&] { Board(any(4), any(4)); }},
        {"a piece anywhere, partly outside",
         [&] { Copy(picture, any(700) - 40, any(780) - 40, 100, DDRect{144, 180, 288, 360}); }},
        {"a picture in two parts at one place, split inside a row of tiles",
         [&] {
             const int32_t x = any(400), y = any(500), split = 1 + any(120);
             Fill(0, DDRect{x, y, x + 150, y + 150}, 100);
             Copy(picture, x, y, 100, DDRect{0, 0, 150, split});
             Copy(picture, x, y + split, 100, DDRect{0, split, 150, 150});
         }},
        {"a transparent sprite", [&] { Copy(sprite, any(640) - 20, any(720) - 20, 100, DDRect{0, 0, 64, 128}); }},
        {"a blended piece", [&] { Copy(picture, any(600), any(600), 50, DDRect{0, 0, 144, 180}); }},
        {"a black fill", [&] { Fill(0, DDRect{any(640), any(720), any(700), any(760)}, 100); }},
        {"a half fill", [&] { Fill(0x00336699, DDRect{any(640), any(720), any(700), any(760)}, 50); }},
        {"the picture written by a fill",
         [&] {
             const DDRect r{any(576), any(720), any(600), any(740)};
             DDFillSurfaceRect(picture, 0x00FF00FF, &r, 100, 1);
         }},
        {"the picture written through its pixels",
         [&] {
             picture->alphaPixels[any(576) + any(720) * 576] ^= 0x00010203;
             DDNoteSurfaceWritten(picture, nullptr);
         }},
        {"the work surface written through its pixels",
         [&] {
             const int32_t x = any(640), y = any(720);
             context->work.alphaPixels[x + y * 640] ^= 0x00808080;
             reference->alphaPixels[x + y * 640] ^= 0x00808080;
             const DDRect pixel{x, y, x + 1, y + 1};
             DDNoteSurfaceWritten(&context->work, &pixel);
         }},
        {"nothing", [] {}},
    };
    for (int frame = 0; frame < 120; ++frame) {
        const auto& [what, happen] = happenings[static_cast<size_t>(frame < 8 ? 0 : any(static_cast<int32_t>(happenings.size())))];
        happen();
        ASSERT_EQ(DDPresent(context.get(), 0, 1), 1);
        ExpectFrame(what, frame);
        if (HasFatalFailure()) return;
    }
}

// The back surface written past the conversion (through the engine's lock) is converted whole
// again on the next frame.
TEST_P(SurfaceChangesTest, BackSurfaceWrittenElsewhereIsConvertedWhole) {
    headless::KeepScreen(true);
    BuildDisplay(GetParam(), 640, 720, L, T);
    reference = Make(640, 720, 1, false);
    std::memcpy(reference->alphaPixels, context->work.alphaPixels, size_t{640} * 720 * 4);
    picture = Make(576, 720, 2, false);
    sprite = Make(64, 128, 3, true);
    Board(0, 1);
    ASSERT_EQ(DDPresent(context.get(), 0, 1), 1);
    void* back = DDGetSurfaceDC(&context->back, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(back, nullptr);
    std::memset(back, 0x5A, size_t{640} * 100 * (GetParam() / 8));
    DDReleaseSurfaceDC(&context->back);
    Board(0, 1);  // the same frame: no draw of it changes the work surface
    ASSERT_EQ(DDPresent(context.get(), 0, 1), 1);
    ExpectFrame("after the back surface was written", 1);
}

INSTANTIATE_TEST_SUITE_P(Depths, SurfaceChangesTest, ::testing::Values(16u, 32u),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });
