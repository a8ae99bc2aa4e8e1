// PCM sounds in memory, and their two file forms: ordinary RIFF WAV files and the game's
// scrambled sound files (length, wave format block, scrambled payload).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PcmSound {
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint16_t bitsPerSample = 16;
    // Interleaved frames as stored: 8-bit samples unsigned, 16-bit samples signed little-endian.
    std::vector<uint8_t> samples;

    uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * bitsPerSample / 8); }
};

// False with `error` set when the format is not one the game can play: 1 or 2 channels, 8 or 16
// bits, 100 to 200,000 samples a second, 1 to 0x0FFFFFFF bytes of samples.
bool CheckPlayable(const PcmSound& sound, std::string* error);

// A RIFF WAV file holding uncompressed PCM (format tag 1, or the extensible tag with the PCM
// sub-format). Chunks other than "fmt " and "data" are skipped; a trailing partial frame is
// dropped. False with `error` set for anything else.
bool ParseWav(const std::vector<uint8_t>& bytes, PcmSound* out, std::string* error);
std::vector<uint8_t> EncodeWav(const PcmSound& sound);

// The game's sound file. Parsing reads what the game's loader reads (the format tag is not
// looked at, bytes after the payload are ignored) and refuses what its device would refuse.
std::vector<uint8_t> EncodeSoundFile(const PcmSound& sound);
bool ParseSoundFile(const std::vector<uint8_t>& bytes, PcmSound* out, std::string* error);
