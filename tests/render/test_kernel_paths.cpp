// Every wide row-loop path against the plain one, bit for bit, on seeded random surfaces,
// rectangles, levels and surface kinds: the pixel kernels and the stretched kernel alike.
//
// A difference names the seed and the case. Environment variables:
//   KAMORIN_KERNEL_SEED=N    another seed (default below)
//   KAMORIN_KERNEL_CASES=N   how many cases
//   KAMORIN_KERNEL_CASE=I    run only case I of the seed (to rerun the one that differed)
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "assets/dib.h"
#include "engine/render/kernels.h"
#include "engine/transform/stretch.h"
#include "tests/render/render_fixture.h"

namespace {

using render_test::PathName;
using render_test::RenderFixture;

constexpr uint64_t kDefaultSeed = 0x4B616D6F72696EULL;
constexpr int32_t kDefaultCases = 4000;

uint64_t EnvNumber(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : fallback;
}

enum class Op {
    AlphaBlit, DisplayBlit, KeyedBlit, SameSurfaceBlit, Fill32, Fill16, Clear, Picture, Back16, Back32, Stretch
};
constexpr Op kOps[] = {Op::AlphaBlit, Op::DisplayBlit, Op::KeyedBlit, Op::SameSurfaceBlit, Op::Fill32, Op::Fill16,
                       Op::Clear,     Op::Picture,     Op::Back16,    Op::Back32,          Op::Stretch};
const char* OpName(Op op) {
    static const char* names[] = {"alpha blit", "display blit", "keyed blit", "same-surface blit", "fill32",
                                  "fill16",     "clear",        "picture",    "work to 16-bit back",
                                  "work to 32-bit back", "stretch"};
    return names[static_cast<int>(op)];
}

// Everything one case needs, drawn from the case's own generator, so that it can be rebuilt alone.
struct Case {
    Op op;
    int32_t sourceWidth, sourceHeight, destWidth, destHeight;
    std::vector<uint32_t> source;  // S32 x height words (or the picture's bytes, packed)
    std::vector<uint32_t> dest;    // S32 x height words, or S16 x height for 16 bits (low halves)
    std::vector<uint8_t> pictureBytes;
    uint32_t keyValue;  // display sources: the colour key (0x00RRGGBB)
    DDRect rect;        // source rectangle (blits, picture) or destination rectangle (fills)
    int32_t x, y;
    int32_t level;
    uint32_t color;
    int32_t half;      // also: the stretch's destination is a display surface
    DDRect destRect;   // stretch: the destination rectangle
    int32_t mirrorX, mirrorY;
};

class CaseMaker {
public:
    explicit CaseMaker(uint64_t seed, uint64_t index) : random_(seed ^ (index * 0x9E3779B97F4A7C15ULL)) {}

