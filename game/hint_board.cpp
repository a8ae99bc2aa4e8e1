// The game's board turned into the solver's cells.
#include "game/hint_board.h"

namespace {

uint8_t Label(int32_t column, int32_t row, CellPosition blankHome) {
    const int home = row * kBoardSize + column;
    // With blankHome (3, 3), the piece of home 0 gets 3 * 4 + 3 = 15, keeping 0 for the gap alone.
    return static_cast<uint8_t>(home == 0 ? blankHome.row * kBoardSize + blankHome.column : home);
}

}  // namespace

void BoardProblem(const Board& board, CellPosition blankHome, solver::Cells* cells, solver::Cells* goal) {
    for (int32_t column = 0; column < kBoardSize; ++column) {
        for (int32_t row = 0; row < kBoardSize; ++row) {
            const BoardCell& cell = CellAt(board, column, row);
            // CellAt counts down columns, the solver along rows: column 1, row 2 is 6 there, 9
            // here.
            const int at = row * kBoardSize + column;
            (*cells)[at] = IsGap(cell) ? 0 : Label(cell.homeColumn, cell.homeRow, blankHome);
            // Without this test, blankHome (3, 3) would give goal cells 0 and 15 both label 15,
            // and no gap.
            const bool gapHome = column == blankHome.column && row == blankHome.row;
            (*goal)[at] = gapHome ? 0 : Label(column, row, blankHome);
        }
    }
}
