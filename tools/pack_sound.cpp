// kamorin-pack sound and the sound half of unpack: PCM WAV files to the game's sound files and back.
#include "tools/cli.h"
#include "tools/pack.h"
#include "tools/wav_io.h"

namespace {

// "N bytes of 16-bit stereo at 22050 samples a second"
std::string Describe(const PcmSound& sound) {
    return std::to_string(sound.samples.size()) + " bytes of " + std::to_string(sound.bitsPerSample) + "-bit " +
           (sound.channels == 1 ? "mono" : "stereo") + " at " + std::to_string(sound.samplesPerSec) +
           " samples a second";
}

}  // namespace

int PackSoundCommand(const std::string& input, const std::string& output) {
    std::vector<uint8_t> bytes;
    if (int code = ReadCommandInput(input, output, &bytes)) return code;
    std::string error;
    PcmSound sound;
    if (!ParseWav(bytes, &sound, &error)) return Fail(kExitBadInput, input + ": " + error);
    if (!WriteFileAtomically(output, EncodeSoundFile(sound), &error)) return Fail(kExitNotWritten, error);
    return Wrote("the sound file " + output + " (" + Describe(sound) + ")");
}

int UnpackSoundCommand(const std::string& input, const std::string& output) {
    std::vector<uint8_t> bytes;
    if (int code = ReadCommandInput(input, output, &bytes)) return code;
    std::string error;
    PcmSound sound;
    if (!ParseSoundFile(bytes, &sound, &error)) return Fail(kExitBadInput, input + ": " + error);
    // A WAV file holds whole frames; the device never plays a trailing partial one either.
    sound.samples.resize(sound.samples.size() - sound.samples.size() % sound.BlockAlign());
    if (sound.samples.empty()) return Fail(kExitBadInput, input + ": no whole sample frame in the payload");
    if (!WriteFileAtomically(output, EncodeWav(sound), &error)) return Fail(kExitNotWritten, error);
    return Wrote("the WAV file " + output + " (" + Describe(sound) + ")");
}
