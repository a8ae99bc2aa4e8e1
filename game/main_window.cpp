// The main window: class and creation, the message handler, the message loop and nested pump.
#include "game/main_window.h"

#include <vector>

#include "engine/display/context.h"
#include "engine/display/present.h"
#include "game/game_state.h"
#include "game/hint.h"
#include "game/lifecycle.h"
#include "game/options.h"
#include "game/player_picture.h"
#include "game/play.h"
#include "game/play_status.h"
#include "game/screens.h"
#include "tools/icon.h"

namespace {
platform::Window* gMainWindow = nullptr;
// The client size the game last gave its window, which its hit regions are laid out for.
int32_t gPlacedWidth = kTitleClientWidth, gPlacedHeight = kTitleClientHeight;

// Turns a release at (x, y) of the window's real client area into the coordinates the game's
// regions are laid out in. The frame reaches the screen through the present's centred copy, so
// when a window manager or fullscreen gives a client area of another size the point goes through
// that same copy: to the frame, then to where the frame would show in the client area the game
// asked for. False for a point on a bar around the picture, which hits nothing.
bool ToLaidOutPoint(platform::Window* window, uint16_t* x, uint16_t* y) {
    platform::Rect client{0, 0, 0, 0};
    platform::GetClientRect(window, &client);
    const int32_t width = client.right - client.left, height = client.bottom - client.top;
    const DDSurface& frame = gContext.work;
    if ((width == gPlacedWidth && height == gPlacedHeight) || frame.alphaPixels == nullptr) return true;
    const DDCentredCopy shown = DDCentredCopyRects(width, height, frame.width, frame.height);
    const DDCentredCopy laidOut = DDCentredCopyRects(gPlacedWidth, gPlacedHeight, frame.width, frame.height);
    if (*x < shown.dest.left || *x >= shown.dest.right || *y < shown.dest.top || *y >= shown.dest.bottom) return false;
    const int32_t frameX = *x - shown.dest.left + shown.source.left, frameY = *y - shown.dest.top + shown.source.top;
    // A point of the frame outside the laid-out client area comes out negative or past its end,
    // outside every region, as an unsigned 16-bit value would be.
    *x = static_cast<uint16_t>(frameX - laidOut.source.left + laidOut.dest.left);
    *y = static_cast<uint16_t>(frameY - laidOut.source.top + laidOut.dest.top);
    return true;
}

void RedrawUnlessMinimised(platform::Window* window) {
    if (platform::IsIconic(window)) return;
    DrawScreen();
    PresentFrame();
}
}  // namespace

int32_t RunGame() {
    if (!RegisterMainWindowClass()) return 0;
    platform::Window* window = CreateMainWindow();
    if (window == nullptr) return 0;
    // The desktop shows the game's own icon beside its title.
    constexpr int32_t kIconSize = 64;
    const std::vector<uint32_t> icon = DrawIcon(kIconSize);
    platform::SetWindowIcon(window, icon.data(), kIconSize, kIconSize);
    platform::ShowWindow(window);
    platform::UpdateWindow(window);
    // A picture named on the command line is taken as if dropped on its slot's thumbnail.
    const GameOptions& options = CurrentGameOptions();
    if (!options.picture.empty() && !platform::IsWindowDestroyed(window)) {
        UsePlayerPicture(window, options.picture, options.slot - 1);
    }
    return RunMessageLoop(window);
}

bool RegisterMainWindowClass() { return platform::RegisterWindowClass(kWindowName, CS_DBLCLKS, WindowProc); }

platform::Window* CreateMainWindow() {
    int32_t width = kTitleClientWidth, height = kTitleClientHeight;
    gPlacedWidth = width;
    gPlacedHeight = height;
    DDAdjustWindowSize(&gContext, &width, &height, kWindowStyle, kWindowExStyle, 0);
    // The creation sequence runs inside this call.
    platform::Window* window =
        platform::CreateWindow(kWindowExStyle, kWindowName, kWindowName, kWindowStyle, 0, 0, width, height);
    if (window != nullptr) gMainWindow = window;
    return window;
}

