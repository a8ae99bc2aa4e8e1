// kamorin-pack's picture commands: an ordinary picture into a ".mmm" file, and back into a PNG.
#include <string>
#include <vector>

#include "tools/cli.h"
#include "tools/image_io.h"
#include "tools/pack.h"

namespace {

// Converts between ordinary pictures and the game's picture files, with an RgbImage in the middle
// both ways. Each command reads its input, decodes it, encodes it again and writes the output
// last, so a refused input leaves the output untouched. Input that cannot be used ends in
// kExitBadInput, later failures in kExitNotWritten.
std::string Size(const RgbImage& image) { return std::to_string(image.width) + " x " + std::to_string(image.height); }

}  // namespace

int PackPictureCommand(const std::string& input, const std::string& output) {
    std::vector<uint8_t> bytes;
    if (int code = ReadCommandInput(input, output, &bytes)) return code;
    std::string error;
    RgbImage image;
    if (!DecodeImageFile(bytes, &image, &error)) return Fail(kExitBadInput, input + ": " + error);
    bytes = {};
    // Asked before writing because PutPictureFile can only say false: a picture that does not fit
    // is the input's fault and needs its reason and kExitBadInput.
    const std::string problem = PictureFileProblem(image);
    if (!problem.empty()) return Fail(kExitBadInput, input + ": " + problem);
    // Row by row straight into the file: a large picture is held once, not twice.
    if (!WriteFileAtomically(output, [&](const ByteSink& put) { return PutPictureFile(image, put); }, &error)) {
        return Fail(kExitNotWritten, error);
    }
    return Wrote("the " + Size(image) + " picture file " + output);
}

int UnpackPictureCommand(const std::string& input, const std::string& output) {
    std::vector<uint8_t> bytes;
    if (int code = ReadCommandInput(input, output, &bytes)) return code;
    std::string error;
    RgbImage image;
    if (!DecodePictureFile(bytes, &image, &error)) return Fail(kExitBadInput, input + ": " + error);
    bytes = {};
    std::vector<uint8_t> png;
    // The input has already decoded, so a failure here counts against the output and names it.
    if (!EncodePng(image, &png, &error)) return Fail(kExitNotWritten, output + ": " + error);
    if (!WriteFileAtomically(output, png, &error)) return Fail(kExitNotWritten, error);
    return Wrote("the " + Size(image) + " PNG " + output);
}
