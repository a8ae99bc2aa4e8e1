// The optimal solver's benchmark: building, writing and reading the pattern tables, Korf's 100
// instances and 100 of the game's own shuffles, every length checked, with a plain
// Manhattan-distance IDA* on the first ten instances as the peer in the same run.
//
//   solver_bench KORF_FILE [--peer N]   (N: how many instances the peer solves, 10 by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/hint_board.h"
#include "solver/search.h"
#include "solver/table_file.h"

namespace {

using Clock = std::chrono::steady_clock;
// Gives fractional milliseconds, so sub-millisecond solves still count; the steady clock does not
// jump when the system time is set.
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// One row of the instance file; cell 0 of the board is top-left, the value 0 is the gap, and
// length is the published optimum that both solvers are checked against.
struct Instance {
    int number;
    solver::Cells board;
    int length;
};

// Keeps a row only if all 18 numbers parse: the instance number, 16 cells and the length. Other
// rows are dropped silently, which main notices from the count.
std::vector<Instance> ReadKorf(const char* path) {
    std::vector<Instance> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Instance instance{};
        fields >> instance.number;
        for (auto& cell : instance.board) {
            // Read through an int because extracting straight into a uint8_t would take a single
            // character, not a number.
            int value;
            fields >> value;
            cell = static_cast<uint8_t>(value);
        }
        fields >> instance.length;
        // A failed extraction leaves the stream failed, so this one test covers every field of the
        // row.
        if (fields) out.push_back(instance);
    }
    return out;
}

solver::Cells KorfGoal() {
    solver::Cells goal{};
    for (int i = 0; i < 16; ++i) goal[i] = static_cast<uint8_t>(i);
    return goal;
}

