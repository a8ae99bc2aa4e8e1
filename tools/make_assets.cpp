// kamorin-make-assets FOLDER: makes the game's default pictures and sounds in FOLDER, and its icon
// in FOLDER/icons.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/icon.h"
#include "tools/pack.h"

namespace {

// The icon as kamorin-N.png for each of its sizes.
bool MakeIcons(const std::string& folder) {
    std::error_code failure;
    // The error_code form reports failure through its argument instead of throwing; a folder that
    // already exists is no failure.
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        std::fprintf(stderr, "kamorin-make-assets: cannot make %s: %s\n", folder.c_str(), failure.message().c_str());
        return false;
    }
    for (int32_t size : kIconSizes) {
        std::vector<uint8_t> png;
        std::string error;
        const std::string path = folder + "/kamorin-" + std::to_string(size) + ".png";
        // The || skips the write when encoding failed, so error holds the message of whichever
        // step went wrong. The first failure ends the loop, and icons written before it stay.
        if (!EncodeIconPng(DrawIcon(size), size, &png, &error) || !WriteFileAtomically(path, png, &error)) {
            std::fprintf(stderr, "kamorin-make-assets: %s: %s\n", path.c_str(), error.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: kamorin-make-assets FOLDER\n", stderr);
        return 1;
    }
    std::string folder = argv[1];
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        std::fprintf(stderr, "kamorin-make-assets: cannot make %s: %s\n", folder.c_str(), failure.message().c_str());
        return 2;
    }
    // Three separate statements rather than one && chain, so a failure in one group does not keep
    // the others from being made and reporting their own errors.
    bool pictures = MakeDefaultPictures(folder);
    bool sounds = MakeDefaultSounds(folder);
    bool icons = MakeIcons(folder + "/icons");
    // One failed group is enough for 2; 1 is kept for wrong usage.
    return (pictures && sounds && icons) ? 0 : 2;
}
