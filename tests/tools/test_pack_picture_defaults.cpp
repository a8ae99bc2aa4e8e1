// The default pictures: the sizes the game's screens are laid out for, opaque pixels with no
// pure black, sixteen clearly different pieces in each puzzle picture, and each thumbnail a
// reduction of its puzzle picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "assets/picture_file.h"
#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "tests/support/test_support.h"
#include "tools/pack.h"

namespace {

// Checks the pictures MakeDefaultPictures generates, both as pixels on the surfaces the engine
// loads them into and as bytes on disk. For each fixture test SetUp creates the drawing context,
// then writes a fresh set of pictures into a temporary folder; the tests fetch them by name
// through Load and compare them with Pixel and Channel. The surfaces belong to the context, so
// TearDown releases them before the context and leaves the base fixture for last. The last test
// works without the fixture, because it needs a folder that cannot be written.
struct DefaultPicturesTest : testing_support::EngineFixture {
    testing_support::TempDir dir;
    void SetUp() override {
        EngineFixture::SetUp();
        // These are fatal checks: when one fails in SetUp, googletest skips the test body, so no
        // test runs without a context or pictures.
        ASSERT_NE(DDCreate(context.get()), nullptr);
        ASSERT_TRUE(MakeDefaultPictures(dir.path()));
    }
    void TearDown() override {
        DDReleaseAllSurfaces(context.get());
        DDRelease(context.get());
        EngineFixture::TearDown();
    }
    // Asks for the picture under a .bmp name, although the files in the folder end in .mmm, as the
    // byte comparison further down shows. A failed load is only recorded here and null is
    // returned.
    DDSurface* Load(const std::string& name) {
        DDSurface* surface = DDLoadBitmap(context.get(), dir.File(name + ".bmp").c_str());
        EXPECT_NE(surface, nullptr) << name;
        return surface;
    }
};

// Rows are DDStride32(width) words apart, which need not equal the width, so indexing with y *
// width could land in the wrong row. Coordinates are not checked.
uint32_t Pixel(const DDSurface* s, int x, int y) { return s->alphaPixels[y * DDStride32(s->width) + x]; }
// Channel 0 is the lowest byte and 2 the highest colour byte; 3 would be alpha. For 0xFF102030,
// channel 1 is 0x20, or 32.
int Channel(uint32_t word, int c) { return static_cast<int>((word >> (8 * c)) & 0xFF); }

TEST_F(DefaultPicturesTest, EveryPictureHasItsSizeAndIsOpaqueWithoutPureBlack) {
    const struct {
        const char* name;
        int width, height;
    } pictures[] = {
        {"16_01_puzzle10", 576, 720}, {"16_02_puzzle10", 576, 720}, {"16_03_puzzle10", 576, 720},
        {"16_01_puzzle180", 96, 120}, {"16_02_puzzle180", 96, 120},
        {"16_03_puzzle180", 96, 120}, {"rtitle", 48, 192},          {"endd", 48, 64},
        {"nextd", 48, 64},
        {"congra", 48, 240},  // at (16, 460) on the 64-wide, 720-high panel
    };
    for (const auto& p : pictures) {
        DDSurface* surface = Load(p.name);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->width, p.width) << p.name;
        EXPECT_EQ(surface->height, p.height) << p.name;
        for (int y = 0; y < surface->height; ++y)
            for (int x = 0; x < surface->width; ++x) {
                // The alpha check comes first, so the second check has one word left to exclude:
                // opaque with all three colours zero.
                uint32_t word = Pixel(surface, x, y);
                ASSERT_EQ(word >> 24, 0xFFu) << p.name << " at " << x << "," << y;
                ASSERT_NE(word, 0xFF000000u) << p.name << " is pure black at " << x << "," << y;
            }
    }
    EXPECT_TRUE(testing_support::MessageTexts().empty());
}

