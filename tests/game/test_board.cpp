// The board rules on their own: random numbers, the shuffle, the solved test, the gap search.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "game/board.h"
#include "platform/headless/headless.h"

namespace {

bool operator==(const BoardCell& a, const BoardCell& b) {
    return a.homeColumn == b.homeColumn && a.homeRow == b.homeRow;
}

// A plain model of the gap walk, with its own generator, to compare the game's shuffle against.
Board ModelShuffle(uint32_t seed, CellPosition gap, int steps = 500) {
    Board board{};
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t r = 0; r < 4; ++r) board.cells[c * 4 + r] = BoardCell{c, r};
    board.cells[gap.column * 4 + gap.row] = BoardCell{-1, -1};
    uint32_t state = seed;
    for (int step = 0; step < steps; ++step) {
        state = state * 214013u + 2531011u;
        int d = static_cast<int>((state >> 16) & 0x7FFF) % 4;
        CellPosition next = gap;
        if (d == 0) next.column -= 1;
        if (d == 1) next.column += 1;
        if (d == 2) next.row -= 1;
        if (d == 3) next.row += 1;
        if (next.column < 0 || next.column > 3 || next.row < 0 || next.row > 3) continue;
        board.cells[gap.column * 4 + gap.row] = board.cells[next.column * 4 + next.row];
        board.cells[next.column * 4 + next.row] = BoardCell{-1, -1};
        gap = next;
    }
    return board;
}

CellPosition GapOf(const Board& board) {
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t r = 0; r < 4; ++r)
            if (board.cells[c * 4 + r].homeColumn == -1) return {c, r};
    return {-1, -1};
}

// Solvable from the solved arrangement with the gap at `home` by gap moves: the parity of the
// permutation of the 16 cells (gap included) equals the parity of the gap's distance from home.
bool ReachableFromSolved(const Board& board, CellPosition home) {
    std::array<int, 16> where{};  // cell index -> index of the piece's home (gap: home)
    for (int i = 0; i < 16; ++i) {
        const BoardCell& cell = board.cells[i];
        where[i] = cell.homeColumn == -1 ? home.column * 4 + home.row : cell.homeColumn * 4 + cell.homeRow;
    }
    std::array<bool, 16> seen{};
    int transpositions = 0;
    for (int i = 0; i < 16; ++i) {
        if (seen[i]) continue;
        int length = 0;
        for (int j = i; !seen[j]; j = where[j]) {
            seen[j] = true;
            ++length;
        }
        transpositions += length - 1;
    }
    CellPosition gap = GapOf(board);
    int distance = std::abs(gap.column - home.column) + std::abs(gap.row - home.row);
    return transpositions % 2 == distance % 2;
}

// The game's own shuffle reads the clock and works on the game state.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::headless::Reset();
        gGame = InitialGameState();
    }
};

TEST(BoardRules, GeneratorFollowsTheThirtyTwoBitSequence) {
    struct Case {
        uint32_t seed;
        std::array<int32_t, 5> values;
    };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238, 2437, 8855}},
        {1700000000u, {28462, 1027, 22663, 25444, 9533}},  // the product wraps at 2^32
    };
    for (const Case& c : cases) {
        RandomState random;
        SeedRandom(&random, c.seed);
        for (int32_t expected : c.values) EXPECT_EQ(NextRandom(&random), expected) << "seed " << c.seed;
    }
}

TEST_F(BoardTest, ShuffleIsTheFiveHundredStepGapWalkSeededWithTheTime) {
    const int64_t times[] = {1'700'000'000, 1'700'000'001, 86'400, 4'000'000'123};
    const CellPosition homes[] = {{0, 3}, {2, 1}};
    for (int64_t time : times) {
        for (CellPosition home : homes) {
            platform::headless::SetTimeSeconds(time);
            gGame.blankHome = home;
            SetSolvedWithGap(&gGame.board, home);
            ShuffleBoard();
            const Board expected = ModelShuffle(static_cast<uint32_t>(time), home);
            for (int i = 0; i < 16; ++i) {
                EXPECT_TRUE(gGame.board.cells[i] == expected.cells[i])
                    << "time " << time << " home " << home.column << "," << home.row << " cell " << i;
            }
            // Exactly one gap, every other piece once, and still solvable.
            std::vector<int> pieces;
            for (const BoardCell& cell : gGame.board.cells)
                if (cell.homeColumn != -1) pieces.push_back(cell.homeColumn * 4 + cell.homeRow);
            std::sort(pieces.begin(), pieces.end());
            std::vector<int> all;
            for (int i = 0; i < 16; ++i)
                if (i != home.column * 4 + home.row) all.push_back(i);
            EXPECT_EQ(pieces, all);
            EXPECT_TRUE(ReachableFromSolved(gGame.board, home));
        }
    }
}

