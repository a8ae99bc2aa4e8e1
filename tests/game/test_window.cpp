// The main window: creation and teardown, the message handler, the nested pump and the loop.
#include "tests/game/game_fixture.h"

#include <map>

#include "engine/texts.h"

namespace {

using namespace game_testing;
using WindowTest = GameTest;

TEST_F(WindowTest, CreationShowsTheTitleScreenWithEverySurfaceAnAlphaSurface) {
    Create();
    EXPECT_EQ(gGame.created, 1);
    EXPECT_EQ(gGame.soundEnabled, 1);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list when no box was shown.
    EXPECT_TRUE(platform::headless::MessageBoxes().empty()) << testing_support::MessageTexts().front();
    const platform::Rect client = ClientRect();
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 720);
    EXPECT_EQ(platform::GetWindowStyle(window), kWindowStyle);
    // These eight are the pictures held on the title screen. The close test below counts the same
    // 8 surfaces there, and 9 once the puzzle picture is loaded for play.
    DDSurface* held[] = {gGame.thumbnail[0], gGame.thumbnail[1], gGame.thumbnail[2], gGame.instructionText,
                         gGame.returnButton, gGame.quitButton,   gGame.nextButton,   gGame.congratulation};
    for (DDSurface* surface : held) {
        // A null entry has to stop the test here, because the next line reads through the pointer.
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->kind, DD_KIND_ALPHA);
    }
    EXPECT_NE(gGame.slideSound, nullptr);
    EXPECT_NE(gGame.completeSound, nullptr);
    // The instruction text: letters in red 250, green 182, blue 168 inside a black outline; the
    // background became transparent.
    std::map<uint32_t, int32_t> words;
    const DDSurface* text = gGame.instructionText;
    for (int32_t y = 0; y < text->height; ++y)
        for (int32_t x = 0; x < text->width; ++x) ++words[text->alphaPixels[y * DDStride32(text->width) + x]];
    // The words hold alpha in the top byte, then red, green and blue: FF, FA = 250, B6 = 182, A8 =
    // 168.
    EXPECT_GT(words[0xFFFAB6A8u], 0);
    EXPECT_GT(words[0xFF000000u], 0);
    EXPECT_GT(words[0u], 0);
    // Looking up a missing key in the map adds it with a count of 0, so the three checks above are
    // what prove that each colour occurs. A size of 3 then proves that there is no fourth one,
    // such as a blended edge or a leftover of the background.
    EXPECT_EQ(words.size(), 3u);
    // The title as presented: thumbnails, quit button, black elsewhere.
    EXPECT_EQ(ClientPixel(101, 101), kThumbnailColours[0].Word());
    EXPECT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
    // This samples towards the right edge, where the other two sample near the left corner, so a
    // third thumbnail drawn too narrow would fail.
    EXPECT_EQ(ClientPixel(351 + kThumbnailWidth - 2, 101), kThumbnailColours[2].Word());
    EXPECT_EQ(ClientPixel(151, 501), kQuitColour.Word());
    EXPECT_EQ(ClientPixel(600, 700), 0u);
}

TEST_F(WindowTest, WithoutASoundDeviceTheGameWarnsOnceAndPlaysSilently) {
    // The switch has to be set before Create(), since the sound device is opened during creation.
    platform::headless::SoundFaultSwitches().createDevice = true;
    Create();
    ASSERT_EQ(platform::headless::MessageBoxes().size(), 1u);
    const auto& box = platform::headless::MessageBoxes()[0];
    EXPECT_EQ(box.text, std::string(kTextNoSoundDevice));
    EXPECT_FALSE(box.hasTitle);  // the platform's default title
    EXPECT_EQ(gGame.soundEnabled, 0);
    EXPECT_EQ(gGame.slideSound, nullptr);
    StartPlaying();
    ArrangeWithGap({1, 0});
    // The click falls in column 0, row 0, next to the gap at column 1, row 0. The piece there
    // slides right and leaves the gap at (0, 0), so the move itself works without sound.
    Click(65, 10);
    EXPECT_TRUE(IsGap(CellAt(gGame.board, 0, 0)));
    EXPECT_TRUE(platform::headless::SoundBuffers().empty());
    // The count is still the one box from creation: a silent slide must not warn again.
    EXPECT_EQ(platform::headless::MessageBoxes().size(), 1u);
}

