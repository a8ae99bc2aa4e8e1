// kamorin-pack's picture commands: packer -> game loader round trips, the PNG kinds it converts
// or refuses, BMP input, unpacking, and its error messages and exit codes.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "assets/picture_file.h"
#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "tests/support/test_support.h"
#include "tools/image_io.h"
#include "tools/pack.h"
#include "tools/row_buffer.h"

namespace {

using testing_support::TempDir;

// The seed fixes every byte, because mt19937 gives the same sequence for the same seed; each
// channel is the low byte of one draw. A failing test therefore fails on the same pixels each time
// it runs.
RgbImage RandomImage(int32_t width, int32_t height, uint32_t seed) {
    std::mt19937 random(seed);
    RgbImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height * 3; ++i) image.rgb.push_back(static_cast<uint8_t>(random()));
    return image;
}

// A PNG written through libpng's classic interface, so the tests can make every colour type and
// depth. `rows` holds the packed rows as libpng takes them.
void WritePng(const std::string& path, uint32_t width, uint32_t height, int bitDepth, int colorType,
              const std::vector<uint8_t>& rows, const std::vector<png_color>& palette = {},
              const std::vector<uint8_t>& paletteAlpha = {}, int interlace = PNG_INTERLACE_NONE) {
    // The two ASSERT-free uses of this path are the callers' job: a failed open ends only this
    // helper, since a fatal assertion returns from the function it stands in.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // An empty palette or alpha list means that no PLTE or tRNS chunk is written, so callers with
    // other colour types leave both at their defaults.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!paletteAlpha.empty())
        png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    // The row length is derived, not passed, so `rows` must hold exactly `height` rows of equal
    // length with no gaps. Two 4-bit pixels in one row are a single byte, for example.
    const size_t rowBytes = rows.size() / height;
    std::vector<png_bytep> rowPointers;
    // The row pointer type of libpng is not const, hence the cast; the pointers refer into `rows`,
    // which outlives the write.
    for (uint32_t y = 0; y < height; ++y) rowPointers.push_back(const_cast<png_bytep>(rows.data() + y * rowBytes));
    // png_write_image makes all the interlace passes itself, so the rows are handed over in plain
    // top-to-bottom order even for Adam7.
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one. After a failure the caller goes on with whatever was read.
    EXPECT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
    return bytes;
}

// Runs a command with stderr captured.
struct Outcome {
    int code;
    std::string message;
};
template <typename Command>
Outcome RunCommand(Command command, const std::string& input, const std::string& output) {
    // The capture must start before the command and be ended after it by GetCapturedStderr, as
    // googletest allows one stderr capture at a time. Calls to this helper can therefore follow
    // one another but not nest.
    testing::internal::CaptureStderr();
    int code = command(input, output);
    return {code, testing::internal::GetCapturedStderr()};
}

// The names directly inside a folder, without their path. Tests compare the whole list, so a
// temporary file left behind by a command shows up as an extra name.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // directory_iterator gives no particular order; sorting by bytes makes the list comparable
    // with a literal one, which must be written in sorted order too.
    std::sort(names.begin(), names.end());
    return names;
}

// googletest builds a new fixture for each test, so each test has its own `dir` and can count on
// seeing only the files it wrote. The display context used by LoadInGame comes from the base
// fixture.
struct PackTest : testing_support::DisplayObjectFixture {
    TempDir dir;
    // The picture as the game sees it: loaded with DDLoadBitmap, back as top-first RGB.
    RgbImage LoadInGame(const std::string& bmpName) {
        RgbImage image;
        // Callers pass a name ending in .bmp while the packed file on disk ends in .mmm, so the
        // load also depends on the loader finding the .mmm file under the .bmp name.
        DDSurface* surface = DDLoadBitmap(context.get(), bmpName.c_str());
        EXPECT_NE(surface, nullptr) << bmpName;
        // The failure is already recorded; returning here keeps the loops below from reading
        // through a null surface.
        if (surface == nullptr) return image;
        image.width = surface->width;
        image.height = surface->height;
        for (int y = 0; y < surface->height; ++y)
            for (int x = 0; x < surface->width; ++x) {
                // Rows are DDStride32(width) words apart, which must not be taken for the width
                // itself. A word holds alpha in its top byte, then red, green and blue: 0xFF0A141E
                // is pushed as 10, 20, 30.
                uint32_t word = surface->alphaPixels[y * DDStride32(surface->width) + x];
                EXPECT_EQ(word >> 24, 0xFFu) << "every pixel opaque";
                image.rgb.push_back(static_cast<uint8_t>(word >> 16));
                image.rgb.push_back(static_cast<uint8_t>(word >> 8));
                image.rgb.push_back(static_cast<uint8_t>(word));
            }
        return image;
    }
};

