// Each pixel kernel at a whole frame (640 x 720) and at a puzzle piece (144 x 180), on every row-
// loop path, beside memcpy / memset of the same bytes and the same work done by pixman and SDL2,
// all in one run. At the end a table gives each kernel's time and its ratios to those peers.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "assets/picture_file.h"
#include "engine/display/display_setup.h"
#include "engine/display/surface_changes.h"
#include "engine/display/surfaces.h"
#include "engine/render/kernel_rows.h"
#include "engine/render/kernels.h"
#include "platform/headless/headless.h"

namespace {

// Both the engine's surfaces and the peers' arrays are made from one Size. Bytes() counts four
// bytes a pixel, so 640 x 720 gives 1,843,200 and 144 x 180 gives 103,680. The widening cast comes
// first, so the product is worked out as size_t and not as int32_t.
struct Size {
    int32_t width, height;
    // This text is also the key into gEngine and gPeers and the last part of each benchmark's
    // name, so two sizes must never share it.
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
    size_t Bytes() const { return static_cast<size_t>(width) * height * 4; }
};
const Size kSizes[] = {{640, 720}, {144, 180}};
constexpr int kRepetitions = 10;

// ---- the pictures every contender works on --------------------------------------------------

// Opaque words of varied colour.
std::vector<uint32_t> OpaquePixels(Size size) {
    std::vector<uint32_t> words(static_cast<size_t>(size.width) * size.height);
    // The seed is the same on every call, so two calls with one size return identical words. The
    // engine and its peers therefore work on the same picture, and timings can be compared from
    // run to run.
    uint32_t state = 12345;
    for (uint32_t& word : words) {
        state = state * 1103515245u + 12345u;
        // The shift leaves 24 bits of colour under a full alpha byte. No word can therefore be 0,
        // the value that stands for a transparent pixel, and a keyed copy of this picture has
        // nothing to skip.
        word = 0xFF000000u | (state >> 8);
    }
    return words;
}

// A sprite sheet: 64 x 64 cells, each an opaque disc on a transparent ground; a fifth of the
// words are 0, in runs as a sprite's outline makes them.
std::vector<uint32_t> SpritePixels(Size size) {
    std::vector<uint32_t> words = OpaquePixels(size);
    // Solved from the disc's area: pi * r * r = 0.8 * 64 * 64 gives r of about 32.3. That is
    // slightly more than half a cell, so the disc touches the cell's borders and is cut a little
    // flat there.
    const double radius = 64.0 * std::sqrt(0.8 / 3.14159265358979);
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x) {
            // 31.5 is the middle of the pixel positions 0 to 63, which keeps the disc symmetric.
            // The corner pixel has dx = dy = -31.5, so 1984.5 against a squared radius of about
            // 1043, and becomes 0; the pixel at (0, 32) gives 992.5 and stays opaque.
            double dx = (x % 64) - 31.5, dy = (y % 64) - 31.5;
            if (dx * dx + dy * dy > radius * radius) words[static_cast<size_t>(y) * size.width + x] = 0;
        }
    return words;
}

// ---- the engine's side -------------------------------------------------------------------------

struct EngineSet {
    DDContext* context = nullptr;  // work surface and a 32-bit back surface
    DDContext* context16 = nullptr;  // work surface and a 16-bit back surface
    DDSurface* opaque = nullptr;
    DDSurface* sprite = nullptr;
    DDSurface* keyed = nullptr;  // a 32-bit display surface with a colour key
    DDSurface* dest = nullptr;
    DDSurface* dest16 = nullptr;
    // Surfaces 64 pixels wider than the size, so that a copy of the size goes row by row, as a
    // puzzle piece onto the work surface does.
    DDSurface* opaqueWide = nullptr;
    DDSurface* destWide = nullptr;
    // Its `bits` point into pictureBits below, which owns the memory. Moving an EngineSet keeps
    // that pointer good because a moved vector hands over its buffer; a copied set would still
    // point into the original. For the same reason this Dib must not go to DDFreeDib, which would
    // free memory that malloc never gave.
    Dib picture{};
    std::vector<uint8_t> pictureBits;
};