TEST_F(WindowTest, MutedTheGameOpensNoSoundDeviceWarnsOfNothingAndPlaysSilently) {
    // With a sound device there, and without one: mute is the silent path with no warning.
    for (bool deviceFails : {false, true}) {
        SCOPED_TRACE(deviceFails ? "no sound device" : "a sound device");
        ResetGame();
        CurrentGameOptions().mute = true;
        platform::headless::SoundFaultSwitches().createDevice = deviceFails;
        Create();
        EXPECT_TRUE(platform::headless::MessageBoxes().empty());
        // With a working device, this count shows that mute opened none. With a failing one, the
        // absence of a warning box shows that opening was not attempted.
        EXPECT_EQ(platform::headless::SoundDevicesCreated(), 0);
        EXPECT_EQ(gGame.soundEnabled, 0);
        EXPECT_EQ(gGame.slideSound, nullptr);
        EXPECT_EQ(gGame.completeSound, nullptr);
        StartPlaying();
        ArrangeWithGap({0, 3});
        // Starting from the solved order with its gap at (0, 3), these two lines put the board one
        // move short of it: the piece whose home is (1, 3) sits at (0, 3) and the gap is at (1,
        // 3).
        CellAt(gGame.board, 0, 3) = BoardCell{1, 3};
        CellAt(gGame.board, 1, 3) = BoardCell{-1, -1};
        // Rows are 180 high, so y = 550 lies in row 3 (540 to 719). The piece at (0, 3) slides
        // right into its home.
        Click(65, 3 * 180 + 10);  // a slide that completes the picture
        EXPECT_EQ(gGame.screen, GameScreen::Solved);
        EXPECT_TRUE(platform::headless::SoundBuffers().empty());
        EXPECT_TRUE(platform::headless::MessageBoxes().empty());
        platform::DestroyWindow(window);
    }
}

TEST_F(WindowTest, DisplayFailuresAreReportedUntitledAndStartUpGoesOn) {
    platform::headless::DisplayFaultSwitches().createDisplay = true;
    Create();
    std::vector<std::string> untitled;
    for (const auto& box : platform::headless::MessageBoxes())
        if (!box.hasTitle) untitled.push_back(box.text);
    // The comparison covers order as well as content: the failed creation is reported before the
    // failed mode change.
    EXPECT_EQ(untitled, (std::vector<std::string>{"DDCreate Error", "DDChangeDisplay Error"}));
    EXPECT_EQ(gGame.created, 1);
    // Without a display object no surface can be made, so no picture is held; clicks do no harm.
    Click(260, 110);
    Click(8, 128);
    EXPECT_EQ(gGame.screen, GameScreen::Title);
}

TEST_F(WindowTest, CloseDestroysReleasesEverythingAndEndsTheLoopWithZero) {
    struct Case {
        const char* where;
        bool playing;
    };
    for (const Case& c : {Case{"title", false}, Case{"board", true}}) {
        SCOPED_TRACE(c.where);
        ResetGame();
        Create();
        if (c.playing) StartPlaying();
        EXPECT_EQ(ListedSurfaces(), c.playing ? 9 : 8);
        // Posting only queues the message; the window is destroyed when the loop below takes it
        // from the queue.
        Post(WM_CLOSE);
        EXPECT_EQ(RunMessageLoop(window), 0);
        EXPECT_TRUE(platform::IsWindowDestroyed(window));
        EXPECT_TRUE(WasDispatched(WM_CLOSE));
        EXPECT_EQ(ListedSurfaces(), 0);
        EXPECT_EQ(gGame.puzzlePicture, nullptr);
        for (DDSurface* thumbnail : gGame.thumbnail) EXPECT_EQ(thumbnail, nullptr);
        EXPECT_EQ(gGame.instructionText, nullptr);
        EXPECT_EQ(gGame.returnButton, nullptr);
        EXPECT_EQ(gGame.quitButton, nullptr);
        EXPECT_EQ(gGame.nextButton, nullptr);
        EXPECT_EQ(gGame.congratulation, nullptr);
        EXPECT_EQ(gSound.device, nullptr);
        EXPECT_EQ(gContext.directDraw, nullptr);
        EXPECT_EQ(gContext.work.alphaPixels, nullptr);
        EXPECT_EQ(gContext.primary.ddSurface, nullptr);
        EXPECT_TRUE(platform::headless::PendingMessages().empty());
    }
}

