// The move count and the clock of a game, and the window title that tells them: counted only
// while a game is played, the window not minimised and no box open; the result on completion.
#include "tests/game/game_fixture.h"

#include "game/play_status.h"
#include "game/records.h"

namespace {

using namespace game_testing;

constexpr int64_t kSecond = 10'000'000;  // the headless counter's frequency

TEST(PlayClockTest, CountsOnlyTheTicksWhileRunningAndOutsideBoxes) {
    struct Step {
        int64_t counter, boxTicks;
        bool runningFromHere;
        int64_t counted;  // after the step
    };
    struct Case {
        const char* what;
        bool startsRunning;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"runs throughout", true, {{5 * kSecond, 0, true, 5 * kSecond}, {9 * kSecond, 0, true, 9 * kSecond}}},
        {"stopped (minimised) between 3 s and 10 s",
         true,
         {{3 * kSecond, 0, false, 3 * kSecond}, {10 * kSecond, 0, true, 3 * kSecond}, {12 * kSecond, 0, true, 5 * kSecond}}},
        {"a box open for 4 of 6 s", true, {{6 * kSecond, 4 * kSecond, true, 2 * kSecond}}},
        {"box ticks while stopped take nothing off",
         false,
         {{6 * kSecond, 4 * kSecond, true, 0}, {8 * kSecond, 4 * kSecond, true, 2 * kSecond}}},
        {"starts stopped", false, {{7 * kSecond, 0, false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayClock clock;
        StartPlayClock(&clock, 0, 0, c.startsRunning);
        for (const Step& step : c.steps) {
            SyncPlayClock(&clock, step.counter, step.boxTicks, step.runningFromHere);
            EXPECT_EQ(clock.countedTicks, step.counted);
        }
        EXPECT_EQ(PlayClockSeconds(clock, kSecond), c.steps.back().counted / kSecond);
    }
}

TEST(PlayTitleTest, TheTitleTellsTheGameAsItStands) {
    PlayStatus none{};
    PlayStatus playing{};
    playing.active = true;
    playing.moves = 12;
    PlayStatus solved = playing;
    solved.solved = true;
    PlayStatus bestMoves = solved, bestTime = solved, bestBoth = solved, hinted = playing;
    bestMoves.newBestMoves = true;
    bestTime.newBestTime = true;
    bestBoth.newBestMoves = bestBoth.newBestTime = true;
    hinted.extra = "more";
    const struct {
        const PlayStatus& status;
        int64_t seconds;
        const char* title;
    } cases[] = {
        {none, 99, "Kamorin"},
        {playing, 0, "Kamorin - Moves: 12 - Time: 0:00"},
        {playing, 65, "Kamorin - Moves: 12 - Time: 1:05"},
        {playing, 3600 + 9, "Kamorin - Moves: 12 - Time: 60:09"},
        {solved, 59, "Kamorin - Solved! Moves: 12 - Time: 0:59"},
        {bestMoves, 59, "Kamorin - Solved! Moves: 12 - Time: 0:59 - New best: fewest moves"},
        {bestTime, 59, "Kamorin - Solved! Moves: 12 - Time: 0:59 - New best: fastest time"},
        {bestBoth, 59, "Kamorin - Solved! Moves: 12 - Time: 0:59 - New best: fewest moves and fastest time"},
        {hinted, 1, "Kamorin - Moves: 12 - Time: 0:01 - more"},
    };
    for (const auto& c : cases) EXPECT_EQ(PlayTitleText(c.status, c.seconds), c.title);
}

TEST(PlayTitleTest, ATitleIsInThePlayersLanguage) {
    PlayStatus playing{};
    playing.active = true;
    playing.moves = 7;
    PlayStatus solved = playing;
    solved.solved = solved.newBestTime = true;
    if (!testing_support::UseBuildTranslations("ja_JP.UTF-8")) {
        GTEST_SKIP() << testing_support::WhyNoLocale("ja_JP.UTF-8");
    }
    const std::string japanese[] = {PlayTitleText(playing, 65), PlayTitleText(solved, 65)};
    testing_support::UseProgramTexts();
    EXPECT_EQ(japanese[0], "Kamorin - 手数: 7 - 時間: 1:05");
    EXPECT_EQ(japanese[1], "Kamorin - 完成！ 手数: 7 - 時間: 1:05 - 新記録: 最短時間");
    EXPECT_EQ(PlayTitleText(playing, 65), "Kamorin - Moves: 7 - Time: 1:05");
}

class PlayStatusTest : public GameTest {
protected:
    std::string Title() const { return WithoutHintText(platform::GetWindowTitle(window)); }
    // Time passes; the window's timer is due, and its message is handled.
    void Pass(int64_t ticks) {
        platform::headless::AdvanceCounter(ticks);
        PumpMessages();
    }
    // Cell (0, 3) is the gap's last step from home: a click there completes the picture.
    void ArrangeOneMoveFromSolved() {
        ArrangeWithGap({0, 3});
        CellAt(gGame.board, 0, 3) = BoardCell{1, 3};
        CellAt(gGame.board, 1, 3) = BoardCell{-1, -1};
    }
};

TEST_F(PlayStatusTest, TheTitleCountsMovesAndTimeWhileAGameIsPlayed) {
    Create();
    EXPECT_EQ(Title(), "Kamorin");
    StartPlaying();
    EXPECT_EQ(Title(), "Kamorin - Moves: 0 - Time: 0:00");
    ArrangeWithGap({1, 0});
    Click(65, 10);
    EXPECT_EQ(Title(), "Kamorin - Moves: 1 - Time: 0:00");
    Click(65, 10);  // the gap itself: no move
    EXPECT_EQ(Title(), "Kamorin - Moves: 1 - Time: 0:00");
    Pass(61 * kSecond);
    EXPECT_EQ(Title(), "Kamorin - Moves: 1 - Time: 1:01");

    // Minimised, the clock stands still; restored, it goes on.
    platform::headless::SetIconic(window, true);
    Post(WM_SIZE, 0);
    PumpMessages();
    Pass(100 * kSecond);
    EXPECT_EQ(Title(), "Kamorin - Moves: 1 - Time: 1:01");
    platform::headless::SetIconic(window, false);
    Post(WM_SIZE, PackPoint(640, 720));
    PumpMessages();
    Pass(2 * kSecond);
    EXPECT_EQ(Title(), "Kamorin - Moves: 1 - Time: 1:03");

    // A box open for 30 s takes none of them.
    platform::headless::SetMessageBoxHook([](const platform::headless::MessageBoxRecord&) {
        platform::headless::AdvanceCounter(30 * kSecond);
    });
    DDMessage("a box");
    platform::headless::SetMessageBoxHook(nullptr);
    Pass(kSecond / 2);
    EXPECT_EQ(Title(), "Kamorin - Moves: 1 - Time: 1:03");

    // Back on the title the window's name stands alone, and no timer changes it.
    Click(8, 130);
    EXPECT_EQ(Title(), "Kamorin");
    Pass(5 * kSecond);
    EXPECT_EQ(Title(), "Kamorin");
    EXPECT_FALSE(platform::KillTimer(window)) << "the clock's timer outlived the game";
}

TEST_F(PlayStatusTest, CompletionShowsTheResultAndWhatIsANewBest) {
    struct Round {
        int32_t extraMoves;  // made and taken back before the last move, adding two each
        int64_t seconds;
        const char* title;
    };
    // One picture, three games: the first is the best of both; then a slower one with more
    // moves; then a faster one with more moves.
    const Round rounds[] = {
        {0, 10, "Kamorin - Solved! Moves: 1 - Time: 0:10 - New best: fewest moves and fastest time"},
        {1, 20, "Kamorin - Solved! Moves: 3 - Time: 0:20"},
        {1, 5, "Kamorin - Solved! Moves: 3 - Time: 0:05 - New best: fastest time"},
    };
    Create();
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.title);
        StartPlaying();
        ArrangeOneMoveFromSolved();
        for (int32_t i = 0; i < round.extraMoves; ++i) {
            Click(64 + 144 + 10, 2 * 180 + 10);  // (1, 2) down into the gap
            Click(64 + 144 + 10, 3 * 180 + 10);  // and back up
        }
        // The clock at nine tenths of a second past the round's time: the last slide's frames
        // count, the completion's pause after it must not.
        SyncPlayStatusClock(window);
        platform::headless::AdvanceCounter(round.seconds * kSecond + kSecond * 9 / 10 -
                                           CurrentPlayStatus().clock.countedTicks);
        Click(65, 3 * 180 + 10);
        ASSERT_EQ(gGame.screen, GameScreen::Solved);
        EXPECT_EQ(Title(), round.title);
        Pass(5 * kSecond);  // the clock has stopped
        EXPECT_EQ(Title(), round.title);
        Click(8, 130);
    }
    RecordBook book;
    std::string text, error;
    ASSERT_EQ(platform::ReadWholeFile(RecordsPath(platform::PlayerStateFolder()), &text, &error), 1) << error;
    ASSERT_TRUE(ParseRecords(text, &book)) << text;
    ASSERT_EQ(book.entries.size(), 1u);
    EXPECT_EQ(book.entries[0].slot, 1);
    EXPECT_EQ(book.entries[0].fewestMoves, 1);
    EXPECT_EQ(book.entries[0].fastestSeconds, 5);
}

}  // namespace
