// Sound effects converted while the program waits for events, played through the real SDL device.
//
//   probe_sound_wait play FOLDER   writes the effects of probe_sound into FOLDER and plays its
//                                  timeline, with effect A converted as the event wait does before
//                                  it blocks and effect B left to be converted when first played;
//                                  first, a device closed with a sound still unconverted must
//                                  leave nothing behind to convert (exit 3: no device, 1: fault)
//
// `probe_sound check RAW` then checks the device's output: it must be the same as when every
// effect is converted at once.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/sound.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/e2e/sound_effects.h"

namespace {

int Play(const std::string& folder) {
    const std::string pathA = folder + "/A.WWW", pathB = folder + "/B.WWW";
    if (!sound_effects::WriteEffects(folder)) {
        std::fprintf(stderr, "probe_sound_wait: cannot write the sound files in %s\n", folder.c_str());
        return 2;
    }

    // A device closed before its sound was converted takes the sound with it.
    SoundContext early{};
    if (DSCreate(&early, nullptr) != 1) {
        std::fprintf(stderr, "probe_sound_wait: no sound device\n");
        return 3;
    }
    if (DSLoadSound(&early, pathA.c_str()) == nullptr) return 2;
    DSRelease(&early);
    if (platform::sdl::ConvertOneSound()) {
        std::fprintf(stderr, "probe_sound_wait: a sound of a closed device was still waiting to be converted\n");
        return 1;
    }

    SoundContext context{};
    if (DSCreate(&context, nullptr) != 1) return 3;
    platform::SoundBuffer* effectA = DSLoadSound(&context, pathA.c_str());
    platform::SoundBuffer* effectB = DSLoadSound(&context, pathB.c_str());
    if (effectA == nullptr || effectB == nullptr) {
        std::fprintf(stderr, "probe_sound_wait: the effects did not load\n");
        DSRelease(&context);
        return 2;
    }
    // The oldest first: A now, B at its first play.
    if (!platform::sdl::ConvertOneSound()) {
        std::fprintf(stderr, "probe_sound_wait: no sound was waiting to be converted after two loads\n");
        DSRelease(&context);
        return 1;
    }
    sound_effects::PlayTimeline(effectA, effectB);
    bool left = platform::sdl::ConvertOneSound();  // B was converted when it was played
    DSRelease(&context);
    if (left) {
        std::fprintf(stderr, "probe_sound_wait: a played sound was still waiting to be converted\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "play") return Play(argv[2]);
    std::fputs("usage: probe_sound_wait play FOLDER\n", stderr);
    return 1;
}
