// The native side of windows on SDL: creation, showing, placement, z-order and destruction.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/sdl/sdl_backend.h"

namespace platform {
namespace sdl {
namespace {

constexpr const char* kWindowKey = "kamorin.window";

void ReportOnce(const char* what) {
    static bool reported = false;
    if (reported) return;
    reported = true;
    std::fprintf(stderr, "kamorin: %s: %s\n", what, SDL_GetError());
}

// At exit: the windows still standing, then SDL itself (it closes the display connection and
// everything it opened for it).
void QuitVideo() {
    std::vector<Window*> live = LiveWindows();
    for (Window* window : live) detail::NativeDestroyWindow(window);
    SDL_Quit();
}

}  // namespace

bool EnsureVideo() {
    static bool failed = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    if (failed) return false;
    // The window surface must be the X framebuffer in the display's own format, not a texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A close button is a close request for its window and nothing more.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A button release goes to the window under the pointer, not to the one the press began in:
    // the game takes a release as a click, and a press dragged out of a window is no click in it.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // A puzzle left open must not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        failed = true;
        ReportOnce("cannot open the display");
        return false;
    }
    static const bool quitAtExit = std::atexit(QuitVideo) == 0;
    (void)quitAtExit;
    return true;
}

NativeWindow* NativeOf(Window* window) {
    if (window == nullptr || window->destroyed) return nullptr;
    return static_cast<NativeWindow*>(window->native);
}

Window* WindowFromId(uint32_t windowId) {
    SDL_Window* native = SDL_GetWindowFromID(windowId);
    if (native == nullptr) return nullptr;
    auto* window = static_cast<Window*>(SDL_GetWindowData(native, kWindowKey));
    return (window != nullptr && !window->destroyed) ? window : nullptr;
}

std::vector<Window*>& LiveWindows() {
    static std::vector<Window*> windows;
    return windows;
}

bool& CloseRequestPending() {
    static bool pending = false;
    return pending;
}

}  // namespace sdl

namespace detail {

bool NativeCreateWindow(Window* window) {
    if (!sdl::EnsureVideo()) return false;
    std::string title = ShiftJisToUtf8(window->title.data(), window->title.size());
    Uint32 flags = window->visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    SDL_Window* native = SDL_CreateWindow(title.c_str(), window->x, window->y, std::max(window->width, 1),
                                          std::max(window->height, 1), flags);
    if (native == nullptr) {
        std::fprintf(stderr, "kamorin: cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    auto* state = new (std::nothrow) sdl::NativeWindow();
    if (state == nullptr) {
        SDL_DestroyWindow(native);
        return false;
    }
    state->window = native;
    SDL_SetWindowData(native, sdl::kWindowKey, window);
    window->native = state;
    sdl::LiveWindows().push_back(window);
    if (sdl::CloseRequestPending()) {
        sdl::CloseRequestPending() = false;
        PostMessage(window, WM_CLOSE, 0, 0);
    }
    return true;
}

void NativeShowWindow(Window* window) {
    if (sdl::NativeWindow* state = sdl::NativeOf(window)) SDL_ShowWindow(state->window);
}

void NativePlaceWindow(Window* window, bool moved, bool sized) {
    sdl::NativeWindow* state = sdl::NativeOf(window);
    if (state == nullptr) return;
    if (sized) SDL_SetWindowSize(state->window, std::max(window->width, 1), std::max(window->height, 1));
    if (moved) SDL_SetWindowPosition(state->window, window->x, window->y);
    // A window manager may keep the window off its frame or the screen's edge: the record follows
    // where the window really is, so that the move and size messages and every copy onto the
    // screen agree with it. The events SDL sends for this placement then match the record and
    // are not passed on a second time.
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(state->window, &x, &y);
    SDL_GetWindowSize(state->window, &width, &height);
    if (moved) {
        window->x = x;
        window->y = y;
    }
    if (sized) {
        window->width = width;
        window->height = height;
    }
}

void NativeSetTopmost(Window* window, bool topmost) {
    if (sdl::NativeWindow* state = sdl::NativeOf(window))
        SDL_SetWindowAlwaysOnTop(state->window, topmost ? SDL_TRUE : SDL_FALSE);
}

void NativeDestroyWindow(Window* window) {
    auto* state = static_cast<sdl::NativeWindow*>(window->native);
    window->native = nullptr;
    auto& live = sdl::LiveWindows();
    live.erase(std::remove(live.begin(), live.end(), window), live.end());
    if (state == nullptr) return;
    SDL_SetWindowData(state->window, sdl::kWindowKey, nullptr);
    SDL_DestroyWindow(state->window);
    delete state;
}

}  // namespace detail
}  // namespace platform
