// A solver for the end-to-end tests: reads a 4 x 4 board and prints the arrow keys that solve it.
//
// Input (standard input): 16 numbers, the cells row by row from the top left; each is the home
// index (row * 4 + column) of the piece shown there, or -1 for the gap. The gap's own home is the
// one index missing. Output: one key name a line (Left, Right, Up, Down), the direction in which
// the piece next to the gap moves into it. Exit code 1 for a board it cannot read or solve.
//
// Weighted A* on the Manhattan distance: not the shortest solution, but a short one found fast
// for any reachable board.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <unordered_map>
#include <vector>

namespace {

using State = uint64_t;  // 4 bits a cell, cell i at bits 4i..4i+3: the piece's home index

int At(State s, int cell) { return static_cast<int>((s >> (4 * cell)) & 0xF); }
State Put(State s, int cell, int value) {
    return (s & ~(State{0xF} << (4 * cell))) | (static_cast<State>(value) << (4 * cell));
}

int Distance(State s, int gapPiece) {
    int total = 0;
    for (int cell = 0; cell < 16; ++cell) {
        const int piece = At(s, cell);
        if (piece == gapPiece) continue;
        total += std::abs(cell % 4 - piece % 4) + std::abs(cell / 4 - piece / 4);
    }
    return total;
}

struct Node {
    int f, g;
    State state;
    bool operator<(const Node& other) const { return f > other.f || (f == other.f && g < other.g); }
};

// The moves of the gap, and the key that moves the piece into it: the piece on the gap's right
// moves left, and so on.
struct Step {
    int dx, dy;
    const char* key;
};
constexpr Step kSteps[4] = {{1, 0, "Left"}, {-1, 0, "Right"}, {0, 1, "Up"}, {0, -1, "Down"}};

}  // namespace

int main() {
    std::vector<int> cells(16);
    std::vector<bool> seen(16, false);
    int gapCell = -1;
    for (int i = 0; i < 16; ++i) {
        if (std::scanf("%d", &cells[i]) != 1 || cells[i] < -1 || cells[i] > 15) return 1;
        if (cells[i] == -1) {
            if (gapCell >= 0) return 1;
            gapCell = i;
        } else {
            if (seen[cells[i]]) return 1;
            seen[cells[i]] = true;
        }
    }
    if (gapCell < 0) return 1;
    int gapPiece = 0;
    while (gapPiece < 16 && seen[gapPiece]) ++gapPiece;
    cells[gapCell] = gapPiece;
    State start = 0, goal = 0;
    for (int i = 0; i < 16; ++i) {
        start = Put(start, i, cells[i]);
        goal = Put(goal, i, i);
    }

    constexpr int kWeight = 3;
    constexpr size_t kMostStates = 20'000'000;
    std::unordered_map<State, State> parent;  // state -> the state it was reached from
    std::priority_queue<Node> open;
    parent.emplace(start, start);
    open.push(Node{kWeight * Distance(start, gapPiece), 0, start});
    bool found = start == goal;
    while (!found && !open.empty() && parent.size() < kMostStates) {
        const Node node = open.top();
        open.pop();
        int gap = 0;
        while (At(node.state, gap) != gapPiece) ++gap;
        for (const Step& step : kSteps) {
            const int x = gap % 4 + step.dx, y = gap / 4 + step.dy;
            if (x < 0 || x > 3 || y < 0 || y > 3) continue;
            const int other = y * 4 + x;
            const State next = Put(Put(node.state, gap, At(node.state, other)), other, gapPiece);
            if (!parent.emplace(next, node.state).second) continue;
            if (next == goal) {
                found = true;
                break;
            }
            open.push(Node{node.g + 1 + kWeight * Distance(next, gapPiece), node.g + 1, next});
        }
    }
    if (!found) return 1;

    // Walk back from the goal; each step's key follows from where the gap went.
    std::vector<const char*> keys;
    for (State s = goal; s != start;) {
        const State from = parent[s];
        int gapFrom = 0, gapTo = 0;
        while (At(from, gapFrom) != gapPiece) ++gapFrom;
        while (At(s, gapTo) != gapPiece) ++gapTo;
        for (const Step& step : kSteps) {
            if (gapTo % 4 - gapFrom % 4 == step.dx && gapTo / 4 - gapFrom / 4 == step.dy) keys.push_back(step.key);
        }
        s = from;
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) std::printf("%s\n", *key);
    return 0;
}
