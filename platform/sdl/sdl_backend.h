// What the SDL backend's files share: the video subsystem, started on first need, and the
// native side of each window. Private to platform/sdl.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/common/backend.h"
#include "platform/common/display_scale.h"

namespace platform::sdl {

// The native side of one window; Window::native points at it.
struct NativeWindow {
    SDL_Window* window = nullptr;
    bool surfaceShown = false;      // a frame has been written into the window surface
    int32_t originX = 0, originY = 0;  // screen position of the client area during a screen write
    bool surfaceLocked = false;
    // Each of the program's pixels is shown as a scale x scale block: baseScale in a window of
    // its own, the largest that fits the screen while fullscreen.
    int32_t baseScale = 1;
    int32_t scale = 1;
    int32_t windowedWidth = 0, windowedHeight = 0;  // the client size before going fullscreen
    // What the screen writes last saw; a change makes a new generation of the window's pixels.
    SDL_Surface* lastSurface = nullptr;
    int32_t lastWidth = 0, lastHeight = 0, lastScale = 0;
    uint64_t generation = 0;
    bool surfaceReplaced = false;  // the window's size changed: SDL gives the next write a new surface
    bool marginsUnshown = false;  // the pixels outside the scaled picture area are not yet shown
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

// Whether the windows are X windows (SDL's x11 driver) rather than, say, Wayland surfaces.
bool OnX11();
// Puts the window's frame at (x, y): its client area lies inside by the frame's extents.
void MoveWindowFrame(SDL_Window* window, int32_t x, int32_t y);
// With `move`, puts the frame at (x, y); either way then moves the window only as far as it must
// for its client area (and its frame, where there is room) to lie on the usable screen.
void KeepOnScreen(SDL_Window* window, bool move, int32_t x, int32_t y);

// On Wayland a window's title bar and borders (libdecor's) are surfaces of their own that show
// what they were last drawn with only once the window itself is shown again: after the window
// changed state (focus, size, the pointer on its frame) its last frame is shown once more. Nothing
// on X, whose window manager draws the frame.
void CommitDecorations(NativeWindow* state);

// Set once SDL drives a display whose window frames the program draws itself through libdecor,
// whose text goes through the same font library as the game's.
bool& FontLibrarySharedWithFrames();

// Converts the oldest filled sound still kept as it was filled to the sound device's format;
// false when there was none. The event wait calls it before it blocks.
bool ConvertOneSound();

// From now on a lost display connection ends the program with one line and exit code 1.
void WatchDisplayLoss();

// Makes the main window's surface and maps in each page of its memory, once, while nothing has
// been drawn into it, leaving every byte as it was: the first copy onto the screen then does not
// wait for either. Called when the program is about to sleep anyway.
void PrepareFirstWindowSurface();

// The scale windows start with: the one asked for, or the desktop's, at which a client area of
// width x height still fits the screen. Decided once, for the first window: with `made` null
// (before it exists) without the desktop's resource database, then for good from the database
// of the display `made` is on.
int32_t StartScale(int32_t width, int32_t height, SDL_Window* made);
// The X resource database (RESOURCE_MANAGER) of the window's display, empty when there is none.
std::string DesktopResources(SDL_Window* window);
// The window's client area as the program sees it, from its size in the window system's pixels.
detail::ScaledView ViewOf(NativeWindow* state);
// Chooses the window's scale for its present state (fullscreen or not).
void UpdateScale(NativeWindow* state);
// F11: into fullscreen with the largest scale that fits, or back to the window as it was.
void ToggleFullscreen(Window* window);

}  // namespace platform::sdl
