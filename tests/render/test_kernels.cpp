// The pixel kernels on each row-loop path: transparency, colour keys, the level blend, fills,
// clears, picture copies, the end-of-frame conversion, padding columns and overlapping copies.
#include <cstdint>
#include <vector>

#include "assets/dib.h"
#include "engine/render/kernels.h"
#include "tests/render/render_fixture.h"

namespace {

using render_test::RenderFixture;

// Rows this wide run through the wide loops and their plain tails alike.
constexpr int32_t kRow = 21;

class KernelTest : public RenderFixture, public ::testing::WithParamInterface<DDKernelPath> {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (!DDSelectKernelPath(GetParam())) GTEST_SKIP() << "this processor cannot run that path";
    }
    // Every pixel of the surface's first `rows` rows, columns 0..width-1, equals `word`.
    void ExpectRows(DDSurface* surface, int32_t rows, uint32_t word) {
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < surface->width; ++x)
                ASSERT_EQ(Pixel(surface, x, y), word) << "pixel (" << x << ", " << y << ")";
    }
};

struct BlendCase {
    uint32_t source;
    uint32_t dest;
    int32_t level;
    uint32_t expected;
};

// An alpha source: the word 0 is transparent, every other word is drawn with its own alpha.
TEST_P(KernelTest, AlphaSourceBlendsEveryByteAndSkipsOnlyTheZeroWord) {
    const BlendCase cases[] = {
        {0x00000000, 0x12345678, 256, 0x12345678},  // transparent at every level
        {0x00000000, 0x12345678, 128, 0x12345678},
        {0x00000000, 0x12345678, 1, 0x12345678},
        {0x00FF0000, 0x12345678, 256, 0x00FF0000},  // alpha 0 but not zero: drawn as it is
        {0xFFFFFFFF, 0x00000000, 128, 0x7F7F7F7F},
        {0xFFFFFFFF, 0x12345678, 0, 0x12345678},
        {0x80402010, 0x12345678, 256, 0x80402010},
        {0xFF804020, 0x10203040, 76, 0x563C3436},  // 30 %: (s * 76 + d * 180) >> 8 per byte
        {0x00FF0000, 0xFF00FF00, 128, 0x7F7F7F00},
        {0x01FF01FF, 0xFE00FE00, 255, 0x01FE01FE},  // no channel spills into its neighbour
        {0x80402010, 0x12345678, 300, 0x80402010},  // levels beyond 0..256 count as the nearest end
        {0x80402010, 0x12345678, -5, 0x12345678},
    };
    for (const BlendCase& c : cases) {
        DDSurface* source = Alpha(kRow, 2, c.source);
        DDSurface* dest = Alpha(kRow, 2, c.dest);
        DDRect rect{0, 0, kRow, 2};
        EXPECT_EQ(DDBltPixels(source, c.level, dest, 0, 0, &rect, 0), 1);
        SCOPED_TRACE(::testing::Message() << std::hex << "source " << c.source << " level " << std::dec << c.level);
        ExpectRows(dest, 2, c.expected);
    }
}

// A display source: its words count as opaque, and the words matching the key word are skipped
// whatever their top byte.
TEST_P(KernelTest, DisplaySourceIsOpaqueAndSkipsItsColourKey) {
    DDSurface* source = Display(kRow, 3, 32, 0x00123457);
    SetPixel(source, 0, 0, 0x00123456);
    DDSetColorKeyFromPixel(source, 0, 0);  // key word 0xFF123456
    ASSERT_EQ(DDGetColorKey(source), 0xFF123456u);
    for (int32_t x = 0; x < kRow; x += 2) {
        SetPixel(source, x, 1, 0x00123456);
        SetPixel(source, x, 2, 0xFF123456);
    }
    DDSurface* dest = Alpha(kRow, 3, 0x0BADBEEF);
    DDRect rect{0, 0, kRow, 3};
    ASSERT_EQ(DDBltPixels(source, 256, dest, 0, 0, &rect, 0), 1);
    for (int32_t x = 0; x < kRow; ++x) {
        EXPECT_EQ(Pixel(dest, x, 0), x == 0 ? 0x0BADBEEFu : 0xFF123457u) << x;
        EXPECT_EQ(Pixel(dest, x, 1), x % 2 == 0 ? 0x0BADBEEFu : 0xFF123457u) << x;
        EXPECT_EQ(Pixel(dest, x, 2), x % 2 == 0 ? 0x0BADBEEFu : 0xFF123457u) << x;
    }
}

