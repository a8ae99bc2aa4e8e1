// kamorin-pack's puzzle command: the puzzle maker run on the command line.
#include <string>

#include "tools/cli.h"
#include "tools/pack.h"
#include "tools/puzzle_maker.h"

// Runs the puzzle maker and turns its result into an exit code and a report, with inputRefused
// deciding whose fault a failure was.
int PackPuzzleCommand(const std::string& input, const std::string& folder) {
    std::string error;
    bool inputRefused = false;
    if (!MakePuzzleFiles(input, folder, &error, &inputRefused)) {
        return Fail(inputRefused ? kExitBadInput : kExitNotWritten, error);
    }
    // For the report alone: an empty folder would otherwise print as a path from the root.
    const std::string base = folder.empty() ? std::string(".") : folder;
    return Wrote("the puzzle picture " + base + "/" + kPuzzlePictureName + " and its thumbnail " + base + "/" +
                 kPuzzleThumbnailName);
}
