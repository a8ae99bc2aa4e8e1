// kamorin-pack unpack: tells the game's picture files from its sound files and refuses anything
// else as not one of the game's files.
#include <cctype>
#include <string>
#include <vector>

#include "tools/cli.h"
#include "tools/image_io.h"
#include "tools/pack.h"

namespace {

std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The ordinary files the packer reads, known by their first bytes.
const char* OrdinaryFormat(const std::vector<uint8_t>& bytes) {
    if (const char* picture = PictureFormatName(bytes)) return picture;
    if (bytes.size() >= 12 && std::string(bytes.begin(), bytes.begin() + 4) == "RIFF" &&
        std::string(bytes.begin() + 8, bytes.begin() + 12) == "WAVE") {
        return "WAV";
    }
    return nullptr;
}

uint16_t Field16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

int UnpackCommand(const std::string& input, const std::string& output) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(input, &bytes, &error)) return Fail(kExitBadInput, error);
    if (const char* format = OrdinaryFormat(bytes)) {
        const bool sound = std::string(format) == "WAV";
        return Fail(kExitBadInput, input + ": not one of the game's files: it is a " + format + " file, which `kamorin-pack " +
                                       (sound ? "sound" : "picture") + "` turns into one");
    }
    // Offset 6 holds a picture file's bit count (24 for every picture the game draws) and a sound
    // file's channel count (1 or 2), so the two kinds never look alike.
    const std::string extension = LowerExtension(input);
    const uint16_t field = bytes.size() >= 8 ? Field16(bytes, 6) : 0;
    if (extension == ".mmm" || (bytes.size() >= 8 && field == 24)) return UnpackPictureCommand(input, output);
    if (extension == ".www" || (bytes.size() >= 22 && (field == 1 || field == 2))) {
        return UnpackSoundCommand(input, output);
    }
    return Fail(kExitBadInput, input + ": not one of the game's files: neither a 24-bit picture file nor a sound file");
}