// Builds a context whose work surface already holds the opaque picture. backBits reaches the
// surfaces only through the headless screen's depth, so the screen is set before DDCreate and
// before the back surface is made.
DDContext* MakeContext(Size size, uint32_t backBits) {
    auto* context = new DDContext;
    DDConstructContext(context);
    platform::headless::SetScreen(1280, 1024, backBits);
    DDCreate(context);
    DDSetupSurface(context, &context->work, size.width, size.height, 0, 0, 1);
    DDUnlinkSurface(&context->work);
    DDSetupSurface(context, &context->back, size.width, size.height, 1, 0, 0);
    DDUnlinkSurface(&context->back);
    std::vector<uint32_t> words = OpaquePixels(size);
    // One copy for the whole picture takes the surface rows to follow each other without gaps. A
    // width whose row stride is larger than itself would need a copy row by row; the same holds in
    // MakeAlpha.
    std::memcpy(context->work.alphaPixels, words.data(), size.Bytes());
    return context;
}

DDSurface* MakeAlpha(DDContext* context, Size size, const std::vector<uint32_t>& words) {
    DDSurface* surface = DDCreateSurface(context, size.width, size.height, 0, 0, 1);
    std::memcpy(surface->alphaPixels, words.data(), size.Bytes());
    return surface;
}

EngineSet MakeEngineSet(Size size) {
    EngineSet set;
    // The screen depth is shared by all contexts, so order matters here. The 16-bit context and
    // dest16 are made while the screen has 16 bits, then MakeContext(size, 32) switches it, and
    // the display surface `keyed` is made after that because it is filled as 32-bit words.
    set.context16 = MakeContext(size, 16);
    set.dest16 = DDCreateSurface(set.context16, size.width, size.height, 1, 0, 0);
    set.context = MakeContext(size, 32);
    set.opaque = MakeAlpha(set.context, size, OpaquePixels(size));
    set.sprite = MakeAlpha(set.context, size, SpritePixels(size));
    set.dest = MakeAlpha(set.context, size, OpaquePixels(size));
    // The 64 extra columns keep a copy of `size` from covering whole surface rows: a 640-pixel row
    // sits in a 704-pixel surface, so consecutive rows are not adjacent in memory.
    const Size wide{size.width + 64, size.height};
    set.opaqueWide = MakeAlpha(set.context, wide, OpaquePixels(wide));
    set.destWide = MakeAlpha(set.context, wide, OpaquePixels(wide));
    set.keyed = DDCreateSurface(set.context, size.width, size.height, 1, 0, 0);
    std::vector<uint32_t> keyedWords = SpritePixels(size);
    auto* keyedPixels = static_cast<uint32_t*>(DDGetSurfaceDC(set.keyed, nullptr, nullptr, nullptr, nullptr, nullptr));
    // The cleared top byte leaves plain colour words for a display surface. The sprite's ground is
    // still 0 after the mask, which is the colour key set below.
    for (size_t i = 0; i < keyedWords.size(); ++i) keyedPixels[i] = keyedWords[i] & 0x00FFFFFF;
    platform::SetColorKey(set.keyed->ddSurface, DDCKEY_SRCBLT, 0);
    set.pictureBits.resize(static_cast<size_t>(size.width) * size.height * 3);
    // The same formula fills PeerSet::picture, so the 24-bit conversions on both sides read
    // identical bytes. The rows are unpadded, width * 3 bytes each, as Dib::bits requires.
    for (size_t i = 0; i < set.pictureBits.size(); ++i) set.pictureBits[i] = static_cast<uint8_t>(i * 7);
    set.picture = Dib{static_cast<int16_t>(size.width), static_cast<int16_t>(size.height), 24, nullptr,
                      set.pictureBits.data()};
    return set;
}

// ---- the peers' side ---------------------------------------------------------------------------

