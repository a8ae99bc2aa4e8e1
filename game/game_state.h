// The game's state: its screens, the 4 x 4 board and the one GameState of the program.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct DDSurface;

enum class GameScreen : int32_t {
    Title = 0,    // three thumbnails, the instructions and the quit button
    Playing = 1,  // a game is in progress; board clicks move pieces
    Solved = 2,   // the picture is complete; only the panel buttons react
};

// The home column and row of the piece shown in a cell; -1, -1 for the gap cell. A cell whose
// home column is -1 is the gap whatever its row says.
struct BoardCell {
    int32_t homeColumn;
    int32_t homeRow;
};

constexpr int32_t kBoardSize = 4;  // columns and rows

// Cell (column c, row r) is stored at index c * 4 + r.
struct Board {
    BoardCell cells[kBoardSize * kBoardSize];
};

struct CellPosition {
    int32_t column;
    int32_t row;
};

struct GameState {
    GameScreen screen;
    Board board;
    CellPosition blankHome;  // home cell of the missing piece
    int32_t playAreaX;       // offset of the left panel and the board; 0 on the title screen
    int32_t moveInProgress;  // board clicks are dropped while set
    int32_t created;         // the window's creation sequence has finished
    int32_t soundEnabled;    // 1 when the sound device was opened
    DDSurface* puzzlePicture;
    DDSurface* thumbnail[3];
    DDSurface* instructionText;
    DDSurface* returnButton;
    DDSurface* quitButton;
    DDSurface* nextButton;
    DDSurface* congratulation;
    platform::SoundBuffer* slideSound;
    platform::SoundBuffer* completeSound;
};

// The program's one game state.
extern GameState gGame;

// The state at program start: the title screen, no pictures, sound enabled.
constexpr GameState InitialGameState() {
    GameState state{};
    state.screen = GameScreen::Title;
    state.soundEnabled = 1;
    return state;
}

inline BoardCell& CellAt(Board& board, int32_t column, int32_t row) {
    return board.cells[column * kBoardSize + row];
}
inline const BoardCell& CellAt(const Board& board, int32_t column, int32_t row) {
    return board.cells[column * kBoardSize + row];
}
inline bool IsGap(const BoardCell& cell) { return cell.homeColumn == -1; }
inline bool OnBoard(int32_t column, int32_t row) {
    return column >= 0 && column < kBoardSize && row >= 0 && row < kBoardSize;
}