    Case Make() {
        Case c{};
        c.op = kOps[Below(std::size(kOps))];
        c.keyValue = Word() & 0x00FFFFFF;
        c.sourceWidth = 1 + static_cast<int32_t>(Below(80));
        c.sourceHeight = 1 + static_cast<int32_t>(Below(10));
        c.destWidth = 1 + static_cast<int32_t>(Below(90));
        c.destHeight = 1 + static_cast<int32_t>(Below(10));
        // A quarter of the cases work on whole surfaces of one even size, whose rows follow each
        // other without padding: the kernels may then walk them as one run.
        const bool whole = Below(4) == 0;
        if (whole) {
            c.destWidth = 2 * (1 + static_cast<int32_t>(Below(45)));
            c.sourceWidth = c.destWidth;
            c.sourceHeight = c.destHeight;
        }
        if (c.op == Op::SameSurfaceBlit || c.op == Op::Back16 || c.op == Op::Back32) {
            c.sourceWidth = c.destWidth;
            c.sourceHeight = c.destHeight;
        }
        if (c.op == Op::Stretch) {
            // Enlargements and reductions of each axis; one case in eight a strong reduction, with
            // long runs on both axes, where the middle sums are largest.
            const bool strong = Below(8) == 0;
            c.sourceWidth = static_cast<int32_t>(strong ? 200 + Below(400) : 1 + Below(93));
            c.sourceHeight = static_cast<int32_t>(strong ? 100 + Below(200) : 1 + Below(62));
            c.destWidth = static_cast<int32_t>(strong ? 1 + Below(40) : 1 + Below(73));
            c.destHeight = static_cast<int32_t>(strong ? 1 + Below(30) : 1 + Below(54));
        }
        c.source = Pixels(DDStride32(c.sourceWidth) * c.sourceHeight, c.keyValue);
        if (c.op == Op::Stretch) EdgeAlphas(c.source);
        const int32_t destWords =
            (c.op == Op::Fill16 || c.op == Op::Back16 ? DDStride16(c.destWidth) : DDStride32(c.destWidth)) * c.destHeight;
        c.dest = Pixels(destWords, c.keyValue);
        c.level = Level();
        c.color = Word();
        c.half = static_cast<int32_t>(Below(2));
        switch (c.op) {
            case Op::AlphaBlit:
            case Op::DisplayBlit:
            case Op::KeyedBlit:
                PlaceBlit(c);
                if (whole) {
                    c.rect = {0, 0, c.sourceWidth, c.sourceHeight};
                    c.x = c.y = 0;
                }
                break;
            case Op::SameSurfaceBlit: {
                // Shifts of a few pixels either way, the cases where the walk order shows.
                const int32_t w = c.destWidth, h = c.destHeight;
                int32_t dx = static_cast<int32_t>(Below(2 * 20 + 1)) - 20;
                int32_t dy = Below(3) == 0 ? static_cast<int32_t>(Below(3)) - 1 : 0;
                if (whole) dx = 0;  // whole rows moved up or down a row
                int32_t width = w - std::abs(dx), height = h - std::abs(dy);
                if (width <= 0 || height <= 0) {
                    dx = dy = 0;
                    width = w;
                    height = h;
                }
                c.rect = {dx < 0 ? -dx : 0, dy < 0 ? -dy : 0, 0, 0};
                c.rect.right = c.rect.left + width;
                c.rect.bottom = c.rect.top + height;
                c.x = dx > 0 ? dx : 0;
                c.y = dy > 0 ? dy : 0;
                break;
            }
            case Op::Fill32:
            case Op::Fill16:
            case Op::Clear:
                c.rect = whole ? DDRect{0, 0, c.destWidth, c.destHeight} : Inside(c.destWidth, c.destHeight);
                break;
            case Op::Picture: {
                c.pictureBytes.resize(static_cast<size_t>(c.sourceWidth) * c.sourceHeight * 3);
                for (uint8_t& byte : c.pictureBytes) byte = static_cast<uint8_t>(Below(256));
                // Rectangles and positions that may reach past either side: the copy clips itself.
                c.rect = {static_cast<int32_t>(Below(c.sourceWidth + 4)) - 2, static_cast<int32_t>(Below(c.sourceHeight + 2)) - 1,
                          0, 0};
                c.rect.right = c.rect.left + 1 + static_cast<int32_t>(Below(c.sourceWidth + 4));
                c.rect.bottom = c.rect.top + 1 + static_cast<int32_t>(Below(c.sourceHeight + 2));
                c.x = static_cast<int32_t>(Below(c.destWidth + 8)) - 4;
                c.y = static_cast<int32_t>(Below(c.destHeight + 2)) - 1;
                break;
            }
            case Op::Back16:
            case Op::Back32:
                break;
            case Op::Stretch: {
                // Full level twice as often: it has loops of its own on every path.
                static const int32_t levels[] = {256, 256, 128, 0, 1, 200, 300, -20};
                c.level = Below(9) == 0 ? static_cast<int32_t>(Below(257)) : levels[Below(std::size(levels))];
                c.rect = Inside(c.sourceWidth, c.sourceHeight);
                c.destRect = Inside(c.destWidth, c.destHeight);
                c.mirrorX = static_cast<int32_t>(Below(2));
                c.mirrorY = static_cast<int32_t>(Below(2));
                break;
            }
        }
        return c;
    }

private:
    uint64_t Below(uint64_t n) { return random_() % n; }
    uint32_t Word() { return static_cast<uint32_t>(random_()); }

    // Word mixes that reach every branch: transparent words, key matches with and without the top
    // byte, opaque words, alpha-0 colours, and runs of each.
    std::vector<uint32_t> Pixels(int32_t count, uint32_t keyValue) {
        std::vector<uint32_t> words(static_cast<size_t>(count));
        const uint64_t style = Below(4);
        uint32_t run = Word();
        for (uint32_t& word : words) {
            if (style == 0 && Below(6) != 0) {  // long runs
                word = run;
                continue;
            }
            run = Below(7) == 0 ? Word() : run;
            switch (Below(6)) {
                case 0: word = 0; break;
                case 1: word = keyValue; break;
                case 2: word = keyValue | 0xFF000000u; break;
                case 3: word = Word() | 0xFF000000u; break;
                case 4: word = Word() & 0x00FFFFFFu; break;
                default: word = Word(); break;
            }
        }
        return words;
    }