// Pieces a player can tell apart: every pair of the sixteen cells differs by a clear margin on
// average over their pixels.
TEST_F(DefaultPicturesTest, TheSixteenPuzzlePiecesAreClearlyDifferent) {
    // The second picture was drawn for the puzzle; the first and third are drawn from the artwork
    // their thumbnails on the title already show, and come a little closer.
    const std::pair<const char*, double> pictures[] = {{"16_01_puzzle10", 10.0}, {"16_02_puzzle10", 12.0},
                                                       {"16_03_puzzle10", 10.0}};
    for (const auto& [name, margin] : pictures) {
        SCOPED_TRACE(name);
        DDSurface* puzzle = Load(name);
        ASSERT_NE(puzzle, nullptr);
        // A 576 x 720 picture gives cells of 144 x 180 pixels.
        const int cw = puzzle->width / 4, ch = puzzle->height / 4;
        // Cells are numbered row by row, four to a row: cell 6 is column 2, row 1, and starts at
        // pixel (288, 180). The result is the mean absolute difference per colour channel, on a
        // scale of 0 to 255, so the margin does not depend on the cell size.
        auto difference = [&](int a, int b) {
            int64_t sum = 0;
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x) {
                    uint32_t p = Pixel(puzzle, (a % 4) * cw + x, (a / 4) * ch + y);
                    uint32_t q = Pixel(puzzle, (b % 4) * cw + x, (b / 4) * ch + y);
                    for (int c = 0; c < 3; ++c) sum += std::abs(Channel(p, c) - Channel(q, c));
                }
            return static_cast<double>(sum) / (cw * ch * 3);
        };
        // Starting b after a visits each of the 120 pairs once and never compares a cell with
        // itself.
        for (int a = 0; a < 16; ++a)
            for (int b = a + 1; b < 16; ++b)
                EXPECT_GT(difference(a, b), margin) << "cells " << a % 4 << "," << a / 4 << " and " << b % 4 << "," << b / 4;
    }
}

TEST_F(DefaultPicturesTest, EachThumbnailIsItsReducedPuzzlePicture) {
    for (const char* slot : {"16_01", "16_02", "16_03"}) {
        SCOPED_TRACE(slot);
        DDSurface* puzzle = Load(std::string(slot) + "_puzzle10");
        DDSurface* thumbnail = Load(std::string(slot) + "_puzzle180");
        ASSERT_NE(puzzle, nullptr);
        ASSERT_NE(thumbnail, nullptr);
        for (int y = 0; y < thumbnail->height; ++y)
            for (int x = 0; x < thumbnail->width; ++x)
                for (int c = 0; c < 3; ++c) {
                    // Each thumbnail pixel stands for a block of 6 x 6 puzzle pixels, since 576 /
                    // 96 and 720 / 120 are both 6. Thumbnail column 95 reads puzzle columns 570 to
                    // 575, the last ones.
                    int sum = 0;
                    for (int dy = 0; dy < 6; ++dy)
                        for (int dx = 0; dx < 6; ++dx) sum += Channel(Pixel(puzzle, x * 6 + dx, y * 6 + dy), c);
                    // the generator averages before rounding, the test after: at most one apart
                    ASSERT_NEAR(Channel(Pixel(thumbnail, x, y), c), sum / 36.0, 1.0) << x << "," << y << " channel " << c;
                }
    }
}

TEST_F(DefaultPicturesTest, TheThreeThumbnailsAreDifferentPictures) {
    DDSurface* thumbnails[] = {Load("16_01_puzzle180"), Load("16_02_puzzle180"), Load("16_03_puzzle180")};
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            // Adds up 96 x 120 x 3 = 34560 channel differences, so a mean above 20 needs a sum
            // above 691200.
            int64_t sum = 0;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 96; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum += std::abs(Channel(Pixel(thumbnails[a], x, y), c) - Channel(Pixel(thumbnails[b], x, y), c));
            EXPECT_GT(sum / (96.0 * 120 * 3), 20.0) << a << " and " << b;
        }
}

// Compares whole files byte for byte, so anything that varied between two runs, in the pixels or
// in the file around them, would fail here. Four files stand for the set: a puzzle picture, a
// thumbnail and two panel pictures.
TEST_F(DefaultPicturesTest, MakingThemAgainGivesTheSameFiles) {
    testing_support::TempDir again;
    ASSERT_TRUE(MakeDefaultPictures(again.path()));
    for (const char* name : {"16_02_puzzle10.mmm", "16_01_puzzle180.mmm", "rtitle.mmm", "congra.mmm"}) {
        std::vector<uint8_t> first, second;
        std::string error;
        ASSERT_TRUE(ReadWholeFile(dir.File(name), &first, &error)) << error;
        ASSERT_TRUE(ReadWholeFile(again.File(name), &second, &error)) << error;
        EXPECT_EQ(first, second) << name;
    }
}

TEST(DefaultPictures, AFolderThatCannotBeWrittenIsReported) {
    // Capturing has to begin before the call and ends with GetCapturedStderr, which hands back
    // what was written in between. The report must name a picture file, not just say that
    // something failed.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(MakeDefaultPictures("/nonexistent-folder/for/pictures"));
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("16_02_puzzle10.mmm"), std::string::npos) << message;
}

}  // namespace
