// The headless backend: an in-memory screen, a clock that moves only when the program reads,
// sleeps or waits, message boxes recorded instead of shown; everything scriptable by tests.
#include "platform/headless/headless.h"

#include "platform/common/backend.h"
#include "platform/common/pixels.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Holds all that the backend's hooks, interface calls and test controls share, apart from the
// message queue and the program path, which live elsewhere. Test controls change these fields
// directly, and the hooks read them at the next call, so a setting takes effect without being
// passed on. A screen write runs from BeginScreenWrite, which hands out `screen`, to
// EndScreenWrite, which copies the requested part into `shown`. Both buffers start empty and are
// allocated at first use or by SetScreen.
struct State {
    uint32_t screenWidth = 1280, screenHeight = 1024, screenBits = 32, refreshRate = 60;
    std::vector<uint8_t> screen;
    // A screen that keeps its pixels shows only what each write asks to be shown, in `shown`.
    bool keepScreen = false;
    // Identifies the current screen contents to a writer. It starts at 1, so the 0 reported while
    // keepScreen is off never equals a real generation.
    uint64_t generation = 1;
    std::vector<uint8_t> shown;
    int32_t showFailures = 0;
    int32_t vblankWaits = 0;
    int64_t frequency = 10'000'000;
    int64_t counter = 0;
    int64_t step = 10;
    int64_t timeOfDay = 1'700'000'000;
    std::vector<uint32_t> sleeps;
    Window* lastWindow = nullptr;
    std::vector<headless::MessageBoxRecord> boxes;
    void (*boxHook)(const headless::MessageBoxRecord&) = nullptr;
    headless::DisplayFaults faults;
    int32_t windowChangeCalls = 0;
    bool recordDispatches = false;  // a program that never resets the backend keeps no record
    std::vector<Message> dispatched;
};

// The one State is built on the first call. Reset assigns into it rather than replacing it, so
// references handed out by Sleeps, Dispatched or MessageBoxes still refer to the live records
// afterwards.
State& S() {
    static State state;
    return state;
}

// The program path the installed data folders are found from. A program that never resets the
// backend (a tool) uses its own; Reset sets none, so a test reads only the files it made.
struct ExecutableSetting {
    // Tells an empty path chosen on purpose (no installed folder) from no choice at all, where the
    // running program's own path is used.
    bool set = false;
    std::string path;
};
ExecutableSetting& Executable() {
    static ExecutableSetting setting;
    return setting;
}

uint32_t ScreenPitch() { return static_cast<uint32_t>(detail::PackedPitch(S().screenWidth, S().screenBits)); }

// Sizes both buffers alike, so one byte offset names the same pixel in each. The new generation
// tells a writer that what it knew of the old pixels no longer holds.
void AllocateScreen() {
    S().screen.assign(static_cast<size_t>(ScreenPitch()) * S().screenHeight, 0);
    S().shown.assign(S().screen.size(), 0);
    ++S().generation;
}

uint32_t PixelOf(const std::vector<uint8_t>& pixels, int32_t x, int32_t y) {
    // The allocation may resize the very vector `pixels` refers to. That works because the
    // reference is to the vector and data() is only asked for afterwards.
    if (S().screen.empty()) AllocateScreen();
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(S().screenWidth) || y >= static_cast<int32_t>(S().screenHeight))
        return 0;
    return detail::ReadPixel(pixels.data() + static_cast<size_t>(y) * ScreenPitch(), x, S().screenBits);
}

}  // namespace