    // Gives about a third of the words an alpha byte at one of the stretched kernel's thresholds
    // (transparent, the half-covered test, nothing or all covered) or one step from it.
    void EdgeAlphas(std::vector<uint32_t>& words) {
        static const uint32_t alphas[] = {0, 1, 127, 128, 129, 254, 255};
        for (uint32_t& word : words) {
            if (Below(3) == 0) word = (word & 0x00FFFFFFu) | alphas[Below(std::size(alphas))] << 24;
        }
    }

    int32_t Level() {
        static const int32_t special[] = {0, 1, 2, 76, 127, 128, 129, 253, 254, 255, 256, -3, 300};
        return Below(3) == 0 ? static_cast<int32_t>(Below(257)) : special[Below(std::size(special))];
    }

    // A non-empty rectangle inside a width x height surface.
    DDRect Inside(int32_t width, int32_t height) {
        int32_t left = static_cast<int32_t>(Below(width));
        int32_t top = static_cast<int32_t>(Below(height));
        int32_t right = left + 1 + static_cast<int32_t>(Below(width - left));
        int32_t bottom = top + 1 + static_cast<int32_t>(Below(height - top));
        return {left, top, right, bottom};
    }

    // A source rectangle and a position that put it wholly inside the destination.
    void PlaceBlit(Case& c) {
        c.rect = Inside(c.sourceWidth, c.sourceHeight);
        int32_t w = std::min(c.rect.right - c.rect.left, c.destWidth);
        int32_t h = std::min(c.rect.bottom - c.rect.top, c.destHeight);
        c.rect.right = c.rect.left + w;
        c.rect.bottom = c.rect.top + h;
        c.x = static_cast<int32_t>(Below(c.destWidth - w + 1));
        c.y = static_cast<int32_t>(Below(c.destHeight - h + 1));
    }

