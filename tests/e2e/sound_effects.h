// The two sound effects the sound probes write and play, and the game's sound file they go in.
//
// Effect A is 16-bit mono at 22050 Hz: ten plateaus of 80 ms at levels 1000, 2000 .. 10000.
// Effect B is 8-bit stereo at 11025 Hz: 440 ms of +0.875 on the left and -0.875 on the right.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/bytes.h"
#include "assets/descramble.h"
#include "assets/sound.h"

namespace sound_effects {

constexpr int kPlateaus = 10;
constexpr int kLevelStep = 1000;

// A game sound file: the payload length, the wave format block and the scrambled PCM.
inline bool WriteSoundFile(const std::string& path, uint16_t channels, uint32_t rate, uint16_t bits,
                           const std::vector<uint8_t>& plain) {
    const auto align = static_cast<uint16_t>(channels * bits / 8);
    std::vector<uint8_t> out;
    PutLe32(&out, static_cast<uint32_t>(plain.size()));
    PutLe16(&out, 1);
    PutLe16(&out, channels);
    PutLe32(&out, rate);
    PutLe32(&out, rate * align);
    PutLe16(&out, align);
    PutLe16(&out, bits);
    PutLe16(&out, 0);
    for (size_t i = 0; i < plain.size(); ++i) out.push_back(ScrambleByte(plain[i], static_cast<uint32_t>(i)));
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

// Writes FOLDER/A.WWW and FOLDER/B.WWW; false when either cannot be written.
inline bool WriteEffects(const std::string& folder) {
    std::vector<uint8_t> a;
    for (int p = 1; p <= kPlateaus; ++p) {
        for (int i = 0; i < 22050 * 80 / 1000; ++i) PutLe16(&a, static_cast<uint16_t>(p * kLevelStep));
    }
    std::vector<uint8_t> b;
    for (int i = 0; i < 11025 * 440 / 1000; ++i) {
        b.push_back(0xF0);
        b.push_back(0x10);
    }
    return WriteSoundFile(folder + "/A.WWW", 1, 22050, 16, a) && WriteSoundFile(folder + "/B.WWW", 2, 11025, 8, b);
}

// The timeline the probes play and `probe_sound check` expects: A; A cut off after about 0.2 s by
// A again; B alone; B and A together.
inline void PlayTimeline(platform::SoundBuffer* effectA, platform::SoundBuffer* effectB) {
    const auto wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    wait(200);
    DSPlay(effectA);
    wait(1100);
    DSPlay(effectA);
    wait(200);
    DSPlay(effectA);  // cuts the running play off and starts again
    wait(1100);
    DSPlay(effectB);
    wait(700);
    DSPlay(effectB);
    DSPlay(effectA);
    wait(1100);
}

}  // namespace sound_effects
