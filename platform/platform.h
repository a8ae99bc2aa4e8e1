// The small interface through which the engine and the game reach the operating system.
//
// Two backends implement every function here and are chosen at link time: platform/sdl (a real
// window, display, sound device and font system) and platform/headless (in memory, scripted by
// tests through platform/headless/headless.h). Nothing above platform/ includes a system header.
//
// Conventions: each function that can fail says how it reports it. The display and sound calls
// return a Result (DD_OK / DS_OK on success, one of the codes below otherwise); calls that make
// an object return a null handle; the window, text and message calls return false, or 0 where
// they return a value (SetWindowStyle), and GetMessage a three-way result. No call throws. Texts
// handed in are Shift-JIS bytes; the backend converts them at this boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- result codes (fixed, so that a code in a failure message names one failure) ----------
using Result = int32_t;
constexpr Result DD_OK = 0;
constexpr Result DS_OK = 0;
constexpr Result DDERR_EXCEPTION = static_cast<Result>(0x88760037u);
constexpr Result DDERR_GENERIC = static_cast<Result>(0x80004005u);
constexpr Result DDERR_INVALIDOBJECT = static_cast<Result>(0x88760082u);
constexpr Result DDERR_INVALIDPARAMS = static_cast<Result>(0x80070057u);
constexpr Result DDERR_INVALIDRECT = static_cast<Result>(0x88760096u);
constexpr Result DDERR_NOBLTHW = static_cast<Result>(0x8876023Fu);
constexpr Result DDERR_SURFACEBUSY = static_cast<Result>(0x887601AEu);
constexpr Result DDERR_SURFACELOST = static_cast<Result>(0x887601C2u);
constexpr Result DDERR_UNSUPPORTED = static_cast<Result>(0x80004001u);
constexpr Result DDERR_WASSTILLDRAWING = static_cast<Result>(0x8876021Cu);
constexpr Result DDERR_NOCOLORKEY = static_cast<Result>(0x887600D7u);
constexpr Result DDERR_OUTOFMEMORY = static_cast<Result>(0x8007000Eu);
constexpr Result DSERR_BUFFERLOST = static_cast<Result>(0x88780096u);
constexpr Result DSERR_GENERIC = static_cast<Result>(0x80004005u);
constexpr Result DSERR_BADFORMAT = static_cast<Result>(0x88780064u);
constexpr Result DSERR_INVALIDPARAM = static_cast<Result>(0x80070057u);
constexpr Result DSERR_NODRIVER = static_cast<Result>(0x88780078u);
constexpr Result DSERR_OUTOFMEMORY = static_cast<Result>(0x8007000Eu);

// ---- window messages and window constants -------------------------------------------------
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_KEYDOWN = 0x0100;  // wParam: the key's virtual-key code (VK_*)
constexpr uint32_t WM_TIMER = 0x0113;  // the window's timer is due (SetTimer)
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_DROPFILES = 0x0233;  // wParam: the drop's id for TakeDroppedFile
constexpr uint32_t WM_USER = 0x0400;

// Virtual-key codes of WM_KEYDOWN. Its lParam holds the modifier keys held with the key
// (KEYMOD_* bits).
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_1 = 0x31;  // the digit keys, '1' to '3'
constexpr uint32_t VK_2 = 0x32;
constexpr uint32_t VK_3 = 0x33;
constexpr uint32_t VK_H = 0x48;  // letter keys, by their capital
constexpr uint32_t VK_R = 0x52;
constexpr uint32_t VK_Y = 0x59;
constexpr uint32_t VK_Z = 0x5A;
constexpr intptr_t KEYMOD_CONTROL = 0x1;
constexpr intptr_t KEYMOD_SHIFT = 0x2;

constexpr uint32_t WA_ACTIVE = 1;      // wParam of WM_ACTIVATE when the window gains focus
constexpr uint32_t SIZE_RESTORED = 0;  // wParam of WM_SIZE
constexpr uint32_t SIZE_MINIMIZED = 1;

constexpr uint32_t CS_DBLCLKS = 0x0008;
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_VISIBLE = 0x10000000u;
constexpr uint32_t WS_CAPTION = 0x00C00000u;  // border and dialog frame: a title bar
constexpr uint32_t WS_SYSMENU = 0x00080000u;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;
constexpr uint32_t WS_EX_APPWINDOW = 0x00040000u;

// Insert-after values for SetWindowPos.
constexpr intptr_t HWND_TOP = 0;
constexpr intptr_t HWND_BOTTOM = 1;
constexpr intptr_t HWND_TOPMOST = -1;
constexpr intptr_t HWND_NOTOPMOST = -2;
// SetWindowPos flags.
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;

