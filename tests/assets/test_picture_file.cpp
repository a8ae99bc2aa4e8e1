// Picture files: name mapping, reading the header, palette and rows, descrambling, writing Dibs
// into surfaces, and the refusals of headers and rectangles that do not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "assets/descramble.h"
#include "assets/picture_file.h"
#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "engine/texts.h"
#include "platform/headless/headless.h"
#include "tests/assets/long_names.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::MessageTexts;
using testing_support::TempDir;

// The stored form of a plain byte that lands at index i of `bits`: subtract the table value,
// then swap the halves, so that the loader's swap-and-add gives the plain byte back.
uint8_t Stored(uint8_t plain, size_t index) {
    uint8_t shifted = static_cast<uint8_t>(plain - DescrambleTable[index % 16]);
    return static_cast<uint8_t>((shifted << 4) | (shifted >> 4));
}

std::vector<uint8_t> Header(int16_t width, int16_t height, int16_t bitCount) {
    auto u = [](int16_t v) { return static_cast<uint16_t>(v); };
    return {'K', 'M', static_cast<uint8_t>(u(width)), static_cast<uint8_t>(u(width) >> 8),
            static_cast<uint8_t>(u(height)), static_cast<uint8_t>(u(height) >> 8),
            static_cast<uint8_t>(u(bitCount)), static_cast<uint8_t>(u(bitCount) >> 8)};
}

// A 24-bit file whose plain picture, stored rows bottom first, is given as 0x00RRGGBB words;
// each row's padding holds `padding` plain bytes (they are overwritten by the next row).
std::vector<uint8_t> Picture24(int16_t width, int16_t height, const std::vector<uint32_t>& stored,
                               uint8_t padding = 0x77) {
    std::vector<uint8_t> file = Header(width, height, 24);
    const size_t fileRow = ((width * 24 + 31) / 32) * 4, row = static_cast<size_t>(width) * 3;
    for (int r = 0; r < height; ++r)
        for (size_t c = 0; c < fileRow; ++c) {
            uint8_t plain = padding;
            if (c < row) plain = static_cast<uint8_t>(stored[r * width + c / 3] >> (8 * (c % 3)));
            file.push_back(Stored(plain, r * row + c));
        }
    return file;
}

struct PictureTest : testing_support::DisplayObjectFixture {
    TempDir dir;
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        dir.Write(name, bytes);
        return dir.File(name);
    }
    DDSurface* AlphaSurface(int32_t width, int32_t height, uint32_t fill = 0x5A5A5A5Au) {
        DDSurface* surface = DDCreateSurface(context.get(), width, height, 0, 0, 1);
        EXPECT_NE(surface, nullptr);
        std::fill_n(surface->alphaPixels, DDStride32(width) * height, fill);
        return surface;
    }
};

// ---- names ---------------------------------------------------------------------------------

TEST(PictureName, OnlyAFinalLowerCaseBmpBecomesMmm) {
    const struct {
        const char* name;
        const char* opened;
    } cases[] = {
        {"rtitle.bmp", "rtitle.mmm"},     {"RTITLE.BMP", "RTITLE.BMP"},   {"a.b.bmp", "a.b.mmm"},
        {"picture.bmpx", "picture.bmpx"}, {"noextension", "noextension"}, {"photo.Bmp", "photo.Bmp"},
        {"x.bmp.png", "x.bmp.png"},       {"dir.bmp/file", "dir.bmp/file"}, {".bmp", ".mmm"},
        {"trailing.", "trailing."},
    };
    for (const auto& c : cases) {
        char out[512];
        DDMapPictureName(c.name, out);
        EXPECT_STREQ(out, c.opened) << c.name;
    }
}

// As with sound names: up to 511 characters fit; cutting a longer name down would open some other
// file, so it is left empty, and nothing is written past the buffer.
TEST(PictureName, NamesUpTo511BytesFitAndLongerOnesAreNotOpened) {
    char out[513];
    out[512] = '#';
    const std::string longest = std::string(507, 'n') + ".bmp";
    DDMapPictureName(longest.c_str(), out);
    EXPECT_EQ(std::string(out), std::string(507, 'n') + ".mmm");
    for (const std::string& name : {std::string(508, 'n') + ".bmp", std::string(600, 'n')}) {
        DDMapPictureName(name.c_str(), out);
        EXPECT_STREQ(out, "") << name.size() << " characters";
        EXPECT_EQ(out[512], '#');
    }
}

