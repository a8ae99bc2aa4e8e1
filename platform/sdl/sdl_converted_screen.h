// Windows on a display whose pixel layout the engine does not write itself (depth 15, 30): the
// engine draws into a surface in its own format, converted into the display's as it is shown.
// Private to platform/sdl.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform::sdl {

// 16 (5-6-5) or 32 (0x00RRGGBB): the format the engine draws in for a display that needs its
// pixels converted; 0 for a display the engine writes itself (or one it cannot show at all).
uint32_t ConvertedScreenBits();

// False for a display whose colours the game cannot show (a palette of 256): then one line on
// the error stream has said so.
bool DisplayColoursUsable();

// The window's pixels in the converted format, the window's size; null when the display is not
// converted or there is no memory for them.
SDL_Surface* ConvertedWindowSurface(SDL_Window* window);

// Converts the rectangles of the window's converted surface into the display's layout and shows
// them: in SDL's own window surface when SDL has one (depth 15), else put on the window through
// Xlib (depth 30, where SDL has none). 0 on success, as SDL_UpdateWindowSurfaceRects.
int ShowConvertedWindowSurface(SDL_Window* window, const SDL_Rect* rects, int count);

// For a window drawn whole at a time: SDL's window surface, or the converted surface when SDL
// has none; and the show of all of it.
SDL_Surface* DrawingSurfaceOf(SDL_Window* window);
int ShowDrawingSurface(SDL_Window* window);

}  // namespace platform::sdl