TEST_P(KernelTest, DisplaySourceWithoutKeyDrawsEveryWordAndBlendsItsFullAlpha) {
    DDSurface* source = Display(kRow, 1, 32, 0x00000000);
    DDSurface* dest = Alpha(kRow, 1, 0x00000000);
    DDRect rect{0, 0, kRow, 1};
    ASSERT_EQ(DDBltPixels(source, 256, dest, 0, 0, &rect, 1), 1);
    ExpectRows(dest, 1, 0xFF000000);  // black is drawn, as opaque black
    DDSurface* white = Display(kRow, 1, 32, 0x00FFFFFF);
    DDSurface* clear = Alpha(kRow, 1, 0x00000000);
    ASSERT_EQ(DDBltPixels(white, 128, clear, 0, 0, &rect, 0), 1);
    ExpectRows(clear, 1, 0x7F7F7F7F);  // alpha (255 * 128 + 0 * 128) >> 8
}

TEST_P(KernelTest, BlitOfASourceRectangleLandsAtThePosition) {
    DDSurface* source = Alpha(30, 6, 0);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 30; ++x) SetPixel(source, x, y, 0xFF000000u | (y << 8) | x);
    DDSurface* dest = Alpha(40, 8, 0x11111111);
    DDRect rect{3, 2, 28, 5};  // 25 x 3
    ASSERT_EQ(DDBltPixels(source, 256, dest, 10, 4, &rect, 0), 1);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            bool inside = x >= 10 && x < 35 && y >= 4 && y < 7;
            uint32_t expected = inside ? 0xFF000000u | ((y - 2) << 8) | (x - 7) : 0x11111111u;
            ASSERT_EQ(Pixel(dest, x, y), expected) << x << ", " << y;
        }
}

struct FillCase {
    uint32_t color;
    uint32_t dest;
    int32_t level;
    uint32_t expected;
};

TEST_P(KernelTest, Fill32CopiesOpaqueColourOrBlendsItPerByte) {
    const FillCase cases[] = {
        {0x00102030, 0x12345678, 256, 0xFF102030},
        {0x00102030, 0xFF000000, 128, 0xFF081018},
        {0x00102030, 0x12345678, 0, 0x12345678},
        {0xAAFFFFFF, 0x00000000, 128, 0x7F7F7F7F},  // the top byte is always 0xFF
        {0x00102030, 0x12345678, 1000, 0xFF102030},
    };
    for (const FillCase& c : cases) {
        DDSurface* dest = Alpha(kRow, 2, c.dest);
        DDRect rect{0, 0, kRow, 2};
        EXPECT_EQ(DDFillPixels(dest, c.color, &rect, c.level), 1);
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        ExpectRows(dest, 2, c.expected);
    }
}

TEST_P(KernelTest, Fill16WritesTheColourWhateverTheLevel) {
    for (int32_t level : {10, 0, 256}) {
        DDSurface* dest = Display(kRow, 2, 16, 0x1234);
        DDRect rect{0, 0, kRow, 2};
        EXPECT_EQ(DDFillPixels(dest, 0x00ABF81F, &rect, level), 1);
        SCOPED_TRACE(level);
        ExpectRows(dest, 2, 0xF81F);
    }
}

TEST_P(KernelTest, FillAndClearRefuseDepthsTheyCannotWrite) {
    // A record claiming 24 bits over a buffer of its own: nothing may be written.
    std::vector<uint32_t> buffer(8, 0x01020304);
    DDSurface odd{};
    odd.kind = DD_KIND_ALPHA;
    odd.width = 4;
    odd.height = 2;
    odd.bitsPerPixel = 24;
    odd.alphaPixels = buffer.data();
    DDRect rect{0, 0, 4, 2};
    EXPECT_EQ(DDFillPixels(&odd, 0, &rect, 256), 0);
    EXPECT_EQ(DDClearPixels(&odd, 0, &rect), 0);
    DDSurface* dest16 = Display(kRow, 1, 16, 0x1234);
    EXPECT_EQ(DDClearPixels(dest16, 0, &rect), 0);
    EXPECT_EQ(Pixel(dest16, 0, 0), 0x1234u);
    for (uint32_t word : buffer) EXPECT_EQ(word, 0x01020304u);
}