TEST_F(WindowTest, RunGameEndsWithZeroAndMakesNoWindowWhenTheClassCannotBeRegistered) {
    // The class is registered by the fixture already: a second registration fails and the entry
    // function ends at once with 0, making no window.
    platform::headless::Reset();
    EXPECT_EQ(RunGame(), 0);
    // RunGame() also returns 0 after an ordinary close, so the return value alone can't tell the
    // two apart. The missing window is what shows that it stopped at registration.
    EXPECT_EQ(platform::headless::LastCreatedWindow(), nullptr);
}

TEST_F(WindowTest, ACreationMessageAfterCreationChangesNothing) {
    Create();
    // The pointer and the count catch different mistakes: a second set of pictures would raise the
    // count, while releasing and reloading them would keep the count but could change the pointer.
    DDSurface* const thumbnail = gGame.thumbnail[1];
    const int32_t listed = ListedSurfaces();
    Post(WM_CREATE);
    PumpMessages();
    EXPECT_TRUE(WasDispatched(WM_CREATE));
    EXPECT_EQ(ListedSurfaces(), listed);
    EXPECT_EQ(gGame.thumbnail[1], thumbnail);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
}

TEST_F(WindowTest, ActivationBeforeCreationHasFinishedDrawsNothing) {
    // A message box during creation (no sound device) lets a message be queued that the picture
    // loads then pump, before the sequence has set `created`.
    static uint32_t queued;
    auto presentsDuringCreation = [this](uint32_t message) {
        ResetGame();
        platform::headless::SoundFaultSwitches().createDevice = true;
        // The hook captures nothing and reads the message from this static, so it has to be set
        // before Create() brings up the box that runs the hook.
        queued = message;
        platform::headless::SetMessageBoxHook([](const platform::headless::MessageBoxRecord&) {
            platform::PostMessage(platform::headless::LastCreatedWindow(), queued, 0, 0);
        });
        Create();
        platform::headless::SetMessageBoxHook(nullptr);
        EXPECT_TRUE(WasDispatched(message));
        EXPECT_EQ(gGame.created, 1);
        const int32_t presents = Presents();
        platform::DestroyWindow(window);
        return presents;
    };
    // WM_NULL gives the baseline: the same failed device, box and pump, with a message that asks
    // for no drawing. An activation that drew too early would raise the count above it.
    const int32_t plain = presentsDuringCreation(WM_NULL);
    EXPECT_EQ(presentsDuringCreation(WM_ACTIVATE), plain);
    EXPECT_GT(presentsDuringCreation(WM_MOVE), plain);  // moves are not held back: the count sees a draw
    // Once created, activation redraws.
    ResetGame();
    Create();
    const int32_t before = Presents();
    // A wParam of 0 is WA_INACTIVE, so the redraw is expected even when the window is losing
    // activation.
    Post(WM_ACTIVATE, 0);
    PumpMessages();
    EXPECT_EQ(Presents(), before + 1);
}