// A name one character too long for the buffer is not opened cut short, even where the file of
// the cut name exists: the loader shows its open-failure box and gives no picture.
TEST_F(PictureTest, ANameTooLongForTheBufferOpensNothing) {
    const std::string cut = assets_test::PathOfLength(dir.path(), 511, ".mmm");
    ASSERT_EQ(cut.size(), 511u);
    testing_support::TempDir::WriteTo(cut, Picture24(1, 1, {0x102030}));
    Dib dib{};
    ASSERT_EQ(DDLoadDib(cut.c_str(), &dib), 1);
    DDFreeDib(&dib);

    platform::headless::MessageBoxes().clear();
    EXPECT_EQ(DDLoadDib((cut + "x").c_str(), &dib), 0);
    EXPECT_EQ(dib.bits, nullptr);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{kTextBitmapOpen});
}

TEST_F(PictureTest, LoadingOpensTheMappedName) {
    Write("rtitle.mmm", Picture24(1, 1, {0x102030}));
    Write("RTITLE.BMP", Picture24(2, 1, {0, 0}));
    Dib dib{};
    ASSERT_EQ(DDLoadDib(dir.File("rtitle.bmp").c_str(), &dib), 1);
    EXPECT_EQ(dib.width, 1);
    DDFreeDib(&dib);
    ASSERT_EQ(DDLoadDib(dir.File("RTITLE.BMP").c_str(), &dib), 1);
    EXPECT_EQ(dib.width, 2);
    DDFreeDib(&dib);
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(PictureTest, AMissingFileOrANameTooLongForTheBufferIsAnOpenFailure) {
    const std::string tooLong = dir.File(std::string(600, 'a') + ".bmp");
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("absent.bmp"), dir.File("absent.mmm")},  // the file looked for
        {tooLong, tooLong},                                 // the name as it was given
    };
    for (const auto& [name, reported] : cases) {
        platform::headless::MessageBoxes().clear();
        Dib dib{};
        testing::internal::CaptureStderr();
        EXPECT_EQ(DDLoadDib(name.c_str(), &dib), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "kamorin: cannot read the picture file " + reported + "\n");
        EXPECT_EQ(dib.bits, nullptr);
        EXPECT_EQ(dib.palette, nullptr);
        ASSERT_EQ(MessageTexts(), std::vector<std::string>{kTextBitmapOpen});
        EXPECT_TRUE(platform::headless::MessageBoxes()[0].hasTitle);
        EXPECT_EQ(platform::headless::MessageBoxes()[0].title, "");
    }
}

// ---- header, palette and rows --------------------------------------------------------------

TEST(PictureHeader, PaletteSizes) {
    const std::pair<int16_t, int32_t> cases[] = {{1, 8}, {4, 64}, {8, 1024}, {24, 0}, {16, 0}, {32, 0},
                                                 {2, 0}, {0, 0},  {-8, 0},   {256 + 8, 0}};
    for (auto [bits, size] : cases) EXPECT_EQ(DDDibPaletteSize(bits), size) << bits;
}

TEST_F(PictureTest, ShortHeaderOrPaletteFailsWithoutAMessage) {
    std::vector<uint8_t> palette = Header(2, 1, 8);
    palette.resize(8 + 1000);  // 24 bytes short of the 1024-byte palette
    const std::vector<uint8_t> files[] = {{'K', 'M', 1, 0, 1}, palette};
    for (const auto& bytes : files) {
        Dib dib{};
        EXPECT_EQ(DDLoadDib(Write("short.mmm", bytes).c_str(), &dib), 0);
        EXPECT_EQ(dib.bits, nullptr);
        EXPECT_EQ(dib.palette, nullptr);
    }
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(PictureTest, RowsOf180PixelsHaveNoPadding) {
    std::vector<uint32_t> pixels(180 * 2);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 0x010203u) & 0xFFFFFF;
    std::vector<uint8_t> file = Picture24(180, 2, pixels);
    ASSERT_EQ(file.size(), 8u + 2 * 540);
    Dib dib{};
    ASSERT_EQ(DDLoadDib(Write("wide.mmm", file).c_str(), &dib), 1);
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t got = dib.bits[i * 3] | dib.bits[i * 3 + 1] << 8 | dib.bits[i * 3 + 2] << 16;
        ASSERT_EQ(got, pixels[i]) << "pixel " << i;
    }
    DDFreeDib(&dib);
}

