// Display setup and the context: the display object, the windowed style, building, rebuilding and
// releasing the three display surfaces with the clipper, and the counter read at construction.
#include "tests/display/display_fixture.h"

using namespace display_test;

namespace {

// Drives the display setup calls against the headless platform, whose fault switches force chosen
// steps to fail, and then checks the return value, the context's fields and any message shown.
// Tests that build a display first make the display object, then a window, and then call
// DDChangeDisplay, which cannot work without the object. A window kept in the fixture's member is
// destroyed at teardown, while extra windows are destroyed by the test that made them. Tests on
// SetupDepthTest run once per screen depth, because the back and primary surfaces take the
// screen's depth.
struct SetupTest : public DisplayFixture {};
struct SetupDepthTest : public DisplayFixture, public ::testing::WithParamInterface<uint32_t> {};

}  // namespace

TEST_F(SetupTest, CounterWithoutFrequencyIsTakenAsTheLargest32BitCount) {
    platform::headless::Reset();
    platform::headless::SetCounterFrequency(0);
    // A context of its own, because the frequency is read during construction and the fixture's
    // context was constructed before it was set to 0. The fixture does not know this one, so the
    // test destroys it itself.
    DDContext fresh;
    DDConstructContext(&fresh);
    EXPECT_EQ(fresh.counterFrequency, 4294967295LL);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kTextCounterUnavailable);
    EXPECT_TRUE(Boxes()[0].hasTitle);
    EXPECT_EQ(Boxes()[0].title, "");
    // Asking again while the counter is still unavailable returns 0 and leaves the fallback of
    // 2^32 - 1 in place.
    EXPECT_EQ(DDInitTimer(&fresh), 0);
    EXPECT_EQ(fresh.counterFrequency, 4294967295LL);

    // The fallback is not final: once the counter reports a frequency, another DDInitTimer
    // replaces it. The boxes are cleared first so that an empty list proves success shows no
    // message.
    platform::headless::SetCounterFrequency(3579545);
    Boxes().clear();
    EXPECT_EQ(DDInitTimer(&fresh), 1);
    EXPECT_EQ(fresh.counterFrequency, 3579545);
    EXPECT_TRUE(Boxes().empty());
    DDDestroyContext(&fresh);
}

