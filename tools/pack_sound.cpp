// kamorin-pack sound and the sound half of unpack: PCM WAV files to the game's sound files and back.
#include <cstdio>

#include "tools/pack.h"
#include "tools/wav_io.h"

namespace {

int Fail(int code, const std::string& path, const std::string& why) {
    std::fprintf(stderr, "kamorin-pack: %s: %s\n", path.c_str(), why.c_str());
    return code;
}

}  // namespace

int PackSoundCommand(const std::string& input, const std::string& output) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(input, &bytes, &error)) return Fail(1, input, error);
    PcmSound sound;
    if (!ParseWav(bytes, &sound, &error)) return Fail(1, input, error);
    if (!WriteFileAtomically(output, EncodeSoundFile(sound), &error)) return Fail(2, output, error);
    return 0;
}

int UnpackSoundCommand(const std::string& input, const std::string& output) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(input, &bytes, &error)) return Fail(1, input, error);
    PcmSound sound;
    if (!ParseSoundFile(bytes, &sound, &error)) return Fail(1, input, error);
    // A WAV file holds whole frames; the device never plays a trailing partial one either.
    sound.samples.resize(sound.samples.size() - sound.samples.size() % sound.BlockAlign());
    if (sound.samples.empty()) return Fail(1, input, "no whole sample frame in the payload");
    if (!WriteFileAtomically(output, EncodeWav(sound), &error)) return Fail(2, output, error);
    return 0;
}