// Both sizes are checked before the pixels, so the index sums below rest on a matching width. The
// first difference returns from this helper only; the calling test carries on with its next step.
void ExpectSameImage(const RgbImage& got, const RgbImage& want, const std::string& what) {
    ASSERT_EQ(got.width, want.width) << what;
    ASSERT_EQ(got.height, want.height) << what;
    for (size_t i = 0; i < want.rgb.size(); ++i) {
        // Turns a byte index into a position for the message: with a width of 2, byte 7 is pixel
        // 2, which is (0, 1), and channel 1, green.
        size_t pixel = i / 3;
        ASSERT_EQ(got.rgb[i], want.rgb[i]) << what << ": pixel (" << pixel % want.width << ", " << pixel / want.width
                                           << ") channel " << i % 3;
    }
}

// ---- round trips ----------------------------------------------------------------------------

TEST_F(PackTest, EncodedPicturesLoadInTheGameAsTheSourcePixels) {
    // odd and even widths, each padding length 0..3 of the file's rows
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {2, 3}, {3, 2}, {4, 4}, {5, 3}, {6, 2}, {7, 5}, {180, 3}};
    // At three bytes a pixel, widths 1, 2, 3 and 4 give rows of 3, 6, 9 and 12 bytes, which need
    // 1, 2, 3 and 0 bytes of padding to reach a multiple of four.
    for (auto [w, h] : sizes) {
        RgbImage source = RandomImage(w, h, static_cast<uint32_t>(w * 100 + h));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(EncodePictureFile(source, &bytes, &error)) << error;
        // Each size overwrites the same file, so the surface must be loaded from disk afresh and
        // not found again by name; a stale one would fail on its size.
        dir.Write("round.mmm", bytes);
        ExpectSameImage(LoadInGame(dir.File("round.bmp")), source, std::to_string(w) + " x " + std::to_string(h));
    }
}

TEST_F(PackTest, PackCommandFromPngAndBmpThenUnpack) {
    // Rows of 27 and 30 bytes, so the padding differs between the two rounds, by one and two
    // bytes.
    for (int32_t width : {9, 10}) {
        RgbImage source = RandomImage(width, 7, static_cast<uint32_t>(width));
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(EncodePng(source, &png, &error)) << error;
        dir.Write("in.png", png);
        dir.Write("in.bmp", EncodeBmp(source));
        // From the second run on, out.mmm and back.png already exist, so the loop also shows that
        // both commands accept an existing regular file as output.
        for (const char* input : {"in.png", "in.bmp"}) {
            Outcome packed = RunCommand(PackPictureCommand, dir.File(input), dir.File("out.mmm"));
            ASSERT_EQ(packed.code, 0) << packed.message;
            ExpectSameImage(LoadInGame(dir.File("out.bmp")), source, input);

            // The packed file goes back to PNG and is compared with the source itself, so an error
            // that packing and unpacking share cannot hide: the game's loader has checked the same
            // file just above.
            Outcome unpacked = RunCommand(UnpackPictureCommand, dir.File("out.mmm"), dir.File("back.png"));
            ASSERT_EQ(unpacked.code, 0) << unpacked.message;
            RgbImage back;
            ASSERT_TRUE(DecodePng(ReadFile(dir.File("back.png")), &back, &error)) << error;
            ExpectSameImage(back, source, std::string(input) + " unpacked");
        }
    }
}

TEST(PackBmp, TopDownBmpReadsTheSameAsBottomUp) {
    RgbImage source = RandomImage(3, 4, 7);
    // EncodeBmp writes the bottom row first, behind 54 bytes of headers: 14 for the file header
    // and 40 for the picture header.
    std::vector<uint8_t> bmp = EncodeBmp(source);
    // Flip to top-down: negative height, rows in reverse order.
    std::vector<uint8_t> topDown(bmp.begin(), bmp.begin() + 54);
    // The height is the signed 32-bit field at offset 22, and a negative value marks a file whose
    // first stored row is the top one. memcpy is used because offset 22 is not aligned for an
    // int32_t.
    int32_t negative = -4;
    std::memcpy(topDown.data() + 22, &negative, 4);
    // Three pixels take 9 bytes, padded to 12.
    const size_t stride = 12;
    // Stored row 3 is the top of the picture, so it is copied first: bytes 90 to 101 of the source
    // file, then 78 to 89, and so on down to 54. Padding moves along with its row.
    for (int r = 3; r >= 0; --r) topDown.insert(topDown.end(), bmp.begin() + 54 + r * stride, bmp.begin() + 54 + (r + 1) * stride);
    RgbImage got;
    std::string error;
    ASSERT_TRUE(DecodeBmp(topDown, &got, &error)) << error;
    ExpectSameImage(got, source, "top-down");
}

// ---- PNG kinds --------------------------------------------------------------------------------

