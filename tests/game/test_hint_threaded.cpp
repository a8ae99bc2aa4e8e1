// H, the hint: each press slides the first piece of a shortest solution, a game's shortest length
// is found when it starts, and a move made during the search cancels the hint.
#include <thread>

#include "game/hint.h"
#include "game/hint_board.h"
#include "solver/search.h"
#include "solver/table_file.h"
#include "tests/game/game_fixture.h"

namespace {

using namespace game_testing;

class HintTest : public GameTest {
protected:
    // Dispatches messages, those of the hint's worker included, until `done` holds; the worker's
    // answers come from another thread, so an empty queue is waited out.
    template <typename Done>
    void PumpUntil(Done done) {
        platform::Message message;
        while (!done()) {
            if (platform::PeekMessage(&message)) platform::DispatchMessage(&message);
            else std::this_thread::yield();
        }
    }
    // A key handled now, ahead of whatever the worker has posted meanwhile.
    void PressNow(uint32_t key) {
        const platform::Message message{window, WM_KEYDOWN, key, 0};
        platform::DispatchMessage(&message);
    }
    // Presses H and waits for the piece it slides.
    void HintMove() {
        const Board before = gGame.board;
        PressNow('H');
        PumpUntil([&] { return !SameBoard(before, gGame.board); });
    }
    static int ShortestLength(const Board& board) {
        static const solver::PatternTables tables = [] {
            solver::PatternTables loaded;
            solver::LoadOrBuildTables(std::string(std::getenv("XDG_CACHE_HOME")) + "/kamorin/" + kHintTablesFileName,
                                      &loaded);
            return loaded;
        }();
        solver::Cells cells{}, goal{};
        BoardProblem(board, kMissingPieceHome, &cells, &goal);
        solver::Solution solution;
        EXPECT_EQ(solver::Solve(tables, cells, goal, &solution), solver::SolveResult::Solved);
        return solution.length;
    }
    void StartAndWaitForShortest() {
        Create();
        StartPlaying();
        PumpUntil([] { return HintTitleText().rfind("Shortest: ", 0) == 0; });
    }
    // The board `moves` gap steps from solved: the pieces at these cells slid in turn.
    void Arrange(std::initializer_list<CellPosition> moves) {
        SetSolvedWithGap(&gGame.board, kMissingPieceHome);
        for (CellPosition cell : moves) {
            int32_t dx = 0, dy = 0;
            ASSERT_TRUE(FindGapNeighbour(gGame.board, cell.column, cell.row, &dx, &dy));
            CellAt(gGame.board, cell.column + dx, cell.row + dy) = CellAt(gGame.board, cell.column, cell.row);
            CellAt(gGame.board, cell.column, cell.row) = BoardCell{-1, -1};
        }
    }
};

TEST_F(HintTest, TheShortestLengthOfTheShuffleIsInTheWindowTitle) {
    Create();
    EXPECT_EQ(HintTitleText(), "") << "nothing before a game is started";
    StartPlaying();
    const Board shuffled = gGame.board;
    const std::string shortest = "Shortest: " + std::to_string(ShortestLength(shuffled));
    PumpUntil([&] { return platform::GetWindowTitle(window).find(shortest) != std::string::npos; });
    EXPECT_EQ(platform::GetWindowTitle(window), "Kamorin - Moves: 0 - Time: 0:00 - " + shortest);
    // A move counts in the title beside it.
    Arrange({{1, 3}, {1, 2}});
    HintMove();
    EXPECT_EQ(platform::GetWindowTitle(window), "Kamorin - Moves: 1 - Time: 0:00 - " + shortest);
}

TEST_F(HintTest, PressingHOnlySolvesTheBoardInTheFewestMoves) {
    StartAndWaitForShortest();
    // Seven steps out, one of them undone by the next: five moves from home.
    Arrange({{1, 3}, {1, 2}, {2, 2}, {2, 3}, {3, 3}, {3, 2}, {3, 3}});
    const int shortest = ShortestLength(gGame.board);
    ASSERT_EQ(shortest, 5);
    const int32_t slides = Plays(gGame.slideSound);
    int presses = 0;
    while (gGame.screen == GameScreen::Playing) {
        ASSERT_LT(presses, shortest);
        HintMove();
        ++presses;
        if (gGame.screen == GameScreen::Playing) {
            EXPECT_EQ(ShortestLength(gGame.board), shortest - presses);
        }
    }
    EXPECT_EQ(presses, shortest);
    EXPECT_EQ(gGame.screen, GameScreen::Solved);
    EXPECT_EQ(Plays(gGame.slideSound), slides + shortest) << "each hint slides with the slide's sound";
}

TEST_F(HintTest, AMoveDuringTheSearchCancelsTheHint) {
    StartAndWaitForShortest();
    Arrange({{1, 3}, {1, 2}, {2, 2}});
    PressNow('H');  // the search starts; its answer is not taken yet
    // The player moves meanwhile (the piece right of the gap, by the left arrow).
    PressNow(VK_LEFT);
    const Board afterMove = gGame.board;
    ASSERT_EQ(ShortestLength(afterMove), 4);
    // The next H is taken at once and answered for the board on show; the first hint's answer,
    // if it came, is not played: exactly one move is made, one nearer home.
    HintMove();
    EXPECT_EQ(ShortestLength(gGame.board), 3);
}

TEST_F(HintTest, HDuringASearchOrOnTheSolvedScreenIsDropped) {
    StartAndWaitForShortest();
    Arrange({{1, 3}, {1, 2}, {2, 2}, {2, 3}});
    const Board start = gGame.board;
    PressNow('H');
    PressNow('H');  // asked while the first is being looked for
    PumpUntil([&] { return !SameBoard(start, gGame.board); });
    // Only one answer was on its way: one more H gives exactly one more move.
    HintMove();
    EXPECT_EQ(ShortestLength(gGame.board), ShortestLength(start) - 2);

    // During a slide.
    gGame.moveInProgress = 1;
    PressNow('H');
    gGame.moveInProgress = 0;
    const Board afterSlide = gGame.board;
    HintMove();
    EXPECT_EQ(ShortestLength(gGame.board), ShortestLength(afterSlide) - 1) << "one move, not two";

    Arrange({{1, 3}});
    HintMove();
    ASSERT_EQ(gGame.screen, GameScreen::Solved);
    const Board solved = gGame.board;
    PressNow('H');  // dropped before any search
    EXPECT_TRUE(SameBoard(solved, gGame.board));
}

TEST_F(HintTest, ClosingTheWindowStopsTheWorker) {
    StartAndWaitForShortest();
    PressNow('H');
    platform::DestroyWindow(window);  // joins the worker, whatever it was doing
    EXPECT_EQ(HintTitleText(), "");
}

}  // namespace
