// The game's icon: transparent rounded corners, opaque pieces in their tints, the empty
// bottom-left cell showing the board, soft edges, every desktop size, and its PNG file.
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "tools/icon.h"

namespace {

uint32_t At(const std::vector<uint32_t>& icon, int32_t size, double x, double y) {
    return icon[static_cast<size_t>(y * size) * size + static_cast<size_t>(x * size)];
}

uint32_t Alpha(uint32_t word) { return word >> 24; }

TEST(IconTest, CornersAreClearPiecesOpaqueAndTheGapShowsTheBoard) {
    for (int32_t size : kIconSizes) {
        const std::vector<uint32_t> icon = DrawIcon(size);
        ASSERT_EQ(static_cast<size_t>(size) * size, icon.size()) << size;
        // Rounded corners: the corner pixels are at most grazed by the arc.
        EXPECT_LT(Alpha(icon[0]), 0x40u) << size;
        EXPECT_LT(Alpha(icon[static_cast<size_t>(size) * size - 1]), 0x40u) << size;
        EXPECT_EQ(0xFFu, Alpha(At(icon, size, 0.5, 0.02))) << size;         // the board's top edge
        // The middle of the top-left piece in the rules text's salmon; the bottom-left cell is the gap.
        EXPECT_EQ(0xFFFAB6A8u, At(icon, size, 0.2, 0.2)) << size;
        EXPECT_EQ(0xFF26324Au, At(icon, size, 0.2, 0.8)) << size;
        EXPECT_NE(At(icon, size, 0.2, 0.2), At(icon, size, 0.8, 0.8)) << size;  // warm to cool
    }
}

TEST(IconTest, EdgesAreSoftAndOnlyEdgesAreTranslucent) {
    const int32_t size = 64;
    const std::vector<uint32_t> icon = DrawIcon(size);
    int translucent = 0;
    for (uint32_t word : icon) {
        if (Alpha(word) > 0 && Alpha(word) < 0xFF) ++translucent;
        if (Alpha(word) == 0) {
            EXPECT_EQ(0u, word);  // nothing hides behind a clear pixel
        }
    }
    // Some pixels of the rounded corners are partly covered, but only along the corners' arcs.
    EXPECT_GT(translucent, 0);
    EXPECT_LT(translucent, 4 * size);
    EXPECT_TRUE(DrawIcon(0).empty());
}

TEST(IconTest, ThePngFileHoldsTheSamePixels) {
    const int32_t size = 32;
    const std::vector<uint32_t> icon = DrawIcon(size);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EncodeIconPng(icon, size, &bytes, &error)) << error;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    EXPECT_EQ(static_cast<png_uint_32>(size), image.width);
    EXPECT_EQ(static_cast<png_uint_32>(size), image.height);
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    std::vector<uint32_t> back(static_cast<size_t>(size) * size);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(icon, back);
    EXPECT_FALSE(EncodeIconPng(icon, size + 1, &bytes, &error));
}

}  // namespace
