// The native side of windows on SDL: creation, showing, placement, z-order and destruction.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_converted_screen.h"
#include "platform/sdl/sdl_box.h"

namespace platform {
namespace sdl {
namespace {

constexpr const char* kWindowKey = "kamorin.window";

// One line saying which display could not be opened and why.
void ReportNoDisplay(const char* why) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') {
        std::fprintf(stderr, "kamorin: cannot open a window: DISPLAY is not set\n");
    } else {
        std::fprintf(stderr, "kamorin: cannot open a window on the display %s: %s\n", name, why);
    }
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
    // A close button is a close request for its window and nothing more.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A button release goes to the window under the pointer, not to the one the press began in:
    // the game takes a release as a click, and a press dragged out of a window is no click in it.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // A puzzle left open must not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Outside a Wayland session only X can show the window: no other driver is tried (and none
    // writes its own complaints on the error stream).
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && (wayland == nullptr || wayland[0] == '\0')) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    FilterLateWakeupErrors();
    // The game reads keys, never text: SDL's input method would read the locale's compose table
    // (thousands of lines) and try to start a session bus to look for an input method server.
    // Neither is needed; a desktop session's own bus, when there is one, is used as it is.
    // (Only where X is the one choice: xkbcommon, which reads keys on Wayland, refuses /dev/null.)
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* x = std::getenv("DISPLAY");
    const bool xOnly = (asked == nullptr || std::strcmp(asked, "x11") == 0) && x != nullptr && x[0] != '\0' &&
                       (wayland == nullptr || wayland[0] == '\0' || asked != nullptr);
    if (xOnly) setenv("XCOMPOSEFILE", "/dev/null", 1);
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        failed = true;
        ReportNoDisplay(SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to drivers that draw nowhere: a window there would be a
    // game nobody can see or close.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        failed = true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ReportNoDisplay("SDL found no display server");
        return false;
    }
    // On X the window surface must be the X framebuffer in the display's own format, not a
    // texture. Wayland has no such framebuffer: there the surface is SDL's texture or none at all.
    // SDL reads the hint when it makes a window's surface, so the driver can decide it here.
    if (std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (std::strcmp(driver, "wayland") == 0) FontLibrarySharedWithFrames() = true;
    // The window list is made before the exit step is registered, so that it is still there when
    // that step runs (what is made later is destroyed earlier).
    (void)LiveWindows();
    WatchDisplayLoss();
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

bool& FontLibrarySharedWithFrames() {
    static bool shared = false;
    return shared;
}

bool& QuitRequested() {
    static bool requested = false;
    return requested;
}

bool OnX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

void MoveWindowFrame(SDL_Window* window, int32_t x, int32_t y) {
    // The position asked for is the outer window's: under a window manager the frame goes
    // there and the client area lies inside it by the frame's extents.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = 0;
    SDL_SetWindowPosition(window, x + left, y + top);
}

void KeepOnScreen(SDL_Window* window, bool move, int32_t x, int32_t y) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    Point at{x + left, y + top};
    if (!move) SDL_GetWindowPosition(window, &at.x, &at.y);
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0) display = 0;
    SDL_Rect usable{};
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    Point kept = at;
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        kept = detail::KeepOnArea(at, width, height, detail::FrameExtents{left, top, right, bottom},
                                  Rect{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h});
    }
    if (move || kept.x != at.x || kept.y != at.y) SDL_SetWindowPosition(window, kept.x, kept.y);
}

void CommitDecorations(NativeWindow* state) {
    if (state == nullptr || !state->surfaceShown || OnX11()) return;
    if (SDL_UpdateWindowSurface(state->window) != 0) ++state->generation;
}