TEST_F(SetupTest, CreateMakesTheDisplayObjectOrSaysWhyNot) {
    platform::Display* display = DDCreate(context.get());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(context->directDraw, display);
    EXPECT_EQ(context->screenMode, 0);
    EXPECT_TRUE(Boxes().empty());
    DDRelease(context.get());
    EXPECT_EQ(context->directDraw, nullptr);
    DDRelease(context.get());  // nothing left to release

    Faults().createDisplay = true;
    EXPECT_EQ(DDCreate(context.get()), nullptr);
    EXPECT_EQ(context->directDraw, nullptr);
    EXPECT_EQ(testing_support::MessageTexts(), std::vector<std::string>{kTextDDCreateFailed});
    EXPECT_EQ(Boxes()[0].title, "");

    // A refused cooperative level gives no object back but keeps it, without a message.
    Faults().createDisplay = false;
    Faults().cooperativeLevel = true;
    Boxes().clear();
    // The null result alone does not mean there is nothing to release: the context still owns the
    // object, and the fixture's teardown gives it up through DDRelease.
    EXPECT_EQ(DDCreate(context.get()), nullptr);
    EXPECT_NE(context->directDraw, nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SetupTest, WindowedStyleIsGivenOnceAndRetriedUntilItHolds) {
    CreateDisplayObject(32);
    window = MakeWindow(0, 0, 640, 720);
    ASSERT_NE(window, nullptr);
    context->window = window;
    // Counted as a difference, so that window changes made before this point do not matter.
    const int32_t before = platform::headless::WindowChangeCalls();
    // Each number is how many calls fail before one holds: 2 for the style and 3 for the position
    // make the five failures expected below.
    Faults().setStyleFailures = 2;
    Faults().setPosFailures = 3;

    EXPECT_EQ(DDSetWindowed(context.get(), window, 640, 720, 0), 1);
    EXPECT_EQ(platform::GetWindowStyle(window), 0x90CA0000u);
    EXPECT_TRUE(platform::headless::IsWindowTopmost(window));
    EXPECT_EQ(context->screenMode, 8);
    // Three calls that hold and five failed ones, each failure followed by 50 ms and a pump.
    EXPECT_EQ(platform::headless::WindowChangeCalls() - before, 8);
    EXPECT_EQ(platform::headless::Sleeps(), std::vector<uint32_t>(5, 50));
    EXPECT_EQ(gPumps, 5);

    // With the windowed mode already set, a second call reports success without touching the
    // window, so neither the change count nor the five recorded sleeps grow.
    const int32_t after = platform::headless::WindowChangeCalls();
    EXPECT_EQ(DDSetWindowed(context.get(), window, 640, 720, 0), 1);
    EXPECT_EQ(platform::headless::WindowChangeCalls(), after);
    EXPECT_EQ(platform::headless::Sleeps().size(), 5u);
}

TEST_F(SetupTest, StyleGoesToTheContextsWindowAndTheZOrderToTheOneGiven) {
    CreateDisplayObject(32);
    window = MakeWindow(0, 0, 640, 720);
    // The context's window and the argument are the same in an ordinary build. Making them differ
    // here shows which of the two each change is applied to.
    platform::Window* other = MakeWindow(10, 10, 20, 20);
    ASSERT_TRUE(window && other);
    context->window = window;
    EXPECT_EQ(DDSetWindowed(context.get(), other, 640, 720, 0), 1);
    EXPECT_EQ(platform::GetWindowStyle(window), 0x90CA0000u);
    EXPECT_FALSE(platform::headless::IsWindowTopmost(window));
    EXPECT_NE(platform::GetWindowStyle(other), 0x90CA0000u);
    EXPECT_TRUE(platform::headless::IsWindowTopmost(other));
    platform::DestroyWindow(other);
}

TEST_F(SetupTest, WindowedStyleGivesUpOnAWindowThatIsGone) {
    CreateDisplayObject(32);
    // Success is not assumed for a null window: the result is 0 and the screen mode stays 0, so a
    // later call would not mistake the style for already given.
    EXPECT_EQ(DDSetWindowed(context.get(), nullptr, 640, 720, 0), 0);
    EXPECT_EQ(context->screenMode, 0);
    // Kept in a local and not in the fixture's member, since teardown would otherwise destroy the
    // same window a second time. The call below must also return at all, although failed window
    // changes are normally retried.
    platform::Window* gone = MakeWindow(0, 0, 10, 10);
    platform::DestroyWindow(gone);
    context->window = gone;
    EXPECT_EQ(DDSetWindowed(context.get(), gone, 640, 720, 0), 0);
    EXPECT_EQ(context->screenMode, 0);
}

TEST_P(SetupDepthTest, BuiltDisplayHasItsThreeSurfacesOutsideTheList) {
    CreateDisplayObject(GetParam());
    // Made before the display so that the list has one known entry. The checks below can then show
    // that building adds nothing to the list and releasing the display takes nothing from it.
    DDSurface* picture = DDCreateSurface(context.get(), 10, 10, 1, 0, 1);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(DDHasWorkSurface(context.get()), 0);
    window = MakeWindow(100, 0, 640, 720);
    // Drops pumps counted while the picture surface was made, leaving only those of the build.
    gPumps = 0;

    ASSERT_EQ(DDChangeDisplay(context.get(), window, 640, 720, 0), 1);
    EXPECT_EQ(context->window, window);
    EXPECT_EQ(DDHasWorkSurface(context.get()), 1);
    EXPECT_EQ(gPumps, 1);  // the work surface's creation

    const DDSurface& work = context->work;
    EXPECT_EQ(work.kind, DD_KIND_ALPHA);
    EXPECT_EQ(work.width, 640);
    EXPECT_EQ(work.height, 720);
    // The work surface has 32 bits per pixel even on a 16-bit screen, whereas the back surface
    // below follows the screen. It is plain memory, with pixels but no platform surface behind it.
    EXPECT_EQ(work.bitsPerPixel, 32);
    EXPECT_NE(work.alphaPixels, nullptr);
    EXPECT_EQ(work.ddSurface, nullptr);

    const DDSurface& back = context->back;
    EXPECT_EQ(back.kind, DD_KIND_DIRECTDRAW);
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.height, 720);
    EXPECT_EQ(back.bitsPerPixel, static_cast<int32_t>(GetParam()));
    // The back surface stays locked after the build, so its pixels can be written at once.
    EXPECT_NE(back.lockedPixels, nullptr);
    ASSERT_NE(back.ddSurface, nullptr);
    EXPECT_TRUE(platform::headless::IsSurfaceLocked(back.ddSurface));

    const DDSurface& primary = context->primary;
    ASSERT_NE(primary.ddSurface, nullptr);
    EXPECT_TRUE(platform::headless::IsPrimarySurface(primary.ddSurface));
    // The primary surface is the opposite of the back surface: it is not locked, and its size is
    // the whole screen's 1280 x 1024, not the 640 x 720 asked for.
    EXPECT_EQ(primary.lockedPixels, nullptr);
    EXPECT_EQ(primary.width, 1280);
    EXPECT_EQ(primary.height, 1024);
    EXPECT_EQ(primary.bitsPerPixel, static_cast<int32_t>(GetParam()));
    EXPECT_EQ(primary.context, context.get());

    ASSERT_NE(context->clipper, nullptr);
    EXPECT_EQ(platform::headless::ClipperWindow(context->clipper), window);
    EXPECT_EQ(platform::headless::SurfaceClipper(primary.ddSurface), context->clipper);
    EXPECT_EQ(List(), std::vector<DDSurface*>{picture});
    EXPECT_TRUE(Boxes().empty());

    DDReleaseDisplay(context.get());
    EXPECT_EQ(DDHasWorkSurface(context.get()), 0);
    EXPECT_EQ(context->primary.ddSurface, nullptr);
    EXPECT_EQ(context->back.ddSurface, nullptr);
    EXPECT_EQ(context->back.lockedPixels, nullptr);
    EXPECT_EQ(context->clipper, nullptr);
    EXPECT_EQ(List(), std::vector<DDSurface*>{picture});
}

