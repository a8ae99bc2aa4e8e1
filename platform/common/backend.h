// What the shared platform code (windows and message queue, display surfaces) asks of a backend,
// and the records the two share. Private to platform/: nothing above it includes this file.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

struct Window {
    std::string className;
    std::string title;
    WindowProc proc = nullptr;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int32_t x = 0, y = 0;           // window position on the screen (= client origin here)
    int32_t width = 0, height = 0;  // window size (= client size here)
    bool visible = false;
    bool iconic = false;
    bool topmost = false;
    bool destroyed = false;
    void* native = nullptr;  // the backend's own window object
};

struct Clipper {
    Window* window = nullptr;
};

struct DeviceContext {
    Surface* surface = nullptr;
    // Text state (font, colours, background mode) belongs to the text rasteriser.
    void* font = nullptr;
    uint32_t textColor = 0;
    int32_t backgroundMode = 0;
};

struct Surface {
    bool primary = false;
    uint32_t width = 0, height = 0, bitsPerPixel = 0;
    int32_t pitch = 0;
    std::vector<uint8_t> pixels;  // off-screen surfaces only
    bool locked = false;
    bool hasColorKey = false;
    uint32_t colorKey = 0;
    bool lost = false;
    Clipper* clipper = nullptr;
    DeviceContext* dc = nullptr;
};

struct Display {
    DisplayMode mode{};
};

namespace detail {

// The message queue shared by both backends, and the record of dispatched messages that the
// headless backend keeps for tests (off unless enabled).
std::deque<Message>& Queue();
bool& LogDispatches();
std::vector<Message>& DispatchLog();
// Counts calls that change a window's style, position, size or z-order.
int32_t& WindowChangeCalls();

// Failure switches. The headless backend lets tests set them; the real backend leaves them off.
struct DisplayFaults {
    bool createDisplay = false;
    bool cooperativeLevel = false;
    bool displayMode = false;
    int32_t createSurfaceFailures = 0;  // the next N off-screen creations fail
    bool createPrimary = false;
    bool surfaceDesc = false;
    bool lock = false;
    Result getDC = DD_OK;  // a code other than DD_OK makes GetSurfaceDC fail with it
    bool releaseDC = false;
    bool unlock = false;
    bool createClipper = false;
    bool clipperSetWindow = false;
    bool setClipper = false;
    bool blt = false;            // copies onto the primary surface fail
    bool primaryLost = false;    // the primary surface reports lost
    int32_t setStyleFailures = 0;  // the next N SetWindowStyle calls fail
    int32_t setPosFailures = 0;    // the next N z-order-only SetWindowPos calls fail
};
DisplayFaults& Faults();

// ---- hooks each backend implements ------------------------------------------------------
// Moves OS events into the queue. With `wait`, blocks until at least one message is queued.
void PollEvents(bool wait);
// The backend's part of window creation, placement and destruction.
bool NativeCreateWindow(Window* window);
void NativeShowWindow(Window* window);
void NativePlaceWindow(Window* window, bool moved, bool sized);
void NativeSetTopmost(Window* window, bool topmost);
void NativeDestroyWindow(Window* window);
// The screen: its mode, and the pixels a copy onto the primary surface writes.
bool QueryDisplayMode(DisplayMode* out);
struct ScreenTarget {
    uint8_t* pixels = nullptr;  // pixel at screen position (originX, originY)
    int32_t pitch = 0;
    int32_t originX = 0, originY = 0;
    int32_t width = 0, height = 0;  // the area that may be written, from the origin
    uint32_t bitsPerPixel = 0;
};
bool BeginScreenWrite(Window* window, ScreenTarget* out);
void EndScreenWrite(Window* window, const Rect& screenRect);
void WaitForNextVerticalBlank(uint32_t refreshRate);

}  // namespace detail
}  // namespace platform