    std::mt19937_64 random_;
};

class KernelPathTest : public RenderFixture {
protected:
    DDSurface* Make(bool alpha, uint32_t bits, int32_t width, int32_t height) {
        if (!alpha) {
            platform::headless::SetScreen(1280, 1024, bits);
            EXPECT_NE(DDCreate(context.get()), nullptr);
        }
        DDSurface* surface = DDCreateSurface(context.get(), width, height, 1, 0, alpha ? 1 : 0);
        EXPECT_NE(surface, nullptr);
        return surface;
    }
    static void Load(DDSurface* surface, const std::vector<uint32_t>& words) {
        void* pixels = surface->kind == DD_KIND_ALPHA ? surface->alphaPixels
                                                      : DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr);
        for (size_t i = 0; i < words.size(); ++i) {
            if (surface->bitsPerPixel == 16) {
                static_cast<uint16_t*>(pixels)[i] = static_cast<uint16_t>(words[i]);
            } else {
                static_cast<uint32_t*>(pixels)[i] = words[i];
            }
        }
    }
    static std::vector<uint32_t> Read(DDSurface* surface, size_t count) {
        void* pixels = surface->kind == DD_KIND_ALPHA ? surface->alphaPixels
                                                      : DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr);
        std::vector<uint32_t> words(count);
        for (size_t i = 0; i < count; ++i) {
            words[i] = surface->bitsPerPixel == 16 ? static_cast<uint16_t*>(pixels)[i] : static_cast<uint32_t*>(pixels)[i];
        }
        return words;
    }

    // Runs the case on the given path over fresh surfaces; the destination's words afterwards.
    std::vector<uint32_t> Run(const Case& c, DDKernelPath path) {
        EXPECT_TRUE(DDSelectKernelPath(path));
        std::vector<uint32_t> result;
        switch (c.op) {
            case Op::AlphaBlit:
            case Op::DisplayBlit:
            case Op::KeyedBlit: {
                DDSurface* source = Make(c.op == Op::AlphaBlit, 32, c.sourceWidth, c.sourceHeight);
                DDSurface* dest = Make(true, 32, c.destWidth, c.destHeight);
                Load(source, c.source);
                Load(dest, c.dest);
                if (c.op == Op::KeyedBlit) platform::SetColorKey(source->ddSurface, DDCKEY_SRCBLT, c.keyValue);
                EXPECT_EQ(DDBltPixels(source, c.level, dest, c.x, c.y, &c.rect, 0), 1);
                result = Read(dest, c.dest.size());
                DDDeleteSurface(source);
                DDDeleteSurface(dest);
                break;
            }
            case Op::SameSurfaceBlit: {
                DDSurface* surface = Make(true, 32, c.destWidth, c.destHeight);
                Load(surface, c.dest);
                EXPECT_EQ(DDBltPixels(surface, c.level, surface, c.x, c.y, &c.rect, 0), 1);
                result = Read(surface, c.dest.size());
                DDDeleteSurface(surface);
                break;
            }
            case Op::Fill32:
            case Op::Fill16:
            case Op::Clear: {
                DDSurface* dest = c.op == Op::Fill16 ? Make(false, 16, c.destWidth, c.destHeight)
                                                     : Make(c.half == 0, 32, c.destWidth, c.destHeight);
                Load(dest, c.dest);
                if (c.op == Op::Clear) {
                    EXPECT_EQ(DDClearPixels(dest, c.color, &c.rect), 1);
                } else {
                    EXPECT_EQ(DDFillPixels(dest, c.color, &c.rect, c.level), 1);
                }
                result = Read(dest, c.dest.size());
                DDDeleteSurface(dest);
                break;
            }
            case Op::Picture: {
                DDSurface* dest = Make(true, 32, c.destWidth, c.destHeight);
                Load(dest, c.dest);
                Dib picture{static_cast<int16_t>(c.sourceWidth), static_cast<int16_t>(c.sourceHeight), 24, nullptr,
                            const_cast<uint8_t*>(c.pictureBytes.data())};
                EXPECT_EQ(DDBltDibPixels(dest, &picture, c.x, c.y, &c.rect, c.half), 1);
                result = Read(dest, c.dest.size());
                DDDeleteSurface(dest);
                break;
            }
            case Op::Stretch: {
                DDSurface* source = Make(true, 32, c.sourceWidth, c.sourceHeight);
                DDSurface* dest = Make(c.half == 0, 32, c.destWidth, c.destHeight);
                Load(source, c.source);
                Load(dest, c.dest);
                EXPECT_EQ(DDStretchPixels(source, c.level, dest, &c.destRect, &c.rect, 0, c.mirrorX, c.mirrorY), 1);
                result = Read(dest, c.dest.size());
                DDDeleteSurface(source);
                DDDeleteSurface(dest);
                break;
            }
            case Op::Back16:
            case Op::Back32: {
                const uint32_t bits = c.op == Op::Back16 ? 16 : 32;
                EXPECT_EQ(DDSetupSurface(context.get(), &context->work, c.destWidth, c.destHeight, 0, 0, 1), 1);
                DDUnlinkSurface(&context->work);
                platform::headless::SetScreen(1280, 1024, bits);
                EXPECT_NE(DDCreate(context.get()), nullptr);
                EXPECT_EQ(DDSetupSurface(context.get(), &context->back, c.destWidth, c.destHeight, 1, 0, 0), 1);
                DDUnlinkSurface(&context->back);
                Load(&context->work, c.source);
                Load(&context->back, c.dest);
                EXPECT_EQ(DDWorkToBack(context.get()), 1);
                result = Read(&context->back, c.dest.size());
                DDReleaseSurface(&context->work);
                DDReleaseSurface(&context->back);
                break;
            }
        }
        return result;
    }
};