// ---- display constants ----------------------------------------------------------------------
constexpr uint32_t DDSCL_NORMAL = 8;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr uint32_t DDSCAPS_3DDEVICE = 0x2000;
constexpr uint32_t DDBLT_COLORFILL = 0x00000400;
constexpr uint32_t DDBLT_WAIT = 0x01000000;
constexpr uint32_t DDWAITVB_BLOCKBEGIN = 1;
constexpr uint32_t DDCKEY_SRCBLT = 8;
constexpr uint32_t DDLOCK_WAIT = 1;

// ---- sound constants ------------------------------------------------------------------------
constexpr uint32_t DSSCL_NORMAL = 1;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;

namespace platform {

// The Shift-JIS rule for the texts crossing this interface: a lead byte 0x81-0x9F or 0xE0-0xEF
// takes the next byte with it into one character.
inline bool IsShiftJisLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF); }

struct Rect {
    int32_t left, top, right, bottom;  // right and bottom exclusive
};
struct Point {
    int32_t x, y;
};

// =============================================================================================
// Windows and messages
// =============================================================================================
struct Window;  // opaque; a handle stays valid (and reports destroyed) after DestroyWindow

using WindowProc = intptr_t (*)(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct Message {
    Window* window;  // null for thread messages (WM_QUIT)
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Makes a window class known. Returns false when the name is empty or already registered.
bool RegisterWindowClass(const char* className, uint32_t classStyle, WindowProc proc);

// Creates the window at (x, y) with a window size of width x height. WM_CREATE is sent to the
// class's procedure before this returns (the window is already usable then). Null on failure.
Window* CreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                     int32_t x, int32_t y, int32_t width, int32_t height);

// Shows the window (it becomes visible and mapped) and makes it paint once.
void ShowWindow(Window* window);
void UpdateWindow(Window* window);

// Sends WM_DESTROY to the window's procedure before it returns, then takes the window down.
// Returns false for a window that is already destroyed.
bool DestroyWindow(Window* window);
bool IsWindowDestroyed(Window* window);

// Blocks until a message for `filter` (or WM_QUIT) is available. Returns 1 with a message,
// 0 when the message taken is WM_QUIT (its wParam is the exit code), -1 when `filter` has been
// destroyed (no message can arrive for it any more).
int32_t GetMessage(Message* out, Window* filter);

// Takes the next message of any window of the thread, WM_QUIT included, without waiting.
// Returns false when the queue is empty.
bool PeekMessage(Message* out);

// Appends a message to the queue; it is dispatched later. False for a destroyed window.
bool PostMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int32_t exitCode);

// Calls the procedure of the message's window and returns its result; a message without a
// window (WM_QUIT) or for a destroyed window is not dispatched and gives 0.
intptr_t DispatchMessage(const Message* message);
void TranslateMessage(const Message* message);
intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The window's style word. SetWindowStyle returns the previous style, or 0 on failure.
uint32_t SetWindowStyle(Window* window, uint32_t style);
uint32_t GetWindowStyle(Window* window);

// Moves and sizes the window (flags SWP_*), and changes its z-order by insertAfter (HWND_*).
// When the position or the size changes, WM_MOVE and then WM_SIZE are sent to the window's
// procedure before this returns. Returns false on failure.
bool SetWindowPos(Window* window, intptr_t insertAfter, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint32_t flags);

bool IsIconic(Window* window);

// The client area as (0, 0, width, height), and a client point turned into screen coordinates.
bool GetClientRect(Window* window, Rect* out);
bool ClientToScreen(Window* window, Point* point);

// Grows a client rectangle into the window rectangle for a style. The window manager draws the
// frame outside the client area on this platform, so the rectangle is left as it is.
bool AdjustWindowRectEx(Rect* rect, uint32_t style, bool menu, uint32_t exStyle);

// A file dropped on the window: posts WM_DROPFILES with an id in wParam and keeps the path (in
// the file system's own bytes), and the client point it was dropped on when known, until
// TakeDroppedFile asks for it. False for a destroyed window.
bool PostDroppedFile(Window* window, const std::string& path, const Point* clientPoint = nullptr);
// The client point the drop with this id was made on; false when unknown. Ask before taking it.
bool DroppedFilePoint(uintptr_t id, Point* out);
// The path of the drop with this id, given out once; empty for an unknown id.
std::string TakeDroppedFile(uintptr_t id);

// The window's title bar text, UTF-8 (the player's language, as TranslateText gives it; the
// window's name given at creation is ASCII, the same in both). False for a destroyed window or
// no text.
bool SetWindowTitle(Window* window, const char* title);
// The text the window's title bar shows, as last set; empty for a destroyed window.
std::string GetWindowTitle(Window* window);