TEST_P(KernelTest, ClearWritesTheColourWithAlphaZero) {
    const std::pair<uint32_t, uint32_t> cases[] = {{0x00ABCDEF, 0x00ABCDEF}, {0xFF000000, 0}, {0x12345678, 0x00345678}};
    for (auto [color, expected] : cases) {
        DDSurface* dest = Alpha(kRow, 2, 0xFFFFFFFF);
        DDRect rect{0, 0, kRow, 2};
        EXPECT_EQ(DDClearPixels(dest, color, &rect), 1);
        ExpectRows(dest, 2, expected);
    }
}

// A 5-wide surface has rows of 6 words; no kernel asked for columns 0..4 may touch the sixth.
TEST_P(KernelTest, OddWidthPaddingColumnIsNeverTouched) {
    constexpr uint32_t kSentinel = 0x5A5A5A5A;
    const DDRect rect{0, 0, 5, 3};
    Dib picture{5, 3, 24, nullptr, nullptr};
    std::vector<uint8_t> bits(5 * 3 * 3, 0x40);
    picture.bits = bits.data();
    struct Step {
        const char* name;
        int32_t (*run)(DDSurface* source, DDSurface* dest, const DDRect* rect, Dib* picture);
    };
    const Step steps[] = {
        {"copy", [](DDSurface* s, DDSurface* d, const DDRect* r, Dib*) { return DDBltPixels(s, 256, d, 0, 0, r, 0); }},
        {"blend", [](DDSurface* s, DDSurface* d, const DDRect* r, Dib*) { return DDBltPixels(s, 100, d, 0, 0, r, 0); }},
        {"fill", [](DDSurface*, DDSurface* d, const DDRect* r, Dib*) { return DDFillPixels(d, 0x123456, r, 256); }},
        {"blend fill", [](DDSurface*, DDSurface* d, const DDRect* r, Dib*) { return DDFillPixels(d, 0x123456, r, 9); }},
        {"clear", [](DDSurface*, DDSurface* d, const DDRect* r, Dib*) { return DDClearPixels(d, 0x123456, r); }},
        {"picture", [](DDSurface*, DDSurface* d, const DDRect* r, Dib* p) { return DDBltDibPixels(d, p, 0, 0, r, 1); }},
    };
    for (const Step& step : steps) {
        DDSurface* source = Alpha(5, 3, 0xFF808080);
        DDSurface* dest = Alpha(5, 3, 0x01010101);
        for (int32_t y = 0; y < 3; ++y) dest->alphaPixels[y * 6 + 5] = kSentinel;
        EXPECT_EQ(step.run(source, dest, &rect, &picture), 1) << step.name;
        for (int32_t y = 0; y < 3; ++y) {
            EXPECT_EQ(dest->alphaPixels[y * 6 + 5], kSentinel) << step.name << " row " << y;
            EXPECT_NE(dest->alphaPixels[y * 6 + 4], 0x01010101u) << step.name << " row " << y;
        }
    }
    // A 16-bit surface 5 wide has rows of 8 words.
    DDSurface* dest16 = Display(5, 2, 16, 0x0101);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 5; x < 8; ++x) SetPixel(dest16, x, y, 0x5A5A);
    DDRect rect16{0, 0, 5, 2};
    EXPECT_EQ(DDFillPixels(dest16, 0x7777, &rect16, 256), 1);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(Pixel(dest16, x, y), x < 5 ? 0x7777u : 0x5A5Au) << x << ", " << y;
}