TEST_F(PackTest, OtherPngKindsAreConvertedToRgb) {
    const std::vector<uint8_t> expected = {10, 20, 30, 200, 100, 0};  // two pixels, RGB
    // Pixels are packed from the high bits down. In the 1-bit case 0x40 is the bits 0, 1, giving
    // black and white; in the 4-bit case 0x10 is index 1, then index 0, which picks the second
    // palette entry first. The 16-bit samples repeat their byte (10, 10 is 2570, or 10 x 257), so
    // dropping the low byte and scaling both give 10. Alpha is accepted where it is 255
    // throughout.
    const struct {
        const char* kind;
        int bitDepth, colorType;
        std::vector<uint8_t> rows;
        std::vector<png_color> palette;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"grey", 8, PNG_COLOR_TYPE_GRAY, {7, 250}, {}, {7, 7, 7, 250, 250, 250}},
        {"grey 1-bit", 1, PNG_COLOR_TYPE_GRAY, {0x40}, {}, {0, 0, 0, 255, 255, 255}},
        {"palette", 8, PNG_COLOR_TYPE_PALETTE, {1, 0}, {{200, 100, 0}, {10, 20, 30}}, expected},
        {"palette 4-bit", 4, PNG_COLOR_TYPE_PALETTE, {0x10}, {{200, 100, 0}, {10, 20, 30}}, expected},
        {"16-bit RGB", 16, PNG_COLOR_TYPE_RGB, {10, 10, 20, 20, 30, 30, 200, 200, 100, 100, 0, 0}, {}, expected},
        {"opaque RGBA", 8, PNG_COLOR_TYPE_RGB_ALPHA, {10, 20, 30, 255, 200, 100, 0, 255}, {}, expected},
        {"opaque grey with alpha", 8, PNG_COLOR_TYPE_GRAY_ALPHA, {7, 255, 250, 255}, {}, {7, 7, 7, 250, 250, 250}},
    };
    for (const auto& c : cases) {
        // Every case is a picture of two pixels in one row, so `rows` is a single packed row
        // whatever the depth.
        WritePng(dir.File("kind.png"), 2, 1, c.bitDepth, c.colorType, c.rows, c.palette);
        Outcome packed = RunCommand(PackPictureCommand, dir.File("kind.png"), dir.File("kind.mmm"));
        ASSERT_EQ(packed.code, 0) << c.kind << ": " << packed.message;
        RgbImage want{2, 1, c.expected};
        ExpectSameImage(LoadInGame(dir.File("kind.bmp")), want, c.kind);
    }
}

TEST_F(PackTest, InterlacedPngsReadWhole) {
    // Neither 11 nor 9 is a multiple of 8, so the 8 x 8 pattern of Adam7 is cut off at the right
    // and at the bottom.
    RgbImage source = RandomImage(11, 9, 77);
    WritePng(dir.File("interlaced.png"), 11, 9, 8, PNG_COLOR_TYPE_RGB, source.rgb, {}, {}, PNG_INTERLACE_ADAM7);
    Outcome packed = RunCommand(PackPictureCommand, dir.File("interlaced.png"), dir.File("interlaced.mmm"));
    ASSERT_EQ(packed.code, 0) << packed.message;
    ExpectSameImage(LoadInGame(dir.File("interlaced.bmp")), source, "interlaced");
}

// Each pass of an interlaced file is read as a small picture of its own; sizes below 8 leave some
// passes empty, and every pixel must still land in its place.
TEST(PackPngInterlace, EveryPassLandsWhereItBelongs) {
    // A width of 1 leaves out passes 2, 4 and 6, which start at columns 4, 2 and 1; a height of 1
    // leaves out passes 3, 5 and 7, which start at rows 4, 2 and 1. The 1 x 1 picture has pass 1
    // alone.
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 3}, {5, 5}, {8, 8}, {17, 4}, {33, 20}};
    for (auto [w, h] : sizes) {
        // The source is handed to WritePng in normal row order, so any difference after decoding
        // comes from how the passes were put together.
        RgbImage source = RandomImage(static_cast<int32_t>(w), static_cast<int32_t>(h), w * 31 + h);
        TempDir dir;
        WritePng(dir.File("i.png"), w, h, 8, PNG_COLOR_TYPE_RGB, source.rgb, {}, {}, PNG_INTERLACE_ADAM7);
        RgbImage got;
        std::string error;
        ASSERT_TRUE(DecodePng(ReadFile(dir.File("i.png")), &got, &error)) << error;
        ExpectSameImage(got, source, std::to_string(w) + " x " + std::to_string(h) + " interlaced");
    }
    // A palette picture interlaced, and one whose only transparent pixel comes in the last pass.
    TempDir dir;
    const std::vector<png_color> palette = {{10, 20, 30}, {200, 100, 0}};
    // Pixel (0, 0) comes in pass 1, (1, 0) in pass 6 and the lower row in pass 7, so the indices
    // are spread over three passes and must be looked up in each.
    const std::vector<uint8_t> rows = {0, 1, 1, 0};  // 2 x 2
    WritePng(dir.File("p.png"), 2, 2, 8, PNG_COLOR_TYPE_PALETTE, rows, palette, {}, PNG_INTERLACE_ADAM7);
    RgbImage got;
    std::string error;
    ASSERT_TRUE(DecodePng(ReadFile(dir.File("p.png")), &got, &error)) << error;
    ExpectSameImage(got, RgbImage{2, 2, {10, 20, 30, 200, 100, 0, 200, 100, 0, 10, 20, 30}}, "interlaced palette");
    // All sixteen pixels start as opaque white, so the one alpha byte changed next is the only
    // reason to refuse the picture.
    std::vector<uint8_t> rgba(4 * 4 * 4, 255);
    // Pixel 1 x 4 + 1 = 5, byte 5 x 4 + 3 = 23. Odd rows belong to pass 7, so a decoder that
    // stopped looking at alpha after an earlier pass would accept this file.
    rgba[(1 * 4 + 1) * 4 + 3] = 0;  // pixel (1, 1): Adam7's seventh pass
    WritePng(dir.File("a.png"), 4, 4, 8, PNG_COLOR_TYPE_RGB_ALPHA, rgba, {}, {}, PNG_INTERLACE_ADAM7);
    EXPECT_FALSE(DecodePng(ReadFile(dir.File("a.png")), &got, &error));
    EXPECT_NE(error.find("an RGBA picture with transparent pixels"), std::string::npos) << error;
}

