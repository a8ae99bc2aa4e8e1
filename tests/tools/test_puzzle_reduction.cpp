// The puzzle made from a picture read row by row and reduced while it is read (a JPEG scaled by
// its decoder, the other formats averaged over blocks) against the puzzle made the whole way: the
// picture decoded at full size, turned upright, cut and stretched in one go. They differ only by
// the rounding of the two-step resampling.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/bytes.h"
#include "engine/display/context.h"
#include "engine/transform/stretch.h"
#include "tests/support/test_support.h"
#include "tools/board_part.h"
#include "tools/image_io.h"
#include "tools/orientation.h"
#include "tools/pack.h"
#include "tools/puzzle_maker.h"

namespace {

using testing_support::TempDir;

// Soft gradients and waves, sharp-edged blocks and a little grain: what photos have.
RgbImage PhotoLike(int32_t width, int32_t height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            const double wave = std::sin(u * 31 + std::sin(v * 9) * 2) * std::cos(v * 23);
            const bool block = (static_cast<int>(u * 7) + static_cast<int>(v * 9)) % 5 == 0;
            const int grain = static_cast<int>((seed >> 16) % 9) - 4;
            const int value[3] = {static_cast<int>(60 + 150 * u + 30 * wave) + (block ? 60 : 0),
                                  static_cast<int>(50 + 140 * v - 35 * wave), static_cast<int>(200 - 120 * u * v) - (block ? 90 : 0)};
            for (int c = 0; c < 3; ++c) {
                const int g = value[c] + grain;
                image.rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = static_cast<uint8_t>(g < 0 ? 0 : g > 255 ? 255 : g);
            }
        }
    }
    return image;
}

std::vector<uint8_t> Jpeg(const RgbImage& image, int orientation) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);  // colour at half resolution, as cameras write it
    jpeg_start_compress(&cinfo, TRUE);
    // An Exif block with only the orientation entry, little-endian.
    std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
    PutLe32(&exif, 8);
    PutLe16(&exif, 1);
    PutLe16(&exif, 0x0112);
    PutLe16(&exif, 3);
    PutLe32(&exif, 1);
    PutLe16(&exif, static_cast<uint16_t>(orientation));
    PutLe16(&exif, 0);
    PutLe32(&exif, 0);
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&image.rgb[static_cast<size_t>(cinfo.next_scanline) * image.width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// The picture stretched to width x height by the engine, from the whole of `image`'s `part`.
RgbImage Stretched(const RgbImage& image, const PartRect& part, int32_t width, int32_t height) {
    const int32_t w = part.right - part.left, h = part.bottom - part.top;
    std::vector<uint32_t> source(static_cast<size_t>(DDStride32(w)) * h), target(static_cast<size_t>(DDStride32(width)) * height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = &image.rgb[(static_cast<size_t>(y + part.top) * image.width + x + part.left) * 3];
            source[static_cast<size_t>(y) * DDStride32(w) + x] = 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
        }
    DDSurface from{}, to{};
    from.width = w;
    from.height = h;
    from.bitsPerPixel = to.bitsPerPixel = 32;
    from.kind = to.kind = DD_KIND_ALPHA;
    from.alphaPixels = source.data();
    to.width = width;
    to.height = height;
    to.alphaPixels = target.data();
    DDRect whole{0, 0, width, height}, all{0, 0, w, h};
    EXPECT_EQ(DDStretchPixels(&from, 256, &to, &whole, &all, 0, 0, 0), 1);
    RgbImage out;
    out.width = width;
    out.height = height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = target[static_cast<size_t>(y) * DDStride32(width) + x];
            out.rgb.insert(out.rgb.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
        }
    return out;
}

RgbImage PictureFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
    RgbImage image;
    EXPECT_TRUE(DecodePictureFile(bytes, &image, &error)) << error;
    return image;
}

struct Difference {
    int most = 0;
    double mean = 0;
};

Difference Compare(const RgbImage& a, const RgbImage& b) {
    Difference d;
    EXPECT_EQ(a.rgb.size(), b.rgb.size());
    if (a.rgb.size() != b.rgb.size()) return {255, 255};
    double total = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        const int diff = std::abs(a.rgb[i] - b.rgb[i]);
        d.most = diff > d.most ? diff : d.most;
        total += diff;
    }
    d.mean = total / static_cast<double>(a.rgb.size());
    return d;
}

TEST(PuzzleReduction, MatchesThePuzzleMadeFromTheWholePictureWithinTheResamplingsRounding) {
    TempDir dir;
    const RgbImage landscape = PhotoLike(1600, 1200), portrait = PhotoLike(1200, 1600), exact = PhotoLike(1152, 1440);
    const RgbImage large = PhotoLike(4000, 3000);
    std::vector<uint8_t> png;
    std::string error;
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        cases.push_back({"landscape-" + std::to_string(orientation) + ".jpg", Jpeg(landscape, orientation)});
    }
    cases.push_back({"portrait.jpg", Jpeg(portrait, 1)});
    cases.push_back({"large.jpg", Jpeg(large, 6)});
    cases.push_back({"small.jpg", Jpeg(PhotoLike(400, 500), 1)});
    ASSERT_TRUE(EncodePng(landscape, &png, &error)) << error;
    cases.push_back({"landscape.png", png});
    ASSERT_TRUE(EncodePng(exact, &png, &error)) << error;
    cases.push_back({"twice.png", png});
    cases.push_back({"portrait.bmp", EncodeBmp(portrait)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write(c.name, c.bytes);
        // The whole way: every pixel decoded, turned, cut and stretched at once.
        RgbImage whole;
        ASSERT_TRUE(DecodeImageFile(c.bytes, &whole, &error)) << error;
        const PartRect part = CentredPart(whole.width, whole.height, kPuzzleWidth, kPuzzleHeight);
        const RgbImage expectedPuzzle = Stretched(whole, part, kPuzzleWidth, kPuzzleHeight);
        const RgbImage expectedThumbnail = Stretched(whole, part, kThumbnailWidth, kThumbnailHeight);
        const std::string folder = dir.File(c.name + ".out");
        ASSERT_TRUE(MakePuzzleFiles(dir.File(c.name), folder, &error)) << error;
        const Difference puzzle = Compare(PictureFile(folder + "/" + kPuzzlePictureName), expectedPuzzle);
        const Difference thumbnail = Compare(PictureFile(folder + "/" + kPuzzleThumbnailName), expectedThumbnail);
        std::printf("%-22s puzzle: most %3d mean %.2f   thumbnail: most %3d mean %.2f\n", c.name.c_str(), puzzle.most,
                    puzzle.mean, thumbnail.most, thumbnail.mean);
        // Away from sharp edges a step at most, on average less than one; at a sharp edge the two
        // resamplings share a pixel out a little differently.
        EXPECT_LE(puzzle.mean, 1.5);
        EXPECT_LE(thumbnail.mean, 1.5);
        EXPECT_LE(puzzle.most, 48);
        EXPECT_LE(thumbnail.most, 48);
    }
}

}  // namespace
