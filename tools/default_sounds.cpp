// The game's default sound effects, synthesised here: a short slide sound and a completion jingle.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "tools/pack.h"
#include "tools/wav_io.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Turns samples in -1..1 into 16-bit little-endian PCM, mono.
PcmSound ToPcm(const std::vector<double>& wave) {
    PcmSound sound;
    sound.channels = 1;
    sound.samplesPerSec = kRate;
    sound.bitsPerSample = 16;
    for (double value : wave) {
        double clamped = std::fmax(-1.0, std::fmin(1.0, value));
        auto sample = static_cast<int16_t>(std::lround(clamped * 32767.0));
        auto bits = static_cast<uint16_t>(sample);
        sound.samples.push_back(static_cast<uint8_t>(bits));
        sound.samples.push_back(static_cast<uint8_t>(bits >> 8));
    }
    return sound;
}

// A wooden "tock" with a little scrape: a falling tone over soft noise, 0.1 s.
std::vector<double> SlideWave() {
    const size_t count = kRate / 10;
    std::vector<double> wave(count);
    uint32_t noise = 0x1234567u;  // a fixed seed: the file is the same on every build
    double phase = 0.0, smoothed = 0.0;
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        double frequency = 320.0 + 580.0 * std::exp(-t * 40.0);
        phase += kTwoPi * frequency / kRate;
        noise = noise * 1664525u + 1013904223u;
        double white = static_cast<double>(noise >> 8) / (1u << 24) * 2.0 - 1.0;
        smoothed += 0.25 * (white - smoothed);  // a gentle low-pass takes the hiss off
        double attack = std::fmin(1.0, t / 0.002);
        double decay = std::exp(-t * 38.0);
        double fadeOut = std::fmin(1.0, static_cast<double>(count - 1 - i) / (kRate * 0.005));
        wave[i] = attack * decay * fadeOut * (0.55 * std::sin(phase) + 0.3 * smoothed);
    }
    return wave;
}

// A bright rising arpeggio, C6 E6 G6 then C7 held, with bell-like overtones, about 1 s.
std::vector<double> CompletionWave() {
    const size_t count = kRate;
    std::vector<double> wave(count, 0.0);
    struct Note {
        double frequency, start, decay;
    };
    const Note notes[] = {{1046.50, 0.00, 9.0}, {1318.51, 0.11, 9.0}, {1567.98, 0.22, 9.0}, {2093.00, 0.33, 4.0}};
    for (const Note& note : notes) {
        for (size_t i = static_cast<size_t>(note.start * kRate); i < count; ++i) {
            double t = static_cast<double>(i) / kRate - note.start;
            double envelope = std::fmin(1.0, t / 0.004) * std::exp(-t * note.decay);
            double phase = kTwoPi * note.frequency * t;
            wave[i] += envelope * (std::sin(phase) + 0.35 * std::sin(2.0 * phase) + 0.12 * std::sin(3.0 * phase));
        }
    }
    double peak = 0.0;
    for (double value : wave) peak = std::fmax(peak, std::fabs(value));
    for (size_t i = 0; i < count; ++i) {
        double fadeOut = std::fmin(1.0, static_cast<double>(count - 1 - i) / (kRate * 0.05));
        wave[i] = wave[i] / peak * 0.7 * fadeOut;
    }
    return wave;
}

bool WriteSound(const std::string& folder, const char* name, const std::vector<double>& wave) {
    std::string path = folder + "/" + name;
    std::string error;
    if (!WriteFileAtomically(path, EncodeSoundFile(ToPcm(wave)), &error)) {
        std::fprintf(stderr, "kamorin-make-assets: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool MakeDefaultSounds(const std::string& folder) {
    bool slide = WriteSound(folder, "PLY.WWW", SlideWave());
    bool complete = WriteSound(folder, "COM.WWW", CompletionWave());
    return slide && complete;
}