TEST_F(PackTest, PngsWithTransparentPixelsAreRefusedNamingTheirKind) {
    // Any alpha below 255 counts, not just 0: the RGBA case has 128 in its second pixel. The grey
    // case is transparent in its first pixel, and the palette case through entry 1, which its
    // second pixel uses.
    const struct {
        const char* kind;
        int colorType;
        std::vector<uint8_t> rows;
        std::vector<png_color> palette;
        std::vector<uint8_t> paletteAlpha;
    } cases[] = {
        {"an RGBA picture", PNG_COLOR_TYPE_RGB_ALPHA, {1, 2, 3, 255, 4, 5, 6, 128}, {}, {}},
        {"a grey-and-alpha picture", PNG_COLOR_TYPE_GRAY_ALPHA, {9, 0, 9, 255}, {}, {}},
        {"a palette picture", PNG_COLOR_TYPE_PALETTE, {0, 1}, {{1, 2, 3}, {4, 5, 6}}, {255, 0}},
    };
    for (const auto& c : cases) {
        WritePng(dir.File("alpha.png"), 2, 1, 8, c.colorType, c.rows, c.palette, c.paletteAlpha);
        Outcome packed = RunCommand(PackPictureCommand, dir.File("alpha.png"), dir.File("alpha.mmm"));
        EXPECT_EQ(packed.code, 1) << c.kind;
        // The kind is part of the expected text, so each colour type must be named by its own
        // words and not by a general message.
        EXPECT_NE(packed.message.find(std::string("unsupported PNG: ") + c.kind + " with transparent pixels"),
                  std::string::npos)
            << packed.message;
        // Guards the wording: a kind that already ended in "transparency" would make the sentence
        // say it twice.
        EXPECT_EQ(packed.message.find("transparency with transparent"), std::string::npos) << packed.message;
        EXPECT_FALSE(std::filesystem::exists(dir.File("alpha.mmm")));
    }
}

// ---- errors and exit codes --------------------------------------------------------------------

TEST_F(PackTest, BadInputsExitWithOneAndSayWhy) {
    // The name says PNG but the content is plain text, and the expected message shows that the
    // content decides what a file is.
    dir.Write("text.png", {'h', 'e', 'l', 'l', 'o'});
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(RandomImage(4, 4, 1), &png, &error));
    // Half the file keeps the PNG signature, so it is still taken for a PNG and fails later, while
    // it is being read.
    png.resize(png.size() / 2);
    dir.Write("cut.png", png);
    RgbImage small = RandomImage(2, 2, 3);
    std::vector<uint8_t> bmp8 = EncodeBmp(small);
    // Offset 28 is the low byte of the bits-per-pixel field, changed from 24 to 8; the rest of the
    // file stays as it was.
    bmp8[28] = 8;
    dir.Write("eight.bmp", bmp8);
    std::vector<uint8_t> rle = EncodeBmp(small);
    // Offset 30 is the low byte of the compression field, where 0 means plain rows; 1 declares
    // run-length coding.
    rle[30] = 1;
    dir.Write("rle.bmp", rle);
    std::vector<uint8_t> shortBmp = EncodeBmp(small);
    // Two pixels make a 6-byte row padded to 8, so the file is 54 + 16 = 70 bytes; at 67 the last
    // row is incomplete.
    shortBmp.resize(shortBmp.size() - 3);
    dir.Write("short.bmp", shortBmp);
    // This picture and the tall one are complete, valid PNGs, so their size is the only ground for
    // refusing them.
    ASSERT_TRUE(EncodePng(RandomImage(32768, 1, 5), &png, &error));
    dir.Write("wide.png", png);
    ASSERT_TRUE(EncodePng(RandomImage(1, 40000, 5), &png, &error));
    dir.Write("tall.png", png);

    const struct {
        const char* input;
        const char* says;
    } cases[] = {
        {"missing.png", "cannot read"},
        {"text.png", "not a PNG, JPEG or BMP picture"},
        {"cut.png", "not a readable PNG"},
        {"eight.bmp", "8 bits per pixel"},
        {"rle.bmp", "compressed"},
        {"short.bmp", "ends before its pixel rows"},
        {"wide.png", "too large (32768 x 1 pixels)"},
        {"tall.png", "too large (1 x 40000 pixels)"},
    };
    for (const auto& c : cases) {
        Outcome packed = RunCommand(PackPictureCommand, dir.File(c.input), dir.File("out.mmm"));
        EXPECT_EQ(packed.code, 1) << c.input;
        // The message has to name the file as well as the reason.
        EXPECT_NE(packed.message.find(c.input), std::string::npos) << packed.message;
        EXPECT_NE(packed.message.find(c.says), std::string::npos) << c.input << ": " << packed.message;
        // All cases share one output name, and none may create it, so the check stays meaningful
        // from case to case.
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.mmm"))) << c.input;
    }
}