// ---- hooks of the shared code ---------------------------------------------------------------
namespace detail {

void PollEvents(bool) {}  // nothing arrives but what a test posts
void WakeEventWait() {}  // nothing waits: PeekMessage and GetMessage take other threads' messages

std::string ExecutablePath() { return Executable().set ? Executable().path : RunningExecutablePath(); }

void NoteDispatch(const Message& message) {
    if (S().recordDispatches) S().dispatched.push_back(message);
}

// Boolean switches keep failing until a test clears them, while counts use themselves up: with
// createSurfaceFailures at 2, two calls fail as it goes to 1 and 0, and the third succeeds.
Result InjectedFailure(Fault call) {
    headless::DisplayFaults& f = S().faults;
    auto failIf = [](bool fail) { return fail ? DDERR_GENERIC : DD_OK; };
    auto countDown = [](int32_t* failures) {
        if (*failures <= 0) return DD_OK;
        --*failures;
        return DDERR_GENERIC;
    };
    switch (call) {
        case Fault::CreateDisplay: return failIf(f.createDisplay);
        case Fault::CooperativeLevel: return failIf(f.cooperativeLevel);
        case Fault::DisplayMode: return failIf(f.displayMode);
        case Fault::CreatePrimary: return failIf(f.createPrimary);
        case Fault::CreateOffscreen: return countDown(&f.createSurfaceFailures);
        case Fault::SurfaceDesc: return failIf(f.surfaceDesc);
        case Fault::Lock: return failIf(f.lock);
        case Fault::Unlock: return failIf(f.unlock);
        case Fault::PrimaryLost: return failIf(f.primaryLost);
        // The switch holds the result itself, so a test can choose which error code the caller
        // sees.
        case Fault::GetDC: return f.getDC;
        case Fault::ReleaseDC: return failIf(f.releaseDC);
        case Fault::SetClipper: return failIf(f.setClipper);
        case Fault::BltToPrimary: return failIf(f.blt);
        case Fault::CreateClipper: return failIf(f.createClipper);
        case Fault::ClipperSetWindow: return failIf(f.clipperSetWindow);
        // The call is counted before its outcome is decided, so failed attempts show in
        // WindowChangeCalls too.
        case Fault::SetWindowStyle: ++S().windowChangeCalls; return countDown(&f.setStyleFailures);
        case Fault::PlaceWindow: ++S().windowChangeCalls; return DD_OK;
        case Fault::SetZOrder: ++S().windowChangeCalls; return countDown(&f.setPosFailures);
    }
    return DD_OK;
}

bool NativeCreateWindow(Window* window) {
    S().lastWindow = window;
    return true;
}
void NativeShowWindow(Window*) {}
void NativePlaceWindow(Window*, bool, bool) {}
void NativeSetTopmost(Window*, bool) {}
void NativeDestroyWindow(Window*) {}

bool QueryDisplayMode(DisplayMode* out) {
    *out = DisplayMode{S().screenWidth, S().screenHeight, S().screenBits, S().refreshRate};
    return true;
}

bool BeginScreenWrite(Window*, ScreenTarget* out) {
    // Allocation has to come first, since it changes both the address and the generation reported
    // below. In a fresh state with keepScreen on, the first write therefore reports generation 2.
    if (S().screen.empty()) AllocateScreen();
    // The address points into the vector, so it holds only until SetScreen or Reset replaces the
    // pixels.
    out->pixels = S().screen.data();
    out->pitch = static_cast<int32_t>(ScreenPitch());
    out->originX = 0;
    out->originY = 0;
    out->width = static_cast<int32_t>(S().screenWidth);
    out->height = static_cast<int32_t>(S().screenHeight);
    out->bitsPerPixel = S().screenBits;
    out->generation = S().keepScreen ? S().generation : 0;
    return true;
}

// Relies on BeginScreenWrite having allocated both buffers. The rectangle is clipped to the screen
// first: on 1280 x 1024, left -10, top 1000, right 50, bottom 1100 becomes columns 0 to 49 of rows
// 1000 to 1023, copied as 200 bytes a row at 32 bits.
void EndScreenWrite(Window*, const Rect& rect) {
    if (!S().keepScreen) return;
    const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int32_t right = std::min(rect.right, static_cast<int32_t>(S().screenWidth));
    const int32_t bottom = std::min(rect.bottom, static_cast<int32_t>(S().screenHeight));
    // An empty rectangle leaves before the failure count is looked at, so it uses up none of the
    // failures asked for.
    if (left >= right || top >= bottom) return;
    if (S().showFailures > 0) {
        --S().showFailures;
        // `shown` stays as it was, and the new generation lets the next write find out that the
        // screen can't be taken as up to date.
        ++S().generation;
        return;
    }
    const size_t bytes = S().screenBits / 8;
    for (int32_t y = top; y < bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * ScreenPitch() + static_cast<size_t>(left) * bytes;
        std::memcpy(S().shown.data() + at, S().screen.data() + at, static_cast<size_t>(right - left) * bytes);
    }
}

void WaitForNextVerticalBlank(uint32_t refreshRate) {
    // Blanks begin on a 1/refresh grid of the counter (60 Hz where the display reports none).
    int64_t period = S().frequency / (refreshRate ? refreshRate : 60);
    // A frequency of 0, or one below the refresh rate, would give a period of 0 and a division by
    // zero in the next step.
    if (period <= 0) period = 1;
    // Moves to the next grid point strictly after now. At 10,000,000 counts and 60 Hz the period
    // is 166,666: counter 0 goes to 166,666, and a counter already at 166,666 goes on to 333,332.
    S().counter = (S().counter / period + 1) * period;
    ++S().vblankWaits;
}

}  // namespace detail

