// Glyph coverage blended into surfaces of both depths, checked pixel for pixel against a plain
// per-pixel blend on seeded random bitmaps, colours, surface contents and positions that clip.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/common/backend.h"
#include "platform/common/pixels.h"

namespace {

using platform::Surface;
using platform::detail::PixelToRgb;
using platform::detail::ReadPixel;
using platform::detail::Rgb;
using platform::detail::RgbToPixel;
using platform::detail::WritePixel;

// The blend written the obvious way, one pixel at a time with every bound checked.
void ReferenceBlend(Surface* surface, int32_t x, int32_t y, const uint8_t* coverage, int32_t width, int32_t height,
                    int32_t pitch, uint32_t color) {
    const uint32_t bits = surface->bitsPerPixel;
    const Rgb ink{color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t col = 0; col < width; ++col) {
            const int32_t px = x + col, py = y + row;
            if (px < 0 || py < 0 || px >= static_cast<int32_t>(surface->width) ||
                py >= static_cast<int32_t>(surface->height)) {
                continue;
            }
            const uint32_t a = coverage[static_cast<size_t>(row) * pitch + col];
            if (a == 0) continue;
            uint8_t* line = surface->pixels.data() + static_cast<size_t>(py) * surface->pitch;
            const Rgb old = PixelToRgb(ReadPixel(line, px, bits), bits);
            const Rgb mixed{(ink.r * a + old.r * (255 - a) + 127) / 255, (ink.g * a + old.g * (255 - a) + 127) / 255,
                            (ink.b * a + old.b * (255 - a) + 127) / 255};
            WritePixel(line, px, bits, RgbToPixel(mixed, bits));
        }
    }
}

Surface RandomSurface(std::mt19937& random, uint32_t bits) {
    Surface surface;
    surface.width = 1 + random() % 40;
    surface.height = 1 + random() % 30;
    surface.bitsPerPixel = bits;
    // Some rows carry padding beyond the packed pitch; every byte, padding and a 32-bit pixel's
    // unused top byte too, starts random so that a stray write shows.
    surface.pitch = platform::detail::PackedPitch(surface.width, bits) + static_cast<int32_t>(random() % 3) * 4;
    surface.pixels.resize(static_cast<size_t>(surface.pitch) * surface.height);
    for (auto& byte : surface.pixels) byte = static_cast<uint8_t>(random());
    return surface;
}

// Coverage as glyphs have it: runs of empty, runs of full and edges in between.
std::vector<uint8_t> RandomCoverage(std::mt19937& random, size_t size) {
    std::vector<uint8_t> coverage(size);
    size_t i = 0;
    while (i < size) {
        const size_t run = 1 + random() % 20;
        const uint32_t kind = random() % 4;
        for (size_t j = 0; j < run && i < size; ++j, ++i) {
            coverage[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(random());
        }
    }
    return coverage;
}

TEST(BlendCoverage, MatchesThePlainBlendAtBothDepthsWithClipping) {
    std::mt19937 random(20261222);
    for (uint32_t bits : {16u, 32u}) {
        for (int trial = 0; trial < 2000; ++trial) {
            Surface expected = RandomSurface(random, bits);
            const int32_t width = static_cast<int32_t>(random() % 50), height = static_cast<int32_t>(random() % 40);
            const int32_t pitch = width + static_cast<int32_t>(random() % 9);
            const std::vector<uint8_t> coverage = RandomCoverage(random, static_cast<size_t>(pitch) * height + 1);
            // Positions from well off the top left to past the bottom right.
            const int32_t x = static_cast<int32_t>(random() % 100) - 55;
            const int32_t y = static_cast<int32_t>(random() % 80) - 45;
            const uint32_t color = random() & 0xFFFFFF;
            Surface actual = expected;
            ReferenceBlend(&expected, x, y, coverage.data(), width, height, pitch, color);
            platform::detail::BlendCoverage(&actual, x, y, coverage.data(), width, height, pitch, color);
            ASSERT_EQ(actual.pixels, expected.pixels)
                << bits << " bits, " << actual.width << "x" << actual.height << " surface, " << width << "x" << height
                << " bitmap (pitch " << pitch << ") at (" << x << ", " << y << "), colour " << std::hex << color;
        }
    }
}

}  // namespace