// A 5-pixel row is 16 bytes in the file but 15 in `bits`: each row overwrites the previous
// row's padding byte, and only the last row's padding stays.
TEST_F(PictureTest, FivePixelRowsOverlapTheirPadding) {
    std::vector<uint32_t> pixels(5 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x101010u * static_cast<uint32_t>(i + 1);
    std::vector<uint8_t> file = Picture24(5, 3, pixels, 0xEE);
    ASSERT_EQ(file.size(), 8u + 3 * 16);
    Dib dib{};
    ASSERT_EQ(DDLoadDib(Write("five.mmm", file).c_str(), &dib), 1);
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 5; ++x) {
            const uint8_t* p = dib.bits + r * 15 + x * 3;
            EXPECT_EQ(static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16), pixels[r * 5 + x]) << x << "," << r;
        }
    EXPECT_EQ(dib.bits[45], 0xEE);  // the last row's padding, right after the rows
    DDFreeDib(&dib);
}

TEST_F(PictureTest, HeightZeroLoadsAnEmptyPicture) {
    Dib dib{};
    ASSERT_EQ(DDLoadDib(Write("empty.mmm", Header(7, 0, 24)).c_str(), &dib), 1);
    EXPECT_EQ(dib.width, 7);
    EXPECT_EQ(dib.height, 0);
    EXPECT_NE(dib.bits, nullptr);
    DDSurface* surface = AlphaSurface(4, 4);
    EXPECT_EQ(DDDibtoSurface(&dib, surface, 0, 0, nullptr, -1, -1, 1, 1), 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(surface->alphaPixels[i], 0x5A5A5A5Au);
    DDFreeDib(&dib);
    EXPECT_EQ(dib.bits, nullptr);
}

TEST_F(PictureTest, EightBitPictureLoadsItsPaletteButCannotBeWritten) {
    std::vector<uint8_t> file = Header(4, 2, 8);
    for (int i = 0; i < 1024; ++i) file.push_back(static_cast<uint8_t>(i * 7));
    for (int i = 0; i < 8; ++i) file.push_back(static_cast<uint8_t>(i));
    Dib dib{};
    ASSERT_EQ(DDLoadDib(Write("eight.mmm", file).c_str(), &dib), 1);
    ASSERT_NE(dib.palette, nullptr);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(dib.palette[i], static_cast<uint8_t>(i * 7)) << "palette is stored plain";
    EXPECT_EQ(dib.bits[5], DescrambleByte(5, 5));

    DDSurface* surface = AlphaSurface(4, 2);
    EXPECT_EQ(DDDibtoSurface(&dib, surface, 0, 0, nullptr, -1, -1, 1, 1), 0);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{kTextDibBitCount, kTextDibBitCount}));
    EXPECT_EQ(surface->alphaPixels[0], 0x5A5A5A5Au);
    DDFreeDib(&dib);
    EXPECT_EQ(dib.palette, nullptr);
}

// Pictures below 8 bits per pixel: the palette of its size is read plain, and the rows are
// (width x bits + 7) / 8 bytes long in `bits`, each placed right after the previous one.
TEST_F(PictureTest, PalettedRowsAreAsLongAsTheirPixelBits) {
    const struct {
        int16_t bitCount, width;
        size_t palette, fileRow, row;
    } cases[] = {{1, 5, 8, 4, 1}, {1, 33, 8, 8, 5}, {4, 3, 64, 4, 2}, {4, 9, 64, 8, 5}, {8, 5, 1024, 8, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bitCount) + " bits, width " + std::to_string(c.width));
        const int16_t height = 3;
        std::vector<uint8_t> file = Header(c.width, height, c.bitCount);
        for (size_t i = 0; i < c.palette; ++i) file.push_back(static_cast<uint8_t>(0xC0 + i));
        auto plain = [](size_t r, size_t byte) { return static_cast<uint8_t>(16 * r + byte + 1); };
        for (size_t r = 0; r < height; ++r)
            for (size_t b = 0; b < c.fileRow; ++b)
                file.push_back(Stored(b < c.row ? plain(r, b) : 0xEE, r * c.row + b));
        Dib dib{};
        ASSERT_EQ(DDLoadDib(Write("paletted.mmm", file).c_str(), &dib), 1);
        ASSERT_NE(dib.palette, nullptr);
        for (size_t i = 0; i < c.palette; ++i) ASSERT_EQ(dib.palette[i], static_cast<uint8_t>(0xC0 + i)) << i;
        for (size_t r = 0; r < height; ++r)
            for (size_t b = 0; b < c.row; ++b) ASSERT_EQ(dib.bits[r * c.row + b], plain(r, b)) << r << "," << b;
        EXPECT_EQ(dib.bits[height * c.row], 0xEE) << "the last row's padding follows the rows";
        DDFreeDib(&dib);
    }
    EXPECT_TRUE(MessageTexts().empty());
}