TEST_F(PackTest, AnOutputThatCannotBeWrittenExitsWithTwoAndLeavesNothing) {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(RandomImage(3, 3, 9), &png, &error));
    dir.Write("in.png", png);
    // A missing folder fails at the temporary file; a folder where the file should go is
    // refused before anything is written.
    std::filesystem::create_directory(dir.File("taken"));
    const struct {
        std::string output;
        const char* says;
    } outputs[] = {{dir.File("no/such/folder/out.mmm"), "cannot write"}, {dir.File("taken"), "it is a folder"}};
    for (const auto& c : outputs) {
        Outcome packed = RunCommand(PackPictureCommand, dir.File("in.png"), c.output);
        // Exit code 2 stands for trouble with the output, 1 for trouble with the input; here the
        // input is good.
        EXPECT_EQ(packed.code, 2) << c.output;
        EXPECT_NE(packed.message.find(c.says), std::string::npos) << packed.message;
    }
    EXPECT_TRUE(FolderEntries(dir.File("taken")).empty());
    // The exact list shows two things: no temporary file stays beside the input, and the missing
    // folders of the first case were not created.
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"in.png", "taken"}));

    // A failed run leaves an existing picture as it was.
    Outcome first = RunCommand(PackPictureCommand, dir.File("in.png"), dir.File("out.mmm"));
    ASSERT_EQ(first.code, 0) << first.message;
    // Taken after a successful run, to compare with the file once a later run has failed on the
    // same output path.
    const std::vector<uint8_t> before = ReadFile(dir.File("out.mmm"));
    // Twenty bytes hold the 8-byte signature, the length and name of the first chunk and its width
    // field, so the file is known as a PNG but ends inside its header.
    dir.Write("broken.png", std::vector<uint8_t>(png.begin(), png.begin() + 20));
    Outcome second = RunCommand(PackPictureCommand, dir.File("broken.png"), dir.File("out.mmm"));
    EXPECT_EQ(second.code, 1);
    EXPECT_EQ(ReadFile(dir.File("out.mmm")), before);
    // The list is the same as before plus the files this test made, so the failed second run left
    // no temporary file.
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"broken.png", "in.png", "out.mmm", "taken"}));
}

TEST_F(PackTest, UnpackRefusesWhatItCannotTurnBack) {
    // After the two letters come width 2, height 1 and depth 8, each as two bytes with the low one
    // first. The refusal expected below is for the depth.
    std::vector<uint8_t> eight = {'K', 'M', 2, 0, 1, 0, 8, 0};
    eight.resize(8 + 1024 + 4, 0);
    dir.Write("eight.mmm", eight);
    std::vector<uint8_t> picture;
    std::string error;
    ASSERT_TRUE(EncodePictureFile(RandomImage(5, 4, 2), &picture, &error));
    // One missing byte is enough: the reader must compare the length with what the header
    // declares.
    picture.pop_back();
    dir.Write("cut.mmm", picture);
    // Three bytes cannot hold the header, so the length has to be checked before any field is
    // read.
    dir.Write("tiny.mmm", {'K', 'M', 1});
    // The width bytes 0xFF 0xFF are a signed 16-bit -1, and the message must show it as such. Read
    // as unsigned they would be 65535, and the picture would not count as empty.
    std::vector<uint8_t> negative = {'K', 'M', 0xFF, 0xFF, 1, 0, 24, 0, 0, 0, 0, 0};
    dir.Write("negative.mmm", negative);
    const struct {
        const char* input;
        const char* says;
    } cases[] = {
        {"eight.mmm", "8-bit picture"},
        {"cut.mmm", "ends before its pixel rows"},
        {"tiny.mmm", "8-byte header"},
        {"negative.mmm", "empty (-1 x 1 pixels)"},
        {"absent.mmm", "cannot read"},
    };
    for (const auto& c : cases) {
        Outcome unpacked = RunCommand(UnpackPictureCommand, dir.File(c.input), dir.File("out.png"));
        EXPECT_EQ(unpacked.code, 1) << c.input;
        EXPECT_NE(unpacked.message.find(c.says), std::string::npos) << c.input << ": " << unpacked.message;
        // No case may write a picture, so the shared output name must stay unused through the
        // whole loop.
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.png")));
    }
}

