// What the SDL backend's files share: the video subsystem, started on first need, and the
// native side of each window. Private to platform/sdl.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/common/backend.h"

namespace platform::sdl {

// The native side of one window; Window::native points at it.
struct NativeWindow {
    SDL_Window* window = nullptr;
    bool surfaceShown = false;      // a frame has been written into the window surface
    int32_t originX = 0, originY = 0;  // screen position of the client area during a screen write
    bool surfaceLocked = false;
};

// Starts SDL's video subsystem on first call (with the hints the backend relies on). False when
// there is no display to talk to; the reason is written to the error stream once.
bool EnsureVideo();

NativeWindow* NativeOf(Window* window);
// The window an SDL event names, or null when it is not one of ours (or is gone).
Window* WindowFromId(uint32_t windowId);
// Windows that exist, oldest first; the first is the main window.
std::vector<Window*>& LiveWindows();
// A close request that came when no window existed goes to the next window made.
bool& CloseRequestPending();
// Set once SIGTERM, SIGINT or the session's end has asked the program to close: from then on no
// message box holds the program up.
bool& QuitRequested();

}  // namespace platform::sdl
