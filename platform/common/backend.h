// What the shared platform code (windows and message queue, display surfaces) asks of a backend,
// and the records the two share. Private to platform/: nothing above it includes this file.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <new>
#include <utility>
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
    Surface* surface = nullptr;  // null for the screen's (measuring only)
    Font* font = nullptr;
    uint32_t textColor = 0;              // 0x00BBGGRR
    uint32_t backgroundColor = 0xFFFFFF;  // 0x00BBGGRR, drawn behind text in OPAQUE mode
    int32_t backgroundMode = OPAQUE;
};

namespace detail {
// Memory for pixel buffers that comes zeroed from the system: pages that are never written (a
// surface converted before anything is drawn on it) never become resident.
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}
    T* allocate(size_t count) {
        void* memory = std::calloc(count, sizeof(T));
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) { std::free(memory); }
    // Value-initialised elements are already zero.
    template <typename U>
    void construct(U*) {}
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const { return true; }
};
}  // namespace detail

struct Surface {
    bool primary = false;
    uint32_t width = 0, height = 0, bitsPerPixel = 0;
    int32_t pitch = 0;
    std::vector<uint8_t, detail::ZeroedAllocator<uint8_t>> pixels;  // off-screen surfaces only
    bool locked = false;
    bool hasColorKey = false;
    uint32_t colorKey = 0;
    bool lost = false;
    Clipper* clipper = nullptr;
    DeviceContext* dc = nullptr;
    // The primary surface's memory of the screen: client rectangles (in the program's pixels)
    // known to be black since the screen's contents last changed generation, so that an
    // unchanged bar is not filled again.
    std::vector<Rect> knownBlack;
    uint64_t knownBlackGeneration = 0;
    // The client rectangle the last one-to-one copy wrote and showed whole, and the generation it
    // did so in: inside it the screen's pixels are what the window system shows, so a later copy
    // there writes and shows only the pixels that differ.
    Rect mirrored{0, 0, 0, 0};
    uint64_t mirroredGeneration = 0;
    // The surface (by its number) and its rectangle that the mirrored rectangle shows as it was
    // last copied; 0 when something else has been written there since.
    uint64_t mirroredSource = 0;
    Rect mirroredSourceRect{0, 0, 0, 0};
    uint64_t lastScreenWrite = 0;  // the count of screen writes after this surface's own last one
    // An off-screen surface: its number, never reused, and for a surface whose writers tell
    // what they write, the rectangles written since its last copy onto the screen.
    uint64_t number = 0;
    bool writesNoted = false;
    std::vector<Rect> written;  // to be compared with the screen
    std::vector<Rect> changed;  // known to differ from it
};

struct Display {
    DisplayMode mode{};
};

