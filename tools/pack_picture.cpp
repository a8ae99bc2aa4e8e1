// kamorin-pack's picture commands: an ordinary picture into a ".mmm" file, and back into a PNG.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/image_io.h"
#include "tools/pack.h"

namespace {

constexpr int kExitBadInput = 1;
constexpr int kExitNotWritten = 2;

int Fail(int code, const std::string& path, const std::string& why) {
    std::fprintf(stderr, "kamorin-pack: %s: %s\n", path.c_str(), why.c_str());
    return code;
}

// The file helpers' messages already name the file.
int FailFile(int code, const std::string& why) {
    std::fprintf(stderr, "kamorin-pack: %s\n", why.c_str());
    return code;
}

}  // namespace

int PackPictureCommand(const std::string& input, const std::string& output) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(input, &bytes, &error)) return FailFile(kExitBadInput, error);
    RgbImage image;
    if (!DecodeImageFile(bytes, &image, &error)) return Fail(kExitBadInput, input, error);
    std::vector<uint8_t> picture;
    if (!EncodePictureFile(image, &picture, &error)) return Fail(kExitBadInput, input, error);
    if (!WriteFileAtomically(output, picture, &error)) return FailFile(kExitNotWritten, error);
    return 0;
}

int UnpackPictureCommand(const std::string& input, const std::string& output) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(input, &bytes, &error)) return FailFile(kExitBadInput, error);
    RgbImage image;
    if (!DecodePictureFile(bytes, &image, &error)) return Fail(kExitBadInput, input, error);
    std::vector<uint8_t> png;
    if (!EncodePng(image, &png, &error)) return Fail(kExitNotWritten, output, error);
    if (!WriteFileAtomically(output, png, &error)) return FailFile(kExitNotWritten, error);
    return 0;
}
