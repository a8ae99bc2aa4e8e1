// Plays sound effects through the real SDL sound device, and checks what the device put out.
//
//   probe_sound play FOLDER   writes two sound files into FOLDER, loads them with the game's
//                             loader and plays them on a fixed timeline (exit 3: no device)
//   probe_sound check RAW     reads the device's output (raw 16-bit stereo) and checks that the
//                             timeline's samples are there, in order
//
// Effect A is 16-bit mono at 22050 Hz: ten plateaus of 80 ms at levels 1000, 2000 .. 10000.
// Effect B is 8-bit stereo at 11025 Hz: 440 ms of +0.875 on the left and -0.875 on the right.
// The timeline: A; A cut off after about 0.2 s by A again; B alone; B and A together, where
// the left channel saturates.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/sound.h"
#include "tests/e2e/sound_effects.h"

namespace {

using sound_effects::kLevelStep;
using sound_effects::kPlateaus;
constexpr int kBLeft = 28672;  // 0xF0 and 0x10 as signed 16-bit
constexpr int kBRight = -28672;
constexpr int kTolerance = 120;  // the resampler ripples by up to about 0.25 % of full scale
constexpr size_t kMinRun = 400;  // frames; a plateau is about 1760 at 22050 Hz, more at higher rates

int Play(const std::string& folder) {
    if (!sound_effects::WriteEffects(folder)) {
        std::fprintf(stderr, "probe_sound: cannot write the sound files in %s\n", folder.c_str());
        return 2;
    }

    SoundContext context{};
    if (DSCreate(&context, nullptr) != 1) {
        std::fprintf(stderr, "probe_sound: no sound device\n");
        return 3;
    }
    platform::SoundBuffer* effectA = DSLoadSound(&context, (folder + "/A.WWW").c_str());
    platform::SoundBuffer* effectB = DSLoadSound(&context, (folder + "/B.WWW").c_str());
    if (effectA == nullptr || effectB == nullptr) {
        std::fprintf(stderr, "probe_sound: the effects did not load\n");
        DSRelease(&context);
        return 2;
    }
    sound_effects::PlayTimeline(effectA, effectB);
    DSRelease(&context);
    return 0;
}

struct Frame {
    int left, right;
};

bool Near(const Frame& a, const Frame& b) {
    return std::abs(a.left - b.left) <= kTolerance && std::abs(a.right - b.right) <= kTolerance;
}

std::string Show(const std::vector<Frame>& frames) {
    std::string text;
    for (const Frame& f : frames) text += "  (" + std::to_string(f.left) + ", " + std::to_string(f.right) + ")\n";
    return text;
}

// The steady stretches of the output: runs of at least kMinRun frames that stay within the
// tolerance of their first frame. Changes between levels and resampling ripples fall between.
std::vector<Frame> SteadyRuns(const std::vector<Frame>& frames) {
    std::vector<Frame> runs;
    for (size_t start = 0; start < frames.size();) {
        size_t end = start + 1;
        while (end < frames.size() && Near(frames[end], frames[start])) ++end;
        if (end - start >= kMinRun && (runs.empty() || !Near(runs.back(), frames[start]))) {
            runs.push_back(frames[start + (end - start) / 2]);
        }
        start = end;
    }
    return runs;
}

Frame Level(int plateau) { return {plateau * kLevelStep, plateau * kLevelStep}; }

int Check(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<Frame> frames;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        frames.push_back({static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)),
                          static_cast<int16_t>(bytes[i + 2] | (bytes[i + 3] << 8))});
    }
    std::vector<Frame> runs = SteadyRuns(frames);
    std::vector<Frame> expected;
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "probe_sound: %s\n%zu frames; steady stretches seen:\n%s", why.c_str(), frames.size(),
                     Show(runs).c_str());
        return 1;
    };

    size_t at = 0;
    auto expect = [&](const Frame& frame) {
        if (at < runs.size() && Near(runs[at], frame)) {
            ++at;
            return true;
        }
        return false;
    };
    auto expectAll = [&](const std::vector<Frame>& sequence, const char* what) {
        for (const Frame& frame : sequence) {
            if (!expect(frame))
                return fail(std::string(what) + ": expected (" + std::to_string(frame.left) + ", " +
                            std::to_string(frame.right) + ") at stretch " + std::to_string(at));
        }
        return 0;
    };
    std::vector<Frame> wholeA;
    for (int p = 1; p <= kPlateaus; ++p) wholeA.push_back(Level(p));
    const Frame silence{0, 0};

    expect(silence);
    if (int r = expectAll(wholeA, "the first play")) return r;
    if (int r = expectAll({silence}, "the pause after the first play")) return r;
    // The cut-off play: its first plateaus, then straight into the start of the new play.
    int heard = 0;
    while (heard < kPlateaus && expect(Level(heard + 1))) ++heard;
    if (heard < 1 || heard >= kPlateaus) return fail("the cut-off play should stop part way, heard " + std::to_string(heard));
    expect(silence);  // an audio period may fall between the stop and the new play
    if (int r = expectAll(wholeA, "the play that cut the other off")) return r;
    if (int r = expectAll({silence, {kBLeft, kBRight}, silence}, "effect B alone")) return r;
    // B and A together for the 440 ms of B: the sums, the left one saturating; then A alone.
    std::vector<Frame> mixed;
    for (int p = 1; p <= 6; ++p) {
        mixed.push_back({std::min(32767, kBLeft + p * kLevelStep), kBRight + p * kLevelStep});
    }
    for (int p = 6; p <= kPlateaus; ++p) mixed.push_back(Level(p));
    expect({kBLeft, kBRight});  // an audio period may fall between starting B and starting A
    if (int r = expectAll(mixed, "B and A mixed")) return r;
    expect(silence);
    if (at != runs.size()) return fail("more sound after the timeline, from stretch " + std::to_string(at));
    std::printf("probe_sound: %zu frames, %zu steady stretches, all as expected (the cut-off play gave %d plateaus)\n",
                frames.size(), runs.size(), heard);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "play") return Play(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "check") return Check(argv[2]);
    std::fputs("usage: probe_sound play FOLDER | probe_sound check RAW\n", stderr);
    return 1;
}
