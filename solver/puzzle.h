// The 4 x 4 sliding puzzle as the solver sees it: boards of 16 cells, checks, and the mapping of
// any goal with the gap's home in a corner onto the one goal the tables are built for.
#pragma once

#include <array>
#include <cstdint>

namespace solver {

constexpr int kSide = 4;
constexpr int kCells = 16;

// Cells row by row from the top-left (cell = row * 4 + column); each holds a piece's label,
// 0 for the gap.
using Cells = std::array<uint8_t, kCells>;

enum class ProblemError { None, BoardNotPermutation, GoalNotPermutation, GoalGapNotInCorner, Unsolvable };

// An English line saying what is wrong ("" for None).
const char* ProblemErrorText(ProblemError error);

// Whether the board can be solved towards the goal by the puzzle's moves.
ProblemError CheckProblem(const Cells& board, const Cells& goal);

// The one goal everything is solved against: the gap at cell 0 and the piece labelled i at cell i.
// Any other goal with its gap in a corner is turned into it by one of the board's symmetries
// (which leaves the moves' graph as it is) and a relabelling of the pieces.
struct Canonical {
    Cells board;                   // the board relabelled and turned so its goal is the one goal
    std::array<uint8_t, kCells> toCaller;  // a canonical cell -> the caller's cell
};

// For a problem CheckProblem accepts.
Canonical ToCanonical(const Cells& board, const Cells& goal);

// The board's cell reflected in the diagonal through cells 0 and 15.
constexpr uint8_t Transposed(int cell) { return static_cast<uint8_t>((cell % kSide) * kSide + cell / kSide); }

}  // namespace solver
