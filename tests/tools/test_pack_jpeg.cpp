// JPEG input of the packer: baseline, progressive and grey files, the eight EXIF orientations,
// the Exif block's two byte orders and its broken forms, and the JPEGs it refuses.
#include <gtest/gtest.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "assets/bytes.h"
#include "tests/support/test_support.h"
#include "tools/image_io.h"
#include "tools/orientation.h"
#include "tools/pack.h"
#include "tools/puzzle_maker.h"

namespace {

using testing_support::TempDir;

struct JpegOptions {
    bool progressive = false;
    bool grey = false;
    bool cmyk = false;
    std::vector<uint8_t> app1;  // written as an APP1 block when not empty
};

// A JPEG of `image` at the best quality with full-resolution colour, so that flat 8 x 8 blocks
// come back within a step or two of their colour.
std::vector<uint8_t> EncodeJpeg(const RgbImage& image, const JpegOptions& options = {}) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = options.grey ? 1 : options.cmyk ? 4 : 3;
    cinfo.in_color_space = options.grey ? JCS_GRAYSCALE : options.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    if (options.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (!options.app1.empty()) {
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, options.app1.data(), static_cast<unsigned>(options.app1.size()));
    }
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * cinfo.input_components);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* in = &image.rgb[static_cast<size_t>(cinfo.next_scanline) * image.width * 3];
        for (int32_t x = 0; x < image.width; ++x) {
            if (options.grey) row[x] = in[x * 3];
            for (int c = 0; c < cinfo.input_components && !options.grey; ++c) row[x * cinfo.input_components + c] = c < 3 ? in[x * 3 + c] : 0;
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// An Exif block holding one orientation entry, in either byte order.
std::vector<uint8_t> ExifBlock(uint16_t orientation, bool bigEndian = false, uint16_t type = 3) {
    std::vector<uint8_t> tiff;
    auto put16 = [&](uint16_t v) {
        if (bigEndian) v = static_cast<uint16_t>(v << 8 | v >> 8);
        PutLe16(&tiff, v);
    };
    auto put32 = [&](uint32_t v) {
        if (bigEndian) {
            put16(static_cast<uint16_t>(v >> 16));
            put16(static_cast<uint16_t>(v));
        } else {
            PutLe32(&tiff, v);
        }
    };
    tiff = bigEndian ? std::vector<uint8_t>{'M', 'M'} : std::vector<uint8_t>{'I', 'I'};
    put16(42);
    put32(8);  // the first directory right after the header
    put16(2);  // two entries: a resolution unit before the orientation
    put16(0x0128);
    put16(3);
    put32(1);
    put16(2);
    put16(0);
    put16(0x0112);
    put16(type);
    put32(1);
    put16(orientation);
    put16(0);
    put32(0);  // no next directory
    std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
    block.insert(block.end(), tiff.begin(), tiff.end());
    return block;
}

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour kRed{230, 20, 20}, kGreen{20, 200, 20}, kBlue{20, 20, 230};
constexpr Colour kWhite{250, 250, 250}, kBlack{5, 5, 5}, kYellow{240, 220, 10};

// A picture of 8 x 8 blocks, `grid` listing their colours row by row.
RgbImage Blocks(int columns, int rows, const std::vector<Colour>& grid) {
    RgbImage image{columns * 8, rows * 8, {}};
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Colour& c = grid[static_cast<size_t>(y / 8 * columns + x / 8)];
            uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    return image;
}

// Every pixel of each 8 x 8 block within `tolerance` of the block's colour in `grid`.
void ExpectBlocks(const RgbImage& image, int columns, int rows, const std::vector<Colour>& grid, int tolerance,
                  const std::string& what) {
    ASSERT_EQ(image.width, columns * 8) << what;
    ASSERT_EQ(image.height, rows * 8) << what;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Colour& c = grid[static_cast<size_t>(y / 8 * columns + x / 8)];
            const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            ASSERT_NEAR(p[0], c.r, tolerance) << what << " at (" << x << ", " << y << ")";
            ASSERT_NEAR(p[1], c.g, tolerance) << what << " at (" << x << ", " << y << ")";
            ASSERT_NEAR(p[2], c.b, tolerance) << what << " at (" << x << ", " << y << ")";
        }
    }
}

const std::vector<Colour> kStored = {kRed, kGreen, kBlue, kWhite, kBlack, kYellow};  // 3 x 2 blocks