TEST_P(SetupDepthTest, BuildingTwiceReplacesTheFirstSet) {
    CreateDisplayObject(GetParam());
    // Two listed surfaces, so the final comparison also shows that a rebuild keeps the list's
    // order, which is the order of creation.
    DDSurface* a = DDCreateSurface(context.get(), 4, 4, 1, 0, 0);
    DDSurface* b = DDCreateSurface(context.get(), 4, 4, 1, 0, 1);
    window = MakeWindow(100, 0, 640, 720);
    ASSERT_EQ(DDChangeDisplay(context.get(), window, 640, 720, 0), 1);
    platform::Window* second = MakeWindow(0, 0, 300, 300);
    // Size and window both differ from the first build, so a value left over from it would show.
    // The surfaces take the requested 320 x 200 and not the window's 300 x 300 client area.
    ASSERT_EQ(DDChangeDisplay(context.get(), second, 320, 200, 0), 1);
    EXPECT_EQ(context->window, second);
    EXPECT_EQ(platform::headless::ClipperWindow(context->clipper), second);
    EXPECT_EQ(context->work.width, 320);
    EXPECT_EQ(context->back.width, 320);
    EXPECT_EQ(context->back.height, 200);
    EXPECT_TRUE(platform::headless::IsSurfaceLocked(context->back.ddSurface));
    EXPECT_EQ(List(), (std::vector<DDSurface*>{a, b}));
    // The first set is given up (the sanitizer build would report its surfaces and clipper).
    platform::DestroyWindow(second);
}

// One way for a build to fail: the switch to set, and which parts of the display must exist
// afterwards.
struct BuildFailure {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; their
    // auto parameter is deduced from this type.
    void (*arrange)(platform::headless::DisplayFaults&);
    bool primary, back, work, clipper;  // what is left in place
};

