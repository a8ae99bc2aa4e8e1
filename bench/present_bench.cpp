// The real present path on an X server, through the SDL backend: the copy of a 640 x 720 frame
// onto the window surface (with its black bars when the client area is larger), and the paced
// frames of moves as the game draws and presents them.
//
//   present_bench copy WIDTH HEIGHT [SCALE]
//       times the centred copy and the bar fills onto the primary surface, beside memcpy of the
//       frame's bytes in the same loop; prints ms per frame and the ratio to memcpy, once with
//       every pixel of the frame changed before each copy and once with none changed
//   present_bench pump WIDTH HEIGHT
//       times one pump of an empty message queue (what the frame wait's spin repeats)
//   present_bench slide WIDTH HEIGHT [SCALE | fullscreen]
//       plays moves as the game draws them: every frame redraws the panel and the sixteen cells
//       and draws the moving piece a quarter cell further on, pauses 1 ms and presents; the fifth
//       frame shows the piece at home. Prints the process's CPU per presented frame and per move
//       and how many frame intervals of a move exceeded one refresh period. "fullscreen" turns
//       the window fullscreen first, as F11 does in the game
//
// WIDTH x HEIGHT is the client area in the game's pixels; SCALE (default 1) the platform's
// magnification. Needs DISPLAY; "slide" wants a display that reports its refresh rate.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/display/context.h"
#include "engine/display/display_setup.h"
#include "engine/display/pacing.h"
#include "engine/display/present.h"
#include "engine/display/surfaces.h"
#include "engine/render/draw_queue.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

intptr_t BenchProc(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return platform::DefWindowProc(window, message, wParam, lParam);
}

void Pump() {
    platform::Message message;
    while (platform::PeekMessage(&message)) platform::DispatchMessage(&message);
}

// F11, as the player presses it: the platform turns the window fullscreen. Waits (pumping) until
// the client area has changed size, for at most five seconds.
bool GoFullscreen(platform::Window* window) {
    platform::Rect before{};
    platform::GetClientRect(window, &before);
    SDL_Window* native = nullptr;
    for (uint32_t id = 1; id < 64 && native == nullptr; ++id) {
        SDL_Window* candidate = SDL_GetWindowFromID(id);
        if (candidate != nullptr && std::strcmp(SDL_GetWindowTitle(candidate), "present bench") == 0) native = candidate;
    }
    if (native == nullptr) return false;
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.windowID = SDL_GetWindowID(native);
    press.key.state = SDL_PRESSED;
    press.key.keysym.sym = SDLK_F11;
    press.key.keysym.scancode = SDL_SCANCODE_F11;
    SDL_PushEvent(&press);
    for (int i = 0; i < 500; ++i) {
        Pump();
        platform::Rect now{};
        platform::GetClientRect(window, &now);
        if (now.right != before.right || now.bottom != before.bottom) return true;
        platform::Sleep(10);
    }
    return false;
}

struct Setup {
    DDContext* context = new DDContext;
    platform::Window* window = nullptr;
    bool ok = false;

    Setup(int32_t width, int32_t height, int32_t scale, bool fullscreen) {
        DDConstructContext(context);
        DDSetPumpHook(Pump);
        platform::SetDisplayScale(scale);
        platform::RegisterWindowClass("PresentBench", 0, BenchProc);
        window = platform::CreateWindow(0, "PresentBench", "present bench", WS_VISIBLE, 0, 0, 640, 720);
        if (window == nullptr) return;
        context->window = window;
        if (DDCreate(context) == nullptr) return;
        if (DDChangeDisplay(context, window, 640, 720, 0) != 1) return;
        platform::ShowWindow(window);
        platform::SetWindowPos(window, HWND_TOP, 0, 0, width, height, 0);
        if (fullscreen && !GoFullscreen(window)) return;
        // A picture with detail in it, so that nothing can copy it as one colour.
        for (int32_t y = 0; y < 720; y += 20) {
            for (int32_t x = 0; x < 640; x += 20) {
                DDRect cell{x, y, x + 20, y + 20};
                DDFillRect(context, static_cast<uint32_t>(x * 401 + y * 7919) & 0xFFFFFF, &cell, 100, 1);
            }
        }
        Pump();
        ok = true;
    }
};

double ProcessCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

int CopyRounds(int32_t width, int32_t height, int32_t scale, uint32_t depth, const platform::Rect (&bars)[4],
               const platform::Rect& dest, const platform::Rect& source, platform::Surface* primary,
               platform::Surface* back, uint8_t* backPixels, size_t backBytes, size_t bytes, bool unchanged);

int Copy(Setup& setup, int32_t width, int32_t height, int32_t scale) {
    DDContext* context = setup.context;
    platform::Surface* primary = context->primary.ddSurface;
    platform::Surface* back = context->back.ddSurface;
    platform::SurfaceDesc desc{};
    platform::GetSurfaceDesc(back, &desc);
    // The bytes the window surface receives: the frame, each pixel a scale x scale block.
    const size_t bytes = static_cast<size_t>(640) * 720 * (desc.bitsPerPixel / 8) * scale * scale;
    const DDRect client = DDGetClientScreenRect(context, setup.window);
    const int32_t L = client.left, T = client.top, CW = width, CH = height;
    const int32_t dx = CW > 640 ? (CW - 640) / 2 : 0, dy = CH > 720 ? (CH - 720) / 2 : 0;
    const platform::Rect bars[4] = {{L, T, L + dx, T + CH},
                                    {L + CW - dx, T, L + CW, T + CH},
                                    {L, T, L + CW, T + dy},
                                    {L, T + CH - dy, L + CW, T + CH}};
    platform::Rect dest{L + dx, T + dy, L + dx + std::min(CW, 640), T + dy + std::min(CH, 720)};
    platform::Rect source{0, 0, std::min(CW, 640), std::min(CH, 720)};
    // Every pixel of the frame changes before each copy (the copy cannot leave any of it out),
    // or, with `unchanged`, none does (the copy after a frame that changed nothing).
    auto* backPixels = static_cast<uint8_t*>(context->back.lockedPixels);
    const size_t backBytes = static_cast<size_t>(desc.pitch) * desc.height;
    if (backPixels == nullptr) return 1;
    return CopyRounds(width, height, scale, desc.bitsPerPixel, bars, dest, source, primary, back, backPixels,
                      backBytes, bytes, false) |
           CopyRounds(width, height, scale, desc.bitsPerPixel, bars, dest, source, primary, back, backPixels,
                      backBytes, bytes, true);
}

int CopyRounds(int32_t width, int32_t height, int32_t scale, uint32_t depth, const platform::Rect (&bars)[4],
               const platform::Rect& dest, const platform::Rect& source, platform::Surface* primary,
               platform::Surface* back, uint8_t* backPixels, size_t backBytes, size_t bytes, bool unchanged) {
    const int32_t CW = width, CH = height;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    double presentSeconds = 0, copySeconds = 0;
    const int rounds = 400;
    for (int i = 0; i < rounds; ++i) {
        if (!unchanged) {
            for (size_t b = 0; b < backBytes; ++b) backPixels[b] ^= 0x11;
            platform::NoteRowsWritten(back, 0, static_cast<int32_t>(720));
        }
        auto t0 = Clock::now();
        if (CW > 640 || CH > 720) {
            for (const platform::Rect& bar : bars) platform::Blt(primary, &bar, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, 0);
        }
        platform::Blt(primary, &dest, back, &source, DDBLT_WAIT, 0);
        auto t1 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        asm volatile("" : : "r"(to.data()) : "memory");
        auto t2 = Clock::now();
        if (i >= rounds / 10) {  // the first ones warm the caches and the server up
            presentSeconds += std::chrono::duration<double>(t1 - t0).count();
            copySeconds += std::chrono::duration<double>(t2 - t1).count();
        }
        Pump();
    }
    std::printf("copy %dx%d scale %d depth %u, %s: %.3f ms per frame, memcpy of %zu bytes %.3f ms, ratio %.2f\n",
                width, height, scale, depth, unchanged ? "frame unchanged" : "every pixel changed",
                presentSeconds * 1e3 / (rounds - rounds / 10), bytes, copySeconds * 1e3 / (rounds - rounds / 10),
                presentSeconds / copySeconds);
    return 0;
}

