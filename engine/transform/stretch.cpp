// Stretched drawing: the scale and stretch requests, their clipping, and the kernel that builds
// a request's span tables and hands it to the row loops of the active kernel path.
#include "engine/transform/stretch.h"

#include <climits>

#include "engine/display/surface_changes.h"
#include "engine/display/surfaces.h"
#include "engine/render/draw_queue.h"
#include "engine/render/kernel_rows.h"
#include "engine/texts.h"
#include "engine/transform/stretch_rows.h"
#include "platform/platform.h"

namespace {

bool Minimised(const DDSurface* source) {
    return source->context != nullptr && source->context->window != nullptr &&
           platform::IsIconic(source->context->window);
}

bool FitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

}  // namespace

int32_t DDStretchPixels(DDSurface* source, int32_t level, DDSurface* dest, const DDRect* destRect,
                        const DDRect* sourceRect, int32_t colorKey, int32_t mirrorX, int32_t mirrorY) {
    (void)colorKey;  // transparency is the alpha byte alone on this path
    if (source == nullptr || dest == nullptr || destRect == nullptr || sourceRect == nullptr) return 0;
    const DDRect d = *destRect;
    const DDRect s = *sourceRect;
    // Empty, reversed or outside: nothing this kernel could touch safely.
    if (!DDRectInSurface(d, dest, false) || !DDRectInSurface(s, source, false)) return 0;
    uint32_t* sourcePixels = DDPixels32(source);
    uint32_t* destPixels = DDPixels32(dest);
    if (sourcePixels == nullptr || destPixels == nullptr) return 0;

    const int32_t dw = d.right - d.left, dh = d.bottom - d.top;
    const int32_t sw = s.right - s.left, sh = s.bottom - s.top;
    DDStretchSpan* columns = DDStretchColumnSpans(dw);
    DDStretchSpan* rows = DDStretchRowSpans(dh);
    if (columns == nullptr || rows == nullptr) return 0;

    const int32_t sourceStride = DDStride32(source->width);
    uint32_t* first = sourcePixels + static_cast<ptrdiff_t>(s.top) * sourceStride + s.left;
    DDBuildStretchTables(columns, rows, dw, dh, sw, sh, first, sourceStride, mirrorX, mirrorY, 4);

    DDNoteSurfaceWritten(dest, &d);
    const int32_t destStride = DDStride32(dest->width);
    const DDStretchJob job{columns, rows, dw, dh,
                   destPixels + static_cast<ptrdiff_t>(d.top) * destStride + d.left, destStride,
                   static_cast<ptrdiff_t>(sourceStride) * 4, level};
    // Every span of an axis has the same shape, so the case is the same for the whole request.
    const int32_t pixelCase = (columns[0].spanKind + rows[0].spanKind) / 4;
    const DDStretchRows& routines = *DDActiveRowKernels().stretch;
    (level == 256 ? routines.full : routines.blended)[pixelCase](job);
    return 1;
}

int32_t DDClipStretchRect(const DDRect* bounds, DDRect* destRect, DDRect* sourceRect) {
    if (bounds == nullptr || destRect == nullptr || sourceRect == nullptr) return 0;
    const DDRect t = *bounds;
    const DDRect d0 = *destRect;
    const DDRect s0 = *sourceRect;
    if (d0.right < d0.left || d0.bottom < d0.top) return 0;  // a reversed rectangle is the caller's to normalise
    if (d0.left >= t.right || d0.right <= t.left || d0.top >= t.bottom || d0.bottom <= t.top) return 0;

    // Each clipped source edge is measured from the opposite, unclipped one, in 64 bits so that
    // far-off rectangles cannot overflow.
    const int64_t w = static_cast<int64_t>(d0.right) - d0.left;
    const int64_t h = static_cast<int64_t>(d0.bottom) - d0.top;
    const int64_t sw = static_cast<int64_t>(s0.right) - s0.left;
    const int64_t sh = static_cast<int64_t>(s0.bottom) - s0.top;
    DDRect d = d0, s = s0;
    if (d0.left < t.left) {
        s.left = static_cast<int32_t>(s0.right - ((static_cast<int64_t>(d0.right) - t.left) * sw) / w);
        d.left = t.left;
    }
    if (d0.right > t.right) {
        s.right = static_cast<int32_t>(s0.left + ((static_cast<int64_t>(t.right) - d0.left) * sw) / w);
        d.right = t.right;
    }
    if (d0.top < t.top) {
        s.top = static_cast<int32_t>(s0.bottom - ((static_cast<int64_t>(d0.bottom) - t.top) * sh) / h);
        d.top = t.top;
    }
    if (d0.bottom > t.bottom) {
        s.bottom = static_cast<int32_t>(s0.top + ((static_cast<int64_t>(t.bottom) - d0.top) * sh) / h);
        d.bottom = t.bottom;
    }
    *destRect = d;
    *sourceRect = s;
    // A visible part that maps to less than one source pixel draws nothing; when both sides are
    // clipped the two truncations can even cross, which means the same.
    return (d.left < d.right && d.top < d.bottom && s.left < s.right && s.top < s.bottom) ? 1 : 0;
}