// Within one surface the walk runs rows top to bottom, columns left to right: a copy one pixel
// to the right of its source repeats the first pixel along the row, and one row down repeats the
// first row down the surface. Every path must give that, however wide its steps.
TEST_P(KernelTest, OverlappingCopyWithinOneSurfaceFollowsTheWalkOrder) {
    for (int32_t shift : {1, 3, 7, 9}) {
        DDSurface* surface = Alpha(40, 1, 0);
        for (int32_t x = 0; x < 40; ++x) SetPixel(surface, x, 0, 0xFF000000u + x);
        DDRect rect{0, 0, 40 - shift, 1};
        ASSERT_EQ(DDBltPixels(surface, 256, surface, shift, 0, &rect, 0), 1);
        for (int32_t x = 0; x < 40; ++x) {
            uint32_t expected = x < shift ? 0xFF000000u + x : 0xFF000000u + x % shift;
            ASSERT_EQ(Pixel(surface, x, 0), expected) << "shift " << shift << " x " << x;
        }
    }
    DDSurface* surface = Alpha(20, 4, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 20; ++x) SetPixel(surface, x, y, 0xFF000000u + y * 100 + x);
    DDRect rect{0, 0, 20, 3};
    ASSERT_EQ(DDBltPixels(surface, 256, surface, 0, 1, &rect, 0), 1);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(Pixel(surface, x, y), 0xFF000000u + x) << x << ", " << y;
    // To the left the source is always read before it is overwritten: a plain shift.
    DDSurface* left = Alpha(40, 1, 0);
    for (int32_t x = 0; x < 40; ++x) SetPixel(left, x, 0, 0xFF000000u + x);
    DDRect tail{2, 0, 40, 1};
    ASSERT_EQ(DDBltPixels(left, 256, left, 0, 0, &tail, 0), 1);
    for (int32_t x = 0; x < 38; ++x) ASSERT_EQ(Pixel(left, x, 0), 0xFF000000u + x + 2) << x;
}

TEST_P(KernelTest, PictureCopyKeepsStoredRowOrderAndHalvesOnRequest) {
    // Three stored rows of four pixels (blue, green, red bytes).
    std::vector<uint8_t> bits;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t x = 0; x < 12; ++x) bits.insert(bits.end(), {0xFF, 0x81, static_cast<uint8_t>(row * 16 + x)});
    Dib picture{12, 3, 24, nullptr, bits.data()};
    DDSurface* dest = Alpha(14, 3, 0);
    ASSERT_EQ(DDBltDibPixels(dest, &picture, 1, 0, nullptr, 0), 1);
    for (int32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(Pixel(dest, 0, y), 0u);
        EXPECT_EQ(Pixel(dest, 13, y), 0u);
        for (int32_t x = 0; x < 12; ++x)
            ASSERT_EQ(Pixel(dest, x + 1, y), 0xFF0081FFu | uint32_t(y * 16 + x) << 16) << x << ", " << y;
    }
    DDRect part{2, 1, 12, 3};
    ASSERT_EQ(DDBltDibPixels(dest, &picture, 0, 0, &part, 1), 1);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 10; ++x)
            ASSERT_EQ(Pixel(dest, x, y), 0xFF00407Fu | uint32_t(((y + 1) * 16 + x + 2) >> 1) << 16) << x << ", " << y;
}

TEST_P(KernelTest, PictureCopyStaysInsidePictureAndDestination) {
    std::vector<uint8_t> bits(4 * 2 * 3, 0x22);
    Dib picture{4, 2, 24, nullptr, bits.data()};
    DDSurface* dest = Alpha(6, 4, 0);
    DDRect beyond{-2, -1, 9, 7};  // reaches outside the picture on every side
    ASSERT_EQ(DDBltDibPixels(dest, &picture, 3, 2, &beyond, 0), 1);
    // Picture pixel (0, 0) lands at (3 + 2, 2 + 1); only (5, 3) lies in the destination.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(Pixel(dest, x, y), (x == 5 && y == 3) ? 0xFF222222u : 0u) << x << y;
    DDRect negative{0, 0, 4, 2};
    ASSERT_EQ(DDBltDibPixels(dest, &picture, -3, -1, &negative, 0), 1);  // only pixel (3, 1) lands, at (0, 0)
    EXPECT_EQ(Pixel(dest, 0, 0), 0xFF222222u);
    EXPECT_EQ(Pixel(dest, 1, 0), 0u);
    EXPECT_EQ(Pixel(dest, 0, 1), 0u);
    Dib palette{4, 2, 8, nullptr, bits.data()};
    EXPECT_EQ(DDBltDibPixels(dest, &palette, 0, 0, nullptr, 0), 0);  // only 24-bit pictures
}

INSTANTIATE_TEST_SUITE_P(Paths, KernelTest,
                         ::testing::Values(DDKernelPath::Scalar, DDKernelPath::Sse2, DDKernelPath::Avx2),
                         [](const auto& info) { return render_test::PathName(info.param); });

// ---- the end-of-frame conversion ----------------------------------------------------------------