// The intervals between the presents of one move: how many there were, how many came a period
// or more late (a frame that missed its blank shows one period after the one before it), and the
// longest.
struct FrameIntervals {
    double period;
    int late = 0, count = 0;
    double worst = 0;
    Clock::time_point last{};

    // The present of frame `frame` of a move has just returned.
    void Note(int frame) {
        const Clock::time_point now = Clock::now();
        if (frame > 0) {
            const double interval = std::chrono::duration<double>(now - last).count();
            worst = std::max(worst, interval);
            ++count;
            if (interval > period * 1.5) ++late;
        }
        last = now;
    }
};

// Milliseconds from a counter reading to now.
double Since(int64_t then, const DDContext* context) {
    return static_cast<double>(DDGetCounter() - then) * 1e3 / static_cast<double>(context->counterFrequency);
}

struct Mean {
    double sum = 0;
    int count = 0;
    void Add(double value) {
        sum += value;
        ++count;
    }
    double Value() const { return count > 0 ? sum / count : 0; }
};

// The board of the slide mode: a 576 x 720 picture in sixteen 144 x 180 cells right of a
// 64-pixel black panel, one cell the black gap.
struct Board {
    static constexpr int32_t kCellWidth = 144, kCellHeight = 180, kPanel = 64;
    DDSurface* picture = nullptr;
    int32_t home[4][4][2] = {};  // [column][row] -> home column and row of the piece there; -1: gap

    explicit Board(DDContext* context) {
        picture = DDCreateSurface(context, 4 * kCellWidth, 4 * kCellHeight, 0, 0, 1);
        if (picture == nullptr) return;
        const int32_t stride = DDStride32(picture->width);
        for (int32_t y = 0; y < picture->height; ++y)
            for (int32_t x = 0; x < picture->width; ++x)
                picture->alphaPixels[y * stride + x] =
                    0xFF000000u | ((static_cast<uint32_t>(x * 7 + y * 3) ^ static_cast<uint32_t>(y << 12)) & 0xFFFFFF);
        for (int32_t c = 0; c < 4; ++c)
            for (int32_t r = 0; r < 4; ++r) {
                home[c][r][0] = c;
                home[c][r][1] = r;
            }
        home[0][3][0] = home[0][3][1] = -1;
    }
    DDRect Piece(int32_t c, int32_t r) const {
        const int32_t hc = home[c][r][0], hr = home[c][r][1];
        return DDRect{hc * kCellWidth, hr * kCellHeight, (hc + 1) * kCellWidth, (hr + 1) * kCellHeight};
    }
    void Draw(DDContext* context) const {
        for (int32_t c = 0; c < 4; ++c)
            for (int32_t r = 0; r < 4; ++r) {
                const int32_t x0 = kPanel + c * kCellWidth, y0 = r * kCellHeight;
                if (home[c][r][0] < 0) {
                    DDRect cell{x0, y0, x0 + kCellWidth, y0 + kCellHeight};
                    DDFillRect(context, 0, &cell, 100, 1);
                } else {
                    const DDRect source = Piece(c, r);
                    DDDrawSurface(picture, x0, y0, 100, &source, 0, 1);
                }
            }
        DDRect panel{0, 0, kPanel, 720};
        DDFillRect(context, 0, &panel, 100, 1);
    }
};