// The peer: IDA* on the sum of the pieces' Manhattan distances, towards the gap-first goal.
struct ManhattanSearch {
    solver::Cells board{};
    int gap = 0;
    uint64_t nodes = 0;
    // Piece p belongs in cell p, so a piece number doubles as its goal cell. Piece 7 in cell 8 is
    // 1 row and 3 columns away, giving 4.
    static int Distance(int piece, int cell) { return std::abs(piece / 4 - cell / 4) + std::abs(piece % 4 - cell % 4); }
    // Depth-first search limited by bound. Returns -1 once solved, otherwise the smallest done +
    // estimate that went over the bound, which Solve uses as its next bound.
    int Dive(int done, int estimate, int bound, int previous) {
        ++nodes;
        // The gap is not counted in the estimate, but with all 15 pieces home it can only be in
        // cell 0.
        if (estimate == 0) return -1;
        if (done + estimate > bound) return done + estimate;
        int least = 1 << 30;
        const int here = gap;
        const int neighbours[4] = {here - 4, here - 1, here + 1, here + 4};
        for (int from : neighbours) {
            // Skipping the cell the gap just left stops a move from being undone at once.
            if (from < 0 || from >= 16 || from == previous) continue;
            // Neighbouring numbers may lie in different rows: cells 3 and 4 are consecutive but do
            // not touch.
            if ((from == here - 1 || from == here + 1) && from / 4 != here / 4) continue;
            const int piece = board[from];
            // Only one piece moves, so the estimate is corrected by that piece's change alone,
            // always 1 up or down.
            const int next = estimate - Distance(piece, from) + Distance(piece, here);
            board[here] = static_cast<uint8_t>(piece);
            board[from] = 0;
            gap = from;
            const int result = Dive(done + 1, next, bound, here);
            // The move is taken back before the result is looked at, so board and gap are restored
            // on every way out.
            board[from] = static_cast<uint8_t>(piece);
            board[here] = 0;
            gap = here;
            if (result == -1) return -1;
            least = std::min(least, result);
        }
        return least;
    }
    // The start must be solvable, as the loop ends only on a solution. The node count is not reset
    // here and adds up over calls on one object.
    int Solve(const solver::Cells& start) {
        board = start;
        int estimate = 0;
        for (int c = 0; c < 16; ++c) {
            if (board[c] == 0) gap = c;
            else estimate += Distance(board[c], c);
        }
        // Starts from the estimate, which is never more than the true length, and raises the bound
        // to the least value that exceeded it. If 41 fails and Dive returns 43, no solution
        // shorter than 43 exists, so success at 43 proves the length.
        for (int bound = estimate;;) {
            int depth = bound;
            const int result = Dive(0, estimate, bound, -1);
            if (result == -1) return depth;
            bound = result;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: solver_bench KORF_FILE [--peer N]\n");
        return 2;
    }
    int peerCount = 10;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--peer") == 0) peerCount = std::atoi(argv[i + 1]);
    const std::vector<Instance> korf = ReadKorf(argv[1]);
    // The means below divide by 100 and the peer indexes up to 100 entries, so any other count
    // ends the run.
    if (korf.size() != 100) {
        std::fprintf(stderr, "solver_bench: %s holds %zu instances, not 100\n", argv[1], korf.size());
        return 2;
    }
    bool wrong = false;

    auto start = Clock::now();
    solver::PatternTables tables;
    solver::BuildPatternTables(&tables);
    const double buildMs = Ms(start);
    std::printf("tables: %zu bytes (%.2f MiB), built in %.0f ms\n", tables.file.size(),
                tables.file.size() / 1048576.0, buildMs);

    const std::string path = "solver_bench_tables.bin";
    {
        // The enclosing block closes the stream, so the file is completely written before the
        // timed read starts.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(tables.file.data()), static_cast<std::streamsize>(tables.file.size()));
    }
    start = Clock::now();
    solver::PatternTables loaded;
    const solver::TableSource source = solver::LoadOrBuildTables(path, &loaded);
    const double loadMs = Ms(start);
    std::remove(path.c_str());
    std::printf("tables: read and checked in %.2f ms%s\n", loadMs,
                source == solver::TableSource::Read ? "" : " (NOT READ: rebuilt)");
    // A rebuild would make the read time meaningless, so it counts as a failure, as does any byte
    // that differs from the tables built above.
    if (source != solver::TableSource::Read || loaded.file != tables.file) wrong = true;

    const solver::Cells goal = KorfGoal();
    double korfMs = 0, korfFirstMs = 0, worstMs = 0;
    uint64_t korfNodes = 0;
    int worstNumber = 0;
    for (const Instance& instance : korf) {
        solver::Solution solution;
        start = Clock::now();
        solver::Solve(loaded, instance.board, goal, &solution);
        const double ms = Ms(start);
        korfMs += ms;
        // Selects by instance number while the peer loop goes by position, so the two times cover
        // the same boards when the file lists instances in order from 1.
        if (instance.number <= peerCount) korfFirstMs += ms;
        if (ms > worstMs) worstMs = ms, worstNumber = instance.number;
        korfNodes += solution.nodes;
        if (solution.length != instance.length) {
            std::printf("korf %d: length %d, published %d\n", instance.number, solution.length, instance.length);
            wrong = true;
        }
    }
    std::printf("korf 100: %.0f ms in all, %.1f ms mean, worst %.0f ms (#%d), %llu nodes (%.1f M nodes/s)\n",
                korfMs, korfMs / 100, worstMs, worstNumber, static_cast<unsigned long long>(korfNodes),
                korfNodes / korfMs / 1000);

    // The game's own shuffles: 500 random gap steps from the solved board, gap home bottom-left.
    double shuffleMs = 0, shuffleWorst = 0;
    int lengthSum = 0, lengthMax = 0;
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        Board board;
        const CellPosition blankHome{0, 3};
        SetSolvedWithGap(&board, blankHome);
        // The product wraps modulo 2^32; the multiplier is odd, so the 100 seeds stay distinct,
        // and they are the same in every run.
        ShuffleBoard(&board, blankHome, seed * 2654435761u);
        solver::Cells cells{}, target{};
        BoardProblem(board, blankHome, &cells, &target);
        solver::Solution solution;
        start = Clock::now();
        const solver::SolveResult result = solver::Solve(loaded, cells, target, &solution);
        const double ms = Ms(start);
        shuffleMs += ms;
        shuffleWorst = std::max(shuffleWorst, ms);
        lengthSum += solution.length;
        lengthMax = std::max(lengthMax, solution.length);
        // The solution must really solve the board.
        for (uint8_t from : solution.moves) {
            // Each move names the cell whose piece slides into the gap, so replaying it is a swap
            // with wherever the 0 is now. This happens after the time is taken.
            const int gapCell = static_cast<int>(std::find(cells.begin(), cells.end(), 0) - cells.begin());
            std::swap(cells[gapCell], cells[from]);
        }
        if (result != solver::SolveResult::Solved || cells != target) {
            std::printf("shuffle %u: not solved\n", seed);
            wrong = true;
        }
    }
    std::printf("shuffles 100: %.2f ms mean, worst %.2f ms; lengths mean %.1f, longest %d\n", shuffleMs / 100,
                shuffleWorst, lengthSum / 100.0, lengthMax);

    double peerMs = 0;
    uint64_t peerNodes = 0;
    for (int i = 0; i < peerCount && i < 100; ++i) {
        // A new object for each instance starts its node count at zero.
        ManhattanSearch peer;
        start = Clock::now();
        const int length = peer.Solve(korf[i].board);
        peerMs += Ms(start);
        peerNodes += peer.nodes;
        if (length != korf[i].length) {
            std::printf("peer, korf %d: length %d, published %d\n", korf[i].number, length, korf[i].length);
            wrong = true;
        }
    }
    std::printf("peer (Manhattan IDA*), korf 1-%d: %.0f ms, %llu nodes; tables %.0f ms on the same: %.0fx faster\n",
                peerCount, peerMs, static_cast<unsigned long long>(peerNodes), korfFirstMs, peerMs / korfFirstMs);
    std::printf("%s\n", wrong ? "WRONG RESULTS" : "every length right");
    // Mismatches do not stop the run; they surface here as exit code 1, while 2 is kept for bad
    // usage or an unusable instance file.
    return wrong ? 1 : 0;
}