struct PeerSet {
    // These vectors own the pixels; the pixman images and SDL surfaces below only refer to them.
    // Resizing a vector after MakePeerSet would leave its image pointing at freed memory, while
    // moving the whole set keeps the buffers where they are.
    std::vector<uint32_t> source, sprite, dest, scratch;
    std::vector<uint16_t> dest16;
    std::vector<uint8_t> picture;
    pixman_image_t *pSource = nullptr, *pSprite = nullptr, *pDest = nullptr, *pDest16 = nullptr, *pPicture = nullptr;
    pixman_image_t *pHalfMask = nullptr, *pHalfSolid = nullptr;
    SDL_Surface *sSource = nullptr, *sSprite = nullptr, *sDest = nullptr, *sDest16 = nullptr, *sPicture = nullptr;
};

PeerSet MakePeerSet(Size size) {
    PeerSet set;
    set.source = OpaquePixels(size);
    set.sprite = SpritePixels(size);
    set.dest = OpaquePixels(size);
    set.scratch = OpaquePixels(size);
    set.dest16.assign(static_cast<size_t>(size.width) * size.height, 0);
    set.picture.resize(static_cast<size_t>(size.width) * size.height * 3);
    for (size_t i = 0; i < set.picture.size(); ++i) set.picture[i] = static_cast<uint8_t>(i * 7);
    // pixman needs row strides that are a multiple of 4 bytes. Both sizes meet this in every
    // format used here: 144 pixels take 576 bytes at 32 bits, 288 at 16 bits and 432 at 24 bits. A
    // new size with an odd width would not.
    const int stride = size.width * 4;
    set.pSource = pixman_image_create_bits(PIXMAN_a8r8g8b8, size.width, size.height, set.source.data(), stride);
    set.pSprite = pixman_image_create_bits(PIXMAN_a8r8g8b8, size.width, size.height, set.sprite.data(), stride);
    set.pDest = pixman_image_create_bits(PIXMAN_a8r8g8b8, size.width, size.height, set.dest.data(), stride);
    set.pDest16 = pixman_image_create_bits(PIXMAN_r5g6b5, size.width, size.height,
                                           reinterpret_cast<uint32_t*>(set.dest16.data()), size.width * 2);
    set.pPicture = pixman_image_create_bits(PIXMAN_r8g8b8, size.width, size.height,
                                            reinterpret_cast<uint32_t*>(set.picture.data()), size.width * 3);
    // pixman colour channels run to 0xFFFF, so 0x8000 is half. As a mask only this alpha counts,
    // and it scales the source to match the engine's 128 out of 256.
    const pixman_color_t half{0, 0, 0, 0x8000};
    set.pHalfMask = pixman_image_create_solid_fill(&half);
    const pixman_color_t halfColour{0x1000, 0x2000, 0x3000, 0x8000};  // premultiplied, 50 % alpha
    set.pHalfSolid = pixman_image_create_solid_fill(&halfColour);
    auto sdl = [&](void* pixels, int bits, int pitch, uint32_t format) {
        return SDL_CreateRGBSurfaceWithFormatFrom(pixels, size.width, size.height, bits, pitch, format);
    };
    set.sSource = sdl(set.source.data(), 32, stride, SDL_PIXELFORMAT_ARGB8888);
    set.sSprite = sdl(set.sprite.data(), 32, stride, SDL_PIXELFORMAT_ARGB8888);
    set.sDest = sdl(set.dest.data(), 32, stride, SDL_PIXELFORMAT_ARGB8888);
    set.sDest16 = sdl(set.dest16.data(), 16, size.width * 2, SDL_PIXELFORMAT_RGB565);
    // On a little-endian machine BGR24 here and r8g8b8 in pixman both mean blue, green, red in
    // memory. That is also the order in a Dib, whose first byte becomes the lowest byte of the
    // surface word.
    set.sPicture = sdl(set.picture.data(), 24, size.width * 3, SDL_PIXELFORMAT_BGR24);
    return set;
}

// main fills both maps for every entry of kSizes before any benchmark runs. Run looks sets up with
// operator[], so a size left out there would silently get an empty set full of null pointers.
std::map<std::string, EngineSet> gEngine;
std::map<std::string, PeerSet> gPeers;

