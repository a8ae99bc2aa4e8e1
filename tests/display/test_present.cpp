// Presenting frames onto the headless screen: the centred copy with its bars for client areas
// larger and smaller than the picture on 16- and 32-bit screens, the stretched copy, and the
// paths that drop a frame (minimised window, lost or half-built display, failed copy).
#include <algorithm>

#include "engine/display/pacing.h"
#include "engine/display/present.h"
#include "engine/display/surface_changes.h"
#include "engine/render/draw_queue.h"
#include "tests/display/display_fixture.h"

using namespace display_test;
namespace headless = platform::headless;

namespace {

constexpr int32_t L = 50, T = 30;  // where the test windows' client areas start on the screen

uint32_t Picture(int32_t x, int32_t y) {
    return 0xFF000000u | (static_cast<uint32_t>(x * 3 & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) |
           static_cast<uint32_t>((x ^ (y * 5)) & 0xFF);
}

uint32_t OnScreen(uint32_t word, uint32_t bits) {
    if (bits == 32) return word;
    return ((word >> 8) & 0xF800) | ((word >> 5) & 0x07E0) | ((word >> 3) & 0x001F);
}

bool Inside(const DDRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

struct PresentTest : public DisplayFixture {
    uint32_t bits = 32;
    uint32_t marker = 0;

    // Builds the display for a client area of width x height at (L, T), paints the whole screen
    // with a marker colour and draws the test picture into the work surface.
    void Prepare(uint32_t depth, int32_t width, int32_t height) {
        bits = depth;
        BuildDisplay(depth, width, height, L, T);
        marker = depth == 16 ? 0x1234u : 0x00123456u;
        platform::Surface* screen = nullptr;
        ASSERT_EQ(platform::CreateSurface(context->directDraw, DDSCAPS_PRIMARYSURFACE, 0, 0, &screen), DD_OK);
        ASSERT_EQ(platform::Blt(screen, nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, marker), DD_OK);
        platform::ReleaseSurface(screen);
        DDSurface& work = context->work;
        for (int32_t y = 0; y < work.height; ++y)
            for (int32_t x = 0; x < work.width; ++x) work.alphaPixels[y * DDStride32(work.width) + x] = Picture(x, y);
        gPumps = 0;
        headless::Sleeps().clear();
    }

    // Every screen pixel: the picture inside `dest` (read from `source`), black in a bar, the
    // marker everywhere else. Reports the first difference.
    void ExpectScreen(const DDRect& dest, const DDRect& source, const std::vector<DDRect>& bars) {
        for (int32_t y = 0; y < static_cast<int32_t>(headless::ScreenHeight()); ++y) {
            for (int32_t x = 0; x < static_cast<int32_t>(headless::ScreenWidth()); ++x) {
                uint32_t expected = marker;
                if (Inside(dest, x, y)) {
                    expected = OnScreen(Picture(source.left + x - dest.left, source.top + y - dest.top), bits);
                } else if (std::any_of(bars.begin(), bars.end(), [&](const DDRect& b) { return Inside(b, x, y); })) {
                    expected = 0;
                }
                const uint32_t actual = headless::ScreenPixel(x, y);
                if (actual != expected) {
                    testing_support::WriteScreenPng((std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                              ".screen.png")
                                                 .c_str());
                    FAIL() << "screen (" << x << ", " << y << "): " << std::hex << actual << " instead of " << expected;
                }
            }
        }
    }
};

struct Geometry {
    const char* name;
    int32_t width, height;  // the client area
    DDRect dest, source;
    std::vector<DDRect> bars;  // in client coordinates, as (0, 0) = (L, T)
};

void PrintTo(const Geometry& g, std::ostream* out) { *out << g.name << " " << g.width << "x" << g.height; }

DDRect At(const DDRect& r) { return DDRect{L + r.left, T + r.top, L + r.right, T + r.bottom}; }

struct GeometryTest : public PresentTest, public ::testing::WithParamInterface<std::tuple<uint32_t, Geometry>> {};

}  // namespace

TEST_P(GeometryTest, PictureIsCentredBetweenBlackBarsOrCutEqually) {
    const auto& [depth, g] = GetParam();
    Prepare(depth, g.width, g.height);
    EXPECT_EQ(DDPresent(context.get(), 0, 1), 1);
    std::vector<DDRect> bars;
    for (const auto& b : g.bars) bars.push_back(At(b));
    ExpectScreen(At(g.dest), g.source, bars);
    EXPECT_EQ(context->back.lockedPixels, nullptr);  // the frame step's lock was given back
    EXPECT_FALSE(platform::headless::IsSurfaceLocked(context->back.ddSurface));
    EXPECT_EQ(headless::VerticalBlankWaits(), 1);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    ClientAreas, GeometryTest,
    ::testing::Combine(
        ::testing::Values(16u, 32u),
        ::testing::Values(
            Geometry{"exact", 640, 720, {0, 0, 640, 720}, {0, 0, 640, 720}, {}},
            Geometry{"larger",
                     700,
                     800,
                     {30, 40, 670, 760},
                     {0, 0, 640, 720},
                     {{0, 0, 30, 800}, {670, 0, 700, 800}, {0, 0, 700, 40}, {0, 760, 700, 800}}},
            Geometry{"narrower", 600, 720, {0, 0, 600, 720}, {20, 0, 620, 720}, {}},
            Geometry{"wider and shorter", 700, 700, {30, 0, 670, 700}, {0, 10, 640, 710},
                     {{0, 0, 30, 700}, {670, 0, 700, 700}}},
            Geometry{"narrower and taller", 600, 800, {0, 40, 600, 760}, {20, 0, 620, 720},
                     {{0, 0, 600, 40}, {0, 760, 600, 800}}})),
    [](const auto& info) {
        std::string name = std::to_string(std::get<0>(info.param)) + "bit_" + std::get<1>(info.param).name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(PresentTest, ClientRectangleIsInScreenCoordinates) {
    window = MakeWindow(50, 30, 700, 800);
    const DDRect r = DDGetClientScreenRect(context.get(), window);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right, 750);
    EXPECT_EQ(r.bottom, 830);
}

TEST_F(PresentTest, StretchedCopyScalesThePictureToTheClientArea) {
    Prepare(32, 320, 360);
    EXPECT_EQ(DDPresent(context.get(), 1, 1), 1);
    for (int32_t y = 0; y < 360; ++y)
        for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(headless::ScreenPixel(L + x, T + y), Picture(2 * x, 2 * y)) << x << "," << y;
    EXPECT_EQ(headless::ScreenPixel(L + 320, T), marker);
    EXPECT_EQ(headless::ScreenPixel(L, T + 360), marker);

    // Any value other than 1 is the centred copy.
    EXPECT_EQ(DDPresent(context.get(), 2, 1), 1);
    EXPECT_EQ(headless::ScreenPixel(L, T), Picture(160, 180));
}

TEST_F(PresentTest, MinimisedWindowPresentsNothingAndKeepsThePacing) {
    Prepare(32, 640, 720);
    DDRect rect{0, 0, 4, 4};
    ASSERT_EQ(DDQueueFill(&context->work, 1, 0x00FFFFFF, &rect, 256), 1);
    headless::SetIconic(window, true);
    EXPECT_EQ(DDPresent(context.get(), 0, 1), 0);
    EXPECT_EQ(context->commandCount, 1);
    EXPECT_EQ(context->lastFrameTime, 0);
    EXPECT_EQ(context->ticksPerRefresh, 0);
    for (int64_t entry : context->frameTimes) EXPECT_EQ(entry, 0);
    EXPECT_EQ(headless::VerticalBlankWaits(), 0);
    EXPECT_TRUE(headless::Sleeps().empty());
    EXPECT_EQ(gPumps, 0);
    EXPECT_EQ(headless::ScreenPixel(L, T), marker);
    EXPECT_NE(context->back.lockedPixels, nullptr);

    headless::SetIconic(window, false);
    EXPECT_EQ(DDPresent(context.get(), 0, 1), 1);
    EXPECT_EQ(context->commandCount, 0);
    EXPECT_EQ(headless::ScreenPixel(L, T), context->work.alphaPixels[0]);  // the queued fill, drawn now
    EXPECT_NE(headless::ScreenPixel(L, T), Picture(0, 0));
    EXPECT_EQ(headless::ScreenPixel(L + 4, T + 4), Picture(4, 4));
}

TEST_F(PresentTest, LostPrimarySurfaceIsRebuiltAndTheFrameDropped) {
    Prepare(16, 640, 720);
    DDRect rect{0, 0, 4, 4};
    ASSERT_EQ(DDQueueFill(&context->work, 1, 0x1F, &rect, 256), 1);
    headless::SetSurfaceLost(context->primary.ddSurface, true);

    EXPECT_EQ(DDPresent(context.get(), 0, 1), 1);
    EXPECT_EQ(headless::Sleeps(), std::vector<uint32_t>{20});
    EXPECT_EQ(gPumps, 3);  // before the pause, the new work surface's creation, after the rebuild
    EXPECT_EQ(context->lastFrameTime, 0);  // no frame step
    EXPECT_EQ(headless::VerticalBlankWaits(), 0);
    EXPECT_EQ(context->commandCount, 1);  // queued draws wait for the next frame step
    EXPECT_EQ(DDCheckSurface(&context->primary), 1);
    EXPECT_EQ(DDHasWorkSurface(context.get()), 1);
    EXPECT_NE(context->back.lockedPixels, nullptr);
    EXPECT_EQ(platform::headless::SurfaceClipper(context->primary.ddSurface), context->clipper);
    EXPECT_EQ(headless::ScreenPixel(L, T), marker);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PresentTest, MissingOrHalfBuiltDisplayIsRebuiltWithoutTouchingIt) {
    Prepare(32, 640, 720);
    // A rebuild that failed after the primary surface: no back and no work surface.
    Faults().createSurfaceFailures = 1;
    ASSERT_EQ(DDChangeDisplay(context.get(), window, 640, 720, 0), 0);
    ASSERT_NE(context->primary.ddSurface, nullptr);
    ASSERT_EQ(context->back.ddSurface, nullptr);
    headless::Sleeps().clear();
    EXPECT_EQ(DDPresent(context.get(), 0, 1), 1);
    EXPECT_EQ(headless::Sleeps(), std::vector<uint32_t>{20});
    EXPECT_EQ(context->lastFrameTime, 0);
    EXPECT_EQ(headless::ScreenPixel(L, T), marker);
    EXPECT_NE(context->back.ddSurface, nullptr);
    EXPECT_EQ(DDHasWorkSurface(context.get()), 1);

    // No display surfaces at all.
    DDReleaseDisplay(context.get());
    headless::Sleeps().clear();
    EXPECT_EQ(DDPresent(context.get(), 0, 1), 1);
    EXPECT_EQ(headless::Sleeps(), std::vector<uint32_t>{20});
    EXPECT_EQ(DDHasWorkSurface(context.get()), 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PresentTest, FailedCopyRebuildsTheDisplayAfterTheFrameStep) {
    Prepare(32, 700, 800);
    Faults().blt = true;
    EXPECT_EQ(DDPresent(context.get(), 0, 1), 1);
    EXPECT_EQ(headless::VerticalBlankWaits(), 1);  // the frame step ran
    ASSERT_FALSE(headless::Sleeps().empty());
    EXPECT_EQ(headless::Sleeps().back(), 50u);
    EXPECT_NE(context->back.lockedPixels, nullptr);  // a freshly built back surface is locked
    EXPECT_EQ(headless::ScreenPixel(L + 100, T + 100), marker);

    Faults().blt = false;
    for (int32_t y = 0; y < 720; ++y)
        for (int32_t x = 0; x < 640; ++x) context->work.alphaPixels[y * 640 + x] = Picture(x, y);
    EXPECT_EQ(DDPresent(context.get(), 0, 1), 1);
    EXPECT_EQ(headless::ScreenPixel(L + 30, T + 40), Picture(0, 0));
    EXPECT_EQ(headless::ScreenPixel(L, T), 0u);
}

namespace {
DDContext* gTornDown = nullptr;
// A pump during which the window is closed: the teardown releases the display and its object.
void TearDownDuringPump() {
    if (gTornDown == nullptr) return;
    DDReleaseDisplay(gTornDown);
    DDRelease(gTornDown);
    gTornDown = nullptr;
}
}  // namespace

TEST_F(PresentTest, DisplayTakenDownDuringTheFrameIsNotRebuilt) {
    Prepare(32, 640, 720);
    gTornDown = context.get();
    DDSetPumpHook(TearDownDuringPump);
    EXPECT_EQ(DDPresent(context.get(), 0, 1), 1);
    EXPECT_EQ(gTornDown, nullptr);
    EXPECT_EQ(DDHasWorkSurface(context.get()), 0);
    EXPECT_EQ(context->primary.ddSurface, nullptr);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(headless::ScreenPixel(L, T), marker);
}

namespace {
struct OffScreenTest : public PresentTest,
                       public ::testing::WithParamInterface<std::tuple<uint32_t, std::pair<int32_t, int32_t>>> {};
}  // namespace

// A window dragged partly off the screen: only its visible part is copied, each screen pixel still
// showing the picture pixel under it.
TEST_P(OffScreenTest, WindowPartlyOffTheScreenShowsTheMatchingPartOfThePicture) {
    const auto& [depth, place] = GetParam();
    const auto [x, y] = place;
    Prepare(depth, 640, 720);
    platform::SetWindowPos(window, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
    EXPECT_EQ(DDPresent(context.get(), 0, 1), 1);
    ExpectScreen(DDRect{x, y, x + 640, y + 720}, DDRect{0, 0, 640, 720}, {});
}

INSTANTIATE_TEST_SUITE_P(Places, OffScreenTest,
                         ::testing::Combine(::testing::Values(16u, 32u),
                                            ::testing::Values(std::pair{-100, -50}, std::pair{1000, 500},
                                                              std::pair{-30, 900})));

// ---- a screen that keeps its pixels: only what changed is written and shown ----------------

namespace {

struct Change {
    int32_t x, y;      // in the picture
    uint32_t flip;     // XORed into the work surface's word there
};

enum class Before { Nothing, NewScreen, ShowFails, Move, FillOver, OtherFillOver };

struct Frame {
    const char* name;
    std::vector<Change> changes;
    Before before = Before::Nothing;
};

// More single pixels, all over the picture, than the platform keeps rectangles for.
std::vector<Change> Scattered(int32_t count) {
    std::vector<Change> changes;
    for (int32_t i = 0; i < count; ++i) changes.push_back({(i * 151) % 640, (i * 97) % 720, 0x00A0A0A0});
    return changes;
}

// One display, presented frame after frame; each frame changes a few pixels of the picture
// (or none) and may first disturb the screen.
const std::vector<Frame>& Frames() {
    static const std::vector<Frame> frames = {
        {"first frame", {}},
        {"unchanged", {}},
        {"top-left corner", {{0, 0, 0x00FFFFFF}}},
        {"top-right corner", {{639, 0, 0x00FFFFFF}}},
        {"bottom-left corner", {{0, 719, 0x00FFFFFF}}},
        {"bottom-right corner", {{639, 719, 0x00FFFFFF}}},
        {"middle", {{320, 360, 0x00808080}}},
        {"second pixel of a row", {{1, 5, 0x00010000}}},
        {"last but one of a row", {{638, 6, 0x00000100}}},
        {"far apart", {{10, 700, 0x00FF0000}, {630, 3, 0x000000FF}}},
        {"alpha byte only", {{5, 710, 0x01000000}}},
        {"lowest blue bit only", {{7, 7, 0x00000001}}},
        {"changed back", {{320, 360, 0x00808080}}},
        {"whole row", {{0, 400, 0x00FFFFFF}, {639, 400, 0x00FFFFFF}, {317, 400, 0x00FFFFFF}}},
        {"forty pixels all over", Scattered(40)},
        {"new screen", {{100, 100, 0x00FFFFFF}}, Before::NewScreen},
        {"show fails", {{200, 200, 0x00FFFFFF}}, Before::ShowFails},
        {"after a failed show", {{300, 300, 0x00FFFFFF}}},
        {"window moved", {{400, 400, 0x00FFFFFF}}, Before::Move},
        {"after the move", {{401, 401, 0x00FFFFFF}}},
        {"filled over on the screen", {}, Before::FillOver},
        {"filled over through another primary surface", {}, Before::OtherFillOver},
        {"after the fills", {{402, 402, 0x00FFFFFF}}},
    };
    return frames;
}

struct KeptScreenTest : public PresentTest, public ::testing::WithParamInterface<std::tuple<uint32_t, Geometry>> {
    // Every pixel of the client area at (left, top) is shown as it is held, and inside the
    // picture's place it is the work surface's picture.
    void ExpectShown(const Geometry& g, int32_t left, int32_t top, const char* frame) {
        const int32_t stride = DDStride32(context->work.width);
        for (int32_t y = 0; y < g.height; ++y) {
            for (int32_t x = 0; x < g.width; ++x) {
                const uint32_t held = headless::ScreenPixel(left + x, top + y);
                const uint32_t shown = headless::ShownPixel(left + x, top + y);
                ASSERT_EQ(shown, held) << frame << ": shown at client (" << x << ", " << y << ")";
                if (!Inside(g.dest, x, y)) continue;
                const int32_t px = g.source.left + x - g.dest.left, py = g.source.top + y - g.dest.top;
                ASSERT_EQ(held, OnScreen(context->work.alphaPixels[py * stride + px], bits))
                    << frame << ": picture at (" << px << ", " << py << ")";
            }
        }
    }
};

}  // namespace

TEST_P(KeptScreenTest, EveryChangedPixelReachesTheScreenAndNothingStaleStays) {
    const auto& [depth, g] = GetParam();
    headless::KeepScreen(true);
    Prepare(depth, g.width, g.height);
    const int32_t stride = DDStride32(context->work.width);
    int32_t left = L, top = T;
    for (const Frame& frame : Frames()) {
        for (const Change& c : frame.changes) {
            context->work.alphaPixels[c.y * stride + c.x] ^= c.flip;
            const DDRect pixel{c.x, c.y, c.x + 1, c.y + 1};
            DDNoteSurfaceWritten(&context->work, &pixel);  // written past the engine
        }
        if (frame.before == Before::NewScreen) headless::ReplaceScreen();
        if (frame.before == Before::ShowFails) headless::FailNextShows(1);
        if (frame.before == Before::Move) {
            left += 8;
            top += 4;
            platform::SetWindowPos(window, HWND_TOP, left, top, 0, 0, SWP_NOSIZE);
        }
        // A fill across the middle of the client area, straight onto the screen.
        const platform::Rect across{left + 10, top + 300, left + g.width - 10, top + 320};
        if (frame.before == Before::FillOver) {
            platform::Blt(context->primary.ddSurface, &across, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, 0x5A5A);
        }
        if (frame.before == Before::OtherFillOver) {
            platform::Surface* other = nullptr;
            ASSERT_EQ(platform::CreateSurface(context->directDraw, DDSCAPS_PRIMARYSURFACE, 0, 0, &other), DD_OK);
            platform::Blt(other, &across, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, 0x1234);
            platform::ReleaseSurface(other);
        }
        ASSERT_EQ(DDPresent(context.get(), 0, 1), 1) << frame.name;
        if (frame.before == Before::ShowFails) continue;  // nothing could be seen of this one
        ExpectShown(g, left, top, frame.name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ClientAreas, KeptScreenTest,
    ::testing::Combine(::testing::Values(16u, 32u),
                       ::testing::Values(Geometry{"exact", 640, 720, {0, 0, 640, 720}, {0, 0, 640, 720}, {}},
                                         Geometry{"larger", 700, 800, {30, 40, 670, 760}, {0, 0, 640, 720}, {}},
                                         Geometry{"narrower and taller", 600, 800, {0, 40, 600, 760},
                                                  {20, 0, 620, 720}, {}},
                                         Geometry{"wider and shorter", 700, 700, {30, 0, 670, 700},
                                                  {0, 10, 640, 710}, {}})),
    [](const auto& info) {
        std::string name = std::to_string(std::get<0>(info.param)) + "bit_" + std::get<1>(info.param).name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });
