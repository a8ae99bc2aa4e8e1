// Iterative-deepening A* on the canonical board. The estimate is kept up to date move by move:
// a move changes one piece's cell, so only its group's value and, in the reflected board, the
// value of its reflection's group are looked up again.
#include "solver/search.h"

#include <algorithm>

namespace solver {
namespace {

constexpr int kNoCell = -1;
constexpr int kFound = -1;

struct GroupOfPiece {
    std::array<uint8_t, kCells> group{};  // the group of each label (the gap: none, unused)
    GroupOfPiece() {
        for (int g = 0; g < kGroups; ++g)
            for (int i = 0; i < kPieceGroups[g].size; ++i) group[kPieceGroups[g].pieces[i]] = static_cast<uint8_t>(g);
    }
};
const GroupOfPiece kGroupOf;

// The neighbours of each cell, and how many.
struct Neighbourhood {
    std::array<std::array<int8_t, 4>, kCells> cell{};
    std::array<int8_t, kCells> count{};
    Neighbourhood() {
        for (int c = 0; c < kCells; ++c) {
            const int row = c / kSide, column = c % kSide;
            auto add = [&](int n) { cell[c][count[c]++] = static_cast<int8_t>(n); };
            if (row > 0) add(c - kSide);
            if (column > 0) add(c - 1);
            if (column < kSide - 1) add(c + 1);
            if (row < kSide - 1) add(c + kSide);
        }
    }
};
const Neighbourhood kNeighbours;

struct Search {
    const PatternTables& tables;
    const std::atomic<bool>* cancel;
    std::array<uint8_t, kCells> board{};         // label at each cell
    std::array<uint8_t, kCells> cellOf{};        // cell of each label
    std::array<uint8_t, kCells> mirrorCellOf{};  // the reflected board's cell of each label
    std::array<int, kGroups> value{}, mirrorValue{};
    int sum = 0, mirrorSum = 0;
    int gap = 0;
    uint64_t nodes = 0;
    bool cancelled = false;
    std::array<uint8_t, 96> path{};  // the cells whose pieces were slid (80 moves solve any board)
    int pathLength = 0;

    static uint32_t GroupIndex(int g, const std::array<uint8_t, kCells>& cells) {
        const PieceGroup& group = kPieceGroups[g];
        std::array<uint8_t, kMaxGroupSize> at;
        for (int i = 0; i < group.size; ++i) at[i] = cells[group.pieces[i]];
        return PlacementIndex(at.data(), group.size);
    }

    void Start(const Cells& canonical) {
        board = canonical;
        for (int c = 0; c < kCells; ++c) {
            cellOf[board[c]] = static_cast<uint8_t>(c);
            mirrorCellOf[Transposed(board[c])] = Transposed(c);
        }
        gap = cellOf[0];
        sum = mirrorSum = 0;
        for (int g = 0; g < kGroups; ++g) {
            value[g] = tables.Table(g)[GroupIndex(g, cellOf)];
            mirrorValue[g] = tables.Table(g)[GroupIndex(g, mirrorCellOf)];
            sum += value[g];
            mirrorSum += mirrorValue[g];
        }
    }

    int Estimate() const { return std::max(sum, mirrorSum); }
    // Only the goal has every group home.
    bool AtGoal() const { return sum == 0; }

    // The piece at `from` slides into the gap.
    void Move(int from) {
        const uint8_t piece = board[from];
        board[gap] = piece;
        board[from] = 0;
        cellOf[piece] = static_cast<uint8_t>(gap);
        mirrorCellOf[Transposed(piece)] = Transposed(gap);
        gap = from;
    }

    // One move out of the current position, its table entries looked up before it is made.
    struct Child {
        int from, group, mirrorGroup;
        const uint8_t* entry;
        const uint8_t* mirrorEntry;
    };

    // Depth-first search below `bound`: kFound, or the least estimate of total length beyond it.
    // The children's table entries are all asked for before any is read, so their fetches from
    // memory overlap.
    SOLVER_HOT_LOOP int Dive(int done, int bound, int previousGap) {
        if ((++nodes & 0xFFFF) == 0 && cancel && cancel->load(std::memory_order_relaxed)) cancelled = true;
        if (AtGoal()) {
            pathLength = done;
            return kFound;
        }
        if (cancelled) return kFound;
        const int here = gap;
        std::array<Child, 4> children;
        int count = 0;
        for (int n = 0; n < kNeighbours.count[here]; ++n) {
            const int from = kNeighbours.cell[here][n];
            if (from == previousGap) continue;
            const uint8_t piece = board[from];
            Child& child = children[count++];
            child.from = from;
            child.group = kGroupOf.group[piece];
            child.mirrorGroup = kGroupOf.group[Transposed(piece)];
            cellOf[piece] = static_cast<uint8_t>(here);
            mirrorCellOf[Transposed(piece)] = Transposed(here);
            child.entry = tables.Table(child.group) + GroupIndex(child.group, cellOf);
            child.mirrorEntry = tables.Table(child.mirrorGroup) + GroupIndex(child.mirrorGroup, mirrorCellOf);
            __builtin_prefetch(child.entry);
            __builtin_prefetch(child.mirrorEntry);
            cellOf[piece] = static_cast<uint8_t>(from);
            mirrorCellOf[Transposed(piece)] = Transposed(from);
        }
        // The children's estimates, and the children tried in order of them, the most promising
        // first: in the last round that finds a solution sooner.
        std::array<int, 4> childSum, childMirror, childTotal;
        std::array<int, 4> order;
        for (int i = 0; i < count; ++i) {
            const Child& child = children[i];
            childSum[i] = sum - value[child.group] + *child.entry;
            childMirror[i] = mirrorSum - mirrorValue[child.mirrorGroup] + *child.mirrorEntry;
            childTotal[i] = done + 1 + std::max(childSum[i], childMirror[i]);
            int at = i;
            while (at > 0 && childTotal[order[at - 1]] > childTotal[i]) {
                order[at] = order[at - 1];
                --at;
            }
            order[at] = i;
        }
        int least = 1 << 30;
        for (int k = 0; k < count; ++k) {
            const int i = order[k];
            const Child& child = children[i];
            const int newValue = *child.entry, newMirror = *child.mirrorEntry;
            if (childTotal[i] > bound) {
                // The rest are no nearer.
                least = std::min(least, childTotal[i]);
                break;
            }
            const int oldValue = value[child.group], oldMirror = mirrorValue[child.mirrorGroup];
            const int oldSum = sum, oldMirrorSum = mirrorSum;
            Move(child.from);
            value[child.group] = newValue;
            mirrorValue[child.mirrorGroup] = newMirror;
            sum = childSum[i];
            mirrorSum = childMirror[i];
            const int result = Dive(done + 1, bound, here);
            Move(here);  // the piece goes back
            value[child.group] = oldValue;
            mirrorValue[child.mirrorGroup] = oldMirror;
            sum = oldSum;
            mirrorSum = oldMirrorSum;
            if (result == kFound) {
                path[done] = static_cast<uint8_t>(child.from);
                return kFound;
            }
            least = std::min(least, result);
        }
        return least;
    }
};

}  // namespace

int Estimate(const PatternTables& tables, const Cells& canonicalBoard) {
    Search search{tables, nullptr};
    search.Start(canonicalBoard);
    return search.Estimate();
}

SolveResult Solve(const PatternTables& tables, const Cells& board, const Cells& goal, Solution* out,
                  const std::atomic<bool>* cancel) {
    *out = Solution{};
    if (!tables.Ready() || CheckProblem(board, goal) != ProblemError::None) return SolveResult::Refused;
    const Canonical canonical = ToCanonical(board, goal);
    Search search{tables, cancel};
    search.Start(canonical.board);
    for (int bound = search.Estimate();;) {
        const int result = search.Dive(0, bound, kNoCell);
        if (search.cancelled) {
            out->nodes = search.nodes;
            return SolveResult::Cancelled;
        }
        if (result == kFound) break;
        bound = result;
    }
    out->length = search.pathLength;
    out->nodes = search.nodes;
    for (int i = 0; i < search.pathLength; ++i) out->moves.push_back(canonical.toCaller[search.path[i]]);
    return SolveResult::Solved;
}

}  // namespace solver
