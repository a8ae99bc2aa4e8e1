// The game's board as a problem for the solver: cells row by row, goal with the gap's home.
#pragma once

#include "game/game_state.h"
#include "solver/puzzle.h"

// A board's pieces labelled for the solver: each by its home cell (row * 4 + column), except that
// the piece at home in cell 0 takes the label of the gap's home, which the gap (0) leaves free.
// `goal` is the solved board with the gap at blankHome.
void BoardProblem(const Board& board, CellPosition blankHome, solver::Cells* cells, solver::Cells* goal);

// The solver's cell (row * 4 + column) as a board position.
inline CellPosition SolverCellPosition(int cell) { return CellPosition{cell % kBoardSize, cell / kBoardSize}; }
