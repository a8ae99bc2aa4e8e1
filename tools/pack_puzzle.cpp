// kamorin-pack's puzzle command: the puzzle maker run on the command line.
#include <cstdio>
#include <string>

#include "tools/pack.h"
#include "tools/puzzle_maker.h"

namespace {

constexpr int kExitBadInput = 1;
constexpr int kExitNotWritten = 2;

}  // namespace

int PackPuzzleCommand(const std::string& input, const std::string& folder) {
    std::string error;
    bool inputRefused = false;
    if (!MakePuzzleFiles(input, folder, &error, &inputRefused)) {
        std::fprintf(stderr, "kamorin-pack: %s\n", error.c_str());
        return inputRefused ? kExitBadInput : kExitNotWritten;
    }
    return 0;
}