// Every stored byte is 0x00 or 0x12; bits[i] must be swap(stored) + T[i mod 16] with i counted in
// `bits`. Row 1 of a 5-pixel picture starts at file offset 24 but at index 15.
TEST_F(PictureTest, DescramblingFollowsTheIndexInBitsNotTheFileOffset) {
    std::vector<uint8_t> file = Header(5, 2, 24);
    for (int i = 0; i < 32; ++i) file.push_back(i < 16 ? 0x00 : 0x12);
    Dib dib{};
    ASSERT_EQ(DDLoadDib(Write("index.mmm", file).c_str(), &dib), 1);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(dib.bits[i], DescrambleTable[i % 16]) << i;
    for (int i = 15; i < 31; ++i) EXPECT_EQ(dib.bits[i], static_cast<uint8_t>(0x21 + DescrambleTable[i % 16])) << i;
    DDFreeDib(&dib);
}

// ---- keys, repeats, loading into a surface -------------------------------------------------

TEST_F(PictureTest, KeyPositionChoosesTheTransparentColour) {
    const uint32_t white = 0xFFFFFF, black = 0x000000, red = 0xFF0000;
    // stored row 0 (the bottom row) begins with white
    std::vector<uint32_t> pixels = {white, black, red, white, black, white};
    Dib dib{};
    ASSERT_EQ(DDLoadDib(Write("key.mmm", Picture24(3, 2, pixels)).c_str(), &dib), 1);

    DDSurface* noKey = AlphaSurface(3, 2);
    ASSERT_EQ(DDDibtoSurface(&dib, noKey, 0, 0, nullptr, -1, -1, 1, 1), 1);
    DDSurface* keyed = AlphaSurface(3, 2);
    ASSERT_EQ(DDDibtoSurface(&dib, keyed, 0, 0, nullptr, 0, 0, 1, 1), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint32_t source = pixels[(1 - y) * 3 + x];  // surface row 0 is the top, stored row 1
            EXPECT_EQ(noKey->alphaPixels[y * 4 + x], 0xFF000000u | source) << x << "," << y;
            EXPECT_EQ(keyed->alphaPixels[y * 4 + x], source == white ? 0u : 0xFF000000u | source) << x << "," << y;
        }
    EXPECT_EQ(DDDibKeyColor(&dib, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(DDDibKeyColor(&dib, 2, 0), 0xFFFF0000u);
    // A position outside the picture names no colour rather than reading past the rows.
    EXPECT_EQ(DDDibKeyColor(&dib, 3, 0), 0u);
    EXPECT_EQ(DDDibKeyColor(&dib, 0, 2), 0u);
    DDFreeDib(&dib);
}

TEST_F(PictureTest, RepeatsTileTheRectangleSideBySide) {
    const int16_t w = 12, h = 6;
    std::vector<uint32_t> pixels(w * h);
    for (int i = 0; i < w * h; ++i) pixels[i] = 0x010101u * static_cast<uint32_t>(i + 1);
    Dib dib{};
    ASSERT_EQ(DDLoadDib(Write("tile.mmm", Picture24(w, h, pixels)).c_str(), &dib), 1);
    DDSurface* surface = AlphaSurface(24, 6);
    const DDRect rect{1, 1, 11, 5};  // 10 x 4
    ASSERT_EQ(DDDibtoSurface(&dib, surface, 2, 1, &rect, -1, -1, 2, 1), 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 24; ++x) {
            uint32_t expected = 0x5A5A5A5Au;
            if (x >= 2 && x < 22 && y >= 1 && y < 5) {
                int stored = rect.bottom - 1 - (y - 1);
                int column = rect.left + (x - 2) % 10;
                expected = 0xFF000000u | pixels[stored * w + column];
            }
            ASSERT_EQ(surface->alphaPixels[y * 24 + x], expected) << x << "," << y;
        }
    // The same block twice below itself with repeatY = 2.
    DDSurface* tall = AlphaSurface(10, 8);
    ASSERT_EQ(DDDibtoSurface(&dib, tall, 0, 0, &rect, -1, -1, 1, 2), 1);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_EQ(tall->alphaPixels[y * 10 + x], tall->alphaPixels[(y + 4) * 10 + x]);
    DDFreeDib(&dib);
}

TEST_F(PictureTest, LoadBitmapGivesAnUprightListedAlphaSurfaceOfTheHeadersSize) {
    std::vector<uint32_t> pixels = {0x000000, 0x111111, 0x222222, 0xAA0000, 0x00BB00, 0x0000CC};
    Write("up.mmm", Picture24(3, 2, pixels));
    DDSurface* surface = DDLoadBitmap(context.get(), dir.File("up.bmp").c_str());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->kind, DD_KIND_ALPHA);
    EXPECT_EQ(surface->width, 3);
    EXPECT_EQ(surface->height, 2);
    EXPECT_EQ(surface->ddSurface, nullptr);
    EXPECT_EQ(context->surfaceList, surface);
    const uint32_t top[] = {0xFFAA0000u, 0xFF00BB00u, 0xFF0000CCu}, bottom[] = {0xFF000000u, 0xFF111111u, 0xFF222222u};
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(surface->alphaPixels[x], top[x]) << x;
        EXPECT_EQ(surface->alphaPixels[4 + x], bottom[x]) << x;
    }
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(DDLoadBitmap(context.get(), dir.File("missing.bmp").c_str()), nullptr);
    // A picture no surface can be made for gives none (and its Dib back: the sanitizer run
    // would report it otherwise).
    Write("flat.mmm", Header(7, 0, 24));
    EXPECT_EQ(DDLoadBitmap(context.get(), dir.File("flat.bmp").c_str()), nullptr);
    EXPECT_EQ(context->surfaceList, surface);
}