// A chunk of the PNG format: length, name, data and the CRC of name and data.
std::vector<uint8_t> PngChunk(const char* name, const std::vector<uint8_t>& data, uint32_t claimedLength = 0) {
    // Zero for claimedLength means the true length. Any other value goes into the length field
    // while the data stays as given, which is how a test builds a chunk that promises more than it
    // holds.
    const uint32_t length = claimedLength != 0 ? claimedLength : static_cast<uint32_t>(data.size());
    std::vector<uint8_t> chunk;
    // PNG numbers have the high byte first: a length of 10 becomes 0, 0, 0, 10.
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(length >> shift));
    for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<uint8_t>(name[i]));
    for (uint8_t byte : data) chunk.push_back(byte);
    uint32_t crc = 0xFFFFFFFFu;
    // Starts at 4 to leave out the length field, which the CRC does not cover. A false claimed
    // length therefore does not alter the CRC.
    for (size_t i = 4; i < chunk.size(); ++i) {
        crc ^= chunk[i];
        // One step of the bit-by-bit CRC-32, low bit first. 0u - (crc & 1) is all ones when the
        // low bit is set and zero when it is not, so the polynomial is applied only for a set bit,
        // without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(crc >> shift));
    return chunk;
}

// Chunks that say nothing about the pixels are skipped unread: real ones change nothing, and one
// that claims two gigabytes in a file of a few hundred bytes is only a file that ends early (the
// fuzzer's finding: libpng set aside the claimed size first).
TEST(PackPng, ChunksBesideThePixelsAreSkippedUnread) {
    const RgbImage source = RandomImage(3, 2, 8);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(source, &png, &error));
    // The IHDR chunk is 4 bytes of length, 4 of name, 13 of data and 4 of CRC, 25 in all. It must
    // stay first in a PNG, so the extra chunk can go in no earlier than here.
    const size_t afterHeader = 8 + 25;  // the signature and the IHDR chunk
    // Builds the PNG with one more chunk behind IHDR. With cutThere the file ends after that
    // chunk, so neither the pixels nor the end chunk follow.
    auto withChunk = [&](const std::vector<uint8_t>& chunk, bool cutThere) {
        std::vector<uint8_t> bytes;
        bytes.reserve(png.size() + chunk.size());
        bytes.insert(bytes.end(), png.begin(), png.begin() + afterHeader);
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        if (!cutThere) bytes.insert(bytes.end(), png.begin() + afterHeader, png.end());
        return bytes;
    };
    // The same ten bytes serve under every chunk name; the result must not depend on them, since
    // the decoder is meant to pass over them.
    const std::vector<uint8_t> junk = {'k', 'e', 'y', 0, 0, 0x78, 0x9C, 1, 2, 3};
    // A small first letter marks a chunk as ancillary, one that a reader may ignore; all these
    // names have it. An unknown chunk with a capital there could not be skipped.
    for (const char* name : {"tEXt", "zTXt", "iTXt", "iCCP", "gAMA", "sPLT", "eXIf", "prVt"}) {
        RgbImage image;
        ASSERT_TRUE(DecodePng(withChunk(PngChunk(name, junk), false), &image, &error)) << name << ": " << error;
        ExpectSameImage(image, source, name);
        // The claimed length is below 2147483647, the largest that PNG allows, so the length
        // itself is legal and the refusal has to come from the file running out.
        EXPECT_FALSE(DecodePng(withChunk(PngChunk(name, junk, 2030055973u), true), &image, &error)) << name;
        EXPECT_NE(error.find("the file ends early"), std::string::npos) << name << ": " << error;
    }
}

// Inputs that are not files are refused before they are opened (a FIFO would block the open).
TEST_F(PackTest, InputsThatAreNotFilesExitWithOne) {
    std::filesystem::create_directory(dir.File("folder.png"));
    const struct {
        std::string input;
        const char* says;
    } cases[] = {{dir.File("folder.png"), "is a folder"}, {"/dev/null", "is a device"}};
    for (const auto& c : cases) {
        // All four commands must share one function type for this list to compile, and all four
        // must make the same check of their input.
        for (auto command : {PackPictureCommand, PackPuzzleCommand, PackSoundCommand, UnpackCommand}) {
            Outcome packed = RunCommand(command, c.input, dir.File("out"));
            EXPECT_EQ(packed.code, 1) << c.input;
            EXPECT_NE(packed.message.find(c.says), std::string::npos) << packed.message;
        }
    }
    // Covers all eight runs at once: no "out" and no temporary file was created by any of them.
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"folder.png"}));
}