// The window's one timer: from now on WM_TIMER is posted to it every `milliseconds` (at least
// 1) of the performance counter, taken from the queue like any message; a timer message not yet
// taken is not posted twice. Setting it again restarts it. False for a destroyed window.
bool SetTimer(Window* window, uint32_t milliseconds);
// Stops the window's timer; false when it had none.
bool KillTimer(Window* window);

// Gives the window an icon of width x height 0xAARRGGBB pixels (rows top first, not
// premultiplied), shown by the desktop beside its title. False for a destroyed window or no pixels.
bool SetWindowIcon(Window* window, const uint32_t* argb, int32_t width, int32_t height);

// Opens /dev/null on each of the standard input, output and error streams that the program was
// started without, so that no file or connection opened later takes their place. Called first.
void ReopenClosedStandardStreams();

// Connects to the display the windows appear on. False when there is none; the reason has then
// been written as one line on the error stream.
bool ConnectDisplay();

// A modal box with the text and an OK button; returns when the user has closed it. `title` null
// shows the platform's default title; an empty title shows no title. Both texts are Shift-JIS.
void MessageBox(const char* text, const char* title);

// =============================================================================================
// Time
// =============================================================================================
int64_t QueryPerformanceCounter();    // monotonic count
int64_t QueryPerformanceFrequency();  // counts per second; 0 when no counter is available
void Sleep(uint32_t milliseconds);
int64_t TimeSeconds();  // whole seconds since 1970-01-01 UTC

// =============================================================================================
// Plain read-only files
// =============================================================================================
constexpr intptr_t HFILE_ERROR = -1;
// Opens a data file by name. A relative name is looked up, file by file, in the current
// directory, then the player's folder (PlayerDataFolder), then the data installed with the
// program (<prefix>/share/games/kamorin for a program in <prefix>/games or <prefix>/bin, and the
// data folder beside a program in the build tree); an absolute name is opened as it is. Only a
// regular file is opened, and the open never waits: a FIFO, a device or a folder of that name is
// passed over as a failed open. HFILE_ERROR when no place holds the name as a readable file.
intptr_t OpenFileRead(const char* name);
int32_t ReadFile(intptr_t file, void* buffer, uint32_t count);  // bytes read, -1 on error
void CloseFile(intptr_t file);
// The player's own folder for the game's files: $XDG_DATA_HOME/kamorin, or
// $HOME/.local/share/kamorin when XDG_DATA_HOME is unset, empty or relative. Empty when neither
// gives an absolute folder. The folder need not exist.
std::string PlayerDataFolder();
// Waits until what has been written to the file or folder at `path` (for a folder: the names it
// holds) is on the disk, so that it outlasts a power loss. False with errno set when it cannot be.
bool SyncToDisk(const std::string& path);

// =============================================================================================
// The player's own state files: small text files replaced whole, and a lock between programs.
// ======================================================================================
// =============================================================================================
// The player's folder for state the game keeps between runs: $XDG_STATE_HOME/kamorin, or
// $HOME/.local/state/kamorin when XDG_STATE_HOME is unset, empty or relative. Empty when neither
// gives an absolute folder. The folder need not exist.
std::string PlayerStateFolder();
// Reads the whole regular file at `path` into `contents`. 1 when read, 0 when nothing stands at
// the path, -1 when something does but cannot be read as a file (the reason in `error`).
int32_t ReadWholeFile(const std::string& path, std::string* contents, std::string* error);
// Replaces the file at `path` with `contents` at once: written under a temporary name in the same
// folder (made when missing), flushed to the disk and renamed over the old one, so a reader sees
// the old file or the new one, never a part. False with the reason in `error`.
bool ReplaceFileContents(const std::string& path, const std::string& contents, std::string* error);
// Renames `from` to `to` unless something already stands at `to`. False with the reason in `error`.
bool RenameFileNoReplace(const std::string& from, const std::string& to, std::string* error);
// An exclusive lock between programs (and threads) on the lock file at `path`, made when
// missing; waits until it is free. Null with the reason in `error` when it cannot be had.
struct FileLock;
FileLock* LockFile(const std::string& path, std::string* error);
void UnlockFile(FileLock* lock);