TEST(BoardRules, ShuffleTakesExactlyFiveHundredSteps) {
    const uint32_t seed = 1'700'000'000u;
    Board board{};
    SetSolvedWithGap(&board, {0, 3});
    ShuffleBoard(&board, {0, 3}, seed);
    auto same = [](const Board& a, const Board& b) {
        for (int i = 0; i < 16; ++i)
            if (!(a.cells[i] == b.cells[i])) return false;
        return true;
    };
    // For this seed the last step and the one after it both move the gap, so one step more or
    // less gives another board.
    ASSERT_FALSE(same(ModelShuffle(seed, {0, 3}, 499), ModelShuffle(seed, {0, 3}, 500)));
    ASSERT_FALSE(same(ModelShuffle(seed, {0, 3}, 501), ModelShuffle(seed, {0, 3}, 500)));
    EXPECT_TRUE(same(board, ModelShuffle(seed, {0, 3}, 500)));
    const CellPosition gap = GapOf(board);
    EXPECT_FALSE(gap.column == 0 && gap.row == 3) << "the gap should end where the walk leaves it";
}

TEST(BoardRules, SolvedTestChecksEveryCellAgainstItsHome) {
    const CellPosition blankHome{0, 3};
    struct Case {
        const char* what;
        void (*arrange)(Board*);
        int32_t solved;
    };
    const Case cases[] = {
        {"solved with the gap at home", [](Board*) {}, 1},
        {"completed, no gap", [](Board* b) { b->cells[3] = BoardCell{0, 3}; }, 1},
        {"the gap's row is never looked at", [](Board* b) { b->cells[3] = BoardCell{-1, 2}; }, 1},
        {"gap one cell off home",
         [](Board* b) {
             b->cells[3] = BoardCell{1, 3};
             b->cells[7] = BoardCell{-1, -1};
         },
         0},
        {"two pieces swapped",
         [](Board* b) { std::swap(b->cells[0], b->cells[15]); },
         0},
        {"last cell wrong", [](Board* b) { b->cells[15] = BoardCell{3, 2}; }, 0},
    };
    for (const Case& c : cases) {
        Board board{};
        SetSolvedWithGap(&board, blankHome);
        c.arrange(&board);
        EXPECT_EQ(IsSolved(board, blankHome), c.solved) << c.what;
    }
}

TEST(BoardRules, GapIsLookedForLeftRightUpDown) {
    struct Case {
        std::vector<CellPosition> gaps;
        CellPosition clicked;
        bool found;
        int32_t dx, dy;
    };
    const Case cases[] = {
        {{{0, 1}}, {1, 1}, true, -1, 0},
        {{{2, 1}}, {1, 1}, true, 1, 0},
        {{{1, 0}}, {1, 1}, true, 0, -1},
        {{{1, 2}}, {1, 1}, true, 0, 1},
        {{{2, 2}}, {1, 1}, false, 0, 0},  // diagonal
        {{{1, 1}}, {1, 1}, false, 0, 0},  // the gap itself
        {{{3, 3}}, {0, 0}, false, 0, 0},  // far away
        {{{3, 0}}, {0, 0}, false, 0, 0},  // the left neighbour of column 0 is off the board
        // Two gaps (the middle of a move): the first in order wins.
        {{{0, 1}, {2, 1}}, {1, 1}, true, -1, 0},
        {{{1, 0}, {1, 2}}, {1, 1}, true, 0, -1},
        {{{2, 1}, {1, 0}}, {1, 1}, true, 1, 0},
        {{{1, 2}, {3, 3}}, {1, 1}, true, 0, 1},
    };
    for (const Case& c : cases) {
        Board board{};
        SetSolvedWithGap(&board, {-1, -1});
        for (CellPosition gap : c.gaps) board.cells[gap.column * 4 + gap.row] = BoardCell{-1, -1};
        int32_t dx = 7, dy = 7;
        const bool found = FindGapNeighbour(board, c.clicked.column, c.clicked.row, &dx, &dy);
        EXPECT_EQ(found, c.found) << "clicked " << c.clicked.column << "," << c.clicked.row;
        if (found && c.found) {
            EXPECT_EQ(dx, c.dx);
            EXPECT_EQ(dy, c.dy);
        }
    }
}

}  // namespace
