// The board rules that need nothing from outside: random numbers, shuffle, solved test, gap search.
#include "game/board.h"

#include "platform/platform.h"

void SeedRandom(RandomState* random, uint32_t seed) { random->state = seed; }

int32_t NextRandom(RandomState* random) {
    random->state = random->state * 214013u + 2531011u;
    return static_cast<int32_t>((random->state >> 16) & 0x7FFF);
}

void ShuffleBoard() {
    RandomState random;
    SeedRandom(&random, static_cast<uint32_t>(platform::TimeSeconds()));
    CellPosition gap = gGame.blankHome;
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
        CellAt(gGame.board, gap.column, gap.row) = CellAt(gGame.board, next.column, next.row);
        CellAt(gGame.board, next.column, next.row) = BoardCell{-1, -1};
        gap = next;
    }
}

int32_t IsSolved() {
    for (int32_t c = 0; c < kBoardSize; ++c) {
        for (int32_t r = 0; r < kBoardSize; ++r) {
            const BoardCell& cell = CellAt(gGame.board, c, r);
            if (IsGap(cell)) {
                if (c != gGame.blankHome.column || r != gGame.blankHome.row) return 0;
            } else if (cell.homeColumn != c || cell.homeRow != r) {
                return 0;
            }
        }
    }
    return 1;
}

bool FindGapNeighbour(const Board& board, int32_t column, int32_t row, int32_t* dx, int32_t* dy) {
    static constexpr int32_t kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};  // left, right, up, down
    for (const auto& step : kSteps) {
        int32_t c = column + step[0], r = row + step[1];
        if (OnBoard(c, r) && IsGap(CellAt(board, c, r))) {
            *dx = step[0];
            *dy = step[1];
            return true;
        }
    }
    return false;
}

void SetSolvedWithGap(Board* board, CellPosition blankHome) {
    for (int32_t c = 0; c < kBoardSize; ++c) {
        for (int32_t r = 0; r < kBoardSize; ++r) CellAt(*board, c, r) = BoardCell{c, r};
    }
    if (OnBoard(blankHome.column, blankHome.row)) CellAt(*board, blankHome.column, blankHome.row) = BoardCell{-1, -1};
}
