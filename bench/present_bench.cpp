// The real present path on an X server, through the SDL backend: the copy of a 640 x 720 frame
// onto the window surface (with its black bars when the client area is larger), and whole paced
// frames as the game presents them during a move.
//
//   present_bench copy WIDTH HEIGHT [SCALE]
//       times the centred copy and the bar fills onto the primary surface, beside memcpy of the
//       frame's bytes in the same loop; prints ms per frame and the ratio to memcpy
//   present_bench pump WIDTH HEIGHT
//       times one pump of an empty message queue (what the frame wait's spin repeats)
//   present_bench frames WIDTH HEIGHT [SCALE]
//       presents moves of five paced frames each (as the game does) and prints the process's CPU
//       per presented frame and how many frame intervals of a move exceeded one refresh period
//
// WIDTH x HEIGHT is the client area in the game's pixels; SCALE (default 1) the platform's
// magnification. Needs DISPLAY; "frames" wants a display that reports its refresh rate.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/display/context.h"
#include "engine/display/display_setup.h"
#include "engine/display/present.h"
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

struct Setup {
    DDContext* context = new DDContext;
    platform::Window* window = nullptr;
    bool ok = false;

    Setup(int32_t width, int32_t height, int32_t scale) {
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

int Copy(Setup& setup, int32_t width, int32_t height, int32_t scale) {
    DDContext* context = setup.context;
    platform::Surface* primary = context->primary.ddSurface;
    platform::Surface* back = context->back.ddSurface;
    platform::SurfaceDesc desc{};
    platform::GetSurfaceDesc(back, &desc);
    // The bytes the window surface receives: the frame, each pixel a scale x scale block.
    const size_t bytes = static_cast<size_t>(640) * 720 * (desc.bitsPerPixel / 8) * scale * scale;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    const DDRect client = DDGetClientScreenRect(context, setup.window);
    const int32_t L = client.left, T = client.top, CW = width, CH = height;
    const int32_t dx = CW > 640 ? (CW - 640) / 2 : 0, dy = CH > 720 ? (CH - 720) / 2 : 0;
    const platform::Rect bars[4] = {{L, T, L + dx, T + CH},
                                    {L + CW - dx, T, L + CW, T + CH},
                                    {L, T, L + CW, T + dy},
                                    {L, T + CH - dy, L + CW, T + CH}};
    platform::Rect dest{L + dx, T + dy, L + dx + std::min(CW, 640), T + dy + std::min(CH, 720)};
    platform::Rect source{0, 0, std::min(CW, 640), std::min(CH, 720)};
    double presentSeconds = 0, copySeconds = 0;
    const int rounds = 400;
    for (int i = 0; i < rounds; ++i) {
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
    std::printf("copy %dx%d scale %d depth %u: %.3f ms per frame, memcpy of %zu bytes %.3f ms, ratio %.2f\n", width,
                height, scale, desc.bitsPerPixel, presentSeconds * 1e3 / (rounds - rounds / 10), bytes,
                copySeconds * 1e3 / (rounds - rounds / 10), presentSeconds / copySeconds);
    return 0;
}

int Frames(Setup& setup, int32_t width, int32_t height, int32_t scale) {
    DDContext* context = setup.context;
    platform::DisplayMode mode{};
    platform::GetDisplayMode(context->directDraw, &mode);
    const double period = 1.0 / (mode.refreshRate ? mode.refreshRate : 60);
    const int moves = 60, framesPerMove = 5;
    int late = 0, intervals = 0;
    double worst = 0;
    DDPresent(context, 0, 1);  // pacing starts
    const double cpu0 = ProcessCpuSeconds();
    for (int move = 0; move < moves; ++move) {
        platform::Sleep(100);  // the player between two moves
        Clock::time_point last{};
        for (int frame = 0; frame < framesPerMove; ++frame) {
            DDPresent(context, 0, 1);
            Clock::time_point now = Clock::now();
            if (frame > 0) {
                const double interval = std::chrono::duration<double>(now - last).count();
                worst = std::max(worst, interval);
                ++intervals;
                // A frame that missed its blank shows one period later than the one before it.
                if (interval > period * 1.5) ++late;
            }
            last = now;
        }
    }
    const double cpu = ProcessCpuSeconds() - cpu0;
    std::printf("frames %dx%d scale %d at %u Hz: %.3f ms CPU per presented frame, %d of %d intervals late, worst %.2f ms"
                " (period %.2f ms)\n",
                width, height, scale, mode.refreshRate, cpu * 1e3 / (moves * framesPerMove), late, intervals, worst * 1e3,
                period * 1e3);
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
        std::fprintf(stderr, "usage: present_bench copy|pump|frames WIDTH HEIGHT [SCALE]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int32_t width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const int32_t scale = argc > 4 ? std::atoi(argv[4]) : 1;
    Setup setup(width, height, scale);
    if (!setup.ok) {
        std::fprintf(stderr, "present_bench: no display to present on\n");
        return 1;
    }
    const int result = mode == "copy"   ? Copy(setup, width, height, scale)
                       : mode == "pump" ? EmptyPumps()
                                        : Frames(setup, width, height, scale);
    DDReleaseDisplay(setup.context);
    DDRelease(setup.context);
    platform::DestroyWindow(setup.window);
    return result;
}
