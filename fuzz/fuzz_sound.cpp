// libFuzzer target: any bytes as a sound file, loaded and played on the headless sound device.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "assets/descramble.h"
#include "assets/sound.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"

namespace {

// Each input is written to a temporary file, loaded and played, and the headless platform's
// records are then compared with the input bytes. A refused input is fine, but an accepted one
// must hold its own payload descrambled. Either way, releasing the context must leave no sound
// device open. The path is chosen once per process, with a random number that makes a clash
// between parallel runs unlikely.
const std::string& FilePath() {
    static const std::string path = [] {
        std::random_device random;
        return (std::filesystem::temp_directory_path() / ("kamorin_fuzz_sound_" + std::to_string(random()) + ".WWW"))
            .string();
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        // The inner scope closes the stream, so the bytes are flushed before the loader opens the
        // file.
        std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::headless::Reset();
    platform::headless::ResetSound();

    SoundContext context{};
    if (DSCreate(&context, nullptr) != 1) std::abort();
    platform::SoundBuffer* buffer = DSLoadSound(&context, FilePath().c_str());
    if (buffer != nullptr) {
        // A buffer only comes from a whole file, and it holds the descrambled payload.
        uint32_t length = 0;
        std::memcpy(&length, data, 4);
        const platform::headless::SoundBufferRecord* record = platform::headless::FindSoundBuffer(buffer);
        // Testing size first keeps size - 22 from wrapping; a 30-byte input may claim 8 payload
        // bytes, not 9.
        if (size < 22 || record == nullptr || length > size - 22 || record->bytes != length) std::abort();
        for (uint32_t i = 0; i < length; ++i) {
            if (record->contents[i] != DescrambleByte(data[22 + i], i)) std::abort();
        }
        DSPlay(buffer);
        DSPlay(buffer);
        if (record->plays != 2) std::abort();
    }
    DSRelease(&context);
    if (platform::headless::SoundDevicesOpen() != 0) std::abort();
    return 0;
}
