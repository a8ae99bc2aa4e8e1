// The title and board screens, the slide animation, and presenting a frame.
#include "game/screens.h"

#include "assets/sound.h"
#include "engine/display/present.h"
#include "engine/render/draw_queue.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/main_window.h"
#include "game/play.h"

namespace {

// A surface that failed to load is left out; the rest of the screen is drawn as usual.
void DrawWhole(DDSurface* surface, int32_t playAreaX, LayoutPoint at) {
    if (surface != nullptr) DDDrawSurface(surface, playAreaX + at.x, at.y, 100, nullptr, 0, 1);
}

void FillBlack(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    DDRect rect{left, top, right, bottom};
    DDFillRect(&gContext, 0, &rect, 100, 1);
}

DDRect PieceRect(int32_t cw, int32_t ch, int32_t homeColumn, int32_t homeRow) {
    return DDRect{homeColumn * cw, homeRow * ch, (homeColumn + 1) * cw, (homeRow + 1) * ch};
}

}  // namespace

int32_t DrawScreen() {
    switch (gGame.screen) {
        case GameScreen::Title: {
            const int32_t x = gGame.playAreaX;
            DDFillRect(&gContext, 0, nullptr, 100, 1);
            for (int i = 0; i < 3; ++i) DrawWhole(gGame.thumbnail[i], x, kTitleThumbnails[i]);
            DrawWhole(gGame.instructionText, x, kTitleInstructions);
            DrawWhole(gGame.quitButton, x, kTitleQuitButton);
            break;
        }
        case GameScreen::Playing:
        case GameScreen::Solved:
            DrawBoardScreen();
            break;
    }
    return 1;
}

int32_t DrawBoardScreen() {
    const int32_t x = gGame.playAreaX;
    // Without a picture there are no cells to draw; the panel still is.
    if (DDSurface* picture = gGame.puzzlePicture) {
        const int32_t cw = picture->width / kBoardSize, ch = picture->height / kBoardSize;
        for (int32_t c = 0; c < kBoardSize; ++c) {
            for (int32_t r = 0; r < kBoardSize; ++r) {
                const int32_t x0 = x + kPanelWidth + c * cw, y0 = r * ch;
                const BoardCell& cell = CellAt(gGame.board, c, r);
                if (IsGap(cell)) {
                    FillBlack(x0, y0, x0 + cw, y0 + ch);
                } else {
                    DDRect source = PieceRect(cw, ch, cell.homeColumn, cell.homeRow);
                    DDDrawSurface(picture, x0, y0, 100, &source, 0, 1);
                }
            }
        }
    }
    FillBlack(x, 0, x + kPanelWidth, kPanelHeight);
    DrawWhole(gGame.returnButton, x, kPanelReturnButton);
    DrawWhole(gGame.quitButton, x, kPanelQuitButton);
    if (gGame.screen == GameScreen::Solved) DrawWhole(gGame.congratulation, x, kCongratulation);
    return 1;
}

int32_t AnimateSlide(int32_t column, int32_t row, int32_t dx, int32_t dy, int32_t homeColumn, int32_t homeRow) {
    if (gGame.soundEnabled == 1) DSPlay(gGame.slideSound);
    DDSurface* picture = gGame.puzzlePicture;
    if (picture == nullptr) return 0;
    const PlayToken token = CurrentPlay(gContext.window);
    const int32_t cw = picture->width / kBoardSize, ch = picture->height / kBoardSize;
    const DDRect source = PieceRect(cw, ch, homeColumn, homeRow);
    for (int32_t k = 0; k < 4; ++k) {
        DrawBoardScreen();
        // Integer division truncates toward zero, so left and up move by the same quarters.
        DDDrawSurface(picture, column * cw + (k * dx * cw) / 4 + gGame.playAreaX + kPanelWidth,
                      row * ch + (k * dy * ch) / 4, 100, &source, 0, 1);
        platform::Sleep(1);
        PumpMessages();
        // A handler run by the pump may have left the game or released the picture.
        if (!PlayStillCurrent(token)) return 0;
        PresentFrame();
        if (!PlayStillCurrent(token)) return 0;
    }
    return 1;
}

int32_t PresentFrame() {
    // Presenting after the window is gone would rebuild the display for no window.
    if (platform::IsWindowDestroyed(gContext.window)) return 0;
    return DDPresent(&gContext, 0, 1);
}

void RedrawAndPresent(platform::Window* window) {
    if (platform::IsWindowDestroyed(window)) return;
    DrawScreen();
    PresentFrame();
}