// The load writes its picture band by band as the surface becomes an alpha surface, giving the
// Dib's rows back behind the writing. The surface must hold exactly what the plain write of the
// whole Dib gives: on both display depths, at heights around the band's, at odd widths (with a
// padding column) and at the game's own picture sizes.
TEST_F(PictureTest, LoadedPictureHoldsThePlainWriteOfItsDib) {
    const struct {
        int16_t width, height;
    } sizes[] = {{1, 1}, {3, 2}, {5, 15}, {7, 16}, {2, 17}, {9, 33}, {641, 40}, {180, 180}, {576, 720}};
    for (uint32_t depth : {16u, 32u}) {
        DDRelease(context.get());
        platform::headless::SetScreen(1280, 1024, depth);
        ASSERT_NE(DDCreate(context.get()), nullptr);
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + " at depth " +
                         std::to_string(depth));
            std::mt19937 random(static_cast<uint32_t>(size.width * 7919 + size.height));
            std::vector<uint32_t> stored(static_cast<size_t>(size.width) * size.height);
            for (uint32_t& pixel : stored) pixel = random() % 4 == 0 ? 0 : random() & 0xFFFFFFu;  // black too
            const std::string file = Write("p.mmm", Picture24(size.width, size.height, stored));

            DDSurface* loaded = DDLoadBitmap(context.get(), dir.File("p.bmp").c_str());
            ASSERT_NE(loaded, nullptr);
            Dib dib{};
            ASSERT_EQ(DDLoadDib(file.c_str(), &dib), 1);
            DDSurface* plain = DDCreateSurface(context.get(), size.width, size.height, 1, 0, 0);
            ASSERT_NE(plain, nullptr);
            ASSERT_EQ(DDDibtoSurface(&dib, plain, 0, 0, nullptr, -1, -1, 1, 1), 1);
            DDFreeDib(&dib);

            EXPECT_EQ(loaded->kind, DD_KIND_ALPHA);
            EXPECT_EQ(loaded->ddSurface, nullptr);
            EXPECT_EQ(loaded->alphaPixels[0], 0xFF000000u | stored[static_cast<size_t>(size.height - 1) * size.width]);
            // The padding column is the conversion's on a 32-bit display, and not written on a
            // 16-bit one, so it is compared only where it has a value.
            const int32_t stride = DDStride32(size.width), columns = depth == 32 ? stride : size.width;
            for (int32_t y = 0; y < size.height; ++y)
                for (int32_t x = 0; x < columns; ++x)
                    ASSERT_EQ(loaded->alphaPixels[y * stride + x], plain->alphaPixels[y * stride + x]) << x << "," << y;
            DDDeleteSurface(loaded);
            DDDeleteSurface(plain);
        }
    }
    EXPECT_TRUE(MessageTexts().empty());
}

