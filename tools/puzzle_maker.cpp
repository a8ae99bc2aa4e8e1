// The puzzle maker: a picture cut to the board's shape and resized with the engine's
// area-averaging stretch into the puzzle picture and its thumbnail.
#include "tools/puzzle_maker.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/display/context.h"
#include "engine/transform/stretch.h"
#include "tools/file_pair.h"
#include "tools/image_io.h"
#include "tools/pack.h"

namespace {

// A 32-bit alpha surface record over a buffer of its own. The stretch reads only the record's
// kind, depth, size and pixels, so no engine context (and no display) is needed; that keeps the
// maker usable from inside the running game.
struct PlainSurface {
    std::vector<uint32_t> pixels;
    DDSurface record{};

    bool Make(int32_t width, int32_t height) {
        try {
            pixels.assign(static_cast<size_t>(DDStride32(width)) * static_cast<size_t>(height), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        record.width = width;
        record.height = height;
        record.bitsPerPixel = 32;
        record.kind = DD_KIND_ALPHA;
        record.alphaPixels = pixels.data();
        return true;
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

// The part of the picture as opaque 32-bit words, the form the stretch works on.
bool CopyPart(const RgbImage& image, const DDRect& part, PlainSurface* out) {
    const int32_t w = part.right - part.left, h = part.bottom - part.top;
    if (!out->Make(w, h)) return false;
    const int32_t stride = DDStride32(w);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = &image.rgb[(static_cast<size_t>(y + part.top) * image.width + part.left) * 3];
        uint32_t* row = &out->pixels[static_cast<size_t>(y) * stride];
        for (int32_t x = 0; x < w; ++x, in += 3) {
            row[x] = 0xFF000000u | (static_cast<uint32_t>(in[0]) << 16) | (static_cast<uint32_t>(in[1]) << 8) | in[2];
        }
    }
    return true;
}

bool Resized(PlainSurface* source, int32_t width, int32_t height, RgbImage* out) {
    PlainSurface target;
    if (!target.Make(width, height)) return false;
    DDRect whole{0, 0, width, height};
    DDRect from{0, 0, source->record.width, source->record.height};
    if (DDStretchPixels(&source->record, 256, &target.record, &whole, &from, 0, 0, 0) != 1) return false;
    out->width = width;
    out->height = height;
    out->rgb.resize(static_cast<size_t>(width) * height * 3);
    const int32_t stride = DDStride32(width);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p = target.pixels[static_cast<size_t>(y) * stride + x];
            uint8_t* o = &out->rgb[(static_cast<size_t>(y) * width + x) * 3];
            o[0] = static_cast<uint8_t>(p >> 16);
            o[1] = static_cast<uint8_t>(p >> 8);
            o[2] = static_cast<uint8_t>(p);
        }
    }
    return true;
}

FilePair PuzzleFilePair(const std::string& folder, const std::string& pictureName, const std::string& thumbnailName) {
    return FilePair{folder.empty() ? std::string(".") : folder, {pictureName, thumbnailName}};
}

bool Refuse(bool* inputRefused, bool byInput, std::string* error, const std::string& why) {
    if (inputRefused != nullptr) *inputRefused = byInput;
    *error = why;
    return false;
}

}  // namespace

bool MakePuzzleFiles(const std::string& inputPath, const std::string& folder, std::string* error,
                     bool* inputRefused, const std::string& pictureName, const std::string& thumbnailName) {
    const std::filesystem::path base = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    std::string why;
    for (const std::string* name : {&pictureName, &thumbnailName}) {
        if (!CheckOutputPath((base / *name).string(), inputPath, &why)) return Refuse(inputRefused, false, error, why);
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(inputPath, &bytes, &why)) return Refuse(inputRefused, true, error, why);
    RgbImage image;
    if (!DecodeImageFile(bytes, &image, &why)) return Refuse(inputRefused, true, error, inputPath + ": " + why);
    bytes = {};
    std::string tooLarge = PictureSizeProblem(image.width, image.height);
    if (!tooLarge.empty()) return Refuse(inputRefused, true, error, inputPath + ": " + tooLarge);

    RgbImage puzzle, thumbnail;
    {
        PlainSurface source;
        if (!CopyPart(image, BoardShapedPart(image), &source)) {
            return Refuse(inputRefused, true, error, inputPath + ": not enough memory for a picture this large");
        }
        image = {};
        if (!Resized(&source, kPuzzleWidth, kPuzzleHeight, &puzzle) ||
            !Resized(&source, kThumbnailWidth, kThumbnailHeight, &thumbnail)) {
            return Refuse(inputRefused, true, error, inputPath + ": the picture could not be resized");
        }
    }
    std::vector<uint8_t> puzzleFile, thumbnailFile;
    if (!EncodePictureFile(puzzle, &puzzleFile, &why) || !EncodePictureFile(thumbnail, &thumbnailFile, &why)) {
        return Refuse(inputRefused, true, error, inputPath + ": " + why);
    }

    std::error_code failure;
    std::filesystem::create_directories(base, failure);
    if (failure) return Refuse(inputRefused, false, error, "cannot make the folder " + base.string() + ": " + failure.message());
    const std::vector<uint8_t> contents[2] = {std::move(puzzleFile), std::move(thumbnailFile)};
    if (!ReplaceFilePair(PuzzleFilePair(base.string(), pictureName, thumbnailName), contents, &why)) {
        return Refuse(inputRefused, false, error, why);
    }
    return true;
}

bool RecoverPuzzleFiles(const std::string& folder, std::string* error, const std::string& pictureName,
                        const std::string& thumbnailName) {
    return RecoverFilePair(PuzzleFilePair(folder, pictureName, thumbnailName), error);
}
