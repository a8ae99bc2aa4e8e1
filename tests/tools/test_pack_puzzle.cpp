// kamorin-pack puzzle: any picture into the board's picture and its thumbnail, cut to the
// board's shape around its centre and resized by area averaging.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/image_io.h"
#include "tools/pack.h"
#include "tools/puzzle_maker.h"

namespace {

using testing_support::TempDir;

// Builds flat-coloured pictures in memory, saves them as PNG files in a temporary folder, runs the
// puzzle maker on them and compares the pixels it wrote. Solid and Paint prepare the input,
// WritePng puts it on disk, and ReadPicture with AllPixels judge the result, so encoding, cut,
// resize and decoding are exercised in one pass. The command tests look at exit codes, while the
// MakePuzzleFiles tests look at the returned result, the message and the flag that tells a refused
// picture from a refused folder.
RgbImage Solid(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
        image.rgb[i] = r;
        image.rgb[i + 1] = g;
        image.rgb[i + 2] = b;
    }
    return image;
}

// Fills a half-open rectangle: right and bottom are the first column and row left alone. Nothing
// is clipped, so the rectangle has to lie inside the image.
void Paint(RgbImage* image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t r, uint8_t g, uint8_t b) {
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            uint8_t* p = &image->rgb[(static_cast<size_t>(y) * image->width + x) * 3];
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }
}

// ASSERT_TRUE returns from this helper alone: after a failed encode no file is written and the
// calling test goes on.
void WritePng(const TempDir& dir, const std::string& name, const RgbImage& image) {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(image, &png, &error)) << error;
    dir.Write(name, png);
}

// Uses EXPECT_TRUE because the ASSERT macros cannot return from a function that has a result.
// After a failure the caller still gets an image, possibly an empty one.
RgbImage ReadPicture(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
    RgbImage image;
    EXPECT_TRUE(DecodePictureFile(bytes, &image, &error)) << error;
    return image;
}

bool AllPixels(const RgbImage& image, uint8_t r, uint8_t g, uint8_t b) {
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
        if (image.rgb[i] != r || image.rgb[i + 1] != g || image.rgb[i + 2] != b) return false;
    }
    // An empty image fails here; the loop finds nothing to object to in it, and an unread picture
    // would pass.
    return !image.rgb.empty();
}

TEST(PackPuzzle, WidePictureKeepsItsCentredPartAtTheGameSizes) {
    platform::headless::Reset();
    TempDir dir;
    // 200 x 100: the centred part of the board's shape (4 : 5) is 80 x 100, x 60..139. Green
    // there, red around it: only green may come out.
    RgbImage wide = Solid(200, 100, 255, 0, 0);
    Paint(&wide, 60, 0, 140, 100, 0, 200, 0);
    WritePng(dir, "wide.png", wide);
    ASSERT_EQ(PackPuzzleCommand(dir.File("wide.png"), dir.path()), 0);

    RgbImage puzzle = ReadPicture(dir.File("16_02_puzzle10.mmm"));
    RgbImage thumbnail = ReadPicture(dir.File("16_02_puzzle180.mmm"));
    EXPECT_EQ(puzzle.width, 576);
    EXPECT_EQ(puzzle.height, 720);
    EXPECT_EQ(thumbnail.width, 96);
    EXPECT_EQ(thumbnail.height, 120);
    // Averaging equal pixels gives their value back, so any red taken in by a misplaced cut would
    // show as a changed edge pixel.
    EXPECT_TRUE(AllPixels(puzzle, 0, 200, 0));
    EXPECT_TRUE(AllPixels(thumbnail, 0, 200, 0));
}

TEST(PackPuzzle, TallPictureIsCutTopAndBottomAndReducedByAveraging) {
    platform::headless::Reset();
    TempDir dir;
    // 1152 x 1800: the part is 1152 x 1440, y 180..1619, halved onto the board. Columns of
    // alternating black and white average to grey there.
    RgbImage tall = Solid(1152, 1800, 255, 0, 0);
    // Each 2 x 2 block holds two white and two black pixels: (255 + 255 + 0 + 0) / 4 = 127.5,
    // which comes out as 127. Red from above or below the cut would pull the channels apart.
    for (int32_t x = 0; x < 1152; x += 2) Paint(&tall, x, 180, x + 1, 1620, 255, 255, 255);
    for (int32_t x = 1; x < 1152; x += 2) Paint(&tall, x, 180, x + 1, 1620, 0, 0, 0);
    WritePng(dir, "tall.png", tall);
    ASSERT_EQ(PackPuzzleCommand(dir.File("tall.png"), dir.path()), 0);
    RgbImage puzzle = ReadPicture(dir.File("16_02_puzzle10.mmm"));
    ASSERT_EQ(puzzle.width, 576);
    EXPECT_TRUE(AllPixels(puzzle, 127, 127, 127));
}