// =============================================================================================
// Messages from other threads, and the program's cache files
// =============================================================================================
// Queues a message for `window` from any thread and wakes the thread that takes the window's
// messages, which gets it among those PostMessage queues. A message for a window destroyed by then
// is never dispatched.
void PostMessageFromAnyThread(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The game's folder for files it can make again: $XDG_CACHE_HOME/kamorin, or
// $HOME/.cache/kamorin when XDG_CACHE_HOME is unset, empty or relative. Empty when neither gives
// an absolute folder. The folder need not exist.
std::string CacheFolder();
// Reads a whole regular file of at most maxBytes bytes. False when it is missing, not a regular
// file, larger or unreadable. Safe on any thread.
bool ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out);
// Writes the bytes through a new file beside `path`, renamed over it once complete, making the
// folders on the way first. False on any failure, with nothing left behind. Safe on any thread.
bool ReplaceFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// =============================================================================================
// Memory: what the program no longer needs goes back to the system.
// =============================================================================================
// Gives the free memory the allocator keeps for later back to the system.
void ReturnFreeMemory();
// Gives the whole pages inside [start, start + bytes) of memory the caller owns back to the system
// at once; the bytes around them are kept. Only for memory that is not read again before it is
// freed or written: the pages read as zero afterwards.
void DiscardPages(void* start, size_t bytes);

// =============================================================================================
// The display: a display object, off-screen surfaces in the display's pixel format, the primary
// surface standing for the screen, a clipper that keeps copies inside the window.
// =============================================================================================
struct Display;
struct Surface;
struct Clipper;
struct DeviceContext;

struct DisplayMode {
    uint32_t width, height;  // the screen's size
    uint32_t bitsPerPixel;   // 16 (5-6-5) or 32 (0x00RRGGBB)
    uint32_t refreshRate;    // Hz, 0 when the display reports none
};

struct SurfaceDesc {
    uint32_t width, height;
    uint32_t bitsPerPixel;
    int32_t pitch;  // bytes per row
};

Result CreateDisplay(Display** out);
Result SetCooperativeLevel(Display* display, Window* window, uint32_t flags);
Result GetDisplayMode(Display* display, DisplayMode* out);
Result WaitForVerticalBlank(Display* display, uint32_t flags);  // returns when the next blank begins
void ReleaseDisplay(Display* display);

// How much larger than its pixels the screen shows every window: 1 to 4, each pixel an N x N
// block; 0 (the default) follows the desktop's scale. Set before the first window is made. The
// windows, their client areas, positions within them and every copy stay in the program's own
// pixels.
void SetDisplayScale(int32_t scale);

// With `ordinary`, windows behave as ordinary desktop windows: they are never kept above the
// others, and once shown a window keeps the place the player or the window manager gave it when
// the program moves it (only a size change that would leave it off the screen moves it). Set
// before the first window is made; off by default.
void SetOrdinaryWindows(bool ordinary);

// caps: DDSCAPS_PRIMARYSURFACE (width and height ignored: the screen), or DDSCAPS_OFFSCREENPLAIN
// with optional DDSCAPS_SYSTEMMEMORY / DDSCAPS_3DDEVICE. Off-screen rows are packed at 8-byte
// alignment: the width rounded up to even pixels at 32 bits, to a multiple of four at 16 bits.
Result CreateSurface(Display* display, uint32_t caps, uint32_t width, uint32_t height, Surface** out);
Result GetSurfaceDesc(Surface* surface, SurfaceDesc* out);
Result LockSurface(Surface* surface, uint32_t flags, void** pixels);  // address of pixel (0, 0)
Result UnlockSurface(Surface* surface, void* pixels);
Result IsSurfaceLost(Surface* surface);  // DD_OK while valid, DDERR_SURFACELOST when lost
Result GetColorKey(Surface* surface, uint32_t flags, uint32_t* key);  // DDERR_NOCOLORKEY when none
Result SetColorKey(Surface* surface, uint32_t flags, uint32_t key);
// A device context for drawing text on the surface's pixels (off-screen surfaces only).
Result GetSurfaceDC(Surface* surface, DeviceContext** out);
Result ReleaseSurfaceDC(Surface* surface, DeviceContext* dc);
Result SetSurfaceClipper(Surface* surface, Clipper* clipper);
// Copies srcRect of src into destRect of dest (scaled when the sizes differ; null = whole
// surface), or with DDBLT_COLORFILL fills destRect with fillColor and ignores src. On the primary
// surface, rectangles are in screen coordinates and the clipper limits them to the window's
// client area.
Result Blt(Surface* dest, const Rect* destRect, Surface* src, const Rect* srcRect, uint32_t flags,
           uint32_t fillColor);