TEST(PackJpeg, BaselineProgressiveAndGreyFilesDecode) {
    const RgbImage source = Blocks(3, 2, kStored);
    for (bool progressive : {false, true}) {
        RgbImage image;
        std::string error;
        JpegOptions options;
        options.progressive = progressive;
        ASSERT_TRUE(DecodeImageFile(EncodeJpeg(source, options), &image, &error)) << error;
        ExpectBlocks(image, 3, 2, kStored, 4, progressive ? "progressive" : "baseline");
    }
    RgbImage grey;
    std::string error;
    JpegOptions options;
    options.grey = true;
    ASSERT_TRUE(DecodeJpeg(EncodeJpeg(source, options), &grey, &error)) << error;
    // The red channel of each block, as grey.
    ExpectBlocks(grey, 3, 2,
                 {{230, 230, 230}, {20, 20, 20}, {20, 20, 20}, {250, 250, 250}, {5, 5, 5}, {240, 240, 240}}, 4,
                 "grey");
}

// The picture as the camera saw it, for each orientation the photo's Exif block can give: the
// stored blocks are
//   red   green blue
//   white black yellow
TEST(PackJpeg, EachExifOrientationStandsThePictureUpright) {
    const struct {
        uint16_t orientation;
        int columns, rows;
        std::vector<Colour> shown;
    } cases[] = {
        {1, 3, 2, {kRed, kGreen, kBlue, kWhite, kBlack, kYellow}},
        {2, 3, 2, {kBlue, kGreen, kRed, kYellow, kBlack, kWhite}},  // mirrored
        {3, 3, 2, {kYellow, kBlack, kWhite, kBlue, kGreen, kRed}},  // half a turn
        {4, 3, 2, {kWhite, kBlack, kYellow, kRed, kGreen, kBlue}},  // upside down
        {5, 2, 3, {kRed, kWhite, kGreen, kBlack, kBlue, kYellow}},  // transposed
        {6, 2, 3, {kWhite, kRed, kBlack, kGreen, kYellow, kBlue}},  // a quarter clockwise
        {7, 2, 3, {kYellow, kBlue, kBlack, kGreen, kWhite, kRed}},  // transverse
        {8, 2, 3, {kBlue, kYellow, kGreen, kBlack, kRed, kWhite}},  // a quarter anticlockwise
    };
    const RgbImage source = Blocks(3, 2, kStored);
    for (const auto& c : cases) {
        for (bool bigEndian : {false, true}) {
            JpegOptions options;
            options.app1 = ExifBlock(c.orientation, bigEndian);
            RgbImage image;
            std::string error;
            ASSERT_TRUE(DecodeImageFile(EncodeJpeg(source, options), &image, &error)) << error;
            ExpectBlocks(image, c.columns, c.rows, c.shown, 4,
                         "orientation " + std::to_string(c.orientation) + (bigEndian ? " MM" : " II"));
        }
    }
}

TEST(PackJpeg, ExifBlocksWithoutAUsableOrientationLeaveThePictureAsStored) {
    std::vector<uint8_t> truncated = ExifBlock(6);
    truncated.resize(6 + 8 + 2 + 12 + 4);  // ends inside the orientation entry
    std::vector<uint8_t> badMagic = ExifBlock(6);
    badMagic[6 + 2] = 43;
    std::vector<uint8_t> farDirectory = ExifBlock(6);
    farDirectory[6 + 4] = 0xF0;  // the directory offset points far past the block
    const std::string xmp = "http://ns.adobe.com/xap/1.0/";
    const struct {
        const char* what;
        std::vector<uint8_t> block;
        int orientation;
    } cases[] = {
        {"orientation 6", ExifBlock(6), 6},
        {"a value out of range", ExifBlock(9), 1},
        {"zero", ExifBlock(0), 1},
        {"the wrong type", ExifBlock(6, false, 4), 1},
        {"a block cut short", truncated, 1},
        {"no TIFF marker", badMagic, 1},
        {"a directory past the end", farDirectory, 1},
        {"just the signature", {'E', 'x', 'i', 'f', 0, 0}, 1},
        {"an XMP block", std::vector<uint8_t>(xmp.begin(), xmp.end()), 0},
        {"nothing", {}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExifOrientation(c.block.data(), c.block.size()), c.orientation) << c.what;
    }
    // An XMP block before the Exif block does not hide it.
    JpegOptions options;
    options.app1 = std::vector<uint8_t>(xmp.begin(), xmp.end());
    std::vector<uint8_t> jpeg = EncodeJpeg(Blocks(3, 2, kStored), options);
    // Put a second APP1, the Exif one, right after the first.
    const std::vector<uint8_t> exif = ExifBlock(8);
    std::vector<uint8_t> marker = {0xFF, 0xE1, static_cast<uint8_t>((exif.size() + 2) >> 8),
                                   static_cast<uint8_t>(exif.size() + 2)};
    marker.insert(marker.end(), exif.begin(), exif.end());
    size_t afterXmp = 2;
    while (!(jpeg[afterXmp] == 0xFF && jpeg[afterXmp + 1] == 0xE1)) afterXmp += 2 + (jpeg[afterXmp + 2] << 8 | jpeg[afterXmp + 3]);
    afterXmp += 2 + (jpeg[afterXmp + 2] << 8 | jpeg[afterXmp + 3]);
    jpeg.insert(jpeg.begin() + static_cast<ptrdiff_t>(afterXmp), marker.begin(), marker.end());
    RgbImage image;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(jpeg, &image, &error)) << error;
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 24);
}

