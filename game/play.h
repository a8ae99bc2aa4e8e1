// Playing the game: starting one, returning to the title, the reaction to a left-button release
// or a key (panel buttons, thumbnails, moves and the completion), and the check a running move
// makes that its game is still the one on screen.
#pragma once

#include <cstdint>

#include "game/game_state.h"
#include "game/puzzle_slots.h"

constexpr char kPuzzlePictureName[] = "16_02_puzzle10.bmp";
constexpr CellPosition kMissingPieceHome{0, 3};

// Starts a game with the named picture and the piece of home (blankColumn, blankRow) missing.
// Returns 1 when the game was set up; 0 when the picture could not be loaded or cannot be shown
// (then the title screen is back), or when the game was left or the window closed while the
// picture was being loaded and placed.
int32_t StartGame(platform::Window* window, const char* pictureName, int32_t blankColumn, int32_t blankRow);
// Title layout and window size again; the puzzle picture is kept. Returns 1.
int32_t ReturnToTitle(platform::Window* window);
// One left-button release at client position (x, y).
void HandleClick(platform::Window* window, uint16_t x, uint16_t y);
// One key press (a VK_* code, with the KEYMOD_* bits of the modifier keys held), standing for the
// click it names: on the title, Return and Space start a game as the second thumbnail does and
// 1, 2, 3 as the thumbnail of that number does; on the board, Escape returns as the return button
// does and an arrow slides the piece that moves that way into the gap. While playing, Backspace
// or Ctrl+Z takes the last move back with the same slide, Ctrl+Y or Ctrl+Shift+Z makes it again,
// and R puts the board back to its shuffle. Other keys do nothing.
void HandleKey(platform::Window* window, uint32_t key, intptr_t modifiers = 0);

// The thumbnail (0..2) whose region holds the title-screen point (x, y), tested second, first,
// third; -1 for none. A thumbnail that was not loaded has no region.
int32_t ThumbnailAt(uint16_t x, uint16_t y);
// Whether slot 0..2 has a puzzle picture anywhere the data lookup goes.
bool SlotHasPuzzle(int32_t slot);

// What a move remembers of the game it belongs to. The game number counts the games started, so
// a new game is told apart even when its picture reuses the old one's record.
struct PlayToken {
    platform::Window* window;
    DDSurface* picture;
    uint32_t gameNumber;
    GameScreen screen;
};
PlayToken CurrentPlay(platform::Window* window);
// True while the window is alive and the same game, picture and screen are on show.
bool PlayStillCurrent(const PlayToken& token);
