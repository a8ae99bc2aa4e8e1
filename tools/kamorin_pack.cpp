// kamorin-pack: makes the game's scrambled picture and sound files from ordinary ones, and back.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "tools/cli.h"
#include "tools/pack.h"

namespace {

// Turns the command line into one call of a packer command and hands that command's return value
// on as the exit status. Help and version are answered first, then the puzzle command without a
// folder; whatever is left needs exactly two arguments after the command name. The commands report
// their own results and errors, so main itself prints just the usage text, the version and its own
// argument errors.
const char kUsage[] =
    "usage: kamorin-pack puzzle IN [FOLDER]   make the puzzle picture and its thumbnail\n"
    "                                         (16_02_puzzle10.mmm, 16_02_puzzle180.mmm) in FOLDER,\n"
    "                                         by default the player's folder ($XDG_DATA_HOME/kamorin,\n"
    "                                         else ~/.local/share/kamorin)\n"
    "       kamorin-pack picture IN OUT.mmm   make a picture file at the picture's own size\n"
    "       kamorin-pack sound IN.wav OUT.WWW make a sound file\n"
    "       kamorin-pack unpack IN.mmm OUT.png\n"
    "       kamorin-pack unpack IN.WWW OUT.wav\n"
    "                                         turn a picture or sound file of the game back\n"
    "       kamorin-pack --help | --version\n"
    "\n"
    "IN is a picture in PNG (any kind, opaque), JPEG (baseline or progressive, turned upright by its\n"
    "EXIF orientation) or 24-bit uncompressed BMP, of at most 16384 pixels a side; IN.wav is an\n"
    "uncompressed PCM WAV file, 8 or 16 bits, mono or stereo. Exit status: 0 written, 1 bad input,\n"
    "2 output not written.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("kamorin-pack " KAMORIN_VERSION);
        return 0;
    }
    const std::string command = argc >= 2 ? argv[1] : "";
    // The one command that may stop at argc 3, as in "kamorin-pack puzzle cat.png"; it has to be
    // caught before the argc != 4 test, which would answer it with the usage text.
    if (command == "puzzle" && argc == 3) {
        const std::string folder = platform::PlayerDataFolder();
        // An empty name must stop here, since PackPuzzleCommand accepts one and reports it as ".".
        if (folder.empty()) {
            return Fail(kExitNotWritten, "no player's folder (neither XDG_DATA_HOME nor HOME is an absolute folder); "
                                         "name the FOLDER to write into");
        }
        return PackPuzzleCommand(argv[2], folder);
    }
    // Past this test argv[2] and argv[3] both exist. The count is tested before the name, so a
    // misspelt command with too few arguments gets plain usage.
    if (argc != 4) {
        std::fputs(kUsage, stderr);
        return kExitBadInput;
    }
    const std::string input = argv[2], output = argv[3];
    if (command == "picture") return PackPictureCommand(input, output);
    if (command == "puzzle") return PackPuzzleCommand(input, output);
    if (command == "sound") return PackSoundCommand(input, output);
    if (command == "unpack") return UnpackCommand(input, output);
    std::fprintf(stderr, "kamorin-pack: unknown command '%s'\n%s", command.c_str(), kUsage);
    return kExitBadInput;
}
