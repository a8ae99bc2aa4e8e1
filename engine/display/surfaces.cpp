// Surface operations: creating display-format and alpha surfaces, the context's surface list,
// turning display-format surfaces into alpha surfaces, locks and device contexts, colour keys,
// release, and the message naming a display error.
#include "engine/display/surfaces.h"

#include "engine/display/surface_changes.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/display/surface_changes.h"
#include "engine/texts.h"

namespace {

// Records made by DDCreateSurface carry a small header of their own (the DDSurface record itself
// is left as it is), which chains every such record so that the context can free them when it
// is destroyed and DDDeleteSurface can tell them from records it did not allocate.
struct AllocatedSurface {
    DDSurface record;  // first member: the address handed out is the holder's address
    AllocatedSurface* previous;
    AllocatedSurface* next;
};
AllocatedSurface* gAllocated = nullptr;  // constant-initialised: valid during static destruction

AllocatedSurface* FindAllocated(const DDSurface* surface) {
    for (AllocatedSurface* holder = gAllocated; holder != nullptr; holder = holder->next) {
        if (&holder->record == surface) return holder;
    }
    return nullptr;
}

void ForgetAllocated(AllocatedSurface* holder) {
    if (holder->previous) holder->previous->next = holder->next;
    else gAllocated = holder->next;
    if (holder->next) holder->next->previous = holder->previous;
}

// The largest side an alpha surface may have, the same bound the display puts on its own
// off-screen surfaces; it keeps every buffer size well inside 64-bit arithmetic.
constexpr int32_t kMaxSide = 32768;

// The record becomes an alpha surface over `pixels` (S32 x height words, now its own).
void BecomeAlpha(DDSurface* surface, uint32_t* pixels) {
    surface->alphaPixels = pixels;
    surface->bitsPerPixel = 32;
    surface->kind = DD_KIND_ALPHA;
    DDNoteSurfaceWritten(surface, nullptr);
}

// Both creation paths end with one pass of the message pump.
int32_t PumpAndReturn(int32_t result) {
    DDPumpMessages();
    return result;
}

}  // namespace

DDSurface* DDCreateSurface(DDContext* context, int32_t width, int32_t height, int32_t systemMemory,
                           int32_t device3D, int32_t alpha) {
    if (context == nullptr) return nullptr;
    if (context->directDraw == nullptr) DDMessage(kTextNoDirectDraw);
    auto* holder = new (std::nothrow) AllocatedSurface{};
    if (holder == nullptr) return nullptr;
    if (DDSetupSurface(context, &holder->record, width, height, systemMemory, device3D, alpha) != 1) {
        DDReleaseSurface(&holder->record);  // a display surface made before its description failed
        delete holder;
        return nullptr;
    }
    holder->previous = nullptr;
    holder->next = gAllocated;
    if (gAllocated) gAllocated->previous = holder;
    gAllocated = holder;
    return &holder->record;
}

int32_t DDSetupSurface(DDContext* context, DDSurface* surface, int32_t width, int32_t height,
                       int32_t systemMemory, int32_t device3D, int32_t alpha) {
    if (context == nullptr || surface == nullptr) return 0;
    if (context->directDraw == nullptr) DDMessage(kTextNoDirectDraw);
    // A record set up again without a release first would lose what it holds.
    DDReleaseSurface(surface);

    if (alpha == 1) {
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return PumpAndReturn(0);
        size_t words = static_cast<size_t>(DDStride32(width)) * static_cast<size_t>(height);
        auto* pixels = new (std::nothrow) uint32_t[words];  // contents left as they come
        if (pixels == nullptr) return PumpAndReturn(0);
        surface->context = context;
        surface->width = width;
        surface->height = height;
        BecomeAlpha(surface, pixels);
        DDLinkSurface(surface);
        return PumpAndReturn(1);
    }

    platform::Surface* created = DDCreateDisplaySurface(context, width, height, systemMemory, device3D);
    if (DDTakeDisplaySurface(context, surface, created, true) == 0) {
        // A surface the display could not make ends with the pump like a made one; a description
        // that cannot be read returns at once.
        return created == nullptr ? PumpAndReturn(0) : 0;
    }
    DDLinkSurface(surface);
    return PumpAndReturn(1);
}

int32_t DDTakeDisplaySurface(DDContext* context, DDSurface* surface, platform::Surface* created, bool lock) {
    if (created == nullptr) {
        surface->ddSurface = nullptr;
        return 0;
    }
    surface->ddSurface = created;
    surface->context = context;
    surface->kind = DD_KIND_DIRECTDRAW;  // also for a record that was an alpha surface before
    if (DDReadSurfaceDesc(surface) == 0) return 0;
    if (lock) DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr);
    return 1;
}

