// The engine's records: the context, the surface record and the deferred draw command; the
// context's construction, its message boxes and the pump hook the game installs.
//
// Order inside engine/ (one library; display, render and transform call each other in a cycle,
// written down here and in draw_queue.h and stretch.h): display is the base the other two build
// on (these records, surfaces.h, the engine's lock). It calls render in one place only: the frame
// step (pacing.cpp) runs the queued draws and turns the work surface into the back surface,
// because the frame step is where the queue is emptied before the wait. Outside engine/ it
// reaches platform/platform.h and nothing else.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct Dib;  // a loaded picture (assets/dib.h)

// Left, top, right, bottom in pixels; right and bottom exclusive.
struct DDRect {
    int32_t left, top, right, bottom;
};

constexpr int32_t DD_KIND_DIRECTDRAW = 0;  // a surface in the display's pixel format
constexpr int32_t DD_KIND_ALPHA = 1;       // 32-bit words with alpha in a buffer of its own

struct DDContext;

struct DDSurface {
    DDContext* context;         // the context that created the surface
    void* lockedPixels;         // pixel (0, 0) while the display surface is locked, else null
    platform::DeviceContext* dc;  // device context held on the display surface, or null
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;  // the display's depth for kind 0, always 32 for kind 1
    int32_t pitch;         // bytes per row as the display reports it (kind 0 only)
    platform::Surface* ddSurface;  // null for an alpha surface
    int32_t kind;                  // DD_KIND_DIRECTDRAW or DD_KIND_ALPHA
    uint32_t* alphaPixels;         // S32 x height words, owned; null for kind 0
    DDSurface* next;               // next record of the context's surface list
};

// Row strides in pixels: 32-bit rows hold an even number of pixels, 16-bit rows a multiple of four.
inline int32_t DDStride32(int32_t width) { return (width + 1) / 2 * 2; }
inline int32_t DDStride16(int32_t width) { return (width + 3) / 4 * 4; }

// The main window's style once the display is set up windowed: a visible popup with a title bar,
// a system menu and a minimise box.
constexpr uint32_t DD_WINDOWED_STYLE = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// One entry of the deferred draw queue. A slot is emptied before it is filled, so the fields a kind
// of command does not use are zero.
struct DDDrawCommand {
    int32_t level;        // opacity level 0..256
    DDSurface* dest;
    DDRect destRect;      // plain blit: (x, y, -1, -1); stretched blit and fill: a rectangle
    DDSurface* source;    // none for a fill
    DDRect sourceRect;
    int32_t colorKey;     // the request's colour-key flag, carried along
    int32_t mirrorX;
    int32_t mirrorY;
    int32_t fillMode;     // >= 1 fill at level, < 1 clear to alpha 0
    uint32_t fillColor;   // already in the destination's pixel format
    Dib* dib;             // a 24-bit picture copied at destRect's position
    int32_t rotate;       // non-zero: a rotated draw
    double angle;         // degrees
    int32_t scale;        // 1/1024
    int32_t centerX, centerY;
    int32_t pivotX, pivotY;
    int32_t dibHalf;      // non-zero: the picture copy at half brightness
};

constexpr int32_t DD_QUEUE_SIZE = 512;
constexpr int32_t DD_FRAME_HISTORY = 31;

struct DDContext {
    platform::Window* window;
    platform::Display* directDraw;
    platform::Clipper* clipper;
    DDSurface primary;
    DDSurface back;
    DDSurface work;
    int32_t screenMode;  // 0, or 8 once the window has the engine's windowed style
    // frame pacing
    int64_t counterFrequency;
    int64_t ticks60Hz;
    int64_t ticksPerRefresh;
    int64_t lastFrameTime;
    int64_t frameTimes[DD_FRAME_HISTORY];  // entry 0 the newest
    // deferred draw queue
    int32_t commandCount;
    DDDrawCommand commands[DD_QUEUE_SIZE];
    DDSurface* surfaceList;  // surfaces made for the program, in order of creation
};

// Empties the context and reads the counter frequency (DDInitTimer); what static start-up runs.
void DDConstructContext(DDContext* context);
// Releases every surface still in the context's list and frees the records DDCreateSurface made
// for it, then whatever display surfaces, clipper and display object are still held; what program
// exit runs.
void DDDestroyContext(DDContext* context);

int32_t DDInitTimer(DDContext* context);
int32_t DDHasWorkSurface(DDContext* context);
int32_t DDAdjustWindowSize(DDContext* context, int32_t* width, int32_t* height, uint32_t style,
                           uint32_t extendedStyle, int32_t menu);

// The program's message boxes, every one of them shown through here: no owner window, OK only.
// DDMessage gives the engine's empty title. DDMessageTitled takes the title; null is the box with
// no title of its own (the platform's default one), which the game and the sound loader show.
void DDMessage(const char* text);
void DDMessageTitled(const char* text, const char* title);
// For tests and test programs: `observer` is called with the text and title of every message box
// the program shows, just before it is shown (null for none).
void DDSetMessageObserver(void (*observer)(const char* text, const char* title));
// Performance-counter ticks the program has spent with a message box open, so far (counting the
// box open now, if any).
int64_t DDMessageBoxTicks();

// The nested event pump. The game installs its PumpMessages at start; until then pumping is a no-op.
void DDSetPumpHook(void (*pump)());
void DDPumpMessages();