int32_t RunMessageLoop(platform::Window* window) {
    platform::Message message{};
    int32_t got;
    while ((got = platform::GetMessage(&message, window)) != 0 && got != -1) {
        platform::TranslateMessage(&message);
        platform::DispatchMessage(&message);
    }
    // 0: the quit message, carrying the exit code. -1: the window is gone and its quit message was
    // taken by a nested pump; the record then still holds the last message dispatched, whose
    // wParam is no exit code, and the program ends normally.
    return got == 0 ? static_cast<int32_t>(message.wParam) : 0;
}

platform::Window* MainWindow() { return gMainWindow; }

intptr_t WindowProc(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The game's clock learns of every change of the window (minimised or not) as it comes.
    if (message != WM_CREATE && message != WM_DESTROY) SyncPlayStatusClock(window);
    switch (message) {
        case WM_CREATE:
            if (!gGame.created) RunCreationSequence(window);
            break;
        case WM_DESTROY:
            StopHintWorker();
            RunDestructionSequence(window);
            return 0;
        case WM_ACTIVATE:
            if (gGame.created) RedrawUnlessMinimised(window);
            break;
        case WM_MOVE:
        case WM_SIZE:
            RedrawUnlessMinimised(window);
            break;
        case WM_CLOSE:
            platform::DestroyWindow(window);
            return 0;
        case WM_LBUTTONUP:
            // No game starts from a player's picture that is being made.
            if (!platform::IsIconic(window) && !PlayerPictureBeingMade()) {
                const auto packed = static_cast<uint32_t>(lParam);
                auto x = static_cast<uint16_t>(packed & 0xFFFF), y = static_cast<uint16_t>(packed >> 16);
                if (ToLaidOutPoint(window, &x, &y)) HandleClick(window, x, y);
            }
            break;
        case WM_DROPFILES: {
            // A picture dropped on the title screen becomes the puzzle of the thumbnail it was
            // dropped on, or of the second when it was dropped beside them; elsewhere a drop is
            // ignored.
            platform::Point point{0, 0};
            int32_t slot = kStartSlot;
            if (platform::DroppedFilePoint(wParam, &point) && point.x >= 0 && point.y >= 0 && point.x <= 0xFFFF &&
                point.y <= 0xFFFF) {
                auto x = static_cast<uint16_t>(point.x), y = static_cast<uint16_t>(point.y);
                const int32_t thumbnail = ToLaidOutPoint(window, &x, &y) ? ThumbnailAt(x, y) : -1;
                if (thumbnail >= 0) slot = thumbnail;
            }
            const std::string path = platform::TakeDroppedFile(wParam);
            if (gGame.created && gGame.screen == GameScreen::Title && !path.empty()) UsePlayerPicture(window, path, slot);
            break;
        }
        case kHintReadyMessage:
            HandleHintReady(window);
            return 0;
        case WM_KEYDOWN:
            if (!platform::IsIconic(window) && !PlayerPictureBeingMade()) {
                HandleKey(window, static_cast<uint32_t>(wParam), lParam);
            }
            break;
        case WM_TIMER:
            ShowPlayStatus(window);
            break;
        default:
            break;
    }
    return platform::DefWindowProc(window, message, wParam, lParam);
}

void PumpMessages() {
    platform::Message message;
    while (platform::PeekMessage(&message)) {
        if (message.message == WM_USER) continue;  // dropped, never dispatched
        platform::TranslateMessage(&message);
        platform::DispatchMessage(&message);
    }
}

void PlaceWindow(platform::Window* window, int32_t clientWidth, int32_t clientHeight) {
    int32_t width = clientWidth, height = clientHeight;
    gPlacedWidth = clientWidth;
    gPlacedHeight = clientHeight;
    DDAdjustWindowSize(&gContext, &width, &height, kWindowStyle, kWindowExStyle, 0);
    platform::SetWindowPos(window, HWND_TOP, 100, 0, width, height, SWP_SHOWWINDOW);
}

void RequestClose(platform::Window* window) { platform::PostMessage(window, WM_CLOSE, 0, 0); }