TEST_F(WindowTest, NothingIsDrawnOrDoneWhileMinimised) {
    Create();
    StartPlaying();
    ArrangeWithGap({1, 0});
    platform::headless::SetIconic(window, true);
    const int32_t before = Presents();
    Post(WM_MOVE);
    Post(WM_SIZE);
    Post(WM_ACTIVATE);
    PostClick(65, 10);  // a movable piece
    PostClick(8, 350);  // the quit button
    PumpMessages();
    EXPECT_EQ(Presents(), before);
    // The piece is still in its home column; had the click been obeyed, this cell would now be the
    // gap.
    EXPECT_EQ(CellAt(gGame.board, 0, 0).homeColumn, 0);
    EXPECT_FALSE(Posted(WM_CLOSE));
    EXPECT_FALSE(platform::IsWindowDestroyed(window));
    platform::headless::SetIconic(window, false);
    // The same click works after restoring, which shows that the minimised state held it back and
    // not the board or the position.
    Click(65, 10);
    EXPECT_TRUE(IsGap(CellAt(gGame.board, 0, 0)));
}

TEST_F(WindowTest, UserMessageIsDroppedByTheNestedPumpButDispatchedByTheLoop) {
    Create();
    Post(WM_USER);
    Post(WM_NULL);
    PumpMessages();
    // The nested pump removes WM_USER from the queue without dispatching it. WM_NULL, queued
    // behind it, shows that the pump carried on past it.
    EXPECT_FALSE(WasDispatched(WM_USER));
    EXPECT_TRUE(WasDispatched(WM_NULL));
    EXPECT_TRUE(platform::headless::PendingMessages().empty());

    Post(WM_USER);
    Post(WM_CLOSE);
    EXPECT_EQ(RunMessageLoop(window), 0);
    const auto& dispatched = platform::headless::Dispatched();
    ASSERT_GE(dispatched.size(), 2u);
    auto user = std::find_if(dispatched.begin(), dispatched.end(), [](auto& m) { return m.message == WM_USER; });
    auto close = std::find_if(dispatched.begin(), dispatched.end(), [](auto& m) { return m.message == WM_CLOSE; });
    ASSERT_NE(user, dispatched.end());
    // Both iterators point into the same list, so this compares dispatch order: the user message
    // goes out before the close that ends the loop.
    EXPECT_LT(user, close);
}

TEST_F(WindowTest, PlacingTheWindowRedrawsAtTheNewPlaceBeforeItReturns) {
    Create();
    const int32_t before = Presents();
    // The title was presented at (0, 0), where screen column 460 lies between the thumbnails.
    ASSERT_EQ(platform::headless::ScreenPixel(460, 110) & 0xFFFFFF, 0u);
    PlaceWindow(window, 640, 720);
    // The test pumps nothing itself after PlaceWindow(), so these presents must have happened
    // inside the call.
    EXPECT_GE(Presents(), before + 2);  // the move and the size each redraw
    platform::Point origin{0, 0};
    platform::ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, 100);
    EXPECT_EQ(origin.y, 0);
    // With the client area now starting at screen column 100, column 460 is client column 360,
    // inside the third thumbnail. The mask drops the top byte so that only the colour is compared.
    EXPECT_EQ(platform::headless::ScreenPixel(460, 110) & 0xFFFFFF, kThumbnailColours[2].Word());
    EXPECT_TRUE(platform::headless::PendingMessages().empty());
}

TEST_F(WindowTest, CloseDuringCreationStopsTheSequenceCleanly) {
    platform::headless::SoundFaultSwitches().createDevice = true;
    platform::headless::SetMessageBoxHook([](const platform::headless::MessageBoxRecord&) {
        platform::PostMessage(platform::headless::LastCreatedWindow(), WM_CLOSE, 0, 0);
    });
    Create();
    platform::headless::SetMessageBoxHook(nullptr);
    // The close queued by the hook is handled while Create() is still running, so the window is
    // already gone here and `created` is never set.
    EXPECT_TRUE(platform::IsWindowDestroyed(window));
    EXPECT_EQ(gGame.created, 0);
    EXPECT_EQ(ListedSurfaces(), 0);
    EXPECT_EQ(gContext.primary.ddSurface, nullptr);
    // The loop starts with its window already destroyed and must still end with 0 instead of
    // waiting for another message.
    EXPECT_EQ(RunMessageLoop(window), 0);
}

}  // namespace
