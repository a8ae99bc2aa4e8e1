// libFuzzer target: any bytes as one of the game's own files for unpack, read both as a picture
// file and as a sound file. What reads back must turn into a PNG or a WAV that reads the same.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/image_io.h"
#include "tools/wav_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::string error;
    RgbImage image;
    if (DecodePictureFile(bytes, &image, &error)) {
        if (image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) __builtin_trap();
        if (int64_t{image.width} * image.height <= (1 << 18)) {
            std::vector<uint8_t> png;
            RgbImage back;
            if (!EncodePng(image, &png, &error) || !DecodePng(png, &back, &error)) __builtin_trap();
            if (back.width != image.width || back.height != image.height || back.rgb != image.rgb) __builtin_trap();
        }
    } else if (error.empty()) {
        __builtin_trap();
    }
    error.clear();
    PcmSound sound;
    if (ParseSoundFile(bytes, &sound, &error)) {
        // unpack writes whole frames only
        sound.samples.resize(sound.samples.size() - sound.samples.size() % sound.BlockAlign());
        PcmSound back;
        if (!sound.samples.empty()) {
            if (!ParseWav(EncodeWav(sound), &back, &error) || back.samples != sound.samples) __builtin_trap();
        }
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
