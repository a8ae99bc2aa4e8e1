// Checking a problem and turning it to the one goal the tables know.
#include "solver/puzzle.h"

#include <cstdlib>

namespace solver {
namespace {

bool IsPermutation(const Cells& cells) {
    uint32_t seen = 0;
    for (uint8_t value : cells) {
        if (value >= kCells) return false;
        seen |= 1u << value;
    }
    return seen == 0xFFFF;
}

int CellOf(const Cells& cells, uint8_t value) {
    for (int cell = 0; cell < kCells; ++cell)
        if (cells[cell] == value) return cell;
    return -1;
}

bool IsCorner(int cell) { return cell == 0 || cell == 3 || cell == 12 || cell == 15; }

// The symmetry taking `corner` to cell 0: a reflection left-right, top-bottom, or both. Each is
// its own inverse.
uint8_t Turn(int corner, int cell) {
    int row = cell / kSide, column = cell % kSide;
    if (corner % kSide != 0) column = kSide - 1 - column;
    if (corner / kSide != 0) row = kSide - 1 - row;
    return static_cast<uint8_t>(row * kSide + column);
}

}  // namespace

const char* ProblemErrorText(ProblemError error) {
    switch (error) {
        case ProblemError::None: return "";
        case ProblemError::BoardNotPermutation: return "the board is not the numbers 0 to 15, each once";
        case ProblemError::GoalNotPermutation: return "the goal is not the numbers 0 to 15, each once";
        case ProblemError::GoalGapNotInCorner: return "the goal's gap is not in a corner";
        case ProblemError::Unsolvable: return "the board cannot reach the goal";
    }
    return "unknown problem";
}

ProblemError CheckProblem(const Cells& board, const Cells& goal) {
    if (!IsPermutation(board)) return ProblemError::BoardNotPermutation;
    if (!IsPermutation(goal)) return ProblemError::GoalNotPermutation;
    if (!IsCorner(CellOf(goal, 0))) return ProblemError::GoalGapNotInCorner;
    // Every move swaps the gap with a neighbour: one transposition, and the gap's distance to its
    // home changes by one. So the parity of the board-to-goal permutation must equal the parity of
    // that distance.
    std::array<uint8_t, kCells> goalCell{};
    for (int cell = 0; cell < kCells; ++cell) goalCell[goal[cell]] = static_cast<uint8_t>(cell);
    std::array<uint8_t, kCells> where{};  // where[i]: the goal cell of the piece at board cell i
    for (int cell = 0; cell < kCells; ++cell) where[cell] = goalCell[board[cell]];
    int transpositions = 0;
    std::array<bool, kCells> done{};
    for (int start = 0; start < kCells; ++start) {
        if (done[start]) continue;
        int length = 0;
        for (int cell = start; !done[cell]; cell = where[cell]) {
            done[cell] = true;
            ++length;
        }
        transpositions += length - 1;
    }
    const int gapBoard = CellOf(board, 0), gapGoal = CellOf(goal, 0);
    const int distance = std::abs(gapBoard / kSide - gapGoal / kSide) + std::abs(gapBoard % kSide - gapGoal % kSide);
    return (transpositions % 2 == distance % 2) ? ProblemError::None : ProblemError::Unsolvable;
}

Canonical ToCanonical(const Cells& board, const Cells& goal) {
    const int corner = CellOf(goal, 0);
    // A piece's canonical label is the canonical cell of its goal cell.
    std::array<uint8_t, kCells> label{};
    for (int cell = 0; cell < kCells; ++cell) label[goal[cell]] = Turn(corner, cell);
    Canonical out{};
    for (int cell = 0; cell < kCells; ++cell) {
        out.board[Turn(corner, cell)] = label[board[cell]];
        out.toCaller[Turn(corner, cell)] = static_cast<uint8_t>(cell);
    }
    return out;
}

}  // namespace solver