int Slide(Setup& setup, int32_t width, int32_t height, int32_t scale) {
    DDContext* context = setup.context;
    Board board(context);
    if (board.picture == nullptr) return 1;
    platform::DisplayMode mode{};
    platform::GetDisplayMode(context->directDraw, &mode);
    const double period = 1.0 / (mode.refreshRate ? mode.refreshRate : 60);
    const int moves = 60;
    FrameIntervals intervals{period};
    int frames = 0;
    int32_t gapColumn = 0, gapRow = 3;
    uint32_t seed = 12345;
    board.Draw(context);
    DDPresent(context, 0, 1);  // pacing starts
    Mean onScreen, beforeSlide, beforeLast;
    const double cpu0 = ProcessCpuSeconds();
    for (int move = 0; move < moves; ++move) {
        platform::Sleep(100);  // the player between two moves
        // A piece next to the gap, picked at random, slides into it.
        int32_t c = gapColumn, r = gapRow;
        do {
            seed = seed * 1103515245u + 12345u;
            const int32_t way = static_cast<int32_t>((seed >> 16) & 3);
            c = gapColumn + (way == 0) - (way == 1);
            r = gapRow + (way == 2) - (way == 3);
        } while (c < 0 || c > 3 || r < 0 || r > 3);
        const int32_t dx = gapColumn - c, dy = gapRow - r;
        const DDRect source = board.Piece(c, r);
        const int32_t homeColumn = board.home[c][r][0], homeRow = board.home[c][r][1];
        board.home[c][r][0] = board.home[c][r][1] = -1;
        for (int frame = 0; frame < 5; ++frame) {
            if (frame < 4) {
                board.Draw(context);
                DDDrawSurface(board.picture, Board::kPanel + c * Board::kCellWidth + (frame * dx * Board::kCellWidth) / 4,
                              r * Board::kCellHeight + (frame * dy * Board::kCellHeight) / 4, 100, &source, 0, 1);
                platform::Sleep(1);
                Pump();
            } else {
                board.home[gapColumn][gapRow][0] = homeColumn;
                board.home[gapColumn][gapRow][1] = homeRow;
                gapColumn = c;
                gapRow = r;
                board.Draw(context);
            }
            // Since the last blank: the copy onto the screen (and the server's answer) and the
            // next frame's drawing and pause, which decide how long the next wait sleeps.
            if (frame > 0) (frame < 4 ? beforeSlide : beforeLast).Add(Since(context->lastFrameTime, context));
            DDPresent(context, 0, 1);
            ++frames;
            intervals.Note(frame);
            if (frame < 4) onScreen.Add(Since(context->lastFrameTime, context));
        }
    }
    const double cpu = ProcessCpuSeconds() - cpu0;
    platform::Rect client{};
    platform::GetClientRect(setup.window, &client);
    std::printf("slide %dx%d scale %d (client area %dx%d) at %u Hz: %.3f ms CPU per presented frame, %.3f ms per move,"
                " %d of %d intervals late, worst %.2f ms (period %.2f ms)\n",
                width, height, scale, client.right - client.left, client.bottom - client.top, mode.refreshRate,
                cpu * 1e3 / frames, cpu * 1e3 / moves, intervals.late, intervals.count, intervals.worst * 1e3, period * 1e3);
    std::printf("  ms after the blank: %.3f when a present of a slide frame returns (the copy onto the screen); %.3f"
                " when the next slide frame is presented, %.3f when the last frame is (the frame's wait sleeps a"
                " millisecond less from 1.5 and from 0.5 ms on)\n",
                onScreen.Value(), beforeSlide.Value(), beforeLast.Value());
    DDDeleteSurface(board.picture);
    return 0;
}

// One pump of an empty queue, as the frame wait's spin repeats it until its time is up.
int EmptyPumps() {
    Pump();
    const int rounds = 200000;
    const double cpu0 = ProcessCpuSeconds();
    auto t0 = Clock::now();
    platform::Message message;
    int taken = 0;
    for (int i = 0; i < rounds; ++i) taken += platform::PeekMessage(&message) ? 1 : 0;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = ProcessCpuSeconds() - cpu0;
    std::printf("pump of an empty queue: %.2f us wall, %.2f us CPU (%d messages came meanwhile)\n",
                wall * 1e6 / rounds, cpu * 1e6 / rounds, taken);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: present_bench copy|pump|slide WIDTH HEIGHT [SCALE | fullscreen]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int32_t width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const bool fullscreen = argc > 4 && std::string(argv[4]) == "fullscreen";
    const int32_t scale = argc > 4 && !fullscreen ? std::atoi(argv[4]) : 1;
    Setup setup(width, height, scale, fullscreen);
    if (!setup.ok) {
        std::fprintf(stderr, "present_bench: no display to present on\n");
        return 1;
    }
    if (mode != "copy" && mode != "pump" && mode != "slide") {
        std::fprintf(stderr, "present_bench: no mode %s\n", mode.c_str());
        return 2;
    }
    const int result = mode == "copy"   ? Copy(setup, width, height, scale)
                       : mode == "pump" ? EmptyPumps()
                                        : Slide(setup, width, height, scale);
    DDReleaseDisplay(setup.context);
    DDRelease(setup.context);
    platform::DestroyWindow(setup.window);
    return result;
}
