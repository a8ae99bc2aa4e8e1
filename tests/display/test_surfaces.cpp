// Surfaces: both creation paths and their failures, the surface list, conversion into alpha
// surfaces on 16- and 32-bit displays, locks and device contexts, colour keys and release.
#include <cstring>
#include <utility>
#include <vector>

#include "tests/display/display_fixture.h"

using namespace display_test;

namespace {

struct SurfaceTest : public DisplayFixture {};

// A display-format surface on a display of the given depth, its pixels written through its lock.
struct DepthTest : public DisplayFixture, public ::testing::WithParamInterface<uint32_t> {
    void SetUp() override {
        DisplayFixture::SetUp();
        CreateDisplayObject(GetParam());
    }
};

void WritePixel(DDSurface* surface, int32_t x, int32_t y, uint32_t value) {
    void* pixels = DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(pixels, nullptr);
    if (surface->bitsPerPixel == 16) {
        static_cast<uint16_t*>(pixels)[y * DDStride16(surface->width) + x] = static_cast<uint16_t>(value);
    } else {
        static_cast<uint32_t*>(pixels)[y * DDStride32(surface->width) + x] = value;
    }
}

uint32_t AlphaPixel(const DDSurface* surface, int32_t x, int32_t y) {
    return surface->alphaPixels[y * DDStride32(surface->width) + x];
}

}  // namespace

TEST_F(SurfaceTest, AlphaSurfaceRowsHoldAnEvenNumberOfWords) {
    CreateDisplayObject(32);
    for (int32_t width : {1, 2, 3, 640, 641}) {
        DDSurface* surface = DDCreateSurface(context.get(), width, 2, 1, 0, 1);
        ASSERT_NE(surface, nullptr) << width;
        EXPECT_EQ(surface->kind, DD_KIND_ALPHA);
        EXPECT_EQ(surface->bitsPerPixel, 32);
        EXPECT_EQ(surface->ddSurface, nullptr);
        EXPECT_EQ(surface->context, context.get());
        // The last word of the padded buffer is there to be written (the sanitizer build checks it).
        const int32_t stride = (width + 1) / 2 * 2;
        surface->alphaPixels[stride * 2 - 1] = 0x12345678;
        EXPECT_EQ(surface->alphaPixels[stride * 2 - 1], 0x12345678u);
    }
    EXPECT_EQ(DDStride32(641), 642);
    EXPECT_EQ(DDStride16(641), 644);
    EXPECT_EQ(DDStride16(4), 4);
}

TEST_P(DepthTest, DisplaySurfaceIsLockedListedAndInTheDisplayDepth) {
    DDSurface* surface = DDCreateSurface(context.get(), 641, 3, 1, 0, 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->kind, DD_KIND_DIRECTDRAW);
    EXPECT_EQ(surface->bitsPerPixel, static_cast<int32_t>(GetParam()));
    EXPECT_EQ(surface->width, 641);
    EXPECT_EQ(surface->height, 3);
    EXPECT_EQ(surface->pitch, GetParam() == 16 ? 644 * 2 : 642 * 4);
    EXPECT_NE(surface->lockedPixels, nullptr);
    EXPECT_TRUE(platform::headless::IsSurfaceLocked(surface->ddSurface));
    EXPECT_EQ(surface->dc, nullptr);
    EXPECT_EQ(List(), std::vector<DDSurface*>{surface});
    EXPECT_EQ(gPumps, 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SurfaceTest, ListKeepsCreationOrderAndLinkingIsIdempotent) {
    CreateDisplayObject(32);
    DDSurface* a = DDCreateSurface(context.get(), 4, 4, 1, 0, 1);
    DDSurface* b = DDCreateSurface(context.get(), 4, 4, 1, 0, 0);
    DDSurface* c = DDCreateSurface(context.get(), 4, 4, 1, 0, 1);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(List(), (std::vector<DDSurface*>{a, b, c}));
    EXPECT_EQ(gPumps, 3);

    EXPECT_EQ(DDLinkSurface(b), 1);
    EXPECT_EQ(DDLinkSurface(a), 1);
    EXPECT_EQ(List(), (std::vector<DDSurface*>{a, b, c}));

    EXPECT_EQ(DDUnlinkSurface(b), 1);
    EXPECT_EQ(List(), (std::vector<DDSurface*>{a, c}));
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(DDUnlinkSurface(b), 1);  // not listed: nothing changes
    EXPECT_EQ(List(), (std::vector<DDSurface*>{a, c}));

    EXPECT_EQ(DDLinkSurface(b), 1);  // back in, at the tail
    EXPECT_EQ(List(), (std::vector<DDSurface*>{a, c, b}));
    EXPECT_EQ(DDUnlinkSurface(a), 1);
    EXPECT_EQ(DDUnlinkSurface(b), 1);
    EXPECT_EQ(List(), std::vector<DDSurface*>{c});
    EXPECT_EQ(c->next, nullptr);
}

TEST_F(SurfaceTest, WithoutADisplayObjectAlphaSurfacesAreMadeAndDisplaySurfacesFail) {
    // DDCreateSurface and DDSetupSurface each say that DDCreate has not run.
    DDSurface* alpha = DDCreateSurface(context.get(), 8, 8, 1, 0, 1);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->kind, DD_KIND_ALPHA);
    ASSERT_EQ(Boxes().size(), 2u);
    for (const auto& box : Boxes()) {
        EXPECT_EQ(box.text, kTextNoDirectDraw);
        EXPECT_TRUE(box.hasTitle);
        EXPECT_EQ(box.title, "");
    }

    Boxes().clear();
    gPumps = 0;
    EXPECT_EQ(DDCreateSurface(context.get(), 8, 8, 1, 0, 0), nullptr);
    EXPECT_EQ(testing_support::MessageTexts(), (std::vector<std::string>{kTextNoDirectDraw, kTextNoDirectDraw}));
    EXPECT_EQ(gPumps, 1);
    EXPECT_EQ(List(), std::vector<DDSurface*>{alpha});

    Boxes().clear();
    DDSurface record{};
    EXPECT_EQ(DDSetupSurface(context.get(), &record, 8, 8, 1, 0, 0), 0);
    EXPECT_EQ(testing_support::MessageTexts(), std::vector<std::string>{kTextNoDirectDraw});
    EXPECT_EQ(record.ddSurface, nullptr);
}

