// kamorin-pack's picture commands: an ordinary picture into a ".mmm" file, and back into a PNG.
#include <string>
#include <vector>

#include "tools/cli.h"
#include "tools/image_io.h"
#include "tools/pack.h"

namespace {

std::string Size(const RgbImage& image) { return std::to_string(image.width) + " x " + std::to_string(image.height); }

}  // namespace

int PackPictureCommand(const std::string& input, const std::string& output) {
    std::vector<uint8_t> bytes;
    if (int code = ReadCommandInput(input, output, &bytes)) return code;
    std::string error;
    RgbImage image;
    if (!DecodeImageFile(bytes, &image, &error)) return Fail(kExitBadInput, input + ": " + error);
    bytes = {};
    std::vector<uint8_t> picture;
    if (!EncodePictureFile(image, &picture, &error)) return Fail(kExitBadInput, input + ": " + error);
    const std::string size = Size(image);
    image = {};
    if (!WriteFileAtomically(output, picture, &error)) return Fail(kExitNotWritten, error);
    return Wrote("the " + size + " picture file " + output);
}

int UnpackPictureCommand(const std::string& input, const std::string& output) {
    std::vector<uint8_t> bytes;
    if (int code = ReadCommandInput(input, output, &bytes)) return code;
    std::string error;
    RgbImage image;
    if (!DecodePictureFile(bytes, &image, &error)) return Fail(kExitBadInput, input + ": " + error);
    bytes = {};
    std::vector<uint8_t> png;
    if (!EncodePng(image, &png, &error)) return Fail(kExitNotWritten, output + ": " + error);
    if (!WriteFileAtomically(output, png, &error)) return Fail(kExitNotWritten, error);
    return Wrote("the " + Size(image) + " PNG " + output);
}
