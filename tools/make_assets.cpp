// kamorin-make-assets FOLDER: makes the game's default pictures and sounds in FOLDER.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/pack.h"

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
    bool pictures = MakeDefaultPictures(folder);
    bool sounds = MakeDefaultSounds(folder);
    return (pictures && sounds) ? 0 : 2;
}
