// The display replacement shared by both backends: off-screen surfaces are packed memory buffers
// in the screen's pixel format; the primary surface writes through the backend into the screen.
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/common/backend.h"
#include "platform/common/changed_span.h"
#include "platform/common/pixels.h"
#include "platform/common/display_scale.h"

namespace platform {
namespace {

using detail::PackedPitch;
using detail::ReadPixel;
using detail::WritePixel;


// Copies and fills between surfaces end up here. Blt checks the request, writes off-screen targets
// itself and hands a primary target to BltToScreen, which brackets its work between
// BeginScreenWrite and EndScreenWrite. Off-screen surfaces gather rectangles in `written` (to be
// compared with the screen) and `changed` (to be written without comparing). A repeated one-to-one
// copy uses these lists to touch only what differs, then empties them. The primary surface
// remembers which source it shows and which parts are black; a new screen generation or a write
// through another primary surface makes it distrust that memory.
bool Intersect(Rect* r, const Rect& bounds) {
    r->left = std::max(r->left, bounds.left);
    r->top = std::max(r->top, bounds.top);
    r->right = std::min(r->right, bounds.right);
    r->bottom = std::min(r->bottom, bounds.bottom);
    return r->left < r->right && r->top < r->bottom;
}

// The client area of the clipper's window in screen coordinates (everything when unclipped).
Rect ClipRect(const Surface* surface) {
    // Halving the limits keeps the width representable: INT32_MAX / 2 - INT32_MIN / 2 is exactly
    // 2147483647.
    Rect all{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    if (surface->clipper == nullptr || surface->clipper->window == nullptr) return all;
    Window* window = surface->clipper->window;
    // An empty rectangle makes the caller's Intersect fail, so a write to a destroyed or iconic
    // window draws nothing and still reports DD_OK.
    if (window->destroyed || window->iconic) return Rect{0, 0, 0, 0};
    return Rect{window->x, window->y, window->x + window->width, window->y + window->height};
}

// Equal rectangles count as contained. An area covered only by two neighbours together does not,
// since one outer rectangle is tested at a time.
bool Contains(const Rect& outer, const Rect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Right and bottom are exclusive, so rectangles that merely touch do not overlap: one ending at 10
// and one starting at 10 share no pixel.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The screen's known-black rectangles as of this write; forgotten when the screen's contents
// have changed generation since they were noted.
std::vector<Rect>& KnownBlack(Surface* primary, const detail::ScreenTarget& target) {
    // Generation 0 gives nothing to compare with later, so the list is then emptied on each write
    // and nothing noted earlier is relied on.
    if (target.generation == 0 || primary->knownBlackGeneration != target.generation) {
        primary->knownBlack.clear();
        primary->knownBlackGeneration = target.generation;
    }
    return primary->knownBlack;
}

// A rectangle that is only partly overwritten is dropped whole, because what remains black need
// not be a rectangle.
void ForgetOverlapping(std::vector<Rect>& known, const Rect& written) {
    known.erase(std::remove_if(known.begin(), known.end(), [&](const Rect& r) { return Overlaps(r, written); }),
                known.end());
}

// Every write onto a screen, through any primary surface, counts here: a primary surface that
// finds the count moved on since its own last write knows others have written meanwhile.
uint64_t& ScreenWrites() {
    static uint64_t count = 0;
    return count;
}

// A rectangle of an off-screen surface joins those written (or changed) since its last copy onto
// the screen. A long list becomes the one rectangle around it.
void AddRect(const Surface* surface, std::vector<Rect>& written, Rect rect) {
    // Clipping works on the by-value copy, so the caller's rectangle stays as it was. One lying
    // wholly outside the surface adds nothing.
    if (!Intersect(&rect, Rect{0, 0, static_cast<int32_t>(surface->width), static_cast<int32_t>(surface->height)}))
        return;
    constexpr size_t kMostRects = 32;
    // With 32 rectangles held, the next one folds them all into one. That may take in untouched
    // pixels, which costs time but does no harm: in `written` they are compared and found equal,
    // in `changed` they are rewritten from the source.
    if (written.size() >= kMostRects) {
        Rect around = rect;
        for (const Rect& r : written) {
            around.left = std::min(around.left, r.left);
            around.top = std::min(around.top, r.top);
            around.right = std::max(around.right, r.right);
            around.bottom = std::max(around.bottom, r.bottom);
        }
        written.assign(1, around);
        return;
    }
    written.push_back(rect);
}

void AddWritten(Surface* surface, const Rect& rect) { AddRect(surface, surface->written, rect); }

// The whole surface covers whatever was listed before, so the list is replaced rather than
// extended.
void WrittenWhole(Surface* surface) {
    surface->written.assign(1, Rect{0, 0, static_cast<int32_t>(surface->width), static_cast<int32_t>(surface->height)});
}

// The rectangle around the pixels a copy onto the screen found changed, in the copy's pixels.
struct ChangedBox {
    // Right and bottom are inclusive here, unlike in Rect. A bottom still at -1 means that no
    // pixel was written.
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};

// A one-to-one copy of w x h pixels onto screen pixels that already show an earlier copy of the
// same place: of the pixels in `area` (the others are known to be the same), only the rows that
// differ are written, each from its first to its last changed pixel, and `box` grows around them.
void CopyChanged(const uint8_t* from, int32_t fromPitch, uint8_t* at, const detail::ScreenTarget& target, int32_t w,
                 int32_t h, Rect area, ChangedBox* box) {
    // `area` comes from the source's lists and may reach outside the visible part of the copy,
    // even to negative positions. Unclipped, it would address memory outside both rows.
    if (!Intersect(&area, Rect{0, 0, w, h})) return;
    const int32_t k = std::max(target.scale, 1);
    const int32_t bytes = static_cast<int32_t>(target.bitsPerPixel / 8);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const uint8_t* row = from + static_cast<ptrdiff_t>(y) * fromPitch + static_cast<ptrdiff_t>(area.left) * bytes;
        // Each program row takes k screen rows, so row y starts y * k rows down; columns are
        // widened by k in the same way.
        uint8_t* screenRow =
            at + static_cast<ptrdiff_t>(y) * k * target.pitch + static_cast<ptrdiff_t>(area.left) * k * bytes;
        int32_t first = 0, last = 0;
        if (!detail::ChangedSpan(row, screenRow, area.right - area.left, bytes, k, &first, &last)) continue;
        // `first` and `last` are inclusive and count from area.left. With first 3, last 7 and k 2,
        // five source pixels go out, starting six screen pixels into the row.
        detail::CopyScaled(row + static_cast<ptrdiff_t>(first) * bytes, fromPitch,
                           screenRow + static_cast<ptrdiff_t>(first) * k * bytes, target.pitch, last - first + 1, 1,
                           bytes, k);
        box->left = std::min(box->left, area.left + first);
        box->right = std::max(box->right, area.left + last);
        box->top = std::min(box->top, y);
        box->bottom = std::max(box->bottom, y);
    }
}

// The same for pixels known to differ from the screen: `area` is written whole, without looking.
void CopyKnownChanged(const uint8_t* from, int32_t fromPitch, uint8_t* at, const detail::ScreenTarget& target,
                      int32_t w, int32_t h, Rect area, ChangedBox* box) {
    if (!Intersect(&area, Rect{0, 0, w, h})) return;
    const int32_t k = std::max(target.scale, 1);
    const int32_t bytes = static_cast<int32_t>(target.bitsPerPixel / 8);
    detail::CopyScaled(from + static_cast<ptrdiff_t>(area.top) * fromPitch + static_cast<ptrdiff_t>(area.left) * bytes,
                       fromPitch,
                       at + static_cast<ptrdiff_t>(area.top) * k * target.pitch +
                           static_cast<ptrdiff_t>(area.left) * k * bytes,
                       target.pitch, area.right - area.left, area.bottom - area.top, bytes, k);
    box->left = std::min(box->left, area.left);
    // The box is inclusive while `area` is exclusive at its right and bottom, hence the - 1.
    box->right = std::max(box->right, area.right - 1);
    box->top = std::min(box->top, area.top);
    box->bottom = std::max(box->bottom, area.bottom - 1);
}

// A copy or a fill onto the screen, shown at once as one rectangle. Rectangles are in screen
// positions; the backend's target shows each pixel as a scale x scale block. A black fill of a
// rectangle that is still black from an earlier fill writes nothing and shows nothing, so bars
// around an unchanged picture cost nothing from the second frame on.
Result BltToScreen(Surface* dest, const Rect& d, Surface* src, const Rect& s, bool fill, uint32_t fillColor) {
    Window* window = dest->clipper ? dest->clipper->window : nullptr;
    detail::ScreenTarget target;
    // On failure nothing has been begun, so there is nothing to end. After success each way out
    // calls EndScreenWrite, with an empty rectangle when there is nothing to show.
    if (!detail::BeginScreenWrite(window, &target)) return DDERR_SURFACELOST;
    Rect bounds{target.originX, target.originY, target.originX + target.width, target.originY + target.height};
    Rect visible = d;
    // The target is cut to the clipper's window first and the destination to what remains, so
    // `visible` is both on the target and inside the window.
    if (!Intersect(&bounds, ClipRect(dest)) || !Intersect(&visible, bounds)) {
        detail::EndScreenWrite(window, Rect{0, 0, 0, 0});
        return DD_OK;
    }
    const int32_t k = std::max(target.scale, 1);
    const int32_t bytes = static_cast<int32_t>(target.bitsPerPixel / 8);
    const int32_t w = visible.right - visible.left, h = visible.bottom - visible.top;
    // The address of the first visible pixel. Distances from the origin are in program pixels and
    // grow by k, offsetX and offsetY are already in screen pixels: origin 100, left 110, k 2 and
    // offsetX 4 give column 4 + 10 * 2 = 24.
    uint8_t* at = target.pixels +
                  static_cast<ptrdiff_t>(target.offsetY + (visible.top - target.originY) * k) * target.pitch +
                  static_cast<ptrdiff_t>(target.offsetX + (visible.left - target.originX) * k) * bytes;
    // The same rectangle relative to the window, which is what stays put when the window moves.
    const Rect client{visible.left - target.originX, visible.top - target.originY, visible.right - target.originX,
                      visible.bottom - target.originY};
    std::vector<Rect>& known = KnownBlack(dest, target);
    if (dest->lastScreenWrite != ScreenWrites()) {
        // Another primary surface has written the screen since: what this one noted may be gone.
        known.clear();
        dest->mirroredSource = 0;
    }
    // Storing the raised count lets the next write through this surface see whether another one
    // came between. It must follow the comparison above, which would otherwise always find a
    // difference.
    dest->lastScreenWrite = ++ScreenWrites();

    if (fill) {
        const bool black = fillColor == 0;
        // The fill may cover part of the picture shown there, so the next copy may not rely on the
        // source's lists alone. Source number 0 forces it to compare all its pixels.
        if (Overlaps(dest->mirrored, client)) dest->mirroredSource = 0;
        if (black && std::any_of(known.begin(), known.end(), [&](const Rect& r) { return Contains(r, client); })) {
            detail::EndScreenWrite(window, Rect{0, 0, 0, 0});
            return DD_OK;
        }
        // Only the top screen row is built pixel by pixel; the others are copied from it. For w
        // 100, h 50 and k 2 that is 200 pixels written once and 99 row copies.
        for (int32_t x = 0; x < w * k; ++x) WritePixel(at, x, target.bitsPerPixel, fillColor);
        for (int32_t y = 1; y < h * k; ++y)
            std::memcpy(at + static_cast<ptrdiff_t>(y) * target.pitch, at, static_cast<size_t>(w * k * bytes));
        // A coloured fill ends the blackness of what it touches. A black one leaves older black
        // rectangles true, so they stay listed.
        if (!black) {
            ForgetOverlapping(known, client);
        } else if (target.generation != 0) {
            // At most eight rectangles are kept, the oldest giving way. A forgotten one only costs
            // a repeated fill.
            if (known.size() >= 8) known.erase(known.begin());
            known.push_back(client);
        }
        detail::EndScreenWrite(window, visible);
        return DD_OK;
    }

    // From here on picture pixels are written, so black noted under them no longer holds.
    ForgetOverlapping(known, client);
    // Sizes come from the unclipped rectangles, so a window edge cutting off part of the picture
    // does not alter the scale.
    const int32_t fw = d.right - d.left, fh = d.bottom - d.top;
    const int32_t sw = s.right - s.left, sh = s.bottom - s.top;
    if (sw == fw && sh == fh && target.bitsPerPixel == src->bitsPerPixel) {
        // The source pixel belonging to the visible corner. If d.left is -10, visible.left 0 and
        // s.left 5, copying starts at source column 15.
        const uint8_t* from = src->pixels.data() + static_cast<ptrdiff_t>(s.top + visible.top - d.top) * src->pitch +
                              static_cast<ptrdiff_t>(s.left + visible.left - d.left) * bytes;
        // The same place already holds a one-to-one copy in this generation. The source may have
        // been another one, because CopyChanged compares with the pixels really on the screen.
        const bool mirrors =
            target.generation != 0 && dest->mirroredGeneration == target.generation && SameRect(dest->mirrored, client);
        // Rows of the source not written since this same copy last showed them are still on the
        // screen as they are now (text drawn through a device context that is still out is not
        // told, so the whole source is looked at then).
        const bool sameCopy = mirrors && src->writesNoted && src->dc == nullptr && dest->mirroredSource == src->number &&
                              SameRect(dest->mirroredSourceRect, s);
        const int32_t sourceTop = s.top + visible.top - d.top;
        // Noted only after `sameCopy` has been worked out from the old values; setting it earlier
        // would make a new source look like the one already shown.
        dest->mirroredSource = src->number;
        dest->mirroredSourceRect = s;
        if (mirrors) {
            ChangedBox box;
            if (sameCopy) {
                // List entries are in source positions, the copy functions want positions within
                // the copy: an entry starting at column 40 with sourceLeft 30 starts at column 10.
                const int32_t sourceLeft = s.left + visible.left - d.left;
                for (const Rect& r : src->written) {
                    CopyChanged(from, src->pitch, at, target, w, h,
                                Rect{r.left - sourceLeft, r.top - sourceTop, r.right - sourceLeft, r.bottom - sourceTop},
                                &box);
                }
                for (const Rect& r : src->changed) {
                    CopyKnownChanged(from, src->pitch, at, target, w, h,
                                     Rect{r.left - sourceLeft, r.top - sourceTop, r.right - sourceLeft,
                                          r.bottom - sourceTop},
                                     &box);
                }
            } else {
                // Without a trustworthy list, all visible pixels are compared, and still only the
                // differing ones are written.
                CopyChanged(from, src->pitch, at, target, w, h, Rect{0, 0, w, h}, &box);
            }
            // The lists mean "since the last one-to-one copy onto the screen", so they restart
            // here. A later copy with another source rectangle or another place fails the
            // `sameCopy` test and does not miss the dropped entries.
            src->written.clear();
            src->changed.clear();
            // Nothing differed: the write is still ended, with nothing to show.
            if (box.bottom < 0) {
                detail::EndScreenWrite(window, Rect{0, 0, 0, 0});
            } else {
                // The + 1 turns the inclusive box back into an exclusive Rect in screen positions.
                detail::EndScreenWrite(window, Rect{visible.left + box.left, visible.top + box.top,
                                                    visible.left + box.right + 1, visible.top + box.bottom + 1});
            }
            return DD_OK;
        }
        src->written.clear();
        src->changed.clear();
        detail::CopyScaled(from, src->pitch, at, target.pitch, w, h, bytes, k);
        // With generation 0 the empty rectangle is stored, which equals no visible area, so the
        // next copy is a full one again.
        dest->mirrored = target.generation != 0 ? client : Rect{0, 0, 0, 0};
        dest->mirroredGeneration = target.generation;
    } else {
        // A stretched or converted picture does not match the source pixel for pixel, so the lists
        // cannot describe it. They are left to grow for the next one-to-one copy.
        dest->mirroredSource = 0;
        // Nearest source pixel, one row of the program's pixels at a time.
        std::vector<uint8_t> line(static_cast<size_t>(w) * static_cast<size_t>(bytes));
        for (int32_t y = 0; y < h; ++y) {
            // The row's offset in the destination is scaled by sh / fh and rounded down: row 150
            // of 200 from a source 100 high reads row 75. The offset stays below fh, so sy stays
            // below s.bottom; the 64-bit product cannot overflow.
            const int32_t sy = s.top + static_cast<int32_t>(static_cast<int64_t>(visible.top + y - d.top) * sh / fh);
            const uint8_t* srcRow = src->pixels.data() + static_cast<ptrdiff_t>(sy) * src->pitch;
            for (int32_t x = 0; x < w; ++x) {
                const int32_t sx =
                    s.left + static_cast<int32_t>(static_cast<int64_t>(visible.left + x - d.left) * sw / fw);
                WritePixel(line.data(), x, target.bitsPerPixel, ReadPixel(srcRow, sx, src->bitsPerPixel));
            }
            // `line` holds a single row, so its pitch of 0 is never used to reach a second one.
            detail::CopyScaled(line.data(), 0, at + static_cast<ptrdiff_t>(y) * k * target.pitch, target.pitch, w, 1,
                               bytes, k);
        }
    }
    detail::EndScreenWrite(window, visible);
    return DD_OK;
}

}  // namespace

Result CreateDisplay(Display** out) {
    // Pixel buffers go straight to the system and back: freed pictures give their memory back,
    // and a new buffer starts as zero pages that cost nothing until they are written.
    static const bool largeBuffersMapped = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
    (void)largeBuffersMapped;
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (detail::ShouldFail(detail::Fault::CreateDisplay)) return DDERR_GENERIC;
    DisplayMode mode{};
    // Without a mode no display is made, since CreateSurface takes the pixel format and the
    // primary's size from it. `*out` is then still null.
    if (!detail::QueryDisplayMode(&mode)) return DDERR_GENERIC;
    *out = new (std::nothrow) Display{mode};
    return *out != nullptr ? DD_OK : DDERR_OUTOFMEMORY;
}

// Window and flags are ignored; only a null display or an injected fault makes it fail.
Result SetCooperativeLevel(Display* display, Window*, uint32_t) {
    if (display == nullptr) return DDERR_INVALIDOBJECT;
    return detail::ShouldFail(detail::Fault::CooperativeLevel) ? DDERR_GENERIC : DD_OK;
}

Result GetDisplayMode(Display* display, DisplayMode* out) {
    if (display == nullptr || out == nullptr) return DDERR_INVALIDOBJECT;
    if (detail::ShouldFail(detail::Fault::DisplayMode)) return DDERR_GENERIC;
    // The query refreshes the stored mode, which surfaces made later and WaitForVerticalBlank use.
    // Existing surfaces keep their size and format.
    if (detail::QueryDisplayMode(&display->mode) == false) return DDERR_GENERIC;
    *out = display->mode;
    return DD_OK;
}

Result WaitForVerticalBlank(Display* display, uint32_t) {
    if (display == nullptr) return DDERR_INVALIDOBJECT;
    detail::WaitForNextVerticalBlank(display->mode.refreshRate);
    return DD_OK;
}

void ReleaseDisplay(Display* display) { delete display; }

Result CreateSurface(Display* display, uint32_t caps, uint32_t width, uint32_t height, Surface** out) {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (display == nullptr) return DDERR_INVALIDOBJECT;
    auto* surface = new (std::nothrow) Surface();
    if (surface == nullptr) return DDERR_OUTOFMEMORY;
    surface->bitsPerPixel = display->mode.bitsPerPixel;
    // A primary surface takes its size from the display mode, ignoring width and height, and gets
    // no pixel buffer. That is why LockSurface, GetSurfaceDC and Blt's source check refuse it.
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (detail::ShouldFail(detail::Fault::CreatePrimary)) {
            delete surface;
            return DDERR_GENERIC;
        }
        surface->primary = true;
        surface->width = display->mode.width;
        surface->height = display->mode.height;
        surface->pitch = PackedPitch(surface->width, surface->bitsPerPixel);
        *out = surface;
        return DD_OK;
    }
    if (detail::ShouldFail(detail::Fault::CreateOffscreen)) {
        delete surface;
        return DDERR_GENERIC;
    }
    if (width == 0 || height == 0 || width > 32768 || height > 32768) {
        delete surface;
        return DDERR_INVALIDPARAMS;
    }
    static uint64_t surfacesMade = 0;
    // Numbers start at 1, leaving 0 for "no source remembered". They are not reused, so a new
    // surface at a freed one's address is not mistaken for the picture already on the screen.
    surface->number = ++surfacesMade;
    surface->width = width;
    surface->height = height;
    surface->pitch = PackedPitch(width, surface->bitsPerPixel);
    // A failed allocation becomes an error code, and the half-made surface is freed with `*out`
    // still null.
    try {
        surface->pixels.resize(static_cast<size_t>(surface->pitch) * height);  // zero, and not yet resident
    } catch (const std::bad_alloc&) {
        delete surface;
        return DDERR_OUTOFMEMORY;
    }
    *out = surface;
    return DD_OK;
}

Result GetSurfaceDesc(Surface* surface, SurfaceDesc* out) {
    if (surface == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
    if (detail::ShouldFail(detail::Fault::SurfaceDesc)) return DDERR_GENERIC;
    *out = SurfaceDesc{surface->width, surface->height, surface->bitsPerPixel, surface->pitch};
    return DD_OK;
}

// Locking does not record what gets written. Once a surface has had one write noted, later writes
// through the pointer must be noted too (NoteRowsWritten, NoteRectWritten or NoteRectChanged), or
// BltToScreen takes those pixels for unchanged.
Result LockSurface(Surface* surface, uint32_t, void** pixels) {
    if (surface == nullptr || pixels == nullptr) return DDERR_INVALIDPARAMS;
    *pixels = nullptr;
    if (surface->lost) return DDERR_SURFACELOST;
    if (surface->primary || detail::ShouldFail(detail::Fault::Lock)) return DDERR_GENERIC;
    // Locks do not nest: a second one fails until UnlockSurface has succeeded.
    if (surface->locked) return DDERR_SURFACEBUSY;
    surface->locked = true;
    *pixels = surface->pixels.data();
    return DD_OK;
}

Result UnlockSurface(Surface* surface, void*) {
    if (surface == nullptr) return DDERR_INVALIDPARAMS;
    // An injected failure leaves the surface locked, so the caller can try again.
    if (detail::ShouldFail(detail::Fault::Unlock)) return DDERR_GENERIC;
    if (!surface->locked) return DDERR_GENERIC;
    surface->locked = false;
    return DD_OK;
}

Result IsSurfaceLost(Surface* surface) {
    if (surface == nullptr) return DDERR_INVALIDOBJECT;
    if (surface->lost || (surface->primary && detail::ShouldFail(detail::Fault::PrimaryLost))) return DDERR_SURFACELOST;
    return DD_OK;
}

Result GetColorKey(Surface* surface, uint32_t, uint32_t* key) {
    if (surface == nullptr || key == nullptr) return DDERR_INVALIDPARAMS;
    if (!surface->hasColorKey) return DDERR_NOCOLORKEY;
    *key = surface->colorKey;
    return DD_OK;
}

// The key is only stored for GetColorKey; Blt copies pixels without consulting it.
Result SetColorKey(Surface* surface, uint32_t, uint32_t key) {
    if (surface == nullptr) return DDERR_INVALIDPARAMS;
    surface->hasColorKey = true;
    surface->colorKey = key;
    return DD_OK;
}

Result GetSurfaceDC(Surface* surface, DeviceContext** out) {
    if (surface == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // InjectedFailure supplies the error code itself, so callers can meet different failures here,
    // not just DDERR_GENERIC.
    Result fault = detail::InjectedFailure(detail::Fault::GetDC);
    if (fault != DD_OK) return fault;
    if (surface->primary) return DDERR_UNSUPPORTED;
    if (surface->dc != nullptr) return DDERR_GENERIC;  // one device context at a time
    surface->dc = new (std::nothrow) DeviceContext();
    if (surface->dc == nullptr) return DDERR_OUTOFMEMORY;
    surface->dc->surface = surface;
    WrittenWhole(surface);  // text drawn through it may land anywhere
    *out = surface->dc;
    return DD_OK;
}

Result ReleaseSurfaceDC(Surface* surface, DeviceContext* dc) {
    // Only the context handed out by this surface is accepted. It is deleted here, so the caller's
    // pointer is dead after DD_OK, but still valid after the injected failure below.
    if (surface == nullptr || dc == nullptr || surface->dc != dc) return DDERR_INVALIDPARAMS;
    if (detail::ShouldFail(detail::Fault::ReleaseDC)) return DDERR_GENERIC;
    delete surface->dc;
    surface->dc = nullptr;
    return DD_OK;
}

Result SetSurfaceClipper(Surface* surface, Clipper* clipper) {
    if (surface == nullptr) return DDERR_INVALIDPARAMS;
    if (detail::ShouldFail(detail::Fault::SetClipper)) return DDERR_GENERIC;
    // The surface borrows the clipper and does not delete it. Null removes the clipping.
    surface->clipper = clipper;
    return DD_OK;
}

Result Blt(Surface* dest, const Rect* destRect, Surface* src, const Rect* srcRect, uint32_t flags,
           uint32_t fillColor) {
    if (dest == nullptr) return DDERR_INVALIDPARAMS;
    if (IsSurfaceLost(dest) != DD_OK) return DDERR_SURFACELOST;
    bool fill = (flags & DDBLT_COLORFILL) != 0;
    if (!fill && (src == nullptr || src->primary)) return DDERR_INVALIDPARAMS;
    if (!fill && src->lost) return DDERR_SURFACELOST;
    if (dest->primary && detail::ShouldFail(detail::Fault::BltToPrimary)) return DDERR_GENERIC;

    Rect d = destRect ? *destRect : Rect{0, 0, static_cast<int32_t>(dest->width), static_cast<int32_t>(dest->height)};
    Rect s{0, 0, 0, 0};
    if (!fill) {
        s = srcRect ? *srcRect : Rect{0, 0, static_cast<int32_t>(src->width), static_cast<int32_t>(src->height)};
        // A source rectangle must be non-empty and lie wholly inside its surface, because the copy
        // loops read it unchecked. A destination may stick out and is clipped instead.
        if (s.left < 0 || s.top < 0 || s.right > static_cast<int32_t>(src->width) ||
            s.bottom > static_cast<int32_t>(src->height) || s.left >= s.right || s.top >= s.bottom) {
            return DDERR_INVALIDRECT;
        }
        if (src->bitsPerPixel != dest->bitsPerPixel) return DDERR_UNSUPPORTED;
    }
    // An empty destination is a harmless fill but an invalid copy. Turning it away here also keeps
    // fw and fh from being zero in the divisions below.
    if (d.left >= d.right || d.top >= d.bottom) return fill ? DD_OK : DDERR_INVALIDRECT;
    const Rect full = d;

    if (dest->primary) return BltToScreen(dest, d, src, s, fill, fillColor);

    const Rect bounds{0, 0, static_cast<int32_t>(dest->width), static_cast<int32_t>(dest->height)};
    Rect visible = d;
    if (!Intersect(&visible, bounds)) return DD_OK;
    // The clipped area is listed whether or not its pixels really change; the later copy onto the
    // screen compares them.
    AddWritten(dest, visible);
    const int32_t fw = full.right - full.left, fh = full.bottom - full.top;
    const int32_t sw = s.right - s.left, sh = s.bottom - s.top;
    for (int32_t y = visible.top; y < visible.bottom; ++y) {
        uint8_t* row = dest->pixels.data() + static_cast<ptrdiff_t>(y) * dest->pitch;
        if (fill) {
            for (int32_t x = visible.left; x < visible.right; ++x) WritePixel(row, x, dest->bitsPerPixel, fillColor);
            continue;
        }
        // Nearest source pixel: one to one when the sizes agree.
        int32_t sy = s.top + static_cast<int32_t>(static_cast<int64_t>(y - full.top) * sh / fh);
        const uint8_t* srcRow = src->pixels.data() + static_cast<ptrdiff_t>(sy) * src->pitch;
        // Equal widths let the row be copied in one go, even when the heights differ and rows
        // repeat or are skipped.
        if (sw == fw) {
            int32_t bytes = dest->bitsPerPixel / 8;
            std::memcpy(row + static_cast<ptrdiff_t>(visible.left) * bytes,
                        srcRow + static_cast<ptrdiff_t>(s.left + visible.left - full.left) * bytes,
                        static_cast<size_t>(visible.right - visible.left) * bytes);
            continue;
        }
        for (int32_t x = visible.left; x < visible.right; ++x) {
            // Measured from the unclipped left edge, so clipping does not shift the picture:
            // offset 101 in a width of 640 reads column 50 of a source 320 wide.
            int32_t sx = s.left + static_cast<int32_t>(static_cast<int64_t>(x - full.left) * sw / fw);
            WritePixel(row, x, dest->bitsPerPixel, ReadPixel(srcRow, sx, src->bitsPerPixel));
        }
    }
    return DD_OK;
}

void NoteRowsWritten(Surface* surface, int32_t top, int32_t bottom) {
    if (surface == nullptr) return;
    NoteRectWritten(surface, Rect{0, top, static_cast<int32_t>(surface->width), bottom});
}

void NoteRectWritten(Surface* surface, const Rect& rect) {
    if (surface == nullptr || surface->primary) return;
    // From now on BltToScreen may trust the lists instead of comparing the whole source, even if
    // the rectangle itself lies outside the surface.
    surface->writesNoted = true;
    AddWritten(surface, rect);
}

// For pixels the caller knows to differ from the screen: they are written without the comparison
// that NoteRectWritten leads to. A wrong claim costs needless writing, not a wrong picture.
void NoteRectChanged(Surface* surface, const Rect& rect) {
    if (surface == nullptr || surface->primary) return;
    surface->writesNoted = true;
    AddRect(surface, surface->changed, rect);
}

// A context still out is deleted with the surface. The clipper is not, as it belongs to whoever
// created it.
void ReleaseSurface(Surface* surface) {
    if (surface == nullptr) return;
    delete surface->dc;
    delete surface;
}

Result CreateClipper(Display* display, uint32_t, Clipper** out) {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (display == nullptr) return DDERR_INVALIDOBJECT;
    if (detail::ShouldFail(detail::Fault::CreateClipper)) return DDERR_GENERIC;
    *out = new (std::nothrow) Clipper();
    return *out != nullptr ? DD_OK : DDERR_OUTOFMEMORY;
}

Result ClipperSetWindow(Clipper* clipper, uint32_t, Window* window) {
    if (clipper == nullptr) return DDERR_INVALIDPARAMS;
    if (detail::ShouldFail(detail::Fault::ClipperSetWindow)) return DDERR_GENERIC;
    // The window is borrowed and read anew at each screen write, so moves and resizes take effect
    // on the next one. The object must stay readable even when marked destroyed, since ClipRect
    // looks at that mark.
    clipper->window = window;
    return DD_OK;
}

// Surfaces are not told, so one still using this clipper needs SetSurfaceClipper with another or
// null before its next screen write.
void ReleaseClipper(Clipper* clipper) { delete clipper; }

}  // namespace platform
