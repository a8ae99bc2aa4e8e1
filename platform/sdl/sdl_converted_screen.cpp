// Windows on displays of depth 15 and 30: the engine's pixels, kept in its own format, converted
// into the display's layout for the rectangles shown.
#include "platform/sdl/sdl_converted_screen.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/common/display_layout.h"

namespace platform::sdl {
namespace {

using detail::DisplayLayout;
using detail::LayoutConversion;

// ARGB8888 passes too because its colour bytes lie where RGB888 has them; a display in one of
// these three formats needs no conversion.
bool EngineWrites(Uint32 format) {
    return format == SDL_PIXELFORMAT_RGB565 || format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

// False leaves `out` untouched. Indexed formats are refused because their pixels are palette
// indices with no colour masks; an alpha mask is read but dropped, since a layout holds only
// colour.
bool LayoutOfSdlFormat(Uint32 format, DisplayLayout* out) {
    if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(format)) return false;
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) != SDL_TRUE) return false;
    *out = DisplayLayout{static_cast<uint32_t>(SDL_BYTESPERPIXEL(format)), r, g, b};
    return true;
}

// Bytes per pixel of the X server's images of this depth; 0 when it has none.
uint32_t BytesOfDepth(::Display* display, int depth) {
    // Stays 0 when the server gives no list, so the loop is skipped and the answer is 0.
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    uint32_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        // The storage size counts, not the depth: a depth 30 listed with 32 bits per pixel gives 4
        // bytes, a depth 15 listed with 16 gives 2.
        if (formats[i].depth == depth) bytes = static_cast<uint32_t>(formats[i].bits_per_pixel / 8);
    }
    if (formats != nullptr) XFree(formats);
    return bytes;
}

// A direct-colour visual's layout; false for a palette.
bool LayoutOfVisual(::Display* display, Visual* visual, int depth, DisplayLayout* out) {
    if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor)) return false;
    *out = DisplayLayout{BytesOfDepth(display, depth), static_cast<uint32_t>(visual->red_mask),
                         static_cast<uint32_t>(visual->green_mask), static_cast<uint32_t>(visual->blue_mask)};
    return true;
}

// Three states: convertedBits 0 with usable true means direct drawing, 16 or 32 means conversion,
// and 0 with usable false means the game cannot draw here. The depth serves only the error
// message.
struct DisplayColours {
    uint32_t convertedBits = 0;  // 0: the engine writes the display's own layout
    bool usable = true;
    int depth = 0;
};

// What the desktop's display shows, found once SDL's video is up. SDL names the layout of most
// displays; for the rest (depth 30, palettes) the X server's default visual tells.
DisplayColours ProbeDisplay() {
    DisplayColours colours;
    SDL_DisplayMode mode;
    // A desktop mode that cannot be read is treated like a display the engine writes itself: the
    // defaults go back, with no conversion and no complaint.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || EngineWrites(mode.format)) return colours;
    DisplayLayout layout;
    bool known = LayoutOfSdlFormat(mode.format, &layout);
    colours.depth = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    const char* driver = SDL_GetCurrentVideoDriver();
    // Only under the x11 driver is there an X server to ask; with any other driver an unnamed
    // layout stays unknown and the display ends up unusable.
    if (!known && driver != nullptr && std::strcmp(driver, "x11") == 0) {
        // SDL's own connection is not to be had before a window exists: a short one of our own.
        if (::Display* display = XOpenDisplay(nullptr)) {
            const int screen = DefaultScreen(display);
            colours.depth = DefaultDepth(display, screen);
            known = LayoutOfVisual(display, DefaultVisual(display, screen), colours.depth, &layout);
            XCloseDisplay(display);
        }
    }
    // Both an unknown layout and one that yields no engine format give 0, which the next line
    // turns into unusable.
    colours.convertedBits = known ? detail::EngineBitsForLayout(layout) : 0;
    colours.usable = colours.convertedBits != 0;
    return colours;
}

const DisplayColours& Colours() {
    static DisplayColours colours;
    static bool probed = false;
    // Before the video subsystem is up the defaults are returned without setting `probed`, so an
    // early call does not fix the answer. The first call after that probes, and its result is kept
    // for the rest of the run.
    if (!probed && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        colours = ProbeDisplay();
        probed = true;
    }
    return colours;
}

// One window's converted pixels, and where they are shown.
struct ConvertedWindow {
    Uint32 id = 0;
    SDL_Surface* pixels = nullptr;  // in the engine's format
    // Decided once, when the record is made; ShowConvertedWindowSurface and ShowDrawingSurface
    // choose their path by it.
    bool throughXlib = false;       // SDL has no window surface for this display
    // Conversion into SDL's window surface, for its format.
    Uint32 sdlFormat = SDL_PIXELFORMAT_UNKNOWN;
    // Valid only for the format in sdlFormat; the initial UNKNOWN makes the first show build it.
    LayoutConversion toSdl;
    // The image put on the window through Xlib, the window's size.
    ::Display* display = nullptr;
    ::Window xwindow = 0;
    GC gc = nullptr;
    // Its data points into imageBytes, so the image has to be dropped before that vector is
    // refilled.
    XImage* image = nullptr;
    std::vector<uint8_t> imageBytes;
    LayoutConversion toImage;