int32_t DDStretchBltSurface(DDSurface* source, DDSurface* dest, const DDRect* destRect, int32_t percent,
                            const DDRect* sourceRect, int32_t colorKey, int32_t immediate) {
    if (source == nullptr || dest == nullptr || destRect == nullptr) return 0;
    if (Minimised(source)) return 0;
    if (DDCheckSurface(dest) == 0) return 0;
    if (DDCheckSurface(source) == 0) return 0;
    // The kernel reads and writes 32-bit pixels only; a request it could never draw fails here
    // rather than being reported as drawn.
    if (source->bitsPerPixel != 32 || dest->bitsPerPixel != 32) return 0;
    if (DDHasColorKey(source) == 0) colorKey = 0;

    DDRect s0{};
    if (sourceRect != nullptr) s0 = *sourceRect;
    else DDGetSurfaceRect(source, &s0, nullptr);
    // A source rectangle given reversed does not lie inside the source either.
    if (s0.right < s0.left || s0.bottom < s0.top) {
        DDMessage(kTextStretchSourceRect);
        return 0;
    }

    DDRect d = *destRect;
    int32_t mirrorX = 0, mirrorY = 0;
    if (d.right < d.left) {
        const int32_t swap = d.left;
        d.left = d.right;
        d.right = swap;
        mirrorX = 1;
    }
    if (d.bottom < d.top) {
        const int32_t swap = d.top;
        d.top = d.bottom;
        d.bottom = swap;
        mirrorY = 1;
    }

    // Clipped as if unmirrored; a mirrored axis then shows the reflected part of the source.
    const DDRect bounds = DDWholeRect(dest);
    DDRect s = s0;
    if (DDClipStretchRect(&bounds, &d, &s) == 0) return 1;
    if (mirrorX == 1) {
        const int32_t left = s0.left + s0.right - s.right;
        s.right = s0.left + s0.right - s.left;
        s.left = left;
    }
    if (mirrorY == 1) {
        const int32_t top = s0.top + s0.bottom - s.bottom;
        s.bottom = s0.top + s0.bottom - s.top;
        s.top = top;
    }

    if (s.left < 0 || s.right > source->width || s.top < 0 || s.bottom > source->height) {
        DDMessage(kTextStretchSourceRect);
        return 0;
    }

    const int32_t level = DDPercentToLevel(percent);
    if (immediate == 1) {
        DDStretchPixels(source, level, dest, &d, &s, colorKey, mirrorX, mirrorY);
    } else {
        DDQueueStretchBlt(source, level, dest, &d, &s, colorKey, mirrorX, mirrorY);  // a full queue drops it
    }
    return 1;
}

int32_t DDScaleBltSurface(DDSurface* source, DDSurface* dest, int32_t cx, int32_t cy, int32_t factor,
                          int32_t percent, const DDRect* sourceRect, int32_t colorKey, int32_t immediate) {
    if (source == nullptr) return 0;
    DDRect s{};
    if (sourceRect != nullptr) s = *sourceRect;
    else DDGetSurfaceRect(source, &s, nullptr);
    const int64_t w = static_cast<int64_t>(s.right) - s.left;
    const int64_t h = static_cast<int64_t>(s.bottom) - s.top;
    if (!FitsInt32(w) || !FitsInt32(h)) return 0;  // no surface is that large

    if (factor == 1024) {
        const int64_t x = cx - w / 2, y = cy - h / 2;
        if (FitsInt32(x) && FitsInt32(y)) {
            DDBltSurface(source, dest, static_cast<int32_t>(x), static_cast<int32_t>(y), percent, &s, colorKey,
                         immediate);
        }
        return 1;
    }

    const int64_t scaledW = (w * factor) >> 10;  // arithmetic: rounds toward minus infinity
    const int64_t scaledH = (h * factor) >> 10;
    if (scaledW == 0 || scaledH == 0) return 0;
    const int64_t left = cx - scaledW / 2, top = cy - scaledH / 2;
    const int64_t right = left + scaledW, bottom = top + scaledH;
    // A scaled image too large to be placed in coordinates is refused like an empty one.
    if (!FitsInt32(left) || !FitsInt32(top) || !FitsInt32(right) || !FitsInt32(bottom)) return 0;
    const DDRect d{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                   static_cast<int32_t>(bottom)};
    DDStretchBltSurface(source, dest, &d, percent, &s, colorKey, immediate);
    return 1;
}
