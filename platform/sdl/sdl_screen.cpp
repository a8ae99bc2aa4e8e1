// The screen on SDL: the display mode, the window surface as the primary surface's pixels, and
// the vertical blank as a grid on the monotonic clock.
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_converted_screen.h"

namespace platform {
namespace {

using detail::ScaledView;

// 32 for 0x00RRGGBB words, 16 for 5-6-5; 0 for a layout the engine cannot write (converted, in
// sdl_converted_screen.cpp, when the display's pixels can be).
uint32_t EngineBits(Uint32 format) {
    if (format == SDL_PIXELFORMAT_RGB565) return 16;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) return 32;
    return 0;
}

ScaledView ScaledViewOf(int32_t nativeWidth, int32_t nativeHeight, int32_t scale) {
    return detail::ViewOf(nativeWidth, nativeHeight, scale);
}

// SDL makes a new window surface after every size change, whose memory may land where the old
// one was. Told as the event is raised (before anything can draw again), so the next write knows.
int NoteResize(void*, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) return 0;
    if (event->window.event != SDL_WINDOWEVENT_RESIZED && event->window.event != SDL_WINDOWEVENT_SIZE_CHANGED) return 0;
    if (sdl::NativeWindow* state = sdl::NativeOf(sdl::WindowFromId(event->window.windowID))) state->surfaceReplaced = true;
    return 0;
}

}  // namespace

namespace sdl {

int32_t StartScale(int32_t width, int32_t height, SDL_Window* made) {
    static int32_t decided = 0;
    if (decided != 0) return decided;
    detail::DesktopScaleSettings desktop;
    desktop.gdkScale = std::getenv("GDK_SCALE");
    const std::string resources = made != nullptr ? DesktopResources(made) : std::string();
    desktop.resources = resources.c_str();
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        desktop.screenWidth = usable.w;
        desktop.screenHeight = usable.h;
    }
    const int32_t scale = detail::ChooseScale(detail::RequestedScale(), desktop, width, height);
    if (made != nullptr) {
        decided = scale;
        if (scale < detail::RequestedScale()) {
            std::fprintf(stderr, "kamorin: --scale %d does not fit the screen (%d x %d): scale %d instead\n",
                         detail::RequestedScale(), desktop.screenWidth, desktop.screenHeight, scale);
            std::fflush(stderr);
        }
    }
    return scale;
}

detail::ScaledView ViewOf(NativeWindow* state) {
    int width = 0, height = 0;
    SDL_GetWindowSize(state->window, &width, &height);
    return detail::ViewOf(width, height, state->scale);
}