TEST_F(KernelPathTest, WidePathsGiveThePlainPathsBits) {
    const uint64_t seed = EnvNumber("KAMORIN_KERNEL_SEED", kDefaultSeed);
    const uint64_t cases = EnvNumber("KAMORIN_KERNEL_CASES", kDefaultCases);
    const char* only = std::getenv("KAMORIN_KERNEL_CASE");
    const uint64_t first = only != nullptr ? std::strtoull(only, nullptr, 0) : 0;
    const uint64_t last = only != nullptr ? first + 1 : cases;

    std::vector<DDKernelPath> wide;
    for (DDKernelPath path : render_test::AvailablePaths())
        if (path != DDKernelPath::Scalar) wide.push_back(path);
    if (wide.empty()) GTEST_SKIP() << "this build has only the plain path";

    int failures = 0;
    for (uint64_t index = first; index < last && failures < 5; ++index) {
        const Case c = CaseMaker(seed, index).Make();
        const std::vector<uint32_t> expected = Run(c, DDKernelPath::Scalar);
        for (DDKernelPath path : wide) {
            const std::vector<uint32_t> got = Run(c, path);
            for (size_t i = 0; i < expected.size(); ++i) {
                if (got[i] == expected[i]) continue;
                ADD_FAILURE() << OpName(c.op) << " differs on the " << PathName(path) << " path at word " << i
                              << ": 0x" << std::hex << got[i] << " instead of 0x" << expected[i] << std::dec
                              << " (source " << c.sourceWidth << "x" << c.sourceHeight << ", dest " << c.destWidth
                              << "x" << c.destHeight << ", rect " << c.rect.left << "," << c.rect.top << ","
                              << c.rect.right << "," << c.rect.bottom << ", at " << c.x << "," << c.y << ", level "
                              << c.level << ", dest rect " << c.destRect.left << "," << c.destRect.top << ","
                              << c.destRect.right << "," << c.destRect.bottom << ", mirror " << c.mirrorX << c.mirrorY
                              << ")\n  rerun with KAMORIN_KERNEL_SEED=" << seed
                              << " KAMORIN_KERNEL_CASE=" << index;
                ++failures;
                break;
            }
        }
    }
}

// Strong reductions of a large picture into small sizes at full and part level: long runs on both
// axes, where the middle sums are largest.
TEST_F(KernelPathTest, StretchWidePathsGiveThePlainBitsOnLongRuns) {
    std::vector<DDKernelPath> wide;
    for (DDKernelPath path : render_test::AvailablePaths())
        if (path != DDKernelPath::Scalar) wide.push_back(path);
    if (wide.empty()) GTEST_SKIP() << "this build has only the plain path";

    std::mt19937 random(77);
    DDSurface* source = Alpha(600, 300, 0);
    for (int64_t k = 0; k < int64_t{600} * 300; ++k) {
        switch (random() % 4) {
            case 0: source->alphaPixels[k] = 0; break;                                 // transparent
            case 1: source->alphaPixels[k] = 0xFF000000u | (random() & 0xFFFFFFu); break;  // opaque
            case 2: source->alphaPixels[k] = random() & 0x00FFFFFFu; break;            // alpha 0 with colour
            default: source->alphaPixels[k] = random(); break;                         // anything
        }
    }
    const DDRect s{0, 0, 600, 300};
    const int32_t sizes[][2] = {{1, 1}, {2, 1}, {3, 2}, {5, 7}, {17, 3}, {40, 30}};
    for (const auto& size : sizes) {
        const DDRect d{0, 0, size[0], size[1]};
        for (int32_t level : {256, 100}) {
            DDSurface* plain = Alpha(size[0], size[1], 0xFF102030);
            ASSERT_TRUE(DDSelectKernelPath(DDKernelPath::Scalar));
            DDStretchPixels(source, level, plain, &d, &s, 0, 0, 0);
            const std::vector<uint32_t> expected = Read(plain, static_cast<size_t>(DDStride32(size[0])) * size[1]);
            for (DDKernelPath path : wide) {
                DDSurface* lanes = Alpha(size[0], size[1], 0xFF102030);
                ASSERT_TRUE(DDSelectKernelPath(path));
                DDStretchPixels(source, level, lanes, &d, &s, 0, 0, 0);
                EXPECT_EQ(Read(lanes, expected.size()), expected)
                    << size[0] << " x " << size[1] << " at " << level << " on the " << PathName(path) << " path";
            }
        }
    }
}

// The generator itself must reach every operation and change the destination most of the time,
// or the comparison above would prove little.
TEST_F(KernelPathTest, CasesCoverEveryOperationAndDrawSomething) {
    std::vector<int> seen(std::size(kOps), 0);
    int changed = 0;
    const int total = 300;
    for (int index = 0; index < total; ++index) {
        const Case c = CaseMaker(kDefaultSeed, static_cast<uint64_t>(index)).Make();
        ++seen[static_cast<int>(c.op)];
        if (Run(c, DDKernelPath::Scalar) != c.dest) ++changed;
    }
    for (size_t op = 0; op < seen.size(); ++op) EXPECT_GT(seen[op], 0) << OpName(kOps[op]);
    EXPECT_GT(changed, total / 2);
}

}  // namespace
