// libFuzzer target: any bytes as a file the puzzle maker reads row by row. A file that is taken
// gives a puzzle picture and a thumbnail of exactly their sizes; a refusal says why and of what kind.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/board_part.h"
#include "tools/image_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The readers read files: the input goes through one of this process's own.
    static const std::string path = "/tmp/fuzz_board_pictures." + std::to_string(reinterpret_cast<uintptr_t>(&path));
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    RgbImage picture, small;
    std::string error;
    PictureFault fault = PictureFault::kNone;
    const bool read = ReadBoardPictures(path, 576, 720, 6, 2.0, &picture, &small, &error, &fault);
    if (!read) {
        if (error.empty() || fault == PictureFault::kNone) __builtin_trap();
        return 0;
    }
    if (picture.width != 576 || picture.height != 720 || picture.rgb.size() != size_t{576} * 720 * 3 ||
        small.width != 96 || small.height != 120 || small.rgb.size() != size_t{96} * 120 * 3) {
        __builtin_trap();
    }
    return 0;
}