TEST_F(SetupTest, EachFailedStepReturnsZeroAndKeepsWhatWasMade) {
    // The rows follow the order of the build, so the parts left in place grow from none to all
    // four. In the last two rows the clipper exists but could not be tied to the window or to the
    // primary surface.
    const BuildFailure cases[] = {
        {"display mode", [](auto& f) { f.displayMode = true; }, false, false, false, false},
        {"primary", [](auto& f) { f.createPrimary = true; }, false, false, false, false},
        {"description", [](auto& f) { f.surfaceDesc = true; }, true, false, false, false},
        {"back", [](auto& f) { f.createSurfaceFailures = 1; }, true, false, false, false},
        {"clipper", [](auto& f) { f.createClipper = true; }, true, true, true, false},
        {"clipper window", [](auto& f) { f.clipperSetWindow = true; }, true, true, true, true},
        {"set clipper", [](auto& f) { f.setClipper = true; }, true, true, true, true},
    };
    CreateDisplayObject(32);
    window = MakeWindow(100, 0, 640, 720);
    // All rows share one context, so each build also starts from what the previous failure left
    // behind.
    for (const auto& c : cases) {
        c.arrange(Faults());
        EXPECT_EQ(DDChangeDisplay(context.get(), window, 640, 720, 0), 0) << c.name;
        EXPECT_EQ(context->primary.ddSurface != nullptr, c.primary) << c.name;
        EXPECT_EQ(context->back.ddSurface != nullptr, c.back) << c.name;
        EXPECT_EQ(DDHasWorkSurface(context.get()) == 1, c.work) << c.name;
        EXPECT_EQ(context->clipper != nullptr, c.clipper) << c.name;
        EXPECT_TRUE(List().empty()) << c.name;
        // Switches stay set until cleared. Without this, the refused clipper of one row would also
        // stop the next, which expects a clipper to exist.
        Faults() = platform::headless::DisplayFaults{};
    }
    EXPECT_TRUE(Boxes().empty());
    // The next build releases whatever the last failure left and succeeds.
    EXPECT_EQ(DDChangeDisplay(context.get(), window, 640, 720, 0), 1);
    EXPECT_EQ(platform::headless::SurfaceClipper(context->primary.ddSurface), context->clipper);
}

// A rebuild that runs inside the work surface's pump leaves a clipper on the primary surface it
// made; the outer build replaces it, and when making the replacement fails, the primary surface
// must not be left holding the released one.
namespace {
// Also serves as the hook's arming flag: while it is null, a pump does nothing.
DDContext* gNestedContext = nullptr;
platform::Window* gNestedWindow = nullptr;
void RebuildOnceThenRefuseClippers() {
    static bool nested = false;
    // The inner build pumps as well, which calls this hook again. Without the nested flag it would
    // rebuild inside itself without end.
    if (nested || gNestedContext == nullptr) return;
    nested = true;
    DDChangeDisplay(gNestedContext, gNestedWindow, 640, 720, 0);
    // Set only after the inner build has finished, so that build gets its clipper and the outer
    // one, resuming afterwards, is refused.
    platform::headless::DisplayFaultSwitches().createClipper = true;
    nested = false;
    gNestedContext = nullptr;
}
}  // namespace

TEST_F(SetupTest, NestedRebuildsClipperIsNotLeftOnThePrimarySurface) {
    CreateDisplayObject(32);
    window = MakeWindow(100, 0, 640, 720);
    gNestedContext = context.get();
    gNestedWindow = window;
    DDSetPumpHook(RebuildOnceThenRefuseClippers);
    // The outer build reaches the work surface and pumps, the hook completes a whole display, and
    // the outer build then fails at its own clipper and returns 0.
    EXPECT_EQ(DDChangeDisplay(context.get(), window, 640, 720, 0), 0);
    ASSERT_NE(context->primary.ddSurface, nullptr);
    EXPECT_EQ(context->clipper, nullptr);
    EXPECT_EQ(platform::headless::SurfaceClipper(context->primary.ddSurface), nullptr);
    DDSetPumpHook(CountPump);
}

