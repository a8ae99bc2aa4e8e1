// Test controls of the headless backend: the screen, the clock, the message queue, recorded
// message boxes and failure switches. Only tests, benchmarks and fuzzers (and tools that run
// without a window) use it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::headless {

// Everything back to its start: a 1280 x 1024 screen at 32 bits and 60 Hz, counter frequency
// 10,000,000 at 0 advancing 10 ticks per read, time of day 1,700,000,000, an empty queue, no
// failures, no records, no installed data folder. Windows made earlier stay valid but are
// forgotten by the records.
void Reset();

// ---- the screen -----------------------------------------------------------------------------
void SetScreen(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
void SetRefreshRate(uint32_t hertz);  // 0: the display reports none
uint32_t ScreenPixel(int32_t x, int32_t y);  // the raw 16- or 32-bit value
// A screen like a real window's: it keeps its pixels from one write to the next, and a write
// shows only the rectangle it asks for. ShownPixel is then what a viewer sees (before anything is
// shown, 0). Off by default: the screen keeps nothing, and ShownPixel is not kept up.
void KeepScreen(bool keep);
uint32_t ShownPixel(int32_t x, int32_t y);
// The window system hands out a new screen: its pixels and what is shown are both unknown.
void ReplaceScreen();
// The next `count` writes that ask to show something fail to show it.
void FailNextShows(int32_t count);
uint32_t ScreenWidth();
uint32_t ScreenHeight();
uint32_t ScreenBitsPerPixel();
int32_t VerticalBlankWaits();

// ---- the clock --------------------------------------------------------------------------------
void SetCounterFrequency(int64_t frequency);  // 0: no counter
void SetCounter(int64_t value);
void AdvanceCounter(int64_t ticks);
void SetCounterStep(int64_t ticksPerRead);  // how far each read moves the counter on
int64_t Counter();                          // reads without advancing
std::vector<uint32_t>& Sleeps();            // every Sleep, in milliseconds; each advances the counter
void SetTimeSeconds(int64_t seconds);

// ---- windows and messages -----------------------------------------------------------------
Window* LastCreatedWindow();
void SetIconic(Window* window, bool iconic);
// Dispatched messages, in order, while recording is on (Reset turns it on).
std::vector<Message>& Dispatched();
std::deque<Message>& PendingMessages();
int32_t WindowChangeCalls();  // SetWindowStyle and SetWindowPos calls on live windows so far
bool IsWindowVisible(const Window* window);
bool IsWindowTopmost(const Window* window);

// ---- message boxes --------------------------------------------------------------------------
struct MessageBoxRecord {
    std::string text;   // Shift-JIS bytes as passed
    bool hasTitle;      // false: the platform's default title
    std::string title;  // as passed when hasTitle
    std::string shown;  // the text the box shows: in the player's language, Shift-JIS
};
std::vector<MessageBoxRecord>& MessageBoxes();
// Called after a message box is recorded (as if the user closed it); null for none.
void SetMessageBoxHook(void (*hook)(const MessageBoxRecord&));

// ---- data files (for tests) -----------------------------------------------------------------
// The lookup of data files finds the installed data folders beside this program path instead of
// beside the running program; empty: no installed folder. Reset sets empty, so a test never reads
// the build's own data by accident. The player's folder comes from XDG_DATA_HOME and HOME.
void SetExecutablePath(const std::string& path);

// ---- the player's language -----------------------------------------------------------------
// The messages locale the translations are read in from now on, as setlocale names it ("C",
// "en_US.UTF-8"; "" for the environment's). False when the system has no such locale: the
// translations are then off, as under C. Translations are found beside the program path (see
// SetExecutablePath), so after Reset there are none.
bool SetMessagesLocale(const std::string& name);

// ---- failures ------------------------------------------------------------------------------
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
    bool blt = false;              // copies onto the primary surface fail
    bool primaryLost = false;      // the primary surface reports lost
    int32_t setStyleFailures = 0;  // the next N SetWindowStyle calls fail
    int32_t setPosFailures = 0;    // the next N z-order-only SetWindowPos calls fail
};
DisplayFaults& DisplayFaultSwitches();
void SetSurfaceLost(Surface* surface, bool lost);

// ---- surfaces -------------------------------------------------------------------------------
bool IsSurfaceLocked(const Surface* surface);
bool IsPrimarySurface(const Surface* surface);
Clipper* SurfaceClipper(const Surface* surface);
DeviceContext* SurfaceDeviceContext(const Surface* surface);  // null while none is out
Window* ClipperWindow(const Clipper* clipper);
// The screen's pixels as 0x00RRGGBB words, row after row (16-bit pixels widened).
std::vector<uint32_t> ScreenRgb();

}  // namespace platform::headless
