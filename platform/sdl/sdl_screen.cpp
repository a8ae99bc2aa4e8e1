// The screen on SDL: the display mode, the window surface as the primary surface's pixels, and
// the vertical blank as a grid on the monotonic clock.
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

#include "platform/sdl/sdl_backend.h"

namespace platform {
namespace {

// 32 for 0x00RRGGBB words, 16 for 5-6-5; 0 for a layout the engine cannot write.
uint32_t EngineBits(Uint32 format) {
    if (format == SDL_PIXELFORMAT_RGB565) return 16;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) return 32;
    return 0;
}

}  // namespace

namespace detail {

bool QueryDisplayMode(DisplayMode* out) {
    if (out == nullptr || !sdl::EnsureVideo()) return false;
    int index = 0;
    auto& live = sdl::LiveWindows();
    if (!live.empty()) {
        if (sdl::NativeWindow* state = sdl::NativeOf(live.front())) {
            index = SDL_GetWindowDisplayIndex(state->window);
            if (index < 0) index = 0;
        }
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(index, &mode) != 0) return false;
    uint32_t bits = EngineBits(mode.format);
    if (bits == 0) {
        // Report the depth as it is, so that the engine's own checks refuse it.
        bits = SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : SDL_BITSPERPIXEL(mode.format);
    }
    out->width = static_cast<uint32_t>(mode.w);
    out->height = static_cast<uint32_t>(mode.h);
    out->bitsPerPixel = bits;
    out->refreshRate = mode.refresh_rate > 0 ? static_cast<uint32_t>(mode.refresh_rate) : 0;
    return true;
}

bool BeginScreenWrite(Window* window, ScreenTarget* out) {
    if (window == nullptr && !sdl::LiveWindows().empty()) window = sdl::LiveWindows().front();
    sdl::NativeWindow* state = sdl::NativeOf(window);
    if (state == nullptr || out == nullptr) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(state->window);
    if (surface == nullptr) return false;
    uint32_t bits = EngineBits(surface->format->format);
    if (bits == 0) return false;
    if (SDL_MUSTLOCK(surface)) {
        if (SDL_LockSurface(surface) != 0) return false;
        state->surfaceLocked = true;
    }
    int x = 0, y = 0;
    SDL_GetWindowPosition(state->window, &x, &y);
    state->originX = x;
    state->originY = y;
    out->pixels = static_cast<uint8_t*>(surface->pixels);
    out->pitch = surface->pitch;
    out->originX = x;
    out->originY = y;
    out->width = surface->w;
    out->height = surface->h;
    out->bitsPerPixel = bits;
    return true;
}

void EndScreenWrite(Window* window, const Rect& screenRect) {
    if (window == nullptr && !sdl::LiveWindows().empty()) window = sdl::LiveWindows().front();
    sdl::NativeWindow* state = sdl::NativeOf(window);
    if (state == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(state->window);
    if (state->surfaceLocked) {
        if (surface != nullptr) SDL_UnlockSurface(surface);
        state->surfaceLocked = false;
    }
    if (screenRect.left >= screenRect.right || screenRect.top >= screenRect.bottom) return;
    SDL_Rect rect{screenRect.left - state->originX, screenRect.top - state->originY,
                  screenRect.right - screenRect.left, screenRect.bottom - screenRect.top};
    if (SDL_UpdateWindowSurfaceRects(state->window, &rect, 1) == 0) state->surfaceShown = true;
}

void WaitForNextVerticalBlank(uint32_t refreshRate) {
    // Sleeps here wake within a few microseconds of their time instead of the default 50 µs slack.
    static const bool precise = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)precise;
    const int64_t period = 1'000'000'000 / (refreshRate ? refreshRate : 60);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    const int64_t blankNs = (nowNs / period + 1) * period;
    // One sleep to the blank on the same clock as the counter: the thread gives up the processor
    // for the whole wait instead of yielding in a loop.
    const timespec blank{static_cast<time_t>(blankNs / 1'000'000'000), static_cast<long>(blankNs % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &blank, nullptr) == EINTR) {
    }
}

}  // namespace detail
}  // namespace platform