// The output is never the input, a link or anything but a regular file; refusing it writes
// nothing and leaves what is there as it was.
TEST_F(PackTest, OutputsThatMustNotBeReplacedExitWithTwo) {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(RandomImage(3, 3, 4), &png, &error));
    dir.Write("in.png", png);
    dir.Write("other.mmm", {1, 2, 3});
    // A hard link is the same file under another name, so comparing paths would miss it; the two
    // must be recognised as one file. The "/./" path below is a second spelling of the input.
    std::filesystem::create_hard_link(dir.File("in.png"), dir.File("hard.png"));
    std::filesystem::create_symlink(dir.File("other.mmm"), dir.File("link.mmm"));
    // The target does not exist, so a check that follows links would report nothing there. The
    // link itself has to be looked at.
    std::filesystem::create_symlink(dir.File("nowhere.mmm"), dir.File("dangling.mmm"));
    const struct {
        std::string output;
        const char* says;
    } cases[] = {
        {dir.File("in.png"), "is the input file"},
        {dir.path() + "/./in.png", "is the input file"},
        {dir.File("hard.png"), "is the input file"},
        {dir.File("link.mmm"), "is a symbolic link"},
        {dir.File("dangling.mmm"), "is a symbolic link"},
        {"/dev/null", "is a device"},
    };
    for (const auto& c : cases) {
        Outcome packed = RunCommand(PackPictureCommand, dir.File("in.png"), c.output);
        // The input is good in every case, so each refusal must carry the code for the output.
        EXPECT_EQ(packed.code, 2) << c.output;
        EXPECT_NE(packed.message.find(c.says), std::string::npos) << c.output << ": " << packed.message;
    }
    // Read back after all the cases, including the three that name the input by different paths.
    EXPECT_EQ(ReadFile(dir.File("in.png")), png);
    EXPECT_EQ(ReadFile(dir.File("other.mmm")), (std::vector<uint8_t>{1, 2, 3}));
    // The link must neither be written through, which the bytes of other.mmm show, nor be replaced
    // by a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.mmm")));
    // nowhere.mmm is absent from the list, so nothing was created through the dangling link
    // either.
    EXPECT_EQ(FolderEntries(dir.path()),
              (std::vector<std::string>{"dangling.mmm", "hard.png", "in.png", "link.mmm", "other.mmm"}));
}

// A file written piece by piece: a piece that cannot be written stops the picture there, and the
// half-made file goes; what stood at the path before is kept.
TEST_F(PackTest, AStreamedWriteThatFailsLeavesTheOldFile) {
    const RgbImage image = RandomImage(5, 4, 3);
    std::vector<uint8_t> whole, pieces;
    std::string error;
    ASSERT_TRUE(EncodePictureFile(image, &whole, &error));
    int calls = 0;
    // The sink accepts two pieces and refuses the third, so the picture has to be given out in at
    // least three pieces for this test to hold.
    EXPECT_FALSE(PutPictureFile(image, [&](const uint8_t* piece, size_t size) {
        if (++calls == 3) return false;
        pieces.insert(pieces.end(), piece, piece + size);
        return true;
    }));
    // Exactly three calls: after a refusal the sink must not be called again.
    EXPECT_EQ(calls, 3);
    // What was accepted must be the beginning of the whole encoding, so the pieces come in file
    // order with no gaps.
    EXPECT_EQ(pieces, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(pieces.size())));

    dir.Write("kept.mmm", {7, 7, 7});
    // The writer first puts 8 bytes successfully and then fails on a picture of 0 x 0, so the
    // failure comes when output has already begun.
    EXPECT_FALSE(WriteFileAtomically(
        dir.File("kept.mmm"),
        [&](const ByteSink& put) { return put(whole.data(), 8) && PutPictureFile(RgbImage{0, 0, {}}, put); }, &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(dir.File("kept.mmm")), (std::vector<uint8_t>{7, 7, 7}));
    // Only the old file is left, so the half-written one has been removed.
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"kept.mmm"}));
    // The same path with a good picture: now the old file is replaced, and the streamed bytes
    // equal those encoded in one go.
    ASSERT_TRUE(WriteFileAtomically(dir.File("kept.mmm"), [&](const ByteSink& put) { return PutPictureFile(image, put); },
                                    &error))
        << error;
    EXPECT_EQ(ReadFile(dir.File("kept.mmm")), whole);
}

// The temporary name has a fixed length, so the longest legal names work.
TEST_F(PackTest, TheLongestFileNamesCanBeWritten) {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(RandomImage(2, 2, 6), &png, &error));
    dir.Write("in.png", png);
    // 255 bytes is the usual limit for a file name on Linux. A temporary name made by adding to
    // the target's name would exceed it at 255, and at 244 with more than 11 added characters.
    for (size_t length : {244, 255}) {
        // The length includes the ending: 251 letters and ".mmm" make 255.
        const std::string name = std::string(length - 4, 'n') + ".mmm";
        Outcome packed = RunCommand(PackPictureCommand, dir.File("in.png"), dir.File(name));
        EXPECT_EQ(packed.code, 0) << length << ": " << packed.message;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.File(name))) << length;
    }
}