TEST_F(SurfaceTest, FailedCreationsShowNothingAndLinkNothing) {
    CreateDisplayObject(32);
    Faults().createSurfaceFailures = 1;
    EXPECT_EQ(DDCreateSurface(context.get(), 8, 8, 1, 0, 0), nullptr);
    EXPECT_EQ(gPumps, 1);  // a failed creation still pumps once

    gPumps = 0;
    Faults().surfaceDesc = true;
    DDSurface record{};
    EXPECT_EQ(DDSetupSurface(context.get(), &record, 8, 8, 1, 0, 0), 0);
    EXPECT_EQ(gPumps, 0);  // a failed description returns at once
    EXPECT_NE(record.ddSurface, nullptr);
    EXPECT_EQ(record.lockedPixels, nullptr);
    EXPECT_EQ(DDCreateSurface(context.get(), 8, 8, 1, 0, 0), nullptr);
    Faults().surfaceDesc = false;
    DDReleaseSurface(&record);

    // Sizes no buffer can hold are refused, not attempted.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 5}, {40000, 1}, {1, 40000}, {32769, 32769}}) {
        EXPECT_EQ(DDCreateSurface(context.get(), w, h, 1, 0, 1), nullptr) << w << "x" << h;
        EXPECT_EQ(DDCreateSurface(context.get(), w, h, 1, 0, 0), nullptr) << w << "x" << h;
    }
    EXPECT_TRUE(List().empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SurfaceTest, FlagsCountOnlyWhenExactlyOne) {
    CreateDisplayObject(16);
    DDSurface* two = DDCreateSurface(context.get(), 4, 4, 1, 0, 2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->kind, DD_KIND_DIRECTDRAW);
    EXPECT_EQ(two->bitsPerPixel, 16);
    DDSurface* one = DDCreateSurface(context.get(), 4, 4, 7, 7, 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->kind, DD_KIND_ALPHA);
}

struct Conversion16 {
    uint16_t key;  // 0: no key
    uint16_t pixel;
    uint32_t expected;
};

TEST_F(SurfaceTest, SixteenBitPixelsMoveToTheTopOfTheirBytesAndKeyedOnesVanish) {
    CreateDisplayObject(16);
    const Conversion16 cases[] = {
        {0, 0xFFFF, 0xFFF8FCF8}, {0, 0x0000, 0xFF000000}, {0, 0xF800, 0xFFF80000}, {0, 0x07E0, 0xFF00FC00},
        {0, 0x001F, 0xFF0000F8}, {0, 0xF81F, 0xFFF800F8}, {0xF81F, 0xF81F, 0},    {0xF81F, 0xF81E, 0xFFF800F0},
        {0xF81F, 0x0000, 0xFF000000},
    };
    for (const auto& c : cases) {
        // Three columns: (0, 0) holds the key colour when there is one, (1, 0) the pixel under test.
        DDSurface* surface = DDCreateSurface(context.get(), 3, 2, 1, 0, 0);
        ASSERT_NE(surface, nullptr);
        WritePixel(surface, 0, 0, c.key);
        WritePixel(surface, 1, 0, c.pixel);
        WritePixel(surface, 2, 1, c.pixel);
        if (c.key != 0) {
            DDSetColorKeyFromPixel(surface, 0, 0);
            EXPECT_EQ(DDGetColorKey(surface), 0xFF000000u | c.key);
        }
        ASSERT_EQ(DDConvertToAlpha(surface), 1);
        EXPECT_EQ(AlphaPixel(surface, 1, 0), c.expected) << std::hex << c.key << " " << c.pixel;
        EXPECT_EQ(AlphaPixel(surface, 2, 1), c.expected) << std::hex << c.key << " " << c.pixel;
        if (c.key != 0) {
            EXPECT_EQ(AlphaPixel(surface, 0, 0), 0u);
        }
        DDDeleteSurface(surface);
    }
}