class WorkToBackTest : public KernelTest {
protected:
    // Work and back surfaces of the given size, the back one at the given depth.
    void Build(int32_t width, int32_t height, uint32_t backBits) {
        ASSERT_EQ(DDSetupSurface(context.get(), &context->work, width, height, 0, 0, 1), 1);
        DDUnlinkSurface(&context->work);
        platform::headless::SetScreen(1280, 1024, backBits);
        ASSERT_NE(DDCreate(context.get()), nullptr);
        ASSERT_EQ(DDSetupSurface(context.get(), &context->back, width, height, 1, 0, 0), 1);
        DDUnlinkSurface(&context->back);
    }
    void TearDown() override {
        DDReleaseSurface(&context->work);
        DDReleaseSurface(&context->back);
        KernelTest::TearDown();
    }
};

TEST_P(WorkToBackTest, ConvertsTo565ByTheTopBitsOfEachChannel) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0xFFFFFFFF, 0xFFFF}, {0xFF00FF00, 0x07E0}, {0x00F80000, 0xF800}, {0x00000000, 0x0000},
        {0x12345678, 0x32AF}, {0xFF07FB07, 0x07C0},
    };
    Build(41, 6, 16);
    const int32_t stride = DDStride32(41);  // 42
    for (int32_t i = 0; i < stride * 6; ++i) context->work.alphaPixels[i] = cases[i % 6].first;
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 42; x < 44; ++x) SetPixel(&context->back, x, y, 0xABCD);  // past S32: untouched
    ASSERT_EQ(DDWorkToBack(context.get()), 1);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < stride; ++x)
            ASSERT_EQ(Pixel(&context->back, x, y), cases[(y * stride + x) % 6].second) << x << ", " << y;
        for (int32_t x = 42; x < 44; ++x) ASSERT_EQ(Pixel(&context->back, x, y), 0xABCDu);
    }
}

TEST_P(WorkToBackTest, CopiesWordsUnchangedTo32Bits) {
    Build(41, 5, 32);
    for (int32_t i = 0; i < 42 * 5; ++i) context->work.alphaPixels[i] = 0x01000000u * (i % 7) + static_cast<uint32_t>(i);
    ASSERT_EQ(DDWorkToBack(context.get()), 1);
    for (int32_t i = 0; i < 42 * 5; ++i) ASSERT_EQ(Pixel(&context->back, i % 42, i / 42), context->work.alphaPixels[i]);
}

TEST_P(WorkToBackTest, RefusesAWorkSurfaceThatIsNot32Bit) {
    Build(8, 2, 16);
    context->work.bitsPerPixel = 16;
    SetPixel(&context->back, 0, 0, 0x1234);
    EXPECT_EQ(DDWorkToBack(context.get()), 0);
    EXPECT_EQ(Pixel(&context->back, 0, 0), 0x1234u);
    context->work.bitsPerPixel = 32;
}

INSTANTIATE_TEST_SUITE_P(Paths, WorkToBackTest,
                         ::testing::Values(DDKernelPath::Scalar, DDKernelPath::Sse2, DDKernelPath::Avx2),
                         [](const auto& info) { return render_test::PathName(info.param); });

// ---- the 5-6-5 colour helper ----------------------------------------------------------------------

TEST(ColorTo565, GivesLowAndHighBytesOfTheWord) {
    struct Case {
        int32_t red, green, blue;
        uint8_t low, high;
    };
    const Case cases[] = {
        {255, 0, 0, 0x00, 0xF8}, {0, 255, 0, 0xE0, 0x07}, {0, 0, 255, 0x1F, 0x00},
        {0x33, 0x22, 0x11, 0x02, 0x31}, {255, 255, 255, 0xFF, 0xFF}, {7, 3, 7, 0x00, 0x00},
    };
    for (const Case& c : cases) {
        uint8_t low = 0xAA, high = 0xAA;
        DDColorTo565(c.red, c.green, c.blue, &low, &high);
        EXPECT_EQ(low, c.low) << c.red << " " << c.green << " " << c.blue;
        EXPECT_EQ(high, c.high) << c.red << " " << c.green << " " << c.blue;
    }
    uint8_t high = 0;
    DDColorTo565(255, 0, 0, nullptr, &high);  // an absent output is not written
    EXPECT_EQ(high, 0xF8);
}

}  // namespace