platform::Surface* DDCreateDisplaySurface(DDContext* context, int32_t width, int32_t height, int32_t systemMemory,
                                          int32_t device3D) {
    uint32_t caps = DDSCAPS_OFFSCREENPLAIN;
    if (systemMemory == 1) caps |= DDSCAPS_SYSTEMMEMORY;
    if (device3D == 1) caps |= DDSCAPS_3DDEVICE;
    platform::Surface* created = nullptr;
    if (width <= 0 || height <= 0 ||
        platform::CreateSurface(context->directDraw, caps, static_cast<uint32_t>(width),
                                static_cast<uint32_t>(height), &created) != DD_OK) {
        return nullptr;
    }
    return created;
}

int32_t DDReadSurfaceDesc(DDSurface* surface) {
    platform::SurfaceDesc desc{};
    if (platform::GetSurfaceDesc(surface->ddSurface, &desc) != DD_OK) return 0;
    surface->width = static_cast<int32_t>(desc.width);
    surface->height = static_cast<int32_t>(desc.height);
    surface->bitsPerPixel = static_cast<int32_t>(desc.bitsPerPixel);
    surface->pitch = desc.pitch;
    return 1;
}

int32_t DDLinkSurface(DDSurface* surface) {
    if (surface == nullptr || surface->context == nullptr) return 1;
    DDSurface** link = &surface->context->surfaceList;
    while (*link != nullptr) {
        if (*link == surface) return 1;
        link = &(*link)->next;
    }
    *link = surface;
    surface->next = nullptr;
    return 1;
}

int32_t DDUnlinkSurface(DDSurface* surface) {
    if (surface == nullptr || surface->context == nullptr) return 1;
    for (DDSurface** link = &surface->context->surfaceList; *link != nullptr; link = &(*link)->next) {
        if (*link == surface) {
            *link = surface->next;
            surface->next = nullptr;
            return 1;
        }
    }
    return 1;
}

int32_t DDConvertToAlpha(DDSurface* surface) { return DDConvertToAlphaInBands(surface, nullptr, nullptr); }

int32_t DDConvertToAlphaInBands(DDSurface* surface, DDBandWriter afterBand, void* user) {
    if (surface == nullptr || surface->kind != DD_KIND_DIRECTDRAW || surface->ddSurface == nullptr) return 0;
    // Only 16- and 32-bit display formats have a conversion; any other depth stays as it is.
    if (surface->bitsPerPixel != 16 && surface->bitsPerPixel != 32) return 0;
    int32_t bits = 0, width = 0, height = 0;
    void* source = DDGetSurfaceDC(surface, nullptr, &bits, &width, &height, nullptr);
    if (source == nullptr) return 0;
    const uint32_t key = DDGetColorKey(surface);

    const int32_t stride32 = DDStride32(width);
    auto* pixels = new (std::nothrow) uint32_t[static_cast<size_t>(stride32) * static_cast<size_t>(height)];
    if (pixels == nullptr) return 0;

    // Rows go over in bands. The display surface is released at the end, so the pages of each band
    // go back to the system once it is converted, and the caller's own rows with them: the old and
    // the new pixels of a whole picture are never resident together.
    const int32_t stride16 = DDStride16(width);
    const size_t sourceRowBytes = bits == 16 ? static_cast<size_t>(stride16) * 2 : static_cast<size_t>(stride32) * 4;
    for (int32_t top = 0; top < height; top += kConversionBandRows) {
        const int32_t bottom = std::min(height, top + kConversionBandRows);
        uint8_t* bandSource = static_cast<uint8_t*>(source) + static_cast<size_t>(top) * sourceRowBytes;
        if (bits == 16) {
            for (int32_t y = top; y < bottom; ++y) {
                const auto* in = reinterpret_cast<const uint16_t*>(bandSource) + static_cast<size_t>(y - top) * stride16;
                uint32_t* out = pixels + static_cast<size_t>(y) * stride32;
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t p = in[x];
                    if ((0xFF000000u | p) == key) {
                        out[x] = 0;
                    } else {
                        out[x] = 0xFF000000u | ((p >> 11) << 19) | (((p >> 5) & 0x3Fu) << 10) | ((p & 0x1Fu) << 3);
                    }
                }
            }
        } else {
            // The source rows are S32 words long too: the band is one run of words.
            const auto* in = reinterpret_cast<const uint32_t*>(bandSource);
            uint32_t* out = pixels + static_cast<size_t>(top) * stride32;
            const size_t words = static_cast<size_t>(stride32) * static_cast<size_t>(bottom - top);
            for (size_t i = 0; i < words; ++i) {
                const uint32_t s = in[i] | 0xFF000000u;
                out[i] = (s == key) ? 0 : s;
            }
        }
        platform::DiscardPages(bandSource, static_cast<size_t>(bottom - top) * sourceRowBytes);
        if (afterBand != nullptr) afterBand(user, pixels, stride32, top, bottom);
    }

    platform::ReleaseSurface(surface->ddSurface);
    surface->ddSurface = nullptr;
    surface->lockedPixels = nullptr;
    surface->dc = nullptr;
    BecomeAlpha(surface, pixels);
    return 1;
}

