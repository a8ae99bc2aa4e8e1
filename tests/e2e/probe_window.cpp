// A small program on the real window backend for the window checks: it makes the "Kamorin"
// window (client 640 x 720 at (0, 0)), moves it to (100, 0), paints its client area through the
// primary surface (orange, a blue 8 x 8 block at the top-left, a green one at the bottom-right),
// shows the message boxes it is asked for and prints every message its procedure receives.
//
//   probe_window [--boxes | --topmost]
//
// Output lines: "mode W H BITS HZ", "msg NAME wParam lParam" (with "x= y=" for a button release
// and "during-place" for messages that arrive inside SetWindowPos), "painted X Y W H" (the client
// area on the screen, once its painting is on the server), "placed X Y W H", "box N done",
// "exit CODE".
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

using namespace platform;

namespace {

Display* gDisplay = nullptr;
Surface* gPrimary = nullptr;
Clipper* gClipper = nullptr;
uint32_t gBits = 32;
bool gPlacing = false;

const char* Name(uint32_t message) {
    switch (message) {
    case WM_CREATE: return "WM_CREATE";
    case WM_DESTROY: return "WM_DESTROY";
    case WM_MOVE: return "WM_MOVE";
    case WM_SIZE: return "WM_SIZE";
    case WM_ACTIVATE: return "WM_ACTIVATE";
    case WM_PAINT: return "WM_PAINT";
    case WM_CLOSE: return "WM_CLOSE";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    default: return nullptr;
    }
}

// (r, g, b) in the display's pixel format.
uint32_t Colour(uint32_t r, uint32_t g, uint32_t b) {
    if (gBits == 16) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    return (r << 16) | (g << 8) | b;
}

void Fill(Window* window, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
    Point origin{0, 0};
    ClientToScreen(window, &origin);
    Rect rect{origin.x + left, origin.y + top, origin.x + right, origin.y + bottom};
    Blt(gPrimary, &rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, colour);
}

void Paint(Window* window) {
    if (gPrimary == nullptr || IsIconic(window)) return;
    Rect client;
    GetClientRect(window, &client);
    Fill(window, 0, 0, client.right, client.bottom, Colour(255, 128, 0));
    Fill(window, 0, 0, 8, 8, Colour(0, 0, 255));
    Fill(window, client.right - 8, client.bottom - 8, client.right, client.bottom, Colour(0, 255, 0));
    Point origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("painted %d %d %d %d\n", origin.x, origin.y, client.right, client.bottom);
    std::fflush(stdout);
}

void OpenDisplay(Window* window) {
    if (CreateDisplay(&gDisplay) != DD_OK) {
        std::printf("no display\n");
        return;
    }
    SetCooperativeLevel(gDisplay, nullptr, DDSCL_NORMAL);
    DisplayMode mode{};
    GetDisplayMode(gDisplay, &mode);
    gBits = mode.bitsPerPixel;
    std::printf("mode %u %u %u %u\n", mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate);
    CreateSurface(gDisplay, DDSCAPS_PRIMARYSURFACE, 0, 0, &gPrimary);
    CreateClipper(gDisplay, 0, &gClipper);
    ClipperSetWindow(gClipper, 0, window);
    SetSurfaceClipper(gPrimary, gClipper);
}

void CloseDisplay() {
    ReleaseSurface(gPrimary);
    ReleaseClipper(gClipper);
    ReleaseDisplay(gDisplay);
    gPrimary = nullptr;
    gClipper = nullptr;
    gDisplay = nullptr;
}

intptr_t Procedure(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (const char* name = Name(message)) {
        std::printf("msg %s %lu %ld%s iconic=%d", name, static_cast<unsigned long>(wParam), static_cast<long>(lParam),
                    gPlacing ? " during-place" : "", IsIconic(window) ? 1 : 0);
        if (message == WM_LBUTTONUP) {
            std::printf(" x=%u y=%u", static_cast<unsigned>(lParam & 0xFFFF),
                        static_cast<unsigned>((lParam >> 16) & 0xFFFF));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    switch (message) {
    case WM_CREATE:
        OpenDisplay(window);
        break;
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
        Paint(window);
        break;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        CloseDisplay();
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    bool boxes = argc > 1 && std::strcmp(argv[1], "--boxes") == 0;
    bool topmost = argc > 1 && std::strcmp(argv[1], "--topmost") == 0;
    if (!RegisterWindowClass("Kamorin", CS_DBLCLKS, Procedure)) return 2;
    const uint32_t style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    Rect frame{0, 0, 640, 720};
    AdjustWindowRectEx(&frame, style, false, WS_EX_APPWINDOW);
    Window* window = CreateWindow(WS_EX_APPWINDOW, "Kamorin", "Kamorin", style, 0, 0, frame.right - frame.left,
                                  frame.bottom - frame.top);
    if (window == nullptr) return 3;
    ShowWindow(window);
    UpdateWindow(window);

    gPlacing = true;
    SetWindowPos(window, HWND_TOP, 100, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_SHOWWINDOW);
    gPlacing = false;
    Point origin{0, 0};
    ClientToScreen(window, &origin);
    Rect client;
    GetClientRect(window, &client);
    std::printf("placed %d %d %d %d\n", origin.x, origin.y, client.right, client.bottom);
    std::fflush(stdout);

    if (topmost) {
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        std::printf("topmost\n");
        std::fflush(stdout);
    }
    if (boxes) {
        MessageBox("Probe says hello", "Probe");
        std::printf("box 1 done\n");
        std::fflush(stdout);
        MessageBox("Untitled box", nullptr);
        std::printf("box 2 done\n");
        std::fflush(stdout);
        // "ゲーム" as title and "こんにちは" as text, in Shift-JIS.
        MessageBox("\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd", "\x83\x51\x81\x5b\x83\x80");
        std::printf("box 3 done\n");
        std::fflush(stdout);
    }
    std::printf("loop\n");
    std::fflush(stdout);

    Message message{};
    int32_t got;
    while ((got = GetMessage(&message, window)) != 0 && got != -1) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    std::printf("exit %lu\n", static_cast<unsigned long>(message.wParam));
    std::fflush(stdout);
    return static_cast<int>(message.wParam);
}
