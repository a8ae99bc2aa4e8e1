// libFuzzer target: any bytes as a picture the packer reads (PNG, JPEG or BMP, told apart by
// their first bytes). A picture that decodes must have the size it claims and survive the trip
// into a picture file and back unchanged.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/image_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    RgbImage image;
    std::string error;
    if (!DecodeImageFile(bytes, &image, &error)) {
        if (error.empty()) __builtin_trap();  // every refusal says why
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > 16384 || image.height > 16384 ||
        image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) {
        __builtin_trap();
    }
    if (int64_t{image.width} * image.height > (1 << 20)) return 0;  // keep each run quick
    std::vector<uint8_t> file;
    if (!EncodePictureFile(image, &file, &error)) __builtin_trap();  // within the reader's limits
    RgbImage back;
    if (!DecodePictureFile(file, &back, &error)) __builtin_trap();
    if (back.width != image.width || back.height != image.height || back.rgb != image.rgb) __builtin_trap();
    return 0;
}