void ReleaseSurface(Surface* surface);
// For a surface whose every write through a lock is told here: rows top to bottom (exclusive)
// have been written. From the first call on, a copy of the surface onto a screen that still
// shows its last copy there looks only at the rows told since (the platform's own writes into
// the surface, and its device contexts, count as every row). Surfaces never told are looked at
// whole.
void NoteRowsWritten(Surface* surface, int32_t top, int32_t bottom);
// The same for one rectangle of the surface: only its pixels are looked at.
void NoteRectWritten(Surface* surface, const Rect& rect);
// The pixels of `rect` differ from what the surface held when it was last copied onto the screen,
// and no pixel outside the rectangles so told (or written, above) does: the next such copy
// writes these without comparing them with the screen.
void NoteRectChanged(Surface* surface, const Rect& rect);

Result CreateClipper(Display* display, uint32_t flags, Clipper** out);
Result ClipperSetWindow(Clipper* clipper, uint32_t flags, Window* window);
void ReleaseClipper(Clipper* clipper);

// =============================================================================================
// Text: fonts found by face name, measured and drawn into a surface's device context.
// =============================================================================================
struct Font;

constexpr uint32_t SHIFTJIS_CHARSET = 128;
constexpr int32_t TRANSPARENT = 1;  // background modes
constexpr int32_t OPAQUE = 2;

// A font of `height` pixels of character cell (ascent + descent), the face found by its
// Shift-JIS name (a similar face of the same design family when that one is not installed).
// Null when no face at all can be found.
Font* CreateFont(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                 uint32_t italic, uint32_t underline, uint32_t strikeOut, uint32_t charSet,
                 const char* faceName);
void DeleteFont(Font* font);
// A device context for measuring only (the screen's); give it back with ReleaseScreenDC.
DeviceContext* GetScreenDC();  // null when it cannot be made
void ReleaseScreenDC(DeviceContext* dc);
Font* SelectFont(DeviceContext* dc, Font* font);  // returns the previous font
void SetTextColor(DeviceContext* dc, uint32_t color);  // 0x00BBGGRR
void SetBkMode(DeviceContext* dc, int32_t mode);
// The extent of `length` Shift-JIS bytes in the selected font: advance width and cell height.
bool GetTextExtentPoint32(DeviceContext* dc, const char* text, int32_t length, int32_t* width, int32_t* height);
// Draws `length` Shift-JIS bytes with the top-left of the first character cell at (x, y), in the
// text colour; with TRANSPARENT only glyph pixels are written. Clipped to the surface.
bool TextOut(DeviceContext* dc, int32_t x, int32_t y, const char* text, int32_t length);

// =============================================================================================
// The player's language: the game's texts looked up in its translations (the gettext domain
// "kamorin"), installed in <prefix>/share/locale for a program in <prefix>/games or <prefix>/bin,
// or in the locale folder beside a program in the build tree. The language is the one the
// messages locale names (LC_ALL, LC_MESSAGES, LANG, then LANGUAGE); under C, POSIX, C.UTF-8, a
// locale the system does not have, or with no translations installed, every text is its own.
// =============================================================================================
// The UTF-8 text in the player's language, or `text` itself when it has no translation there.
// The result stays valid as long as the program runs.
const char* TranslateText(const char* text);
// The same for a Shift-JIS text: its translation in Shift-JIS (a character Windows code page 932
// has no code for becomes '?'), or the text itself, byte for byte, when it has none.
std::string TranslateShiftJis(const char* text);

// =============================================================================================
// Sound: a device, buffers made from a PCM format and a size, lock in up to two parts, play once.
// =============================================================================================
struct SoundDevice;
struct SoundBuffer;

struct WaveFormat {
    uint16_t formatTag;  // 1 = PCM
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};

Result CreateSoundDevice(SoundDevice** out);  // fails when there is no usable sound output
Result SetSoundCooperativeLevel(SoundDevice* device, Window* window, uint32_t level);
// A buffer of `bytes` bytes of PCM in `format`; refused (DSERR_BADFORMAT) when the format is
// not one the device can play.
Result CreateSoundBuffer(SoundDevice* device, const WaveFormat* format, uint32_t flags, uint32_t bytes,
                         SoundBuffer** out);
Result LockSoundBuffer(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1,
                       void** part2, uint32_t* size2, uint32_t flags);
Result UnlockSoundBuffer(SoundBuffer* buffer, void* part1, uint32_t size1, void* part2, uint32_t size2);
Result RestoreSoundBuffer(SoundBuffer* buffer);
Result StopSoundBuffer(SoundBuffer* buffer);
Result SetSoundBufferPosition(SoundBuffer* buffer, uint32_t position);
Result PlaySoundBuffer(SoundBuffer* buffer, uint32_t reserved, uint32_t priority, uint32_t flags);
// Closes the device; every buffer made on it goes with it.
void ReleaseSoundDevice(SoundDevice* device);

}  // namespace platform
