// The board rules: random numbers, the shuffle, the solved test and the gap search, each on the
// board it is given, and the game's own shuffle and solved test over its state.
#include "game/board.h"

#include "platform/platform.h"

// The rules work on whatever board they are given, and the overloads without parameters apply them
// to gGame. Shuffling only slides neighbouring pieces into the gap, so undoing the steps in
// reverse restores the starting board. The caller must pass the gap's actual cell, because the
// first move overwrites it.
void SeedRandom(RandomState* random, uint32_t seed) { random->state = seed; }

// The state wraps modulo 2^32 and bits 16 to 30 are returned: seed 1 gives state 2745024, hence
// 41, and 41 % 4 moves the gap right.
int32_t NextRandom(RandomState* random) {
    random->state = random->state * 214013u + 2531011u;
    return static_cast<int32_t>((random->state >> 16) & 0x7FFF);
}

void ShuffleBoard(Board* board, CellPosition gap, uint32_t seed) {
    RandomState random;
    SeedRandom(&random, seed);
    if (!OnBoard(gap.column, gap.row)) return;  // no gap to walk
    for (int32_t step = 0; step < kShuffleSteps; ++step) {
        CellPosition next = gap;
        switch (NextRandom(&random) % 4) {
            case 0: --next.column; break;
            case 1: ++next.column; break;
            case 2: --next.row; break;
            default: ++next.row; break;
        }
        if (!OnBoard(next.column, next.row)) continue;  // the step still counts
        // The piece must be copied before its old cell becomes the gap, or it would be lost.
        CellAt(*board, gap.column, gap.row) = CellAt(*board, next.column, next.row);
        CellAt(*board, next.column, next.row) = BoardCell{-1, -1};
        gap = next;
    }
}

void ShuffleBoard() { ShuffleBoard(&gGame.board, gGame.blankHome, static_cast<uint32_t>(platform::TimeSeconds())); }

int32_t IsSolved(const Board& board, CellPosition blankHome) {
    for (int32_t c = 0; c < kBoardSize; ++c) {
        for (int32_t r = 0; r < kBoardSize; ++r) {
            const BoardCell& cell = CellAt(board, c, r);
            // The gap is handled first because its home of -1 matches no cell.
            if (IsGap(cell)) {
                if (c != blankHome.column || r != blankHome.row) return 0;
            } else if (cell.homeColumn != c || cell.homeRow != r) {
                return 0;
            }
        }
    }
    return 1;
}

int32_t IsSolved() { return IsSolved(gGame.board, gGame.blankHome); }

bool FindGapNeighbour(const Board& board, int32_t column, int32_t row, int32_t* dx, int32_t* dy) {
    static constexpr int32_t kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};  // left, right, up, down
    for (const auto& step : kSteps) {
        int32_t c = column + step[0], r = row + step[1];
        // OnBoard must come first: column 0, row 4 would index cell 4, which is really column 1,
        // row 0.
        if (OnBoard(c, r) && IsGap(CellAt(board, c, r))) {
            *dx = step[0];
            *dy = step[1];
            return true;
        }
    }
    // dx and dy are left unwritten here.
    return false;
}

void SetSolvedWithGap(Board* board, CellPosition blankHome) {
    for (int32_t c = 0; c < kBoardSize; ++c) {
        for (int32_t r = 0; r < kBoardSize; ++r) CellAt(*board, c, r) = BoardCell{c, r};
    }
    // With blankHome off the board all sixteen pieces stay, which IsSolved also accepts.
    if (OnBoard(blankHome.column, blankHome.row)) CellAt(*board, blankHome.column, blankHome.row) = BoardCell{-1, -1};
}
