// Playing the game: start, return to the title, clicks, moves and completion.
#include "game/play.h"

#include <cstring>
#include <string>
#include <vector>

#include "assets/picture_file.h"
#include "assets/sound.h"
#include "engine/display/surfaces.h"
#include "engine/texts.h"
#include "game/board.h"
#include "game/hint.h"
#include "game/layout.h"
#include "game/lifecycle.h"
#include "game/main_window.h"
#include "game/play_status.h"
#include "game/player_picture.h"
#include "game/records.h"
#include "game/screens.h"

namespace {

uint32_t gGameNumber = 0;

// A piece slid from cell `from` into the gap at `to`.
struct MoveStep {
    CellPosition from, to;
};
// The running game's moves, for taking them back and making them again, and the board its
// shuffle left, for starting over.
struct MoveHistory {
    std::vector<MoveStep> done;
    std::vector<MoveStep> undone;
    Board shuffled;
    bool hasShuffle;
};
MoveHistory gHistory{};

// What a slide of a piece is to the history.
enum class MoveKind { Play, Undo, Redo };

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

void StartNewGame(platform::Window* window, int32_t slot) {
    gGame.screen = GameScreen::Playing;
    if (gGame.puzzlePicture != nullptr) {
        DDDeleteSurface(gGame.puzzlePicture);
        gGame.puzzlePicture = nullptr;
    }
    gHistory = MoveHistory{};
    // The board holds no game until the start has finished: board clicks that arrive while the
    // picture is loaded and the window placed are dropped like those during a move.
    const int32_t moving = gGame.moveInProgress;
    gGame.moveInProgress = 1;
    const std::string name = SlotPictureName(slot, kSlotPuzzleNames[slot]);
    const uint32_t gameNumber = gGameNumber + 1;
    if (StartGame(window, name.c_str(), kMissingPieceHome.column, kMissingPieceHome.row) == 1 &&
        gGameNumber == gameNumber) {
        gHistory.shuffled = gGame.board;
        gHistory.hasShuffle = true;
        BeginPlayStatus(window, slot, PictureChecksum(name.c_str()));
        ShowHintInTitle(window);
    }
    gGame.moveInProgress = moving;
}

// What a click on a thumbnail does: start a game on its slot, then redraw. The first and third
// thumbnails whose puzzle picture is nowhere to be found only redraw, as a click beside them does.
void StartFromTitle(platform::Window* window, int32_t slot) {
    if (slot != kStartSlot && !SlotHasPuzzle(slot)) {
        RedrawAndPresent(window);
        return;
    }
    StartNewGame(window, slot);
    RedrawAndPresent(window);
}

void HandleTitleClick(platform::Window* window, uint16_t x, uint16_t y) {
    if (Contains(kTitleQuitRegion, x, y)) {
        RequestClose(window);
        return;
    }
    // Without a thumbnail there is nothing to click on to start its game.
    const int32_t thumbnail = ThumbnailAt(x, y);
    if (thumbnail >= 0) {
        StartFromTitle(window, thumbnail);
        return;
    }
    RedrawAndPresent(window);
}

// What the return button does; it works even while a move runs.
void LeaveBoard(platform::Window* window) {
    gGame.screen = GameScreen::Title;
    gHistory = MoveHistory{};
    EndPlayStatus(window);
    ReturnToTitle(window);
    RedrawAndPresent(window);
}

// The history and the count after a slide of `step` has landed.
void NoteMove(MoveKind kind, const MoveStep& step) {
    PlayStatus& status = CurrentPlayStatus();
    switch (kind) {
        case MoveKind::Play:
            gHistory.done.push_back(step);
            gHistory.undone.clear();
            ++status.moves;
            break;
        case MoveKind::Undo:
            if (gHistory.done.empty()) break;  // the board was left meanwhile
            gHistory.undone.push_back(gHistory.done.back());
            gHistory.done.pop_back();
            if (status.moves > 0) --status.moves;
            break;
        case MoveKind::Redo:
            if (gHistory.undone.empty()) break;
            gHistory.done.push_back(gHistory.undone.back());
            gHistory.undone.pop_back();
            ++status.moves;
            break;
    }
}

// The completed game into the records, and its result into the title.
void FinishPlayStatus(platform::Window* window) {
    PlayStatus& status = CurrentPlayStatus();
    if (!status.active) return;
    const RecordOutcome outcome = RecordResult(platform::PlayerStateFolder(), status.slot, status.pictureChecksum,
                                               status.moves, PlayClockSeconds(status.clock, platform::QueryPerformanceFrequency()));
    status.newBestMoves = outcome.newBestMoves;
    status.newBestTime = outcome.newBestTime;
    ShowPlayStatus(window);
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
// not next to the gap. `kind` tells the history what the slide is.
void MoveCell(platform::Window* window, CellPosition cell, MoveKind kind) {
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
    if (gGameNumber == token.gameNumber) {
        target = piece;
        NoteMove(kind, MoveStep{cell, CellPosition{c + dx, r + dy}});
    }
    if (!PlayStillCurrent(token)) return;
    DrawBoardScreen();
    PresentFrame();
    if (!PlayStillCurrent(token)) return;
    if (IsSolved() != 1) {
        ShowPlayStatus(window);
        return;
    }

    // The clock stops at the move that completes the picture: counted up to now, then no more.
    CurrentPlayStatus().solved = true;
    SyncPlayStatusClock(window);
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
    if (PlayStillCurrent(token)) FinishPlayStatus(window);
}

// A board click, or the key standing for one: nothing on the solved screen, dropped while a move
// (or a start) is in progress. An undo or a redo with nothing to take back or make again does
// nothing.
void MoveFromBoard(platform::Window* window, CellPosition cell, MoveKind kind = MoveKind::Play) {
    if (gGame.screen == GameScreen::Solved) return;
    if (gGame.moveInProgress) return;
    if (kind == MoveKind::Undo) {
        if (gHistory.done.empty()) return;
        cell = gHistory.done.back().to;
    } else if (kind == MoveKind::Redo) {
        if (gHistory.undone.empty()) return;
        cell = gHistory.undone.back().from;
    }
    CancelHintSearch();
    gGame.moveInProgress = 1;
    MoveCell(window, cell, kind);
    gGame.moveInProgress = 0;
}

// R: the board as the shuffle left it, no moves and the clock from zero. Dropped during a move.
void RestartShuffle(platform::Window* window) {
    if (gGame.screen != GameScreen::Playing || gGame.moveInProgress || !gHistory.hasShuffle) return;
    if (gGame.puzzlePicture == nullptr) return;
    CancelHintSearch();
    gGame.board = gHistory.shuffled;
    gHistory.done.clear();
    gHistory.undone.clear();
    const PlayStatus status = CurrentPlayStatus();
    BeginPlayStatus(window, status.slot, status.pictureChecksum);
    ShowHintInTitle(window);
    DrawBoardScreen();
    PresentFrame();
}

// A title-screen key standing for a click on thumbnail 0..2; without that thumbnail it does what
// a click there does: redraw.
void StartFromKey(platform::Window* window, int32_t thumbnail) {
    if (gGame.thumbnail[thumbnail] != nullptr) {
        StartFromTitle(window, thumbnail);
    } else {
        RedrawAndPresent(window);
    }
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
    RequestShortestLength(window);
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

void HandleKey(platform::Window* window, uint32_t key, intptr_t modifiers) {
    const bool control = (modifiers & KEYMOD_CONTROL) != 0, shift = (modifiers & KEYMOD_SHIFT) != 0;
    if (gGame.screen == GameScreen::Title) {
        // Return and Space stand for a click on the second thumbnail, the digits for one on the
        // thumbnail of their number.
        switch (key) {
            case VK_RETURN:
            case VK_SPACE:
            case VK_2: StartFromKey(window, kStartSlot); return;
            case VK_1: StartFromKey(window, 0); return;
            case VK_3: StartFromKey(window, 2); return;
            default: return;
        }
    }
    if (gGame.screen != GameScreen::Playing && gGame.screen != GameScreen::Solved) return;
    switch (key) {
        case VK_ESCAPE: LeaveBoard(window); return;
        case VK_LEFT: MoveFromBoard(window, CellForArrow(-1, 0)); return;
        case VK_RIGHT: MoveFromBoard(window, CellForArrow(1, 0)); return;
        case VK_UP: MoveFromBoard(window, CellForArrow(0, -1)); return;
        case VK_DOWN: MoveFromBoard(window, CellForArrow(0, 1)); return;
        case VK_BACK: MoveFromBoard(window, kNoCell, MoveKind::Undo); return;
        case VK_Z:
            if (control) MoveFromBoard(window, kNoCell, shift ? MoveKind::Redo : MoveKind::Undo);
            return;
        case VK_Y:
            if (control) MoveFromBoard(window, kNoCell, MoveKind::Redo);
            return;
        case VK_R:
            if (!control) RestartShuffle(window);
            return;
        case VK_H: RequestHint(window); return;
        default: return;
    }
}

int32_t ThumbnailAt(uint16_t x, uint16_t y) {
    // The second first: where thumbnails overlap, its region is the one that was always there.
    for (int32_t thumbnail : {1, 0, 2}) {
        const DDSurface* surface = gGame.thumbnail[thumbnail];
        if (surface != nullptr && Contains(ThumbnailRegion(thumbnail, surface->width, surface->height), x, y)) {
            return thumbnail;
        }
    }
    return -1;
}

bool SlotHasPuzzle(int32_t slot) {
    if (slot < 0 || slot >= kPuzzleSlots) return false;
    char name[512];
    DDMapPictureName(SlotPictureName(slot, kSlotPuzzleNames[slot]).c_str(), name);
    if (name[0] == '\0') return false;
    const intptr_t file = platform::OpenFileRead(name);
    if (file == platform::HFILE_ERROR) return false;
    platform::CloseFile(file);
    return true;
}

PlayToken CurrentPlay(platform::Window* window) {
    return PlayToken{window, gGame.puzzlePicture, gGameNumber, gGame.screen};
}

bool PlayStillCurrent(const PlayToken& token) {
    return !platform::IsWindowDestroyed(token.window) && token.picture != nullptr &&
           gGame.puzzlePicture == token.picture && gGameNumber == token.gameNumber && gGame.screen == token.screen;
}