TEST_F(SurfaceTest, ThirtyTwoBitWordsGetFullAlphaAndMatchTheKeyOnTheirColourAlone) {
    CreateDisplayObject(32);
    DDSurface* surface = DDCreateSurface(context.get(), 3, 1, 1, 0, 0);
    ASSERT_NE(surface, nullptr);
    WritePixel(surface, 0, 0, 0x12345678);
    WritePixel(surface, 1, 0, 0xAB345678);  // same colour, other top byte
    WritePixel(surface, 2, 0, 0x00345679);
    DDSurface* unkeyed = DDCreateSurface(context.get(), 3, 1, 1, 0, 0);
    ASSERT_NE(unkeyed, nullptr);
    WritePixel(unkeyed, 0, 0, 0x12345678);
    WritePixel(unkeyed, 1, 0, 0x00000000);

    DDSetColorKeyFromPixel(surface, 0, 0);
    EXPECT_EQ(DDGetColorKey(surface), 0xFF345678u);
    ASSERT_EQ(DDConvertToAlpha(surface), 1);
    EXPECT_EQ(AlphaPixel(surface, 0, 0), 0u);
    EXPECT_EQ(AlphaPixel(surface, 1, 0), 0u);
    EXPECT_EQ(AlphaPixel(surface, 2, 0), 0xFF345679u);

    ASSERT_EQ(DDConvertToAlpha(unkeyed), 1);
    EXPECT_EQ(AlphaPixel(unkeyed, 0, 0), 0xFF345678u);
    EXPECT_EQ(AlphaPixel(unkeyed, 1, 0), 0xFF000000u);  // black stays drawn without a key
}

TEST_P(DepthTest, ConversionFollowsThePackedRowsOfAnOddWidth) {
    // 641 pixels wide: source rows of 642 (32-bit) or 644 (16-bit) pixels, alpha rows of 642.
    DDSurface* surface = DDCreateSurface(context.get(), 641, 3, 1, 0, 0);
    ASSERT_NE(surface, nullptr);
    auto value = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 7 + y * 131) & 0xFFFF); };
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 641; ++x) WritePixel(surface, x, y, value(x, y));
    ASSERT_EQ(DDConvertToAlpha(surface), 1);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 641; ++x) {
            uint32_t p = value(x, y);
            uint32_t expected = GetParam() == 16
                                    ? 0xFF000000u | ((p >> 11) << 19) | (((p >> 5) & 0x3F) << 10) | ((p & 0x1F) << 3)
                                    : 0xFF000000u | p;
            ASSERT_EQ(AlphaPixel(surface, x, y), expected) << x << "," << y;
        }
    }
}

// What a band writer saw: the bands in the order of the calls, and whether each band was
// already converted whole when it was handed over.
struct BandLog {
    int32_t width = 0;
    std::vector<uint32_t> expected;  // the converted words, width per row
    std::vector<std::pair<int32_t, int32_t>> bands;
    bool convertedBeforeCall = true;
};

void CheckAndMarkBand(void* user, uint32_t* pixels, int32_t stride32, int32_t top, int32_t bottom) {
    auto* log = static_cast<BandLog*>(user);
    log->bands.emplace_back(top, bottom);
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = 0; x < log->width; ++x)
            if (pixels[y * stride32 + x] != log->expected[static_cast<size_t>(y) * log->width + x])
                log->convertedBeforeCall = false;
    pixels[top * stride32] = 0x12345678u;  // a word the writer puts there itself
}

