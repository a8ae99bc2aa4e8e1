// A small program on the real display backend for the display checks. It makes a window at
// (0, 0) with the given client size, gives it the engine's windowed style, builds the display
// for 640 x 720 and then either
//   probe_display surface W H   copies a 64 x 48 display-format surface of four colour bands
//                               (red, green, blue, #123456, 12 rows each) onto the primary
//                               surface with its top-left at client (16, 16), or
//   probe_display present W H   paints the client area magenta through the primary surface,
//                               draws a picture into the work surface (quadrants red, green,
//                               blue, #123456 with a one-pixel white border) and presents it.
// It then waits for a close request. Output lines: "mode W H BITS HZ", "box TEXT-HEX TITLE-HEX"
// for each engine message box (Shift-JIS bytes in hex, before the box is shown), "ready",
// "exit CODE".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/display/display_setup.h"
#include "engine/display/present.h"
#include "engine/display/surfaces.h"
#include "platform/platform.h"

namespace {

DDContext* gContext = nullptr;

std::string Hex(const char* text) {
    std::string out;
    char digits[3];
    for (const char* p = text ? text : ""; *p; ++p) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(*p));
        out += digits;
    }
    return out.empty() ? "-" : out;
}

void ReportBox(const char* text, const char* title) {
    std::printf("box %s %s\n", Hex(text).c_str(), Hex(title).c_str());
    std::fflush(stdout);
}

void Pump() {
    platform::Message message;
    while (platform::PeekMessage(&message)) {
        if (message.message == WM_QUIT) {
            platform::PostQuitMessage(static_cast<int32_t>(message.wParam));
            return;
        }
        platform::DispatchMessage(&message);
    }
}

intptr_t Procedure(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_CLOSE) {
        platform::DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        platform::PostQuitMessage(0);
        return 0;
    }
    return platform::DefWindowProc(window, message, wParam, lParam);
}

// (r, g, b) in the display's pixel format.
uint32_t Colour(int32_t bits, uint32_t r, uint32_t g, uint32_t b) {
    if (bits == 16) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    return (r << 16) | (g << 8) | b;
}

bool CopySurface(DDContext* context) {
    DDSurface* surface = DDCreateSurface(context, 64, 48, 1, 0, 0);
    if (surface == nullptr || surface->lockedPixels == nullptr) return false;
    const uint32_t bands[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0x12, 0x34, 0x56}};
    for (int32_t y = 0; y < 48; ++y) {
        const uint32_t* c = bands[y / 12];
        const uint32_t value = Colour(surface->bitsPerPixel, c[0], c[1], c[2]);
        for (int32_t x = 0; x < 64; ++x) {
            if (surface->bitsPerPixel == 16) {
                static_cast<uint16_t*>(surface->lockedPixels)[y * DDStride16(64) + x] = static_cast<uint16_t>(value);
            } else {
                static_cast<uint32_t*>(surface->lockedPixels)[y * DDStride32(64) + x] = value;
            }
        }
    }
    DDReleaseSurfaceDC(surface);
    platform::Point origin{16, 16};
    platform::ClientToScreen(context->window, &origin);
    platform::Rect dest{origin.x, origin.y, origin.x + 64, origin.y + 48};
    const bool copied = platform::Blt(context->primary.ddSurface, &dest, surface->ddSurface, nullptr, DDBLT_WAIT, 0) == DD_OK;
    DDDeleteSurface(surface);
    return copied;
}

void DrawPicture(DDContext* context) {
    DDSurface& work = context->work;
    for (int32_t y = 0; y < work.height; ++y) {
        for (int32_t x = 0; x < work.width; ++x) {
            uint32_t word;
            if (x == 0 || y == 0 || x == work.width - 1 || y == work.height - 1) word = 0xFFFFFFFF;
            else if (x < 320 && y < 360) word = 0xFFFF0000;
            else if (y < 360) word = 0xFF00FF00;
            else if (x < 320) word = 0xFF0000FF;
            else word = 0xFF123456;
            work.alphaPixels[y * DDStride32(work.width) + x] = word;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "surface") != 0 && std::strcmp(argv[1], "present") != 0)) {
        std::fprintf(stderr, "usage: probe_display surface|present CLIENT_WIDTH CLIENT_HEIGHT\n");
        return 2;
    }
    const int32_t width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    static DDContext context;
    gContext = &context;
    DDConstructContext(&context);
    DDSetPumpHook(Pump);
    DDSetMessageObserver(ReportBox);

    platform::RegisterWindowClass("ProbeDisplay", 0, Procedure);
    platform::Window* window =
        platform::CreateWindow(WS_EX_APPWINDOW, "ProbeDisplay", "probe_display", 0x90CA0000u, 0, 0, width, height);
    if (window == nullptr) {
        std::printf("exit 1\n");
        return 1;
    }
    platform::ShowWindow(window);
    context.window = window;
    int32_t code = 0;
    if (DDCreate(&context) == nullptr) code = 3;
    platform::DisplayMode mode{};
    if (code == 0 && platform::GetDisplayMode(context.directDraw, &mode) == DD_OK) {
        std::printf("mode %u %u %u %u\n", mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate);
    }
    if (code == 0) DDSetWindowed(&context, window, 640, 720, 0);
    if (code == 0 && DDChangeDisplay(&context, window, 640, 720, 0) != 1) code = 4;
    if (code == 0) {
        if (argv[1][0] == 's') {
            if (!CopySurface(&context)) code = 5;
        } else {
            // Whatever the present leaves magenta it did not draw: bars must come out black.
            platform::Point origin{0, 0};
            platform::ClientToScreen(window, &origin);
            platform::Rect client{origin.x, origin.y, origin.x + width, origin.y + height};
            platform::Blt(context.primary.ddSurface, &client, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT,
                          Colour(context.primary.bitsPerPixel, 255, 0, 255));
            DrawPicture(&context);
            if (DDPresent(&context, 0, 1) != 1) code = 6;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);

    platform::Message message;
    while (code == 0 && platform::GetMessage(&message, nullptr) > 0) platform::DispatchMessage(&message);
    DDReleaseDisplay(&context);
    DDRelease(&context);
    DDDestroyContext(&context);
    std::printf("exit %d\n", code);
    std::fflush(stdout);
    return code;
}
