// kamorin-pack's puzzle command: any picture into the game's puzzle picture and its title
// thumbnail, cut to the board's shape and resized with the engine's area-averaging stretch.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "engine/transform/stretch.h"
#include "platform/headless/headless.h"
#include "tools/image_io.h"
#include "tools/pack.h"

namespace {

constexpr int kExitBadInput = 1;
constexpr int kExitNotWritten = 2;

// The board's picture and the thumbnail the title screen shows for it.
constexpr int32_t kPuzzleWidth = 576, kPuzzleHeight = 720;
constexpr int32_t kThumbnailWidth = 96, kThumbnailHeight = 120;
const char kPuzzleName[] = "16_02_puzzle10.mmm";
const char kThumbnailName[] = "16_02_puzzle180.mmm";

// An engine of its own for the resizing, released however the command ends.
struct ScratchEngine {
    std::unique_ptr<DDContext> context = std::make_unique<DDContext>();
    std::vector<DDSurface*> surfaces;
    ScratchEngine() {
        DDConstructContext(context.get());
        DDCreate(context.get());
    }
    ~ScratchEngine() {
        for (DDSurface* surface : surfaces) DDDeleteSurface(surface);
        DDRelease(context.get());
        DDDestroyContext(context.get());
    }
    DDSurface* Surface(int32_t width, int32_t height) {
        DDSurface* surface = DDCreateSurface(context.get(), width, height, 1, 0, 1);
        if (surface != nullptr) surfaces.push_back(surface);
        return surface;
    }
};

// The largest centred part of the picture with the board's proportions (4 : 5).
DDRect BoardShapedPart(const RgbImage& image) {
    int64_t w = image.width, h = image.height;
    int64_t partW = w, partH = h;
    if (w * kPuzzleHeight > h * kPuzzleWidth) {
        partW = h * kPuzzleWidth / kPuzzleHeight;
    } else {
        partH = w * kPuzzleHeight / kPuzzleWidth;
    }
    if (partW < 1) partW = 1;
    if (partH < 1) partH = 1;
    int32_t left = static_cast<int32_t>((w - partW) / 2), top = static_cast<int32_t>((h - partH) / 2);
    return DDRect{left, top, left + static_cast<int32_t>(partW), top + static_cast<int32_t>(partH)};
}

bool Resized(ScratchEngine& engine, DDSurface* source, const DDRect& part, int32_t width, int32_t height,
             RgbImage* out) {
    DDSurface* target = engine.Surface(width, height);
    if (target == nullptr) return false;
    DDRect whole{0, 0, width, height};
    if (DDStretchPixels(source, 256, target, &whole, &part, 0, 0, 0) != 1) return false;
    out->width = width;
    out->height = height;
    out->rgb.resize(static_cast<size_t>(width) * height * 3);
    const int32_t stride = DDStride32(width);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p = target->alphaPixels[static_cast<size_t>(y) * stride + x];
            uint8_t* o = &out->rgb[(static_cast<size_t>(y) * width + x) * 3];
            o[0] = static_cast<uint8_t>(p >> 16);
            o[1] = static_cast<uint8_t>(p >> 8);
            o[2] = static_cast<uint8_t>(p);
        }
    }
    return true;
}

int Fail(int code, const std::string& why) {
    std::fprintf(stderr, "kamorin-pack: %s\n", why.c_str());
    return code;
}

}  // namespace

int PackPuzzleCommand(const std::string& input, const std::string& folder) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(input, &bytes, &error)) return Fail(kExitBadInput, error);
    RgbImage image;
    if (!DecodeImageFile(bytes, &image, &error)) return Fail(kExitBadInput, input + ": " + error);
    std::string tooLarge = PictureSizeProblem(image.width, image.height);
    if (!tooLarge.empty()) return Fail(kExitBadInput, input + ": " + tooLarge);

    ScratchEngine engine;
    DDSurface* source = engine.Surface(image.width, image.height);
    if (source == nullptr) return Fail(kExitBadInput, input + ": not enough memory for a picture this large");
    const int32_t stride = DDStride32(image.width);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            source->alphaPixels[static_cast<size_t>(y) * stride + x] =
                0xFF000000u | (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
        }
    }
    const DDRect part = BoardShapedPart(image);
    RgbImage puzzle, thumbnail;
    if (!Resized(engine, source, part, kPuzzleWidth, kPuzzleHeight, &puzzle) ||
        !Resized(engine, source, part, kThumbnailWidth, kThumbnailHeight, &thumbnail)) {
        return Fail(kExitBadInput, input + ": the picture could not be resized");
    }

    std::vector<uint8_t> puzzleFile, thumbnailFile;
    if (!EncodePictureFile(puzzle, &puzzleFile, &error) || !EncodePictureFile(thumbnail, &thumbnailFile, &error)) {
        return Fail(kExitBadInput, input + ": " + error);
    }
    const std::string base = folder.empty() ? std::string(".") : folder;
    if (!WriteFileAtomically(base + "/" + kPuzzleName, puzzleFile, &error)) return Fail(kExitNotWritten, error);
    if (!WriteFileAtomically(base + "/" + kThumbnailName, thumbnailFile, &error)) return Fail(kExitNotWritten, error);
    return 0;
}