// A JPEG is refused with a reason when it is cut short, declares more than it can hold, is too
// large or is CMYK; the reasons come before any row is decoded where the header tells.
TEST(PackJpeg, BrokenAndUnsupportedFilesAreRefusedWithAReason) {
    const RgbImage source = Blocks(3, 2, kStored);
    std::vector<uint8_t> cut = EncodeJpeg(source);
    cut.resize(cut.size() * 2 / 3);
    JpegOptions progressive;
    progressive.progressive = true;
    std::vector<uint8_t> cutProgressive = EncodeJpeg(source, progressive);
    cutProgressive.resize(cutProgressive.size() * 2 / 3);
    // The size fields of the frame header (after 0xFFC0 or 0xFFC2: length, precision, height, width).
    auto withSize = [](std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
        for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
            if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
                jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
                jpeg[i + 6] = static_cast<uint8_t>(height);
                jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
                jpeg[i + 8] = static_cast<uint8_t>(width);
                break;
            }
        }
        return jpeg;
    };
    JpegOptions cmyk;
    cmyk.cmyk = true;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"cut", cut, "not a readable JPEG: the file ends early"},
        {"cut progressive", cutProgressive, "not a readable JPEG: the file ends early"},
        {"just the start", {0xFF, 0xD8, 0xFF}, "not a readable JPEG"},
        {"too wide", withSize(EncodeJpeg(source), 16385, 16), "too large (16385 x 16 pixels)"},
        {"huge in a small file", withSize(EncodeJpeg(source), 9000, 9000), "far too short for the 9000 x 9000 pixels"},
        {"CMYK", EncodeJpeg(source, cmyk), "CMYK"},
    };
    for (const auto& c : cases) {
        RgbImage image;
        std::string error;
        EXPECT_FALSE(DecodeImageFile(c.bytes, &image, &error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

// A phone photo taken upright: stored sideways with orientation 6, it becomes a puzzle of the
// right way up.
TEST(PackJpeg, APhotoBecomesAPuzzleTheWayItWasTaken) {
    TempDir dir;
    JpegOptions options;
    options.app1 = ExifBlock(6);
    // Stored 5 blocks wide and 4 high; shown 4 wide and 5 high, the board's own shape. The
    // stored left column (red) becomes the shown top row.
    std::vector<Colour> grid(20, kBlue);
    for (int row = 0; row < 4; ++row) grid[static_cast<size_t>(row * 5)] = kRed;
    dir.Write("photo.jpg", EncodeJpeg(Blocks(5, 4, grid), options));
    std::string error;
    ASSERT_TRUE(MakePuzzleFiles(dir.File("photo.jpg"), dir.path(), &error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(dir.File(kPuzzlePictureName), &bytes, &error)) << error;
    RgbImage puzzle;
    ASSERT_TRUE(DecodePictureFile(bytes, &puzzle, &error)) << error;
    ASSERT_EQ(puzzle.width, kPuzzleWidth);
    // The top fifth red, the rest blue, away from the seam.
    const uint8_t* top = &puzzle.rgb[(static_cast<size_t>(40) * puzzle.width + 300) * 3];
    const uint8_t* below = &puzzle.rgb[(static_cast<size_t>(400) * puzzle.width + 300) * 3];
    EXPECT_NEAR(top[0], kRed.r, 6);
    EXPECT_NEAR(top[2], kRed.b, 6);
    EXPECT_NEAR(below[0], kBlue.r, 6);
    EXPECT_NEAR(below[2], kBlue.b, 6);
}

}  // namespace
