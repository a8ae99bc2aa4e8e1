// Playing the game: start, return to the title, clicks, moves and completion.
#include "game/play.h"

#include <cstring>

#include "assets/picture_file.h"
#include "assets/sound.h"
#include "engine/display/surfaces.h"
#include "engine/texts.h"
#include "game/board.h"
#include "game/layout.h"
#include "game/lifecycle.h"
#include "game/main_window.h"
#include "game/player_picture.h"
#include "game/screens.h"

namespace {

uint32_t gGameNumber = 0;

// A picture the board can be cut from, that the frame can show whole beside the panel, and
// whose window is tall enough to hold the panel's buttons.
bool PictureFitsBoard(const DDSurface* picture) {
    return picture->width >= kBoardSize && picture->width <= kWidestPicture && picture->height >= kShortestPicture;
}

// The picture loader's own messages shown so far. A start compares the count around its load to
// tell a picture the loader has already explained from one refused without a word.
uint32_t gLoaderMessages = 0;
void CountLoaderMessage(const char* text, const char*) {
    for (const char* loaderText : {kTextBitmapOpen, kTextDibBitCount, kTextDibAlphaOnly}) {
        if (std::strcmp(text, loaderText) == 0) ++gLoaderMessages;
    }
}

void LeaveToTitle() {
    gGame.screen = GameScreen::Title;
    gGame.playAreaX = 0;
}

// Still the same start: the window alive, the screen not left, no other game started meanwhile.
bool StartStillCurrent(platform::Window* window, GameScreen screen, uint32_t gameNumber) {
    return !platform::IsWindowDestroyed(window) && gGame.screen == screen && gGameNumber == gameNumber;
}

void StartNewGame(platform::Window* window) {
    gGame.screen = GameScreen::Playing;
    if (gGame.puzzlePicture != nullptr) {
        DDDeleteSurface(gGame.puzzlePicture);
        gGame.puzzlePicture = nullptr;
    }
    // The board holds no game until the start has finished: board clicks that arrive while the
    // picture is loaded and the window placed are dropped like those during a move.
    const int32_t moving = gGame.moveInProgress;
    gGame.moveInProgress = 1;
    StartGame(window, PuzzlePictureName(kPuzzlePictureName).c_str(), kMissingPieceHome.column, kMissingPieceHome.row);
    gGame.moveInProgress = moving;
}

// What a click on the second thumbnail does: start a game, then redraw.
void StartFromTitle(platform::Window* window) {
    StartNewGame(window);
    RedrawAndPresent(window);
}

void HandleTitleClick(platform::Window* window, uint16_t x, uint16_t y) {
    if (Contains(kTitleQuitRegion, x, y)) {
        RequestClose(window);
        return;
    }
    // Without the second thumbnail there is nothing to click on to start a game.
    if (const DDSurface* second = gGame.thumbnail[1];
        second != nullptr && Contains(StartRegion(second->width, second->height), x, y)) {
        StartFromTitle(window);
        return;
    }
    RedrawAndPresent(window);
}

// What the return button does; it works even while a move runs.
void LeaveBoard(platform::Window* window) {
    gGame.screen = GameScreen::Title;
    ReturnToTitle(window);
    RedrawAndPresent(window);
}

// No cell: off the board on both axes.
constexpr CellPosition kNoCell{-1, -1};

// The cell under a board click; kNoCell for a click left of the board (x = 64 included) or
// without a picture.
CellPosition CellAtPoint(uint16_t x, uint16_t y) {
    if (x <= kPanelWidth) return kNoCell;
    const DDSurface* picture = gGame.puzzlePicture;
    if (picture == nullptr) return kNoCell;
    const int32_t cw = picture->width / kBoardSize, ch = picture->height / kBoardSize;
    if (cw <= 0 || ch <= 0) return kNoCell;
    return CellPosition{(x - kPanelWidth) / cw, y / ch};
}

// The cell whose piece an arrow key slides into the gap: the piece moves in the arrow's
// direction (dx, dy), so it lies on the gap's other side. kNoCell when there is none.
CellPosition CellForArrow(int32_t dx, int32_t dy) {
    for (int32_t c = 0; c < kBoardSize; ++c) {
        for (int32_t r = 0; r < kBoardSize; ++r) {
            if (IsGap(CellAt(gGame.board, c, r))) return CellPosition{c - dx, r - dy};
        }
    }
    return kNoCell;
}

// Slides the piece of `cell` into the gap next to it; nothing when the cell is off the board or
// not next to the gap.
void MoveCell(platform::Window* window, CellPosition cell) {
    if (gGame.puzzlePicture == nullptr) return;
    const int32_t c = cell.column, r = cell.row;
    if (!OnBoard(c, r)) return;
    int32_t dx = 0, dy = 0;
    if (!FindGapNeighbour(gGame.board, c, r, &dx, &dy)) return;

    const BoardCell piece = CellAt(gGame.board, c, r);
    BoardCell& target = CellAt(gGame.board, c + dx, r + dy);
    CellAt(gGame.board, c, r) = BoardCell{-1, -1};
    target = BoardCell{-1, -1};
    PlayToken token = CurrentPlay(window);
    AnimateSlide(c, r, dx, dy, piece.homeColumn, piece.homeRow);
    // The piece lands even when the slide was cut short, so the board of this game keeps one gap;
    // a game started meanwhile has a board of its own, which is left alone.
    if (gGameNumber == token.gameNumber) target = piece;
    if (!PlayStillCurrent(token)) return;
    DrawBoardScreen();
    PresentFrame();
    if (!PlayStillCurrent(token) || IsSolved() != 1) return;

    gGame.screen = GameScreen::Solved;
    token.screen = GameScreen::Solved;
    if (gGame.soundEnabled == 1) DSPlay(gGame.completeSound);
    platform::Sleep(100);
    PumpMessages();
    if (gGameNumber == token.gameNumber) {
        CellAt(gGame.board, gGame.blankHome.column, gGame.blankHome.row) =
            BoardCell{gGame.blankHome.column, gGame.blankHome.row};
    }
    if (!PlayStillCurrent(token)) return;
    DrawBoardScreen();
    PresentFrame();
}

// A board click, or the arrow key standing for one: nothing on the solved screen, dropped while
// a move (or a start) is in progress.
void MoveFromBoard(platform::Window* window, CellPosition cell) {
    if (gGame.screen == GameScreen::Solved) return;
    if (gGame.moveInProgress) return;
    gGame.moveInProgress = 1;
    MoveCell(window, cell);
    gGame.moveInProgress = 0;
}

}  // namespace

