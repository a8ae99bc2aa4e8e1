// The optimal solver: iterative-deepening A* guided by the pattern tables.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "solver/pattern_tables.h"
#include "solver/puzzle.h"

namespace solver {

struct Solution {
    int length = 0;
    std::vector<uint8_t> moves;  // the cells of the pieces to slide into the gap, in order
    uint64_t nodes = 0;          // positions the search looked at
};

enum class SolveResult { Solved, Refused, Cancelled };

// Solves a problem CheckProblem accepts (Refused otherwise) with the fewest moves. The search
// looks at `cancel` now and then and stops with Cancelled once it is set.
SolveResult Solve(const PatternTables& tables, const Cells& board, const Cells& goal, Solution* out,
                  const std::atomic<bool>* cancel = nullptr);

// The heuristic's estimate for a board against the one goal (a canonical board): the sum of the
// groups' table values, or of the reflected board's, whichever is larger.
int Estimate(const PatternTables& tables, const Cells& canonicalBoard);

}  // namespace solver