// ---- the rest of the platform interface ------------------------------------------------------
void MessageBox(const char* text, const char* title) {
    headless::MessageBoxRecord record{text ? text : "", title != nullptr, title ? title : "", TranslateShiftJis(text)};
    S().boxes.push_back(record);
    // The hook gets the local record, not the stored one, so it may clear or add to MessageBoxes
    // without losing its argument.
    if (S().boxHook) S().boxHook(record);
}

// Returns the count before the step is added: 0, 10, 20 with the defaults. The step lets a loop
// that polls the clock come to an end; with a step of 0 the time stands still between reads.
int64_t QueryPerformanceCounter() {
    int64_t now = S().counter;
    S().counter += S().step;
    return now;
}
int64_t QueryPerformanceFrequency() { return S().frequency; }
void Sleep(uint32_t milliseconds) {
    S().sleeps.push_back(milliseconds);
    // Widened to 64 bits and multiplied before dividing, so frequencies that aren't multiples of
    // 1000 lose little. 5 ms at 10,000,000 counts a second adds 50,000.
    S().counter += static_cast<int64_t>(milliseconds) * S().frequency / 1000;
}
int64_t TimeSeconds() { return S().timeOfDay; }

// ---- test controls -------------------------------------------------------------------------
namespace headless {

void Reset() {
    S() = State{};
    detail::Queue().clear();
    // Must follow the assignment above, which puts the flag back to false.
    S().recordDispatches = true;
    Executable() = ExecutableSetting{true, {}};
}

void SetExecutablePath(const std::string& path) { Executable() = ExecutableSetting{true, path}; }

bool SetMessagesLocale(const std::string& name) { return detail::ChooseMessagesLocale(name.c_str()); }

void SetScreen(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    S().screenWidth = width;
    S().screenHeight = height;
    S().screenBits = bitsPerPixel;
    // Comes after the three fields are set, because the pitch and the buffer size are worked out
    // from them. Earlier pixels are dropped even when the size stays the same.
    AllocateScreen();
}
void SetRefreshRate(uint32_t hertz) { S().refreshRate = hertz; }

void KeepScreen(bool keep) { S().keepScreen = keep; }

uint32_t ShownPixel(int32_t x, int32_t y) { return PixelOf(S().shown, x, y); }

// Fills both buffers with fixed, differing byte patterns (7, 138, 13 and 101, 130, 159 at the
// start), so a test can repeat its run and a writer that wrongly relies on old pixels leaves
// visible traces.
void ReplaceScreen() {
    if (S().screen.empty()) AllocateScreen();
    for (size_t i = 0; i < S().screen.size(); ++i) {
        S().screen[i] = static_cast<uint8_t>(i * 131 + 7);
        S().shown[i] = static_cast<uint8_t>(i * 29 + 101);
    }
    ++S().generation;
}

void FailNextShows(int32_t count) { S().showFailures = count; }

// Reads what was written, whether or not it was shown. Comparing it with ShownPixel while the
// screen is kept reveals a write that asked for too small a rectangle. Outside the screen it gives
// 0, the same as a black pixel.
uint32_t ScreenPixel(int32_t x, int32_t y) {
    if (S().screen.empty()) AllocateScreen();
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(S().screenWidth) || y >= static_cast<int32_t>(S().screenHeight))
        return 0;
    const uint8_t* row = S().screen.data() + static_cast<size_t>(y) * ScreenPitch();
    return detail::ReadPixel(row, x, S().screenBits);
}
uint32_t ScreenWidth() { return S().screenWidth; }
uint32_t ScreenHeight() { return S().screenHeight; }
uint32_t ScreenBitsPerPixel() { return S().screenBits; }
int32_t VerticalBlankWaits() { return S().vblankWaits; }