void UpdateScale(NativeWindow* state) {
    const bool fullscreen = (SDL_GetWindowFlags(state->window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!fullscreen) {
        state->scale = state->baseScale;
        return;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(state->window, &width, &height);
    state->scale = detail::FittingScale(width, height, std::max(state->windowedWidth, 1),
                                        std::max(state->windowedHeight, 1));
}

void ToggleFullscreen(Window* window) {
    NativeWindow* state = NativeOf(window);
    if (state == nullptr) return;
    const bool fullscreen = (SDL_GetWindowFlags(state->window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!fullscreen) {
        state->windowedWidth = window->width;
        state->windowedHeight = window->height;
    }
    // The size change that follows reaches the window as a size message, in the program's pixels.
    SDL_SetWindowFullscreen(state->window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Back in its window, the client area stays on the screen even if the game's screen grew
    // while it was fullscreen.
    if (fullscreen) KeepOnScreen(state->window, false, 0, 0);
}

}  // namespace sdl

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
    if (bits == 0) bits = sdl::ConvertedScreenBits();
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
    static const bool watching = (SDL_AddEventWatch(NoteResize, nullptr), true);
    (void)watching;
    if (window == nullptr && !sdl::LiveWindows().empty()) window = sdl::LiveWindows().front();
    sdl::NativeWindow* state = sdl::NativeOf(window);
    if (state == nullptr || out == nullptr) return false;
    // On a display of a layout the engine does not write, it writes a surface of its own format
    // instead, converted as it is shown.
    uint32_t bits = sdl::ConvertedScreenBits();
    SDL_Surface* surface = bits != 0 ? sdl::ConvertedWindowSurface(state->window) : SDL_GetWindowSurface(state->window);
    if (surface == nullptr) return false;
    if (bits == 0) bits = EngineBits(surface->format->format);
    if (bits == 0) return false;
    if (SDL_MUSTLOCK(surface)) {
        if (SDL_LockSurface(surface) != 0) return false;
        state->surfaceLocked = true;
    }
    const ScaledView view = ScaledViewOf(surface->w, surface->h, state->scale);
    if (surface != state->lastSurface || surface->w != state->lastWidth || surface->h != state->lastHeight ||
        view.scale != state->lastScale || state->surfaceReplaced) {
        state->surfaceReplaced = false;
        // A new or resized window surface, or another scale: nothing drawn before can be relied on.
        state->lastSurface = surface;
        state->lastWidth = surface->w;
        state->lastHeight = surface->h;
        state->lastScale = view.scale;
        ++state->generation;
        // The few pixels beside the scaled picture area are never written by a copy: black.
        if (view.offsetX != 0 || view.offsetY != 0 || view.logicalWidth * view.scale != surface->w ||
            view.logicalHeight * view.scale != surface->h) {
            SDL_FillRect(surface, nullptr, 0);
            state->marginsUnshown = true;
        }
    }
    int x = 0, y = 0;
    SDL_GetWindowPosition(state->window, &x, &y);
    state->originX = x;
    state->originY = y;
    out->pixels = static_cast<uint8_t*>(surface->pixels);
    out->pitch = surface->pitch;
    out->originX = x;
    out->originY = y;
    out->width = view.logicalWidth;
    out->height = view.logicalHeight;
    out->bitsPerPixel = bits;
    out->scale = view.scale;
    out->offsetX = view.offsetX;
    out->offsetY = view.offsetY;
    out->generation = state->generation;
    return true;
}

void EndScreenWrite(Window* window, const Rect& screenRect) {
    if (window == nullptr && !sdl::LiveWindows().empty()) window = sdl::LiveWindows().front();
    sdl::NativeWindow* state = sdl::NativeOf(window);
    if (state == nullptr) return;
    const bool converted = sdl::ConvertedScreenBits() != 0;
    SDL_Surface* surface = converted ? sdl::ConvertedWindowSurface(state->window) : SDL_GetWindowSurface(state->window);
    if (state->surfaceLocked) {
        if (surface != nullptr) SDL_UnlockSurface(surface);
        state->surfaceLocked = false;
    }
    if (surface == nullptr) return;
    const bool empty = screenRect.left >= screenRect.right || screenRect.top >= screenRect.bottom;
    if (empty && !state->marginsUnshown) return;
    const ScaledView view = ScaledViewOf(surface->w, surface->h, state->scale);
    SDL_Rect rect{view.offsetX + (screenRect.left - state->originX) * view.scale,
                  view.offsetY + (screenRect.top - state->originY) * view.scale,
                  (screenRect.right - screenRect.left) * view.scale, (screenRect.bottom - screenRect.top) * view.scale};
    if (state->marginsUnshown) {
        rect = SDL_Rect{0, 0, surface->w, surface->h};
        state->marginsUnshown = false;
    }
    // One rectangle per frame: the X server receives a single image for it.
    const int shown = converted ? sdl::ShowConvertedWindowSurface(state->window, &rect, 1)
                                : SDL_UpdateWindowSurfaceRects(state->window, &rect, 1);
    if (shown == 0) {
        state->surfaceShown = true;
    } else {
        // The window may not show what its surface holds: the next write starts afresh.
        ++state->generation;
    }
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