int32_t DDConvertAllToAlpha(DDContext* context) {
    if (context == nullptr) return 1;
    for (DDSurface* surface = context->surfaceList; surface != nullptr; surface = surface->next) {
        DDConvertToAlpha(surface);
    }
    return 1;
}

int32_t DDReleaseSurface(DDSurface* surface) {
    if (surface == nullptr) return 1;
    DDNoteSurfaceWritten(surface, nullptr);
    if (surface->ddSurface != nullptr) {
        platform::ReleaseSurface(surface->ddSurface);  // a lock or device context ends with it
        surface->ddSurface = nullptr;
        surface->lockedPixels = nullptr;
        surface->dc = nullptr;
        DDUnlinkSurface(surface);
    }
    if (surface->alphaPixels != nullptr) {
        delete[] surface->alphaPixels;
        surface->alphaPixels = nullptr;
        DDUnlinkSurface(surface);
    }
    return 1;
}

int32_t DDReleaseAllSurfaces(DDContext* context) {
    if (context == nullptr) return 1;
    while (context->surfaceList != nullptr) {
        DDSurface* first = context->surfaceList;
        DDReleaseSurface(first);
        // A listed record that holds nothing is not unlinked by its release; take it out here so
        // the loop always ends.
        DDUnlinkSurface(first);
    }
    return 1;
}

void DDDeleteSurface(DDSurface* surface) {
    if (surface == nullptr) return;
    DDReleaseSurface(surface);
    if (AllocatedSurface* holder = FindAllocated(surface)) {
        ForgetAllocated(holder);
        delete holder;
    }
}

void DDFreeSurfaceRecords(DDContext* context) {
    AllocatedSurface* holder = gAllocated;
    while (holder != nullptr) {
        AllocatedSurface* following = holder->next;
        if (holder->record.context == context) {
            DDReleaseSurface(&holder->record);
            ForgetAllocated(holder);
            delete holder;
        }
        holder = following;
    }
}

void* DDGetSurfaceDC(DDSurface* surface, platform::DeviceContext** dcOut, int32_t* bitsOut, int32_t* widthOut,
                     int32_t* heightOut, int32_t* pitchOut) {
    if (surface == nullptr || surface->ddSurface == nullptr) return nullptr;
    if (surface->lockedPixels == nullptr) {
        void* pixels = nullptr;
        platform::LockSurface(surface->ddSurface, DDLOCK_WAIT, &pixels);  // a failed lock leaves null
        surface->lockedPixels = pixels;
        // Whoever holds the lock may write anywhere.
        if (pixels != nullptr) DDNoteSurfaceWritten(surface, nullptr);
    }
    if (dcOut != nullptr && surface->dc == nullptr) {
        platform::DeviceContext* dc = nullptr;
        Result code = platform::GetSurfaceDC(surface->ddSurface, &dc);
        surface->dc = (code == DD_OK) ? dc : nullptr;
        if (code == DD_OK) DDNoteSurfaceWritten(surface, nullptr);
        DDReportError("DDGetSurfaceDC getDC", code);
        if (code != DD_OK) return nullptr;
    }
    if (dcOut) *dcOut = surface->dc;
    if (bitsOut) *bitsOut = surface->bitsPerPixel;
    if (widthOut) *widthOut = surface->width;
    if (heightOut) *heightOut = surface->height;
    if (pitchOut) *pitchOut = surface->pitch;
    return surface->lockedPixels;
}

int32_t DDReleaseSurfaceDC(DDSurface* surface) {
    if (surface == nullptr) return 1;
    if (surface->dc != nullptr) {
        DDNoteSurfaceWritten(surface, nullptr);  // text drawn through it since
        if (platform::ReleaseSurfaceDC(surface->ddSurface, surface->dc) != DD_OK) return 0;
        surface->dc = nullptr;
    }
    if (surface->lockedPixels != nullptr) {
        if (platform::UnlockSurface(surface->ddSurface, surface->lockedPixels) != DD_OK) return 0;
        surface->lockedPixels = nullptr;
    }
    return 1;
}