TEST_F(SetupTest, BuildingWithoutADisplayObjectSaysSoOnce) {
    window = MakeWindow(100, 0, 640, 720);
    EXPECT_EQ(DDChangeDisplay(context.get(), window, 640, 720, 0), 0);
    EXPECT_EQ(testing_support::MessageTexts(), std::vector<std::string>{kTextNoDirectDraw});
    EXPECT_EQ(Boxes()[0].title, "");
    // The window is recorded even though the build fails, so the context already points to it when
    // a display object is made later.
    EXPECT_EQ(context->window, window);
    EXPECT_EQ(DDHasWorkSurface(context.get()), 0);

    Boxes().clear();
    // The back surface call makes the same check when used directly, with its own message, and
    // leaves the record without a surface.
    DDSurface record{};
    EXPECT_EQ(DDCreateBackSurface(context.get(), &record, 640, 720, 1, 0), 0);
    EXPECT_EQ(testing_support::MessageTexts(), std::vector<std::string>{kTextNoDirectDraw});
    EXPECT_EQ(record.ddSurface, nullptr);
}

TEST_F(SetupTest, BackSurfaceIsUnlistedUnpumpedAndLocked) {
    CreateDisplayObject(16);
    DDSurface record{};
    ASSERT_EQ(DDCreateBackSurface(context.get(), &record, 99, 7, 1, 0), 1);
    EXPECT_EQ(gPumps, 0);
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(record.context, context.get());
    EXPECT_EQ(record.width, 99);
    EXPECT_EQ(record.bitsPerPixel, 16);
    // The odd width shows the row padding: 99 pixels of 2 bytes are 198 bytes, rounded up to a
    // multiple of four, which gives 200.
    EXPECT_EQ(record.pitch, 100 * 2);
    EXPECT_NE(record.lockedPixels, nullptr);
    DDReleaseSurface(&record);

    // A count of 1 is used up by the next call, so the call after it gets past creation and fails
    // at the description instead.
    Faults().createSurfaceFailures = 1;
    EXPECT_EQ(DDCreateBackSurface(context.get(), &record, 99, 7, 1, 0), 0);
    EXPECT_EQ(record.ddSurface, nullptr);
    Faults().surfaceDesc = true;
    EXPECT_EQ(DDCreateBackSurface(context.get(), &record, 99, 7, 1, 0), 0);
    EXPECT_NE(record.ddSurface, nullptr);  // left for the next release
    DDReleaseSurface(&record);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SetupTest, WindowSizeForAClientAreaIsTheClientSizeHere) {
    int32_t width = 640, height = 720;
    // The sizes are changed in place. The test makes a window of the resulting size and measures
    // its client area, so it checks the round trip and not the returned numbers.
    EXPECT_EQ(DDAdjustWindowSize(context.get(), &width, &height, 0x90CA0000u, WS_EX_APPWINDOW, 0), 1);
    platform::Window* made = MakeWindow(0, 0, width, height);
    platform::Rect client{};
    ASSERT_TRUE(platform::GetClientRect(made, &client));
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_EQ(client.bottom - client.top, 720);
    platform::DestroyWindow(made);
}

// Runs each SetupDepthTest test twice, with the suffixes 16bit and 32bit in the test names.
INSTANTIATE_TEST_SUITE_P(Depths, SetupDepthTest, ::testing::Values(16u, 32u),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

TEST_F(SetupTest, DestroyingTheContextGivesUpTheDisplayItStillHolds) {
    BuildDisplay(32);
    DDSurface* picture = DDCreateSurface(context.get(), 8, 8, 1, 0, 0);
    ASSERT_NE(picture, nullptr);
    // Destroying gives up the listed surfaces too, so the picture pointer must not be used after
    // this. The context's own memory still belongs to the fixture, which is why its fields can be
    // read below.
    DDDestroyContext(context.get());
    EXPECT_EQ(context->surfaceList, nullptr);
    EXPECT_EQ(DDHasWorkSurface(context.get()), 0);
    EXPECT_EQ(context->primary.ddSurface, nullptr);
    EXPECT_EQ(context->back.ddSurface, nullptr);
    EXPECT_EQ(context->clipper, nullptr);
    EXPECT_EQ(context->directDraw, nullptr);
    DDDestroyContext(context.get());  // and again at the fixture's end: nothing left to give up
}
