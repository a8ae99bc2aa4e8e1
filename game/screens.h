// Drawing the title and board screens into the work surface, the slide of a piece, and
// presenting a finished frame.
#pragma once

#include <cstdint>

#include "game/layout.h"
#include "platform/platform.h"

// Draws the layout of the current screen. Returns 1.
int32_t DrawScreen();
// Draws the board, the left panel with its buttons, and on the solved screen the congratulation.
// Returns 1.
int32_t DrawBoardScreen();
// Shows the piece of home (homeColumn, homeRow) sliding from cell (column, row) towards the gap
// one cell in direction (dx, dy), in four presented frames. Returns 1 when all four were shown,
// 0 when the game changed under the slide (a return, a new game or a close acted on while it
// pumped messages) and the slide stopped without drawing again.
int32_t AnimateSlide(int32_t column, int32_t row, int32_t dx, int32_t dy, int32_t homeColumn, int32_t homeRow);

// Presents the drawn frame (centred, one refresh period) unless the engine's window is gone.
// Returns what DDPresent returns, 0 when nothing was presented.
int32_t PresentFrame();
// Draws the current screen and presents it, unless `window` is gone.
void RedrawAndPresent(platform::Window* window);
