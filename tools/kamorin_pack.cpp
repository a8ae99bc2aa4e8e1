// kamorin-pack: makes the game's scrambled picture and sound files from ordinary ones, and back.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/pack.h"

namespace {

const char kUsage[] =
    "usage: kamorin-pack puzzle IN.png|IN.bmp FOLDER     make the puzzle picture and its thumbnail\n"
    "                                                    (16_02_puzzle10.mmm, 16_02_puzzle180.mmm) in FOLDER\n"
    "       kamorin-pack picture IN.png|IN.bmp OUT.mmm   make a picture file (24-bit PNG or BMP in)\n"
    "       kamorin-pack sound IN.wav OUT.WWW            make a sound file (PCM WAV in)\n"
    "       kamorin-pack unpack IN.mmm OUT.png           turn a picture file back into a PNG\n"
    "       kamorin-pack unpack IN.WWW OUT.wav           turn a sound file back into a WAV\n"
    "       kamorin-pack --help\n";

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 4) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    std::string command = argv[1], input = argv[2], output = argv[3];
    if (command == "picture") return PackPictureCommand(input, output);
    if (command == "puzzle") return PackPuzzleCommand(input, output);
    if (command == "sound") return PackSoundCommand(input, output);
    if (command == "unpack") {
        std::string lower = input;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return EndsWith(lower, ".mmm") ? UnpackPictureCommand(input, output) : UnpackSoundCommand(input, output);
    }
    std::fprintf(stderr, "kamorin-pack: unknown command '%s'\n%s", command.c_str(), kUsage);
    return 1;
}
