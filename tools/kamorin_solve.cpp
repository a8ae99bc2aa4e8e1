// kamorin-solve: solves 4 x 4 sliding puzzles with the fewest moves, one problem a line.
//
// Each line of standard input holds 32 numbers: the board's 16 cells, then the goal's 16, each
// row by row from the top-left, 0 for the gap. Each answer is one line: the length of a shortest
// solution, the cells (0-15) of the pieces to slide in order, then nodes=N ms=T. A line that
// cannot be used gets "error: ..." instead; the exit status is then 1.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "solver/search.h"
#include "solver/table_file.h"

namespace {

void PrintHelp() {
    std::printf(
        "Usage: kamorin-solve [--tables FILE]\n"
        "Reads problems from standard input, one a line: 32 numbers, the board's 16 cells then\n"
        "the goal's 16, each row by row from the top-left, 0 for the gap (the goal's gap in a\n"
        "corner). Prints for each the length of a shortest solution, the cells (0-15) of the\n"
        "pieces to slide in order, and nodes=N ms=T; or \"error: ...\" for a line it cannot use.\n"
        "  --tables FILE  read the pattern tables from FILE, or build them and write them there\n"
        "                 when it is missing or not sound (without it they are built each run)\n"
        "Exit status 1 when any line failed, 2 for a wrong command line.\n");
}

// Reads 32 numbers 0..255 from a line; false with a reason when the line holds anything else.
bool ParseLine(const std::string& line, solver::Cells* board, solver::Cells* goal, std::string* why) {
    std::istringstream in(line);
    int values[32];
    int count = 0;
    std::string word;
    while (in >> word) {
        if (count == 32) {
            *why = "more than 32 numbers";
            return false;
        }
        char* end = nullptr;
        const long value = std::strtol(word.c_str(), &end, 10);
        if (*end != '\0' || end == word.c_str() || value < 0 || value > 255) {
            *why = "\"" + word + "\" is not a number 0 to 15";
            return false;
        }
        values[count++] = static_cast<int>(value);
    }
    if (count != 32) {
        *why = "expected 32 numbers, found " + std::to_string(count);
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        (*board)[i] = static_cast<uint8_t>(values[i]);
        (*goal)[i] = static_cast<uint8_t>(values[16 + i]);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string tablesPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            PrintHelp();
            return 0;
        }
        if (std::strcmp(argv[i], "--tables") == 0 && i + 1 < argc) {
            tablesPath = argv[++i];
            continue;
        }
        std::fprintf(stderr, "kamorin-solve: unknown argument \"%s\" (see --help)\n", argv[i]);
        return 2;
    }
    solver::PatternTables tables;
    solver::LoadOrBuildTables(tablesPath, &tables);

    bool failed = false;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        solver::Cells board{}, goal{};
        std::string why;
        if (!ParseLine(line, &board, &goal, &why)) {
            std::printf("error: %s\n", why.c_str());
            failed = true;
            continue;
        }
        if (const solver::ProblemError error = solver::CheckProblem(board, goal); error != solver::ProblemError::None) {
            std::printf("error: %s\n", solver::ProblemErrorText(error));
            failed = true;
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        solver::Solution solution;
        solver::Solve(tables, board, goal, &solution);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::string out = std::to_string(solution.length);
        for (uint8_t cell : solution.moves) out += " " + std::to_string(cell);
        std::printf("%s nodes=%llu ms=%.3f\n", out.c_str(), static_cast<unsigned long long>(solution.nodes), ms);
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}