// A load whose surface cannot become an alpha surface, or whose picture has a bit count that
// cannot be written, says so as the plain write does, once per refusal.
TEST_F(PictureTest, ALoadThatCannotWriteItsPictureSaysWhyAsThePlainWriteDoes) {
    const struct {
        int16_t bitCount;
        bool lockFails;
        std::vector<std::string> messages;
    } cases[] = {
        {24, true, {kTextDibAlphaOnly}},
        {8, false, {kTextDibBitCount, kTextDibBitCount}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bitCount) + (c.lockFails ? " bits, no lock" : " bits"));
        std::vector<uint8_t> file = c.bitCount == 24 ? Picture24(3, 2, {1, 2, 3, 4, 5, 6}) : Header(4, 2, 8);
        if (c.bitCount == 8) file.resize(file.size() + 1024 + 8, 0x11);
        Write("p.mmm", file);
        platform::headless::DisplayFaultSwitches().lock = c.lockFails;
        DDSurface* loaded = DDLoadBitmap(context.get(), dir.File("p.bmp").c_str());
        platform::headless::DisplayFaultSwitches().lock = false;
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->kind, c.lockFails ? DD_KIND_DIRECTDRAW : DD_KIND_ALPHA);
        EXPECT_EQ(MessageTexts(), c.messages);
        platform::headless::MessageBoxes().clear();
        DDDeleteSurface(loaded);
    }
}

TEST_F(PictureTest, ASurfaceThatCannotBecomeAnAlphaSurfaceIsRefused) {
    Dib dib{};
    ASSERT_EQ(DDLoadDib(Write("p.mmm", Picture24(2, 2, {1, 2, 3, 4})).c_str(), &dib), 1);
    DDSurface released{};  // a display-kind record with no display surface behind it
    EXPECT_EQ(DDDibtoSurface(&dib, &released, 0, 0, nullptr, -1, -1, 1, 1), 0);
    EXPECT_EQ(DDDibtoSurface(&dib, nullptr, 0, 0, nullptr, -1, -1, 1, 1), 0);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{kTextDibAlphaOnly, kTextDibAlphaOnly}));
    DDFreeDib(&dib);
}

// ---- headers and requests that do not fit -------------------------------------------------

TEST_F(PictureTest, NegativeOrAbsurdHeadersFailWithoutAllocating) {
    const struct {
        int16_t width, height, bitCount;
    } cases[] = {
        {-1, 4, 24}, {4, -1, 24}, {-32768, -32768, 24}, {4, 4, -24},
        {32767, 32767, 24},  // 3 GB of rows
        {32767, 32767, 32767}, {16384, 8192, 24}, {4096, 32767, 32},  // over 256 MiB of rows
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = Header(c.width, c.height, c.bitCount);
        file.resize(file.size() + 64, 0x33);
        Dib dib{};
        EXPECT_EQ(DDLoadDib(Write("bad.mmm", file).c_str(), &dib), 0) << c.width << " " << c.height << " " << c.bitCount;
        EXPECT_EQ(dib.bits, nullptr);
        EXPECT_EQ(dib.palette, nullptr);
    }
    EXPECT_TRUE(MessageTexts().empty());
}