// The packer reads pictures up to 16384 pixels a side; a larger one is refused from its header,
// whatever follows it.
TEST(PackLimits, PicturesOver16384ASideAreRefusedFromTheirHeader) {
    TempDir dir;
    std::vector<uint8_t> png;
    std::string error;
    // Exactly 16384 is still accepted; the next picture, one pixel taller, is the first size to be
    // refused.
    ASSERT_TRUE(EncodePng(RandomImage(16384, 1, 2), &png, &error));
    RgbImage image;
    EXPECT_TRUE(DecodeImageFile(png, &image, &error)) << error;
    ASSERT_TRUE(EncodePng(RandomImage(1, 16385, 2), &png, &error));
    // The size stands within the first 33 bytes, the signature and IHDR, so 100 bytes are plenty
    // to read it from.
    png.resize(100);  // the rows are cut off: only the header is there
    EXPECT_FALSE(DecodeImageFile(png, &image, &error));
    EXPECT_NE(error.find("too large (1 x 16385 pixels)"), std::string::npos) << error;
    // Offsets 18 and 19 are the low bytes of the width, low one first, so 0x01 and 0x40 give
    // 0x4001, or 16385. The size must be judged before the file's length, or the message would be
    // about missing rows.
    std::vector<uint8_t> bmp = EncodeBmp(RandomImage(1, 1, 2));
    bmp[18] = 0x01;
    bmp[19] = 0x40;  // 16385 wide, one pixel of rows present
    EXPECT_FALSE(DecodeImageFile(bmp, &image, &error));
    EXPECT_NE(error.find("too large (16385 x 1 pixels)"), std::string::npos) << error;
}

// A BMP cut inside its headers says which header it ends in; an unknown header size is named as
// such.
TEST(PackBmp, ShortAndUnknownHeadersSayWhatIsWrong) {
    std::vector<uint8_t> bmp = EncodeBmp(RandomImage(2, 2, 1));
    std::vector<uint8_t> odd = bmp;
    // Offset 14 begins the picture header with its own size, normally 40.
    odd[14] = 20;
    // At 30 bytes the size field at offsets 14 to 17 is there and says 40, so the message can name
    // that header. At 16 bytes the field itself is cut, so the file counts as ending in the part
    // before it.
    const struct {
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {std::vector<uint8_t>(bmp.begin(), bmp.begin() + 30), "ends inside its 40-byte picture header (30 bytes in all)"},
        {std::vector<uint8_t>(bmp.begin(), bmp.begin() + 16), "ends inside its file header (16 bytes in all)"},
        {odd, "unsupported BMP: a picture header of 20 bytes"},
    };
    for (const auto& c : cases) {
        RgbImage image;
        std::string error;
        EXPECT_FALSE(DecodeBmp(c.bytes, &image, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// The readers' rows: a file that declares 16384 rows of 16384 pixels and delivers ten costs the
// room of a few rows, not the 768 MiB it declares; a full buffer stops at the declared size.
TEST(PackLimits, RowsTakeRoomAsTheyArrive) {
    // 49152 bytes a row; the buffer below is told to expect 16384 of them.
    const size_t rowBytes = 16384 * 3;
    RowBuffer rows(rowBytes, 16384);
    for (int i = 0; i < 10; ++i) {
        uint8_t* row = rows.NextRow();
        ASSERT_NE(row, nullptr);
        // A new row must come zeroed at both ends. The value written to row[0] afterwards makes
        // this check fail if NextRow hands out a used row again.
        EXPECT_EQ(row[0], 0);
        EXPECT_EQ(row[rowBytes - 1], 0);
        row[0] = static_cast<uint8_t>(i);
    }
    // Room for twenty rows at most after ten were taken, which leaves space for a buffer that
    // grows by doubling.
    EXPECT_LE(rows.capacity(), 2 * 10 * rowBytes);
    EXPECT_FALSE(rows.complete());
    RowBuffer small(10, 5);
    for (int i = 0; i < 5; ++i) ASSERT_NE(small.NextRow(), nullptr);
    // Once the declared five rows are out, a further request gives null and does not grow the
    // buffer.
    EXPECT_EQ(small.NextRow(), nullptr);
    EXPECT_TRUE(small.complete());
    // Exactly 10 x 5 bytes: growth has to stop at the declared size even where doubling would
    // overshoot it.
    EXPECT_EQ(small.capacity(), 50u);
    EXPECT_EQ(small.Take().size(), 50u);
}

TEST(PackLimits, ThePackerMakesOnlyPicturesTheLoaderAccepts) {
    // An empty string means that the size is acceptable; anything else is the reason against it.
    // 32767 is the largest value of a signed 16-bit field, so 32768 cannot be stored.
    EXPECT_EQ(PictureSizeProblem(32767, 1), "");
    EXPECT_EQ(PictureSizeProblem(1, 32767), "");
    EXPECT_EQ(PictureSizeProblem(9000, 9000), "");
    EXPECT_NE(PictureSizeProblem(32767, 32767), "");  // fits the fields, not the loader's limit
    EXPECT_NE(PictureSizeProblem(32768, 1), "");
    EXPECT_NE(PictureSizeProblem(0, 5), "");
    // Ties the accepted 9000 x 9000 to the loader's own constant: a 24-bit row is 27000 bytes,
    // already a multiple of four, so the rows take 243,000,000 bytes together.
    int64_t largest = 9000;
    EXPECT_LE(largest * DDDibFileRowBytes(9000, 24), kDibMaxRowBytes);
}

}  // namespace