// The conversion goes over the rows in bands and hands each band, converted whole, to a writer
// that may write it over. The bands cover the rows once, top down; what the writer wrote stays;
// every other word follows the conversion rule, the key included. Heights below, at and past the
// band's height, on an odd width.
TEST_P(DepthTest, ConversionInBandsHandsOverEachBandConverted) {
    const uint32_t mask = GetParam() == 16 ? 0xFFFFu : 0xFFFFFFu;
    auto value = [mask](int32_t x, int32_t y) { return static_cast<uint32_t>((x % 50) * 977 + (y % 7) * 40503) & mask; };
    for (int32_t height : {1, kConversionBandRows - 1, kConversionBandRows, kConversionBandRows + 1,
                           3 * kConversionBandRows + 5}) {
        SCOPED_TRACE("height " + std::to_string(height));
        DDSurface* surface = DDCreateSurface(context.get(), 641, height, 1, 0, 0);
        ASSERT_NE(surface, nullptr);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < 641; ++x) WritePixel(surface, x, y, value(x, y));
        DDSetColorKeyFromPixel(surface, 3, 0);
        const uint32_t key = DDGetColorKey(surface);
        ASSERT_NE(key, 0u);
        BandLog log;
        log.width = 641;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < 641; ++x) {
                const uint32_t p = value(x, y);
                const uint32_t word = GetParam() == 16 ? 0xFF000000u | ((p >> 11) << 19) | (((p >> 5) & 0x3F) << 10) |
                                                             ((p & 0x1F) << 3)
                                                       : 0xFF000000u | p;
                log.expected.push_back((0xFF000000u | p) == key ? 0 : word);
            }
        }
        ASSERT_EQ(DDConvertToAlphaInBands(surface, CheckAndMarkBand, &log), 1);
        EXPECT_TRUE(log.convertedBeforeCall);
        int32_t next = 0;
        for (const auto& [top, bottom] : log.bands) {
            EXPECT_EQ(top, next);
            EXPECT_GT(bottom, top);
            EXPECT_LE(bottom - top, kConversionBandRows);
            next = bottom;
        }
        EXPECT_EQ(next, height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < 641; ++x) {
                const bool marked = x == 0 && y % kConversionBandRows == 0;
                ASSERT_EQ(AlphaPixel(surface, x, y), marked ? 0x12345678u : log.expected[static_cast<size_t>(y) * 641 + x])
                    << x << "," << y;
            }
        }
        EXPECT_EQ(surface->kind, DD_KIND_ALPHA);
        EXPECT_EQ(surface->ddSurface, nullptr);
    }
}

TEST_P(DepthTest, ConvertedSurfaceIsACompleteAlphaSurfaceInItsPlace) {
    DDSurface* first = DDCreateSurface(context.get(), 5, 4, 1, 0, 1);
    DDSurface* surface = DDCreateSurface(context.get(), 5, 4, 1, 0, 0);
    DDSurface* last = DDCreateSurface(context.get(), 5, 4, 1, 0, 1);
    ASSERT_TRUE(first && surface && last);
    platform::DeviceContext* dc = nullptr;
    ASSERT_NE(DDGetSurfaceDC(surface, &dc, nullptr, nullptr, nullptr, nullptr), nullptr);
    ASSERT_NE(dc, nullptr);

    ASSERT_EQ(DDConvertToAlpha(surface), 1);
    EXPECT_EQ(surface->ddSurface, nullptr);
    EXPECT_EQ(surface->lockedPixels, nullptr);
    EXPECT_EQ(surface->dc, nullptr);
    EXPECT_NE(surface->alphaPixels, nullptr);
    EXPECT_EQ(surface->bitsPerPixel, 32);
    EXPECT_EQ(surface->kind, DD_KIND_ALPHA);
    EXPECT_EQ(surface->width, 5);
    EXPECT_EQ(surface->height, 4);
    EXPECT_EQ(List(), (std::vector<DDSurface*>{first, surface, last}));

    // An alpha surface is never converted again.
    uint32_t* buffer = surface->alphaPixels;
    buffer[0] = 0x00ABCDEF;
    EXPECT_EQ(DDConvertToAlpha(surface), 0);
    EXPECT_EQ(surface->alphaPixels, buffer);
    EXPECT_EQ(buffer[0], 0x00ABCDEFu);
}

TEST_P(DepthTest, ConvertingAllTurnsExactlyTheDisplaySurfaces) {
    DDSurface* alphaA = DDCreateSurface(context.get(), 3, 3, 1, 0, 1);
    DDSurface* displayA = DDCreateSurface(context.get(), 3, 3, 1, 0, 0);
    DDSurface* alphaB = DDCreateSurface(context.get(), 3, 3, 1, 0, 1);
    DDSurface* displayB = DDCreateSurface(context.get(), 3, 3, 1, 0, 0);
    ASSERT_TRUE(alphaA && displayA && alphaB && displayB);
    alphaA->alphaPixels[0] = 0x00000001;  // a word that any conversion would change
    alphaB->alphaPixels[0] = 0x00000002;
    uint32_t* bufferA = alphaA->alphaPixels;
    uint32_t* bufferB = alphaB->alphaPixels;
    WritePixel(displayA, 0, 0, 0);
    WritePixel(displayB, 0, 0, 0);

    EXPECT_EQ(DDConvertAllToAlpha(context.get()), 1);
    for (DDSurface* s : {alphaA, displayA, alphaB, displayB}) EXPECT_EQ(s->kind, DD_KIND_ALPHA);
    EXPECT_EQ(alphaA->alphaPixels, bufferA);
    EXPECT_EQ(alphaB->alphaPixels, bufferB);
    EXPECT_EQ(alphaA->alphaPixels[0], 1u);
    EXPECT_EQ(alphaB->alphaPixels[0], 2u);
    EXPECT_EQ(displayA->alphaPixels[0], 0xFF000000u);
    EXPECT_EQ(displayB->alphaPixels[0], 0xFF000000u);
    EXPECT_EQ(List(), (std::vector<DDSurface*>{alphaA, displayA, alphaB, displayB}));
}