// Rows that end early read as black: neither stale padding of the row before, nor padding that
// arrived for a row whose successor did not, nor the table's values show through where the file
// had no pixel bytes.
TEST_F(PictureTest, MissingRowBytesLoadAsBlack) {
    const struct {
        int16_t width;
        size_t rowBytes;  // how much of stored row 1 the file holds, after the whole row 0
    } cases[] = {
        {5, 0}, {5, 1}, {5, 5}, {5, 15},  // 16-byte rows, 15 of them pixels
        {2, 6}, {2, 7},                   // 8-byte rows, 6 pixels and 2 padding
        {1, 3},                           // 4-byte rows, 3 pixels and 1 padding
    };
    for (const auto& c : cases) {
        const size_t row = static_cast<size_t>(c.width) * 3, fileRow = ((c.width * 24 + 31) / 32) * 4;
        std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * 3, 0x00C0FFEE);
        const std::vector<uint8_t> whole = Picture24(c.width, 3, pixels, 0xEE);
        std::vector<uint8_t> file(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(8 + fileRow + c.rowBytes));
        SCOPED_TRACE("width " + std::to_string(c.width) + ", " + std::to_string(c.rowBytes) + " bytes of row 1");
        Dib dib{};
        ASSERT_EQ(DDLoadDib(Write("cut.mmm", file).c_str(), &dib), 1);
        const size_t valid = row + std::min(c.rowBytes, row);
        for (size_t i = 0; i < 3 * fileRow + 1; ++i) {
            uint8_t expected = i < valid ? static_cast<uint8_t>(0x00C0FFEEu >> (8 * (i % 3))) : 0;
            ASSERT_EQ(dib.bits[i], expected) << "byte " << i;
        }
        DDSurface* surface = AlphaSurface(c.width, 3);
        ASSERT_EQ(DDDibtoSurface(&dib, surface, 0, 0, nullptr, -1, -1, 1, 1), 1);
        EXPECT_EQ(surface->alphaPixels[0], 0xFF000000u) << "top row never arrived";
        EXPECT_EQ(surface->alphaPixels[2 * DDStride32(c.width)], 0xFFC0FFEEu) << "bottom row arrived whole";
        DDFreeDib(&dib);
    }
}

TEST_F(PictureTest, RectanglesAndPositionsThatDoNotFitAreRefusedWhole) {
    Dib dib{};
    ASSERT_EQ(DDLoadDib(Write("p.mmm", Picture24(4, 3, std::vector<uint32_t>(12, 0x123456))).c_str(), &dib), 1);
    const struct {
        DDRect rect;
        int16_t x, y;
        int32_t repeatX, repeatY;
        int32_t result;
    } cases[] = {
        {{0, 0, 4, 3}, 0, 0, 2, 2, 1},     // 8 x 6 fills the surface exactly
        {{0, 0, 4, 3}, 1, 0, 2, 2, 0},     // one column too far right
        {{0, 0, 4, 3}, 0, 1, 2, 2, 0},     // one row too low
        {{0, 0, 4, 3}, -1, 0, 1, 1, 0},    // left of the surface
        {{0, 0, 4, 3}, 0, -1, 1, 1, 0},    // above the surface
        {{0, 0, 5, 3}, 0, 0, 1, 1, 0},     // wider than the picture
        {{0, 0, 4, 4}, 0, 0, 1, 1, 0},     // taller than the picture
        {{-1, 0, 2, 3}, 0, 0, 1, 1, 0},    // starts left of the picture
        {{0, -1, 2, 2}, 0, 0, 1, 1, 0},    // starts below the bottom row
        {{3, 0, 1, 3}, 0, 0, 1, 1, 0},     // left beyond right
        {{0, 2, 4, 1}, 0, 0, 1, 1, 0},     // top beyond bottom
        {{0, 0, 4, 3}, 0, 0, 100000, 1, 0},  // a repeat that runs far off the surface
        {{0, 0, 4, 3}, 0, 0, 0, 1, 1},     // no repeat: nothing to write
    };
    for (const auto& c : cases) {
        DDSurface* surface = AlphaSurface(8, 6);
        EXPECT_EQ(DDDibtoSurface(&dib, surface, c.x, c.y, &c.rect, -1, -1, c.repeatX, c.repeatY), c.result)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom << " at " << c.x << ","
            << c.y << " x" << c.repeatX << " y" << c.repeatY;
        if (c.result == 0 || c.repeatX == 0)
            for (int i = 0; i < 48; ++i) ASSERT_EQ(surface->alphaPixels[i], 0x5A5A5A5Au) << "word " << i;
        else
            for (int i = 0; i < 48; ++i) ASSERT_EQ(surface->alphaPixels[i], 0xFF123456u) << "word " << i;
        DDReleaseSurface(surface);
        DDDeleteSurface(surface);
    }
    EXPECT_TRUE(MessageTexts().empty());
    DDFreeDib(&dib);
}

}  // namespace