// ---- the contenders ----------------------------------------------------------------------------

using Work = void (*)(EngineSet&, PeerSet&, Size);

// The path is selected anew for each run and outside the timed loop, because interleaved runs
// leave whatever path the previous one needed. Destinations are not reset between iterations, so
// each call writes over the result of the one before.
void Run(benchmark::State& state, Work work, Size size, DDKernelPath path) {
    DDSelectKernelPath(path);
    EngineSet& engine = gEngine[size.Name()];
    PeerSet& peers = gPeers[size.Name()];
    for (auto _ : state) {
        work(engine, peers, size);
        benchmark::ClobberMemory();
    }
    // The rate counts four bytes for each pixel of the size whatever the contender writes, so
    // 16-bit and 24-bit work is reported per 32-bit pixel too.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size.Bytes()));
}

DDRect Whole(Size size) { return DDRect{0, 0, size.width, size.height}; }

struct Contender {
    // Becomes the first part of the benchmark's name, and kRows finds its times by this exact
    // text. Renaming a contender means renaming it there as well.
    const char* name;
    Work work;
    bool engine;  // runs once per row-loop path
};

const Contender kContenders[] = {
    // the floor: moving the same bytes
    {"memcpy", [](EngineSet&, PeerSet& p, Size s) { std::memcpy(p.dest.data(), p.source.data(), s.Bytes()); }, false},
    // the same, one row at a time between surfaces 64 pixels wider (as a piece onto the work surface)
    {"memcpy rows",
     [](EngineSet& e, PeerSet&, Size s) {
         // Both wide surfaces have the same width, so one stride serves source and destination.
         // Rows are read from column 0 and written from column 64, the same placement as the
         // engine's "rows" contender that is measured against this floor.
         const int32_t stride = DDStride32(e.destWide->width);
         for (int32_t y = 0; y < s.height; ++y)
             std::memcpy(e.destWide->alphaPixels + y * stride + 64, e.opaqueWide->alphaPixels + y * stride,
                         static_cast<size_t>(s.width) * 4);
     },
     false},
    {"memset", [](EngineSet&, PeerSet& p, Size s) { std::memset(p.dest.data(), 0x5A, s.Bytes()); }, false},
    {"memset16", [](EngineSet&, PeerSet& p, Size s) { std::memset(p.dest16.data(), 0x5A, s.Bytes() / 2); }, false},
    // the engine
    {"DDBltPixels keyed sprite",
     [](EngineSet& e, PeerSet&, Size s) {
         DDRect r = Whole(s);
         DDBltPixels(e.sprite, 256, e.dest, 0, 0, &r, 0);
     },
     true},
    {"DDBltPixels keyed opaque",
     [](EngineSet& e, PeerSet&, Size s) {
         // With no transparent word in the source, the keyed copy has to move every pixel. That is
         // why kRows sets it beside plain copies, pixman SRC and SDL blit, and not beside the
         // keyed ones.
         DDRect r = Whole(s);
         DDBltPixels(e.opaque, 256, e.dest, 0, 0, &r, 0);
     },
     true},
    {"DDBltPixels keyed opaque rows",
     [](EngineSet& e, PeerSet&, Size s) {
         // Reads columns 0 to width and writes from column 64, so at 640 the copy ends exactly at
         // the right edge of the 704-pixel destination.
         DDRect r{0, 0, s.width, s.height};
         DDBltPixels(e.opaqueWide, 256, e.destWide, 64, 0, &r, 0);
     },
     true},
    {"DDBltPixels display key",
     [](EngineSet& e, PeerSet&, Size s) {
         DDRect r = Whole(s);
         DDBltPixels(e.keyed, 256, e.dest, 0, 0, &r, 0);
     },
     true},
    {"DDBltPixels blend 128",
     [](EngineSet& e, PeerSet&, Size s) {
         // 128 out of 256 is an even mix, the counterpart of pixman's 0x8000 mask and SDL's alpha
         // of 128.
         DDRect r = Whole(s);
         DDBltPixels(e.opaque, 128, e.dest, 0, 0, &r, 0);
     },
     true},
    {"DDBltPixels blend 128 sprite",
     [](EngineSet& e, PeerSet&, Size s) {
         DDRect r = Whole(s);
         DDBltPixels(e.sprite, 128, e.dest, 0, 0, &r, 0);
     },
     true},
    {"DDFillPixels solid",
     [](EngineSet& e, PeerSet&, Size s) {
         DDRect r = Whole(s);
         DDFillPixels(e.dest, 0x00336699, &r, 256);
     },
     true},
    {"DDFillPixels blend 128",
     [](EngineSet& e, PeerSet&, Size s) {
         DDRect r = Whole(s);
         DDFillPixels(e.dest, 0x00336699, &r, 128);
     },
     true},
    {"DDFillPixels 16-bit",
     [](EngineSet& e, PeerSet&, Size s) {
         DDRect r = Whole(s);
         DDFillPixels(e.dest16, 0x3102, &r, 256);
     },
     true},
    {"DDClearPixels",
     [](EngineSet& e, PeerSet&, Size s) {
         DDRect r = Whole(s);
         DDClearPixels(e.dest, 0, &r);
     },
     true},
    {"DDBltDibPixels", [](EngineSet& e, PeerSet&, Size) { DDBltDibPixels(e.dest, &e.picture, 0, 0, nullptr, 0); },
     true},
    // The whole conversion, as after a frame that may have written anywhere.
    {"DDWorkToBack 32",
     [](EngineSet& e, PeerSet&, Size) {
         // Nothing else in this loop writes to the work surface. The note, with null for the whole
         // surface, is what gives every iteration a full conversion to do; without it later
         // iterations could find nothing changed.
         DDNoteSurfaceWritten(&e.context->work, nullptr);
         DDWorkToBack(e.context);
     },
     true},
    {"DDWorkToBack 16",
     [](EngineSet& e, PeerSet&, Size) {
         DDNoteSurfaceWritten(&e.context16->work, nullptr);
         DDWorkToBack(e.context16);
     },
     true},
    // pixman
    {"pixman SRC",
     [](EngineSet&, PeerSet& p, Size s) {
         pixman_image_composite32(PIXMAN_OP_SRC, p.pSource, nullptr, p.pDest, 0, 0, 0, 0, 0, 0, s.width, s.height);
     },
     false},
    {"pixman OVER sprite",
     [](EngineSet&, PeerSet& p, Size s) {
         // Every sprite word has alpha 0 or 255, so OVER either leaves the destination pixel or
         // replaces it, which is the result of a keyed copy.
         pixman_image_composite32(PIXMAN_OP_OVER, p.pSprite, nullptr, p.pDest, 0, 0, 0, 0, 0, 0, s.width, s.height);
     },
     false},
    {"pixman OVER 50% mask",
     [](EngineSet&, PeerSet& p, Size s) {
         pixman_image_composite32(PIXMAN_OP_OVER, p.pSource, p.pHalfMask, p.pDest, 0, 0, 0, 0, 0, 0, s.width, s.height);
     },
     false},
    {"pixman fill",
     [](EngineSet&, PeerSet& p, Size s) {
         // pixman_fill takes its stride in 32-bit words, not bytes, so for 32-bit pixels it is
         // simply the width.
         pixman_fill(p.dest.data(), s.width, 32, 0, 0, s.width, s.height, 0xFF336699);
     },
     false},
    {"pixman fill 16-bit",
     [](EngineSet&, PeerSet& p, Size s) {
         // The stride is still counted in 32-bit words although pixels are 16 bits: 640 pixels
         // make 320 words, 144 make 72. This needs an even width.
         pixman_fill(reinterpret_cast<uint32_t*>(p.dest16.data()), s.width / 2, 16, 0, 0, s.width, s.height, 0x3102);
     },
     false},
    {"pixman OVER solid 50%",
     [](EngineSet&, PeerSet& p, Size s) {
         pixman_image_composite32(PIXMAN_OP_OVER, p.pHalfSolid, nullptr, p.pDest, 0, 0, 0, 0, 0, 0, s.width, s.height);
     },
     false},
    {"pixman 8888 to 565",
     [](EngineSet&, PeerSet& p, Size s) {
         pixman_image_composite32(PIXMAN_OP_SRC, p.pSource, nullptr, p.pDest16, 0, 0, 0, 0, 0, 0, s.width, s.height);
     },
     false},
    {"pixman 888 to 8888",
     [](EngineSet&, PeerSet& p, Size s) {
         pixman_image_composite32(PIXMAN_OP_SRC, p.pPicture, nullptr, p.pDest, 0, 0, 0, 0, 0, 0, s.width, s.height);
     },
     false},
    // SDL2
    {"SDL blit",
     [](EngineSet&, PeerSet& p, Size) {
         // Blend mode, colour key and alpha stay on the surface, and sSource is shared with the
         // alpha and RGB565 contenders. As runs come in random order, each of them sets all three
         // every time instead of trusting what the last one left.
         SDL_SetSurfaceBlendMode(p.sSource, SDL_BLENDMODE_NONE);
         SDL_SetColorKey(p.sSource, SDL_FALSE, 0);
         SDL_SetSurfaceAlphaMod(p.sSource, 255);
         SDL_BlitSurface(p.sSource, nullptr, p.sDest, nullptr);
     },
     false},
    {"SDL blit keyed",
     [](EngineSet&, PeerSet& p, Size) {
         // SDL turns blending on by default for surfaces with an alpha channel, so it is switched
         // off here to time the colour key alone.
         SDL_SetSurfaceBlendMode(p.sSprite, SDL_BLENDMODE_NONE);
         SDL_SetColorKey(p.sSprite, SDL_TRUE, 0);
         SDL_BlitSurface(p.sSprite, nullptr, p.sDest, nullptr);
     },
     false},
    {"SDL blit alpha 128",
     [](EngineSet&, PeerSet& p, Size) {
         SDL_SetColorKey(p.sSource, SDL_FALSE, 0);
         SDL_SetSurfaceBlendMode(p.sSource, SDL_BLENDMODE_BLEND);
         SDL_SetSurfaceAlphaMod(p.sSource, 128);
         SDL_BlitSurface(p.sSource, nullptr, p.sDest, nullptr);
     },
     false},
    {"SDL FillRect", [](EngineSet&, PeerSet& p, Size) { SDL_FillRect(p.sDest, nullptr, 0xFF336699); }, false},
    {"SDL FillRect 16-bit", [](EngineSet&, PeerSet& p, Size) { SDL_FillRect(p.sDest16, nullptr, 0x3102); }, false},
    {"SDL to RGB565",
     [](EngineSet&, PeerSet& p, Size) {
         SDL_SetSurfaceBlendMode(p.sSource, SDL_BLENDMODE_NONE);
         SDL_SetColorKey(p.sSource, SDL_FALSE, 0);
         SDL_SetSurfaceAlphaMod(p.sSource, 255);
         SDL_BlitSurface(p.sSource, nullptr, p.sDest16, nullptr);
     },
     false},
    {"SDL BGR24 to ARGB8888", [](EngineSet&, PeerSet& p, Size) { SDL_BlitSurface(p.sPicture, nullptr, p.sDest, nullptr); },
     false},
};