    ~ConvertedWindow() {
        DropImage();
        // The connection belongs to SDL and is closed along with its video subsystem. Records live
        // in a static list and can be destroyed after that, when `display` may no longer be used.
        if (gc != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0) XFreeGC(display, gc);
        if (pixels != nullptr) SDL_FreeSurface(pixels);
    }
    // XDestroyImage would free the data along with the structure, so the pointer is cleared first
    // and the vector stays the only owner of the bytes.
    void DropImage() {
        if (image == nullptr) return;
        image->data = nullptr;  // the bytes are ours
        XDestroyImage(image);
        image = nullptr;
    }
};

// Held by pointer so that a record keeps its address while the list grows or others are erased.
std::vector<std::unique_ptr<ConvertedWindow>>& Windows() {
    static std::vector<std::unique_ptr<ConvertedWindow>> windows;
    return windows;
}

// The window's record, made on first need; records of windows that are gone are dropped then.
ConvertedWindow* RecordOf(SDL_Window* window, bool make) {
    const Uint32 id = SDL_GetWindowID(window);
    auto& windows = Windows();
    for (auto& record : windows) {
        if (record->id == id) return record.get();
    }
    // Id 0 is SDL's answer for an invalid window, so no record is made for it.
    if (!make || id == 0) return nullptr;
    // Purging only when a record is added is enough to keep the list from growing with each box
    // opened and closed.
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [](const auto& record) { return SDL_GetWindowFromID(record->id) == nullptr; }),
                  windows.end());
    auto record = std::make_unique<ConvertedWindow>();
    record->id = id;
    // Asking for SDL's surface is itself the test: null sends this window through Xlib from now
    // on.
    record->throughXlib = SDL_GetWindowSurface(window) == nullptr;
    windows.push_back(std::move(record));
    return windows.back().get();
}

// Cuts the rectangle to width x height and returns false when nothing is left. In a 100 x 25 area,
// {-5, 10, 20, 20} has its right edge at 15 and its bottom cut from 30 to 25, giving {0, 10, 15,
// 15}. The rectangle is overwritten even on false, so callers pass a copy.
bool Clip(SDL_Rect* rect, int width, int height) {
    const int left = std::max(rect->x, 0), top = std::max(rect->y, 0);
    const int right = std::min(rect->x + rect->w, width), bottom = std::min(rect->y + rect->h, height);
    *rect = SDL_Rect{left, top, right - left, bottom - top};
    return rect->w > 0 && rect->h > 0;
}

// The point must lie inside the surface; callers clip first. The offsets are computed as ptrdiff_t
// so that a large surface does not overflow an int.
const uint8_t* PixelAt(const SDL_Surface* surface, int x, int y) {
    return static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch +
           static_cast<ptrdiff_t>(x) * surface->format->BytesPerPixel;
}