void DDSetColorKeyFromPixel(DDSurface* surface, int32_t x, int32_t y) {
    int32_t bits = 0, pitch = 0;
    auto* pixels = static_cast<const uint8_t*>(DDGetSurfaceDC(surface, nullptr, &bits, nullptr, nullptr, &pitch));
    // No key is taken from a surface that cannot be read, from outside it, or from a depth with
    // no rule of its own.
    if (pixels != nullptr && x >= 0 && y >= 0 && x < surface->width && y < surface->height) {
        const uint8_t* at = pixels + static_cast<ptrdiff_t>(y) * pitch + (static_cast<ptrdiff_t>(x) * bits) / 8;
        bool known = true;
        uint32_t value = 0;
        if (bits == 8) {
            value = at[0];
        } else if (bits == 16) {
            uint16_t word;
            std::memcpy(&word, at, sizeof word);
            value = word;
        } else if (bits == 24) {
            value = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                    (static_cast<uint32_t>(at[2]) << 16);
        } else if (bits == 32) {
            std::memcpy(&value, at, sizeof value);
            value &= 0x00FFFFFFu;
        } else {
            known = false;
        }
        if (known) platform::SetColorKey(surface->ddSurface, DDCKEY_SRCBLT, value);
    }
    DDReleaseSurfaceDC(surface);
}

int32_t DDCheckSurface(DDSurface* surface) {
    if (surface == nullptr || surface->ddSurface == nullptr) return 1;
    return platform::IsSurfaceLost(surface->ddSurface) == DD_OK ? 1 : 0;
}

int32_t DDHasColorKey(DDSurface* surface) {
    if (surface == nullptr || surface->ddSurface == nullptr) return 1;
    uint32_t key = 0;
    return platform::GetColorKey(surface->ddSurface, DDCKEY_SRCBLT, &key) == DDERR_NOCOLORKEY ? 0 : 1;
}

uint32_t DDGetColorKey(DDSurface* surface) {
    if (surface == nullptr || surface->ddSurface == nullptr) return 0;
    uint32_t key = 0;
    if (platform::GetColorKey(surface->ddSurface, DDCKEY_SRCBLT, &key) == DDERR_NOCOLORKEY) return 0;
    return key | 0xFF000000u;
}

DDRect DDWholeRect(const DDSurface* surface) { return DDRect{0, 0, surface->width, surface->height}; }

void* DDSurfacePixels(DDSurface* surface) {
    if (surface == nullptr) return nullptr;
    if (surface->kind == DD_KIND_ALPHA) return surface->alphaPixels;
    if (surface->kind == DD_KIND_DIRECTDRAW && surface->ddSurface != nullptr) {
        return DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    return nullptr;
}

uint32_t* DDPixels32(DDSurface* surface) {
    if (surface == nullptr || surface->bitsPerPixel != 32) return nullptr;
    return static_cast<uint32_t*>(DDSurfacePixels(surface));
}

bool DDRectInSurface(const DDRect& rect, const DDSurface* surface, bool allowEmpty) {
    const bool ordered = allowEmpty ? rect.left <= rect.right && rect.top <= rect.bottom
                                    : rect.left < rect.right && rect.top < rect.bottom;
    return ordered && rect.left >= 0 && rect.top >= 0 && rect.right <= surface->width &&
           rect.bottom <= surface->height;
}

DDRect* DDGetSurfaceRect(DDSurface* surface, DDRect* rectOut, int32_t* bitsOut) {
    if (surface == nullptr) return rectOut;
    if (rectOut) *rectOut = DDWholeRect(surface);
    if (bitsOut) *bitsOut = surface->bitsPerPixel;
    return rectOut;
}

int32_t DDGetSurfaceInfo(DDSurface* surface, int32_t* widthOut, int32_t* heightOut, int32_t* bitsOut,
                         int32_t* pitchOut) {
    if (surface == nullptr) return 1;
    if (widthOut) *widthOut = surface->width;
    if (heightOut) *heightOut = surface->height;
    if (bitsOut) *bitsOut = surface->bitsPerPixel;
    if (pitchOut) *pitchOut = surface->pitch;
    return 1;
}

const char* DDErrorText(Result code) {
    switch (code) {
        case DDERR_EXCEPTION: return "DDERR_EXCEPTION    ";
        case DDERR_GENERIC: return "DDERR_GENERIC      ";
        case DDERR_INVALIDOBJECT: return "DDERR_INVALIDOBJECT";
        case DDERR_INVALIDPARAMS: return "DDERR_INVALIDPARAMS";
        case DDERR_INVALIDRECT: return "DDERR_INVALIDRECT  ";
        case DDERR_NOBLTHW: return "DDERR_NOBLTHW      ";
        case DDERR_SURFACEBUSY: return "DDERR_SURFACEBUSY  ";
        case DDERR_SURFACELOST: return "DDERR_SURFACELOST  ";
        case DDERR_UNSUPPORTED: return "DDERR_UNSUPPORTED  ";
        case DDERR_WASSTILLDRAWING: return "DDERR_WASSTILLDRAWING";
        default: return "DDERR_OTHER";
    }
}

void DDReportError(const char* caption, Result code) {
    if (code == DD_OK) return;
    DDMessageTitled(DDErrorText(code), caption);
}