// ---- the summary ---------------------------------------------------------------------------------

// Keeps the fastest repetition of every benchmark (the least disturbed by the rest of the machine).
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best;  // microseconds per frame
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions the library also reports aggregates such as mean and median. Only
            // the single repetitions may compete for the fastest time, and failed runs must not
            // enter at all.
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            // function_name is the name as registered, without the repetition suffix the library
            // adds to the full name, so it equals what Key builds.
            const std::string name = run.run_name.function_name;
            auto it = best.find(name);
            // The time of one iteration in the benchmark's own unit. It is microseconds only
            // because main registers everything with kMicrosecond; another unit would mix scales
            // in the table.
            double time = run.GetAdjustedRealTime();
            if (it == best.end() || time < it->second) best[name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Registration and summary both build names here, so they cannot drift apart. An engine kernel
// gives "DDFillPixels solid/avx2/640x720"; a contender without a path gives "memcpy/640x720".
std::string Key(const std::string& contender, const std::string& path, Size size) {
    return contender + (path.empty() ? "" : "/" + path) + "/" + size.Name();
}

// One line of the table. All names are looked up as contender names, and a misspelt one does not
// stop the program but shows as nan or drops out of the peers.
struct Row {
    const char* kernel;
    const char* floor;                // memcpy or memset
    std::vector<const char*> peers;   // the same work done by pixman and SDL2
    const char* targetPeer;           // what the target is a ratio to
    double target;                    // 0: none
};

// A target is the highest allowed ratio of the kernel's time to targetPeer's: 1.1 allows a tenth
// more time, 0.8 demands a fifth less. Rows with target 0 may leave targetPeer empty because it is
// then never looked up.
const Row kRows[] = {
    {"DDBltPixels keyed sprite", "memcpy", {"pixman OVER sprite", "SDL blit keyed"}, "memcpy", 1.2},
    {"DDBltPixels keyed opaque", "memcpy", {"pixman SRC", "SDL blit"}, "memcpy", 1.1},
    {"DDBltPixels keyed opaque rows", "memcpy rows", {"pixman SRC", "SDL blit"}, "memcpy rows", 1.1},
    {"DDBltPixels display key", "memcpy", {"pixman OVER sprite", "SDL blit keyed"}, "memcpy", 0},
    {"DDBltPixels blend 128", "memcpy", {"pixman OVER 50% mask", "SDL blit alpha 128"}, "memcpy", 2.5},
    {"DDBltPixels blend 128 sprite", "memcpy", {"pixman OVER 50% mask", "SDL blit alpha 128"}, "memcpy", 0},
    {"DDFillPixels solid", "memset", {"pixman fill", "SDL FillRect"}, "memset", 1.2},
    {"DDFillPixels blend 128", "memset", {"pixman OVER solid 50%"}, "pixman OVER solid 50%", 0.8},
    {"DDFillPixels 16-bit", "memset16", {"pixman fill 16-bit", "SDL FillRect 16-bit"}, "", 0},
    {"DDClearPixels", "memset", {"pixman fill", "SDL FillRect"}, "", 0},
    {"DDBltDibPixels", "memcpy", {"pixman 888 to 8888", "SDL BGR24 to ARGB8888"}, "", 0},
    {"DDWorkToBack 32", "memcpy", {"pixman SRC", "SDL blit"}, "memcpy", 1.1},
    {"DDWorkToBack 16", "memcpy", {"pixman 8888 to 565", "SDL to RGB565"}, "pixman 8888 to 565", 1.0},
};

void PrintSummary(const SummaryReporter& reporter, const std::vector<std::string>& paths, const std::string& chosen) {
    // A benchmark that did not run, for example because of a filter flag, yields NaN and not 0,
    // which would look like a very fast time. NaN carries through the ratios, and since it fails
    // every comparison such a row prints "NOT met".
    auto time = [&](const std::string& key) {
        auto it = reporter.best.find(key);
        return it == reporter.best.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
    };
    for (Size size : kSizes) {
        std::printf("\n%s, fastest of the repetitions, microseconds per call (path the engine picks: %s)\n",
                    size.Name().c_str(), chosen.c_str());
        std::printf("%-30s", "kernel");
        for (const std::string& path : paths) std::printf(" %8s", path.c_str());
        std::printf(" %8s %8s %12s %s\n", "floor", "x floor", "x best peer", "target");
        for (const Row& row : kRows) {
            std::printf("%-30s", row.kernel);
            for (const std::string& path : paths) std::printf(" %8.1f", time(Key(row.kernel, path, size)));
            const double mine = time(Key(row.kernel, chosen, size));
            const double floor = time(Key(row.floor, "", size));
            // Starting at infinity lets the first measured peer win, and a NaN time never replaces
            // it. If no peer was measured, the ratio prints as 0.00 with an empty peer name.
            double peer = std::numeric_limits<double>::infinity();
            std::string peerName;
            for (const char* name : row.peers) {
                double t = time(Key(name, "", size));
                if (t < peer) {
                    peer = t;
                    peerName = name;
                }
            }
            std::printf(" %8.1f %8.2f %12.2f", floor, mine / floor, mine / peer);
            if (row.target > 0) {
                const double base = time(Key(row.targetPeer, "", size));
                // The comparison uses the unrounded ratio while the line shows two decimals. A
                // ratio of 1.104 against 1.1 therefore prints as 1.10 <= 1.10 and still says "NOT
                // met".
                const double ratio = mine / base;
                std::printf(" %.2f x %s <= %.2f: %s", ratio, row.targetPeer, row.target,
                            ratio <= row.target ? "met" : "NOT met");
            }
            std::printf("   (best peer: %s %.1f)\n", peerName.c_str(), peer);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    platform::headless::Reset();
    for (Size size : kSizes) {
        gEngine[size.Name()] = MakeEngineSet(size);
        gPeers[size.Name()] = MakePeerSet(size);
    }
    // Read before any benchmark runs, because Run changes the active path. The text must match one
    // of the names in `paths`, since the summary builds its keys from both.
    const std::string chosen = DDActiveKernelPath() == DDKernelPath::Avx2   ? "avx2"
                               : DDActiveKernelPath() == DDKernelPath::Sse2 ? "sse2"
                                                                            : "scalar";
    // Scalar is listed without a check; the other two are added only where they are available, so
    // no benchmark selects instructions the processor lacks. The order here is also the order of
    // the table's columns.
    std::vector<std::pair<std::string, DDKernelPath>> paths = {{"scalar", DDKernelPath::Scalar}};
    if (DDKernelPathAvailable(DDKernelPath::Sse2)) paths.push_back({"sse2", DDKernelPath::Sse2});
    if (DDKernelPathAvailable(DDKernelPath::Avx2)) paths.push_back({"avx2", DDKernelPath::Avx2});

    // Peers and kernels alternate size by size, so that each ratio compares runs made close together.
    for (Size size : kSizes) {
        for (const Contender& contender : kContenders) {
            if (contender.engine) {
                for (const auto& [pathName, path] : paths) {
                    benchmark::RegisterBenchmark(Key(contender.name, pathName, size).c_str(), Run, contender.work, size,
                                                 path)
                        ->Unit(benchmark::kMicrosecond)
                        ->Repetitions(kRepetitions);
                }
            } else {
                // These contenders are timed once per size, with an empty path in the name. Run
                // still selects a path, so they get the one active now, before any run has changed
                // it.
                benchmark::RegisterBenchmark(Key(contender.name, "", size).c_str(), Run, contender.work, size,
                                             DDActiveKernelPath())
                    ->Unit(benchmark::kMicrosecond)
                    ->Repetitions(kRepetitions);
            }
        }
    }
    // Repetitions run in random order, so that a burst of other work on the machine spreads over
    // all contenders instead of landing on a few (the summary keeps each one's fastest).
    // Short runs, many of them: ten repetitions of 50 ms each by default (flags given on the command
    // line come later and win).
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string minTime = "--benchmark_min_time=0.05";
    // The defaults go directly after the program name, so flags from the command line are parsed
    // later and override them. `args` only points into the two strings, which must stay alive and
    // unchanged until Initialize has read them.
    args.insert(args.begin() + 1, {interleave.data(), minTime.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    SummaryReporter reporter;
    // The reporter prints each run as usual and collects the fastest times on the way, so the
    // summary can only follow once this call has returned.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::string> pathNames;
    for (const auto& entry : paths) pathNames.push_back(entry.first);
    // The last run leaves its own path selected. The table does not depend on the selection, as it
    // uses the name saved in `chosen` before the runs.
    DDSelectKernelPath(DDKernelPath::Scalar);
    PrintSummary(reporter, pathNames, chosen);
    benchmark::Shutdown();
    return 0;
}