void PrepareFirstWindowSurface() {
    static bool prepared = false;
    if (prepared || LiveWindows().empty()) return;
    NativeWindow* state = NativeOf(LiveWindows().front());
    if (state == nullptr || state->surfaceShown) return;
    prepared = true;
    SDL_Surface* surface = SDL_GetWindowSurface(state->window);
    if (surface == nullptr || surface->pixels == nullptr) return;
    // A new surface's memory is given its pages on first touch, which costs more than writing
    // the whole frame: each page is touched once here, its byte written back unchanged.
    auto* bytes = static_cast<volatile uint8_t*>(surface->pixels);
    const size_t size = static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h);
    constexpr size_t kPage = 4096;
    for (size_t at = 0; at < size; at += kPage) bytes[at] = bytes[at];
}

}  // namespace sdl

bool ConnectDisplay() { return sdl::EnsureVideo() && sdl::DisplayColoursUsable(); }

bool SetWindowIcon(Window* window, const uint32_t* argb, int32_t width, int32_t height) {
    sdl::NativeWindow* state = sdl::NativeOf(window);
    if (state == nullptr || argb == nullptr || width <= 0 || height <= 0) return false;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return false;
    SDL_SetWindowIcon(state->window, icon);
    SDL_FreeSurface(icon);
    return true;
}

namespace detail {

bool NativeCreateWindow(Window* window) {
    if (!sdl::EnsureVideo()) return false;
    std::string title = ShiftJisToUtf8(window->title.data(), window->title.size());
    Uint32 flags = window->visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    int32_t scale = sdl::StartScale(window->width, window->height, nullptr);
    SDL_Window* native = SDL_CreateWindow(title.c_str(), window->x, window->y, std::max(window->width, 1) * scale,
                                          std::max(window->height, 1) * scale, flags);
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
    // The desktop's resolution comes with SDL's connection: a window made before it was known
    // takes its size at once, before anything is drawn in it.
    if (const int32_t desktop = sdl::StartScale(window->width, window->height, native); desktop != scale) {
        scale = desktop;
        SDL_SetWindowSize(native, std::max(window->width, 1) * scale, std::max(window->height, 1) * scale);
    }
    state->baseScale = state->scale = scale;
    state->windowedWidth = window->width;
    state->windowedHeight = window->height;
    // Wayland gives a window no pixels of its own: its surface is a texture SDL makes, which needs
    // a renderer. Without one the window would never show anything; better to say so and stop.
    if (!sdl::OnX11() && SDL_GetWindowSurface(native) == nullptr) {
        std::fprintf(stderr, "kamorin: cannot show the window on the %s display: %s\n", SDL_GetCurrentVideoDriver(),
                     SDL_GetError()[0] != '\0' ? SDL_GetError() : "it has no surface to draw into");
        std::fflush(stderr);
        std::_Exit(1);
    }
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
    const bool fullscreen = (SDL_GetWindowFlags(state->window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (sized) {
        SDL_SetWindowSize(state->window, std::max(window->width, 1) * state->scale,
                          std::max(window->height, 1) * state->scale);
        if (!fullscreen) {
            state->windowedWidth = window->width;
            state->windowedHeight = window->height;
        }
    }
    // An ordinary window stays where it is; otherwise it goes where it was asked to.
    if (fullscreen) {
        if (moved && !OrdinaryWindows()) sdl::MoveWindowFrame(state->window, window->x, window->y);
    } else if (sized || moved) {
        sdl::KeepOnScreen(state->window, moved && !OrdinaryWindows(), window->x, window->y);
    }
    // A window manager may keep the window off its frame or the screen's edge: the record follows
    // where the window really is, so that the move and size messages and every copy onto the
    // screen agree with it. The events SDL sends for this placement then match the record and
    // are not passed on a second time.
    int x = 0, y = 0;
    SDL_GetWindowPosition(state->window, &x, &y);
    const detail::ScaledView view = sdl::ViewOf(state);  // the client size in the program's pixels
    const int32_t width = view.logicalWidth, height = view.logicalHeight;
    window->x = x;
    window->y = y;
    if (sized) {
        window->width = width;
        window->height = height;
    }
}

void NativeSetTopmost(Window* window, bool topmost) {
    if (OrdinaryWindows()) return;  // an ordinary window is never kept above the others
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