TEST(PackPuzzle, PictureOfTheBoardsSizeIsKeptPixelForPixel) {
    platform::headless::Reset();
    TempDir dir;
    RgbImage exact = Solid(576, 720, 10, 20, 30);
    // Opposite corners get colours of their own, so a picture shifted, mirrored or smoothed on the
    // way would differ from the input.
    Paint(&exact, 0, 0, 1, 1, 250, 240, 230);
    Paint(&exact, 575, 719, 576, 720, 1, 2, 3);
    WritePng(dir, "exact.png", exact);
    ASSERT_EQ(PackPuzzleCommand(dir.File("exact.png"), dir.path()), 0);
    RgbImage puzzle = ReadPicture(dir.File("16_02_puzzle10.mmm"));
    EXPECT_EQ(puzzle.rgb, exact.rgb);
}

// Code 1 stands for a picture that cannot be read or decoded, code 2 for a folder that cannot be
// made.
TEST(PackPuzzle, ErrorsGiveTheirExitCodesAndWriteNothing) {
    platform::headless::Reset();
    TempDir dir;
    EXPECT_EQ(PackPuzzleCommand(dir.File("missing.png"), dir.path()), 1);
    dir.Write("junk.png", {1, 2, 3, 4, 5});
    EXPECT_EQ(PackPuzzleCommand(dir.File("junk.png"), dir.path()), 1);
    WritePng(dir, "fine.png", Solid(8, 10, 1, 2, 3));
    // A folder that cannot be made: its parent is a file.
    EXPECT_EQ(PackPuzzleCommand(dir.File("fine.png"), dir.File("fine.png/folder")), 2);
    EXPECT_FALSE(std::filesystem::exists(dir.File("16_02_puzzle10.mmm")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("16_02_puzzle180.mmm")));
}

TEST(MakePuzzleFiles, MakesTheFolderItWritesInto) {
    TempDir dir;
    WritePng(dir, "fine.png", Solid(40, 50, 9, 8, 7));
    std::string error;
    const std::string folder = dir.File("new/nested");
    ASSERT_TRUE(MakePuzzleFiles(dir.File("fine.png"), folder, &error)) << error;
    EXPECT_TRUE(AllPixels(ReadPicture(folder + "/" + kPuzzlePictureName), 9, 8, 7));
    EXPECT_EQ(ReadPicture(folder + "/" + kPuzzleThumbnailName).width, kThumbnailWidth);
}

// Each failure names what is at fault and says whether the picture or the folder was.
TEST(MakePuzzleFiles, FailuresNameTheFileAtFault) {
    TempDir dir;
    dir.Write("junk.png", {1, 2, 3, 4, 5});
    WritePng(dir, "fine.png", Solid(8, 10, 1, 2, 3));
    std::filesystem::create_directory(dir.File("mine"));
    // A valid picture, so the refusal comes from where it lies and not from what it holds.
    WritePng(dir, "mine/16_02_puzzle10.mmm", Solid(8, 10, 1, 2, 3));
    std::vector<uint8_t> before;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(dir.File("mine/16_02_puzzle10.mmm"), &before, &error)) << error;
    struct Case {
        std::string input, folder, mentions;
        bool inputRefused;
    } cases[] = {
        {dir.File("missing.png"), dir.path(), "missing.png", true},
        {dir.File("junk.png"), dir.path(), "junk.png", true},
        {dir.File("fine.png"), dir.File("fine.png/folder"), "fine.png/folder", false},
        // A picture that has the puzzle's own name is never replaced by the puzzle.
        {dir.File("mine/16_02_puzzle10.mmm"), dir.File("mine"), "is the input file", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check passes only if the call
        // itself sets the flag.
        bool inputRefused = !c.inputRefused;
        EXPECT_FALSE(MakePuzzleFiles(c.input, c.folder, &error, &inputRefused)) << c.input;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(inputRefused, c.inputRefused) << c.input;
    }
    // The first two cases name this folder as their output, so a refused picture must leave no
    // puzzle here.
    EXPECT_FALSE(std::filesystem::exists(dir.File(kPuzzlePictureName)));
    std::vector<uint8_t> after;
    ASSERT_TRUE(ReadWholeFile(dir.File("mine/16_02_puzzle10.mmm"), &after, &error));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(std::filesystem::exists(dir.File(std::string("mine/") + kPuzzleThumbnailName)));
}

}  // namespace