namespace detail {

// The message queue shared by both backends.
std::deque<Message>& Queue();

// Text pixels, shared by both rasterisers: blends a coverage bitmap (0 = nothing, 255 = full) in
// a 0x00BBGGRR colour into an off-screen surface at (x, y), and fills a rectangle; both clip.
void BlendCoverage(Surface* surface, int32_t x, int32_t y, const uint8_t* coverage, int32_t width,
                   int32_t height, int32_t pitch, uint32_t color);
void FillTextBackground(Surface* surface, Rect rect, uint32_t color);

// Shift-JIS (Windows code page 932) to UTF-32 and UTF-8; bytes that do not decode become U+FFFD.
std::u32string ShiftJisToUtf32(const char* text, size_t length);
std::string ShiftJisToUtf8(const char* text, size_t length);
// UTF-8 to Shift-JIS (code page 932); a character with no code there, or a broken sequence,
// becomes '?'.
std::string Utf8ToShiftJis(const char* text);

// Reads the game's translations in the messages locale `name` from now on ("" for the one the
// environment names). False when the system has no such locale: translations are then off.
bool ChooseMessagesLocale(const char* name);

// DS_OK when a sound buffer of `bytes` bytes in `format` can be made, else the refusal code.
Result CheckSoundFormat(const WaveFormat* format, uint32_t bytes);

// The program's own path, from the system (empty when it cannot be read), and the folders of
// data installed with a program at `executablePath`, in lookup order.
std::string RunningExecutablePath();
std::vector<std::string> InstalledDataFolders(const std::string& executablePath);
// The folders that may hold the translations installed with a program at `executablePath`, in
// lookup order (each holds <language>/LC_MESSAGES/kamorin.mo).
std::vector<std::string> InstalledLocaleFolders(const std::string& executablePath);

// Two 16-bit halves in one message parameter, as WM_MOVE, WM_SIZE and the mouse messages carry
// them (x or width low, y or height high).
inline intptr_t Pack(int32_t low, int32_t high) {
    return static_cast<intptr_t>((static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16));
}

// ---- hooks each backend implements ------------------------------------------------------
// The calls that ask whether they are to fail before they do their work.
enum class Fault {
    CreateDisplay,
    CooperativeLevel,
    DisplayMode,
    CreatePrimary,
    CreateOffscreen,
    SurfaceDesc,
    Lock,
    Unlock,
    PrimaryLost,  // the primary surface reports lost
    GetDC,
    ReleaseDC,
    SetClipper,
    BltToPrimary,
    CreateClipper,
    ClipperSetWindow,
    SetWindowStyle,
    PlaceWindow,  // SetWindowPos that moves or sizes
    SetZOrder,    // SetWindowPos that only changes the z-order
};
// DD_OK when the call goes on; otherwise the result it fails with. Every SetWindowStyle and
// SetWindowPos on a live window asks once. The real backend always answers DD_OK; the headless
// backend answers from the switches tests set, and counts window calls by their questions.
Result InjectedFailure(Fault call);
inline bool ShouldFail(Fault call) { return InjectedFailure(call) != DD_OK; }
// Told of every message passed to DispatchMessage, whether or not it reaches a procedure (the
// headless backend records them for tests).
void NoteDispatch(const Message& message);

// The program path the installed data folders are found from (the real backend: the running
// program's).
std::string ExecutablePath();
// Queues WM_TIMER for every window whose timer is due (common/timers.cpp).
void PostDueTimers();
// Milliseconds until the next window timer is due, rounded up; 0 when one is due, -1 for none.
// A backend's wait for events ends by then.
int32_t MillisecondsToNextTimer();
// Moves OS events into the queue. With `wait`, blocks until at least one more message has been
// queued; returns at once when no window exists (nothing could arrive) or nothing is native.
void PollEvents(bool wait);
// Wakes a thread blocked in PollEvents (called from any thread after a message was posted from it).
void WakeEventWait();
// Moves the messages other threads posted into the queue; true when there were any.
bool TakeThreadMessages();
// The backend's part of window creation, placement, titles and destruction.
bool NativeCreateWindow(Window* window);
void NativeSetWindowTitle(Window* window);  // shows window->title
void NativeShowWindow(Window* window);
void NativePlaceWindow(Window* window, bool moved, bool sized);
void NativeSetTopmost(Window* window, bool topmost);
void NativeDestroyWindow(Window* window);
// What SetOrdinaryWindows asked for.
bool& OrdinaryWindows();
// The screen: its mode, and the pixels a copy onto the primary surface writes.
bool QueryDisplayMode(DisplayMode* out);
// Screen positions are in the program's pixels; the backend may show each as a scale x scale
// block, the block of (originX, originY) starting at (offsetX, offsetY) of `pixels`.
struct ScreenTarget {
    uint8_t* pixels = nullptr;  // pixel at screen position (originX, originY) when offsets are 0
    int32_t pitch = 0;
    int32_t originX = 0, originY = 0;
    int32_t width = 0, height = 0;  // the area that may be written, from the origin
    uint32_t bitsPerPixel = 0;
    int32_t scale = 1;
    int32_t offsetX = 0, offsetY = 0;  // in the backend's pixels
    // Changes whenever the pixels may have been lost or replaced, or may differ from what the
    // window system shows (a show that failed); 0 when the backend keeps nothing between two
    // writes (nothing may be assumed about what the screen still shows). Within one generation
    // every pixel a write shows stays on the screen as written until it is written again.
    uint64_t generation = 0;
};
bool BeginScreenWrite(Window* window, ScreenTarget* out);
// Ends the write; `screenRect` (screen positions, may be empty) is what to show now.
void EndScreenWrite(Window* window, const Rect& screenRect);
void WaitForNextVerticalBlank(uint32_t refreshRate);

}  // namespace detail
}  // namespace platform
