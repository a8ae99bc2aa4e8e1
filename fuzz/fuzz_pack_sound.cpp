// libFuzzer target: any bytes as a WAV file for the packer. A sound that parses must be playable
// and come back the same from the game's sound file and from a WAV file of its own.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/wav_io.h"

namespace {

bool Same(const PcmSound& a, const PcmSound& b) {
    return a.channels == b.channels && a.samplesPerSec == b.samplesPerSec && a.bitsPerSample == b.bitsPerSample &&
           a.samples == b.samples;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    PcmSound sound;
    std::string error;
    if (!ParseWav(bytes, &sound, &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (!CheckPlayable(sound, &error) || sound.samples.size() % sound.BlockAlign() != 0) __builtin_trap();
    PcmSound fromGame, fromWav;
    if (!ParseSoundFile(EncodeSoundFile(sound), &fromGame, &error) || !Same(fromGame, sound)) __builtin_trap();
    if (!ParseWav(EncodeWav(sound), &fromWav, &error) || !Same(fromWav, sound)) __builtin_trap();
    return 0;
}