// The counter's value isn't rescaled; only later sleeps and blank waits are converted at the new
// rate.
void SetCounterFrequency(int64_t frequency) { S().frequency = frequency; }
void SetCounter(int64_t value) { S().counter = value; }
void AdvanceCounter(int64_t ticks) { S().counter += ticks; }
void SetCounterStep(int64_t ticksPerRead) { S().step = ticksPerRead; }
int64_t Counter() { return S().counter; }
std::vector<uint32_t>& Sleeps() { return S().sleeps; }
void SetTimeSeconds(int64_t seconds) { S().timeOfDay = seconds; }

Window* LastCreatedWindow() { return S().lastWindow; }
// Sets only the window's flag; no message is queued here, so a test that needs one posts it
// itself.
void SetIconic(Window* window, bool iconic) {
    if (window) window->iconic = iconic;
}
std::vector<Message>& Dispatched() { return S().dispatched; }
// This is the live queue, not a copy: what a test adds or removes here changes what the program
// takes next.
std::deque<Message>& PendingMessages() { return detail::Queue(); }
int32_t WindowChangeCalls() { return S().windowChangeCalls; }
bool IsWindowVisible(const Window* window) { return window != nullptr && window->visible; }
bool IsWindowTopmost(const Window* window) { return window != nullptr && window->topmost; }

std::vector<MessageBoxRecord>& MessageBoxes() { return S().boxes; }
void SetMessageBoxHook(void (*hook)(const MessageBoxRecord&)) { S().boxHook = hook; }

// Changes made through the reference last until they are changed again or Reset clears them;
// InjectedFailure lowers the counts in place.
DisplayFaults& DisplayFaultSwitches() { return S().faults; }
void SetSurfaceLost(Surface* surface, bool lost) {
    if (surface) surface->lost = lost;
}

bool IsSurfaceLocked(const Surface* surface) { return surface != nullptr && surface->locked; }
bool IsPrimarySurface(const Surface* surface) { return surface != nullptr && surface->primary; }
Clipper* SurfaceClipper(const Surface* surface) { return surface ? surface->clipper : nullptr; }
DeviceContext* SurfaceDeviceContext(const Surface* surface) { return surface ? surface->dc : nullptr; }
Window* ClipperWindow(const Clipper* clipper) { return clipper ? clipper->window : nullptr; }

std::vector<uint32_t> ScreenRgb() {
    int32_t w = static_cast<int32_t>(S().screenWidth), h = static_cast<int32_t>(S().screenHeight);
    std::vector<uint32_t> rgb(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            detail::Rgb c = detail::PixelToRgb(ScreenPixel(x, y), S().screenBits);
            // The result has no row padding, unlike the screen's own rows: on a 1280-wide screen,
            // pixel (3, 2) is at index 2563. Red 0x12, green 0x34 and blue 0x56 pack to 0x123456.
            rgb[static_cast<size_t>(y) * w + x] = (c.r << 16) | (c.g << 8) | c.b;
        }
    }
    return rgb;
}

}  // namespace headless
}  // namespace platform