int ShowInSdlSurface(SDL_Window* window, ConvertedWindow* record, SDL_Surface* target, const SDL_Rect* rects,
                     int count) {
    // Rebuilt only when the format differs from the last one. sdlFormat is set after success, so a
    // failed attempt is made again on the next show.
    if (record->sdlFormat != target->format->format) {
        DisplayLayout layout;
        if (!LayoutOfSdlFormat(target->format->format, &layout) ||
            !detail::MakeLayoutConversion(ConvertedScreenBits(), layout, &record->toSdl))
            return -1;
        record->sdlFormat = target->format->format;
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return -1;
    std::vector<SDL_Rect> shown;
    for (int i = 0; i < count; ++i) {
        SDL_Rect rect = rects[i];
        // Clipped to the smaller of both surfaces, because after a resize SDL's surface can
        // already have the new size while the converted pixels still have the old one.
        if (!Clip(&rect, std::min(target->w, record->pixels->w), std::min(target->h, record->pixels->h))) continue;
        detail::ConvertToLayout(record->toSdl, PixelAt(record->pixels, rect.x, rect.y), record->pixels->pitch,
                                const_cast<uint8_t*>(PixelAt(target, rect.x, rect.y)), target->pitch, rect.w, rect.h);
        shown.push_back(rect);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    // Rectangles that all lie outside are no error: there is simply nothing to show.
    if (shown.empty()) return 0;
    return SDL_UpdateWindowSurfaceRects(window, shown.data(), static_cast<int>(shown.size()));
}

// The image in the window's own visual, made again when the window's size has changed.
bool PrepareImage(SDL_Window* window, ConvertedWindow* record) {
    const int width = record->pixels->w, height = record->pixels->h;
    // The image follows the size of the converted pixels, so the usual show returns here and
    // reuses it.
    if (record->image != nullptr && record->image->width == width && record->image->height == height) return true;
    record->DropImage();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    ::Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return false;
    DisplayLayout layout;
    // The window's own visual and depth are used, since XPutImage needs an image of the same depth
    // as the window.
    if (!LayoutOfVisual(display, attributes.visual, attributes.depth, &layout) ||
        !detail::MakeLayoutConversion(ConvertedScreenBits(), layout, &record->toImage))
        return false;
    // Survives a change of size: only the image is remade, while the graphics context is created
    // once per record.
    if (record->gc == nullptr) record->gc = XCreateGC(display, info.info.x11.window, 0, nullptr);
    if (record->gc == nullptr) return false;
    record->display = display;
    record->xwindow = info.info.x11.window;
    // Rounds each row up to the 32-bit padding declared to XCreateImage: 5 pixels of 2 bytes are
    // 10 bytes, and (10 + 3) / 4 * 4 gives 12.
    const int pitch = (width * static_cast<int>(layout.bytesPerPixel) + 3) / 4 * 4;
    record->imageBytes.assign(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0);
    record->image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(record->imageBytes.data()), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, pitch);
    if (record->image == nullptr) return false;
    // The pixels are written as the machine's words; Xlib reorders them for the server if need be.
    record->image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    return true;
}

int ShowThroughXlib(SDL_Window* window, ConvertedWindow* record, const SDL_Rect* rects, int count) {
    if (!PrepareImage(window, record)) return -1;
    XImage* image = record->image;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        SDL_Rect rect = rects[i];
        if (!Clip(&rect, image->width, image->height)) continue;
        uint8_t* at = record->imageBytes.data() + static_cast<ptrdiff_t>(rect.y) * image->bytes_per_line +
                      static_cast<ptrdiff_t>(rect.x) * record->toImage.bytesPerPixel;
        detail::ConvertToLayout(record->toImage, PixelAt(record->pixels, rect.x, rect.y), record->pixels->pitch, at,
                                image->bytes_per_line, rect.w, rect.h);
        // Source and destination offsets are equal because the image covers the window from its
        // top left corner.
        XPutImage(record->display, record->xwindow, record->gc, image, rect.x, rect.y, rect.x, rect.y,
                  static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h));
        any = true;
    }
    // As SDL does for its own window surfaces: the frame has reached the server on return.
    if (any) XSync(record->display, False);
    return 0;
}

}  // namespace

uint32_t ConvertedScreenBits() { return Colours().convertedBits; }

bool DisplayColoursUsable() {
    // Until video is started the defaults answer true, so the result means something only after
    // that.
    const DisplayColours& colours = Colours();
    if (colours.usable) return true;
    std::fprintf(stderr, "kamorin: the display shows %d-bit colour, which the game cannot draw in; it needs a "
                 "display of depth 15, 16, 24 or 30\n", colours.depth);
    return false;
}

SDL_Surface* ConvertedWindowSurface(SDL_Window* window) {
    const uint32_t bits = ConvertedScreenBits();
    if (bits == 0 || window == nullptr) return nullptr;
    ConvertedWindow* record = RecordOf(window, true);
    if (record == nullptr) return nullptr;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // Keeps a side of zero from reaching the surface's creation.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // A change of size frees the old surface, so a pointer from an earlier call must not be kept
    // across a resize. If creation fails, `pixels` is null and the next call tries again.
    if (record->pixels == nullptr || record->pixels->w != width || record->pixels->h != height) {
        if (record->pixels != nullptr) SDL_FreeSurface(record->pixels);
        record->pixels = SDL_CreateRGBSurfaceWithFormat(0, width, height, static_cast<int>(bits),
                                                        bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888);
    }
    return record->pixels;
}

int ShowConvertedWindowSurface(SDL_Window* window, const SDL_Rect* rects, int count) {
    // Never makes a record: ConvertedWindowSurface must have been called for this window first,
    // otherwise the result is -1.
    ConvertedWindow* record = window != nullptr ? RecordOf(window, false) : nullptr;
    if (record == nullptr || record->pixels == nullptr) return -1;
    if (record->throughXlib) return ShowThroughXlib(window, record, rects, count);
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr) return -1;
    return ShowInSdlSurface(window, record, target, rects, count);
}

SDL_Surface* DrawingSurfaceOf(SDL_Window* window) {
    // At depth 15 this is SDL's surface in the display's own layout, not the engine's, so the
    // caller has to convert what it draws, as DrawBoxWindow does.
    if (SDL_Surface* own = SDL_GetWindowSurface(window)) return own;
    return ConvertedWindowSurface(window);
}

int ShowDrawingSurface(SDL_Window* window) {
    ConvertedWindow* record = window != nullptr ? RecordOf(window, false) : nullptr;
    // Goes through Xlib only where DrawingSurfaceOf handed out the converted surface; in the other
    // cases the drawing went straight into SDL's surface.
    if (record == nullptr || !record->throughXlib || record->pixels == nullptr) return SDL_UpdateWindowSurface(window);
    const SDL_Rect all{0, 0, record->pixels->w, record->pixels->h};
    return ShowThroughXlib(window, record, &all, 1);
}

}  // namespace platform::sdl