TEST_F(SurfaceTest, LockIsTakenOnceAndGivenBackOnce) {
    CreateDisplayObject(32);
    DDSurface* surface = DDCreateSurface(context.get(), 6, 6, 1, 0, 0);
    ASSERT_NE(surface, nullptr);
    void* created = surface->lockedPixels;
    ASSERT_NE(created, nullptr);

    platform::DeviceContext* dc1 = nullptr;
    platform::DeviceContext* dc2 = nullptr;
    EXPECT_EQ(DDGetSurfaceDC(surface, &dc1, nullptr, nullptr, nullptr, nullptr), created);
    EXPECT_EQ(DDGetSurfaceDC(surface, &dc2, nullptr, nullptr, nullptr, nullptr), created);
    EXPECT_NE(dc1, nullptr);
    EXPECT_EQ(dc1, dc2);

    EXPECT_EQ(DDReleaseSurfaceDC(surface), 1);
    EXPECT_EQ(surface->lockedPixels, nullptr);
    EXPECT_EQ(surface->dc, nullptr);
    EXPECT_FALSE(platform::headless::IsSurfaceLocked(surface->ddSurface));
    EXPECT_EQ(platform::headless::SurfaceDeviceContext(surface->ddSurface), nullptr);
    EXPECT_EQ(DDReleaseSurfaceDC(surface), 1);  // nothing held: nothing to give back

    int32_t bits = 0, width = 0, height = 0, pitch = 0;
    EXPECT_NE(DDGetSurfaceDC(surface, nullptr, &bits, &width, &height, &pitch), nullptr);
    EXPECT_TRUE(platform::headless::IsSurfaceLocked(surface->ddSurface));
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 6);
    EXPECT_EQ(pitch, 24);

    DDSurface* alpha = DDCreateSurface(context.get(), 6, 6, 1, 0, 1);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(DDReleaseSurfaceDC(alpha), 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SurfaceTest, FailedLockLeavesTheSurfaceUnconvertible) {
    CreateDisplayObject(16);
    Faults().lock = true;
    DDSurface* surface = DDCreateSurface(context.get(), 4, 4, 1, 0, 0);
    ASSERT_NE(surface, nullptr);  // the lock's result is not part of creating
    EXPECT_EQ(surface->lockedPixels, nullptr);
    EXPECT_EQ(DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    platform::Surface* display = surface->ddSurface;
    EXPECT_EQ(DDConvertToAlpha(surface), 0);
    EXPECT_EQ(surface->kind, DD_KIND_DIRECTDRAW);
    EXPECT_EQ(surface->ddSurface, display);
    EXPECT_EQ(surface->alphaPixels, nullptr);

    Faults().lock = false;
    EXPECT_EQ(DDConvertToAlpha(surface), 1);
}

TEST_F(SurfaceTest, FailedDeviceContextIsNamedInABoxTitledWithTheStep) {
    CreateDisplayObject(32);
    DDSurface* surface = DDCreateSurface(context.get(), 4, 4, 1, 0, 0);
    ASSERT_NE(surface, nullptr);
    Faults().getDC = DDERR_SURFACEBUSY;
    platform::DeviceContext* dc = reinterpret_cast<platform::DeviceContext*>(0x1);
    int32_t bits = -7;
    EXPECT_EQ(DDGetSurfaceDC(surface, &dc, &bits, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(dc, reinterpret_cast<platform::DeviceContext*>(0x1));  // outputs not written
    EXPECT_EQ(bits, -7);
    EXPECT_EQ(surface->dc, nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "DDERR_SURFACEBUSY  ");
    EXPECT_TRUE(Boxes()[0].hasTitle);
    EXPECT_EQ(Boxes()[0].title, "DDGetSurfaceDC getDC");

    // Without a device context asked for, the lock alone works and nothing is shown.
    EXPECT_NE(DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(SurfaceTest, FailedGiveBackKeepsWhatCouldNotBeGivenBack) {
    CreateDisplayObject(32);
    DDSurface* surface = DDCreateSurface(context.get(), 4, 4, 1, 0, 0);
    ASSERT_NE(surface, nullptr);
    platform::DeviceContext* dc = nullptr;
    ASSERT_NE(DDGetSurfaceDC(surface, &dc, nullptr, nullptr, nullptr, nullptr), nullptr);

    Faults().releaseDC = true;
    EXPECT_EQ(DDReleaseSurfaceDC(surface), 0);
    EXPECT_EQ(surface->dc, dc);
    EXPECT_NE(surface->lockedPixels, nullptr);

    Faults().releaseDC = false;
    Faults().unlock = true;
    EXPECT_EQ(DDReleaseSurfaceDC(surface), 0);
    EXPECT_EQ(surface->dc, nullptr);
    EXPECT_NE(surface->lockedPixels, nullptr);

    Faults().unlock = false;
    EXPECT_EQ(DDReleaseSurfaceDC(surface), 1);
    EXPECT_EQ(surface->lockedPixels, nullptr);
    EXPECT_TRUE(Boxes().empty());
}

// The codes are written as numbers on purpose: the text switches on the named constants, so this
// table is what pins each name's value and its padded text against an accidental edit of either.
// It restates the required table and so shares any misreading of it.
TEST_F(SurfaceTest, ReportErrorNamesEveryCodeExactly) {
    const std::pair<uint32_t, const char*> table[] = {
        {0x88760037, "DDERR_EXCEPTION    "}, {0x80004005, "DDERR_GENERIC      "},
        {0x88760082, "DDERR_INVALIDOBJECT"}, {0x80070057, "DDERR_INVALIDPARAMS"},
        {0x88760096, "DDERR_INVALIDRECT  "}, {0x8876023F, "DDERR_NOBLTHW      "},
        {0x887601AE, "DDERR_SURFACEBUSY  "}, {0x887601C2, "DDERR_SURFACELOST  "},
        {0x80004001, "DDERR_UNSUPPORTED  "}, {0x8876021C, "DDERR_WASSTILLDRAWING"},
        {0x887600D7, "DDERR_OTHER"},         {0x00000001, "DDERR_OTHER"},
        {0xFFFFFFFF, "DDERR_OTHER"},
    };
    DDReportError("step", DD_OK);
    EXPECT_TRUE(Boxes().empty());
    for (const auto& [code, text] : table) {
        Boxes().clear();
        DDReportError("the step", static_cast<Result>(code));
        ASSERT_EQ(Boxes().size(), 1u) << std::hex << code;
        EXPECT_EQ(Boxes()[0].text, std::string(text)) << std::hex << code;
        EXPECT_EQ(Boxes()[0].title, "the step");
        EXPECT_TRUE(Boxes()[0].hasTitle);
    }
}

TEST_P(DepthTest, KeyIsTakenFromThePixelAtItsPlace) {
    DDSurface* surface = DDCreateSurface(context.get(), 7, 3, 1, 0, 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(DDHasColorKey(surface), 0);
    EXPECT_EQ(DDGetColorKey(surface), 0u);
    WritePixel(surface, 6, 2, 0xAB00F81F);
    WritePixel(surface, 5, 2, 0x00001234);

    DDSetColorKeyFromPixel(surface, 6, 2);
    EXPECT_EQ(DDHasColorKey(surface), 1);
    EXPECT_EQ(DDGetColorKey(surface), 0xFF00F81Fu);  // 16 bits, or the colour of the 32-bit word
    EXPECT_EQ(surface->lockedPixels, nullptr);  // the surface ends unlocked
    EXPECT_FALSE(platform::headless::IsSurfaceLocked(surface->ddSurface));

    DDSetColorKeyFromPixel(surface, 5, 2);
    EXPECT_EQ(DDGetColorKey(surface), 0xFF001234u);

    // A point outside the surface is not read and keeps the key as it was.
    for (auto [x, y] : {std::pair{7, 0}, {0, 3}, {-1, 0}, {0, -1}, {1000000, 1000000}}) {
        DDSetColorKeyFromPixel(surface, x, y);
        EXPECT_EQ(DDGetColorKey(surface), 0xFF001234u) << x << "," << y;
        EXPECT_EQ(surface->lockedPixels, nullptr);
    }

    DDSurface* alpha = DDCreateSurface(context.get(), 2, 2, 1, 0, 1);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(DDHasColorKey(alpha), 1);  // no display surface to ask
    EXPECT_EQ(DDGetColorKey(alpha), 0u);
}

TEST_F(SurfaceTest, LostTestAsksTheDisplaySurfaceOnly) {
    CreateDisplayObject(32);
    DDSurface* surface = DDCreateSurface(context.get(), 2, 2, 1, 0, 0);
    DDSurface* alpha = DDCreateSurface(context.get(), 2, 2, 1, 0, 1);
    ASSERT_TRUE(surface && alpha);
    EXPECT_EQ(DDCheckSurface(surface), 1);
    EXPECT_EQ(DDCheckSurface(alpha), 1);
    platform::headless::SetSurfaceLost(surface->ddSurface, true);
    EXPECT_EQ(DDCheckSurface(surface), 0);

    DDRect rect{9, 9, 9, 9};
    int32_t bits = 0, width = 0, height = 0;
    EXPECT_EQ(DDGetSurfaceRect(alpha, &rect, &bits), &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 2);
    EXPECT_EQ(rect.bottom, 2);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(DDGetSurfaceInfo(surface, &width, &height, nullptr, nullptr), 1);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
}

TEST_P(DepthTest, ReleaseKeepsTheRecordForAnotherSetUp) {
    DDSurface* a = DDCreateSurface(context.get(), 3, 3, 1, 0, 0);
    DDSurface* b = DDCreateSurface(context.get(), 5, 2, 1, 0, 1);
    DDSurface* c = DDCreateSurface(context.get(), 3, 3, 1, 0, 1);
    ASSERT_TRUE(a && b && c);

    EXPECT_EQ(DDReleaseSurface(b), 1);
    EXPECT_EQ(b->alphaPixels, nullptr);
    EXPECT_EQ(b->width, 5);  // other fields stay
    EXPECT_EQ(b->kind, DD_KIND_ALPHA);
    EXPECT_EQ(List(), (std::vector<DDSurface*>{a, c}));
    EXPECT_EQ(DDReleaseSurface(b), 1);  // twice is harmless

    EXPECT_EQ(DDReleaseSurface(a), 1);
    EXPECT_EQ(a->ddSurface, nullptr);
    EXPECT_EQ(a->lockedPixels, nullptr);
    EXPECT_EQ(List(), std::vector<DDSurface*>{c});

    // Set up again, as a different kind: linked at the tail once more.
    ASSERT_EQ(DDSetupSurface(context.get(), b, 4, 4, 1, 0, 0), 1);
    EXPECT_EQ(b->kind, DD_KIND_DIRECTDRAW);  // a record that was an alpha surface becomes kind 0 again
    EXPECT_NE(b->ddSurface, nullptr);
    EXPECT_EQ(List(), (std::vector<DDSurface*>{c, b}));
    // Set up while still holding a surface: what it held is given up first, not lost.
    ASSERT_EQ(DDSetupSurface(context.get(), c, 2, 2, 1, 0, 1), 1);
    EXPECT_EQ(List(), (std::vector<DDSurface*>{b, c}));
}

TEST_F(SurfaceTest, ReleasingAllEmptiesTheList) {
    CreateDisplayObject(32);
    DDSurface* a = DDCreateSurface(context.get(), 3, 3, 1, 0, 1);
    DDSurface* b = DDCreateSurface(context.get(), 3, 3, 1, 0, 0);
    DDSurface* c = DDCreateSurface(context.get(), 3, 3, 1, 0, 1);
    ASSERT_TRUE(a && b && c);
    DDSurface empty{};
    empty.context = context.get();
    DDLinkSurface(&empty);  // a listed record holding nothing must not stall the loop
    EXPECT_EQ(DDReleaseAllSurfaces(context.get()), 1);
    EXPECT_EQ(context->surfaceList, nullptr);
    EXPECT_EQ(a->alphaPixels, nullptr);
    EXPECT_EQ(b->ddSurface, nullptr);
    EXPECT_EQ(c->alphaPixels, nullptr);
}

TEST_F(SurfaceTest, DeletingFreesOnlyRecordsTheEngineMade) {
    CreateDisplayObject(32);
    DDSurface* made = DDCreateSurface(context.get(), 3, 3, 1, 0, 1);
    DDSurface own{};
    ASSERT_EQ(DDSetupSurface(context.get(), &own, 3, 3, 1, 0, 1), 1);
    ASSERT_EQ(List(), (std::vector<DDSurface*>{made, &own}));
    DDDeleteSurface(made);  // released, unlinked and freed (the sanitizer build checks the freeing)
    EXPECT_EQ(List(), std::vector<DDSurface*>{&own});
    DDDeleteSurface(&own);  // a record of the caller's: released only
    EXPECT_EQ(own.alphaPixels, nullptr);
    EXPECT_EQ(own.width, 3);
    EXPECT_TRUE(List().empty());
    // Records released but never deleted are freed with the context (see the sanitizer build).
    DDSurface* kept = DDCreateSurface(context.get(), 3, 3, 1, 0, 0);
    ASSERT_NE(kept, nullptr);
    DDReleaseSurface(kept);
}

INSTANTIATE_TEST_SUITE_P(Depths, DepthTest, ::testing::Values(16u, 32u),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

TEST_F(SurfaceTest, DepthsWithoutAConversionRuleStayDisplaySurfaces) {
    for (uint32_t depth : {8u, 24u}) {
        CreateDisplayObject(depth);
        DDSurface* surface = DDCreateSurface(context.get(), 5, 2, 1, 0, 0);
        ASSERT_NE(surface, nullptr) << depth;
        ASSERT_EQ(surface->bitsPerPixel, static_cast<int32_t>(depth));
        auto* bytes = static_cast<uint8_t*>(surface->lockedPixels);
        ASSERT_NE(bytes, nullptr);
        // Pixel (1, 1): the byte at 8 bits, three bytes at 24.
        uint8_t* at = bytes + surface->pitch + depth / 8;
        at[0] = 0x56;
        at[1] = 0x34;
        at[2] = 0x12;
        at[3] = 0xEE;  // beyond a 24-bit pixel: never part of its key
        DDSetColorKeyFromPixel(surface, 1, 1);
        EXPECT_EQ(DDGetColorKey(surface), depth == 8 ? 0xFF000056u : 0xFF123456u) << depth;

        platform::Surface* display = surface->ddSurface;
        EXPECT_EQ(DDConvertToAlpha(surface), 0) << depth;
        EXPECT_EQ(surface->kind, DD_KIND_DIRECTDRAW);
        EXPECT_EQ(surface->ddSurface, display);
        EXPECT_EQ(surface->alphaPixels, nullptr);
        EXPECT_EQ(surface->bitsPerPixel, static_cast<int32_t>(depth));
        DDDeleteSurface(surface);
        DDRelease(context.get());
    }
}

namespace {
DDContext* gWatched = nullptr;
std::vector<size_t> gListedAtPump;  // the length of the surface list at each pump
void RecordListAtPump() {
    size_t length = 0;
    for (DDSurface* s = gWatched->surfaceList; s != nullptr; s = s->next) ++length;
    gListedAtPump.push_back(length);
}
}  // namespace

TEST_P(DepthTest, NewSurfaceIsListedBeforeItsCreationPumps) {
    // What runs inside the pump (the game's redraws, say) already finds the new surface listed.
    gWatched = context.get();
    gListedAtPump.clear();
    DDSetPumpHook(RecordListAtPump);
    ASSERT_NE(DDCreateSurface(context.get(), 4, 4, 1, 0, 1), nullptr);
    ASSERT_NE(DDCreateSurface(context.get(), 4, 4, 1, 0, 0), nullptr);
    EXPECT_EQ(gListedAtPump, (std::vector<size_t>{1, 2}));
}

// ---- the engine's surface vocabulary ------------------------------------------------------------

// The one difference between the stretched kernel's rule and the rotation's: an empty rectangle
// lies inside only when empty ones are allowed. A reversed or overhanging one never does.
TEST_F(SurfaceTest, RectInSurfaceAcceptsAnEmptyRectangleOnlyWhenAsked) {
    CreateDisplayObject(32);
    DDSurface* surface = DDCreateSurface(context.get(), 8, 6, 1, 0, 1);
    ASSERT_NE(surface, nullptr);
    const struct {
        const char* what;
        DDRect rect;
        bool inside;       // allowEmpty = false
        bool insideEmpty;  // allowEmpty = true
    } cases[] = {
        {"the whole surface", {0, 0, 8, 6}, true, true},
        {"one pixel in the far corner", {7, 5, 8, 6}, true, true},
        {"empty at the origin", {0, 0, 0, 0}, false, true},
        {"no width", {3, 2, 3, 5}, false, true},
        {"no height", {1, 4, 6, 4}, false, true},
        {"empty on the far corner", {8, 6, 8, 6}, false, true},
        {"reversed across", {5, 1, 4, 3}, false, false},
        {"reversed down", {1, 4, 3, 2}, false, false},
        {"past the left edge", {-1, 0, 4, 4}, false, false},
        {"past the top edge", {0, -1, 4, 4}, false, false},
        {"past the right edge", {0, 0, 9, 6}, false, false},
        {"past the bottom edge", {0, 0, 8, 7}, false, false},
        {"empty below the surface", {0, 7, 1, 7}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DDRectInSurface(c.rect, surface, false), c.inside) << c.what;
        EXPECT_EQ(DDRectInSurface(c.rect, surface, true), c.insideEmpty) << c.what;
    }
    const DDRect whole = DDWholeRect(surface);
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.top, 0);
    EXPECT_EQ(whole.right, 8);
    EXPECT_EQ(whole.bottom, 6);
}

// An alpha surface gives its buffer, a display surface its lock, at any depth; 32-bit pixels are
// had only from a 32-bit surface.
TEST_P(DepthTest, SurfacePixelsComeFromTheBufferOrTheLock) {
    DDSurface* alpha = DDCreateSurface(context.get(), 4, 2, 1, 0, 1);
    DDSurface* display = DDCreateSurface(context.get(), 4, 2, 1, 0, 0);
    ASSERT_TRUE(alpha && display);
    EXPECT_EQ(DDSurfacePixels(alpha), alpha->alphaPixels);
    EXPECT_EQ(DDPixels32(alpha), alpha->alphaPixels);
    DDReleaseSurfaceDC(display);
    void* locked = DDSurfacePixels(display);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked, display->lockedPixels);
    EXPECT_TRUE(platform::headless::IsSurfaceLocked(display->ddSurface));
    EXPECT_EQ(DDPixels32(display), GetParam() == 32 ? locked : nullptr);

    DDSurface none{};
    EXPECT_EQ(DDSurfacePixels(&none), nullptr);  // a display record without a display surface
    EXPECT_EQ(DDSurfacePixels(nullptr), nullptr);
    EXPECT_EQ(DDPixels32(nullptr), nullptr);
}