int32_t StartGame(platform::Window* window, const char* pictureName, int32_t blankColumn, int32_t blankRow) {
    const uint32_t gameNumber = ++gGameNumber;
    const GameScreen screen = gGame.screen;
    gGame.blankHome = CellPosition{blankColumn, blankRow};
    DDSetMessageObserver(CountLoaderMessage);
    const uint32_t loaderMessages = gLoaderMessages;
    // What start-up and an earlier game left free goes back before the largest thing the game holds.
    platform::ReturnFreeMemory();
    DDSurface* picture = DDLoadBitmap(&gContext, pictureName);
    const bool loaderSaidWhy = gLoaderMessages != loaderMessages;
    if (!StartStillCurrent(window, screen, gameNumber)) {
        // Closed or overtaken while loading: nobody will hold this picture, nobody needs a word.
        if (picture != nullptr) DDDeleteSurface(picture);
        if (picture == nullptr && gGameNumber == gameNumber) LeaveToTitle();
        return 0;
    }
    if (picture != nullptr && loaderSaidWhy) {
        // A surface the loader could not write the picture into (a bit count it cannot show):
        // it has said why, and there is nothing to play.
        DDDeleteSurface(picture);
        picture = nullptr;
    } else if (picture != nullptr && !PictureFitsBoard(picture)) {
        DDMessageTitled(kTextPictureSize, nullptr);
        DDDeleteSurface(picture);
        picture = nullptr;
    } else if (picture == nullptr && !loaderSaidWhy) {
        // Refused without a word (an empty, short or garbled file, sizes no surface can have).
        DDMessageTitled(kTextPictureSize, nullptr);
    }
    if (picture == nullptr) {
        // The player has been told why; the title screen stays usable.
        LeaveToTitle();
        return 0;
    }
    gGame.puzzlePicture = picture;
    PumpMessages();
    if (!StartStillCurrent(window, screen, gameNumber)) return 0;
    const int32_t width = picture->width, height = picture->height;
    gGame.playAreaX = (kBoardWidth - width) / 2;  // truncates toward zero: 575, 576 and 577 give 0
    PlaceWindow(window, width + kPanelWidth, height);
    if (!StartStillCurrent(window, screen, gameNumber)) return 0;
    SetSolvedWithGap(&gGame.board, gGame.blankHome);
    ShuffleBoard();
    return 1;
}

int32_t ReturnToTitle(platform::Window* window) {
    gGame.playAreaX = 0;
    PlaceWindow(window, kTitleClientWidth, kTitleClientHeight);
    return 1;
}

void HandleClick(platform::Window* window, uint16_t x, uint16_t y) {
    switch (gGame.screen) {
        case GameScreen::Title:
            HandleTitleClick(window, x, y);
            return;
        case GameScreen::Playing:
        case GameScreen::Solved:
            break;
        default:
            return;
    }
    // The panel buttons sit at fixed client coordinates and work even while a move runs.
    if (Contains(kPanelReturnRegion, x, y)) {
        LeaveBoard(window);
        return;
    }
    if (Contains(kPanelQuitRegion, x, y)) {
        RequestClose(window);
        return;
    }
    MoveFromBoard(window, CellAtPoint(x, y));
}

void HandleKey(platform::Window* window, uint32_t key) {
    if (gGame.screen == GameScreen::Title) {
        // Return and Space stand for a click on the second thumbnail, which exists only when
        // that thumbnail was loaded; without it they do what a click there does: redraw.
        if (key != VK_RETURN && key != VK_SPACE) return;
        if (gGame.thumbnail[1] != nullptr) {
            StartFromTitle(window);
        } else {
            RedrawAndPresent(window);
        }
        return;
    }
    if (gGame.screen != GameScreen::Playing && gGame.screen != GameScreen::Solved) return;
    switch (key) {
        case VK_ESCAPE: LeaveBoard(window); return;
        case VK_LEFT: MoveFromBoard(window, CellForArrow(-1, 0)); return;
        case VK_RIGHT: MoveFromBoard(window, CellForArrow(1, 0)); return;
        case VK_UP: MoveFromBoard(window, CellForArrow(0, -1)); return;
        case VK_DOWN: MoveFromBoard(window, CellForArrow(0, 1)); return;
        default: return;
    }
}

PlayToken CurrentPlay(platform::Window* window) {
    return PlayToken{window, gGame.puzzlePicture, gGameNumber, gGame.screen};
}

bool PlayStillCurrent(const PlayToken& token) {
    return !platform::IsWindowDestroyed(token.window) && token.picture != nullptr &&
           gGame.puzzlePicture == token.picture && gGameNumber == token.gameNumber && gGame.screen == token.screen;
}
