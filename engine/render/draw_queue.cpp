// Draw requests: each is checked and clipped, then drawn at once by a pixel kernel or recorded in
// the context's deferred queue, which the frame step runs through DDExecuteCommand.
#include "engine/render/draw_queue.h"

#include <algorithm>
#include <limits>

#include "engine/display/surfaces.h"
#include "engine/render/clip.h"
#include "engine/render/kernels.h"
#include "engine/texts.h"
#include "engine/transform/rotate.h"
#include "engine/transform/stretch.h"

namespace {

// Takes the next free slot of the queue of `context`, emptied so that no field of an earlier frame
// survives into it, and fills the fields every kind of command has; null when there is no slot
// (full, or no context).
DDDrawCommand* TakeSlot(DDContext* context, int32_t level, DDSurface* dest, const DDRect& destRect) {
    if (context == nullptr || context->commandCount < 0 || context->commandCount >= DD_QUEUE_SIZE) return nullptr;
    DDDrawCommand* slot = &context->commands[context->commandCount++];
    *slot = DDDrawCommand{};
    slot->level = level;
    slot->dest = dest;
    slot->destRect = destRect;
    return slot;
}

}  // namespace

int32_t DDPercentToLevel(int32_t percent) {
    // Computed wide so that no percentage overflows; the result is not clamped to 0..256.
    int64_t level = int64_t{percent} * 256 / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(level, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t DDDrawSurface(DDSurface* source, int32_t x, int32_t y, int32_t percent, const DDRect* sourceRect,
                      int32_t colorKey, int32_t immediate) {
    if (source == nullptr || source->context == nullptr || DDHasWorkSurface(source->context) == 0) return 0;
    return DDBltSurface(source, &source->context->work, x, y, percent, sourceRect, colorKey, immediate) != 0 ? 1 : 0;
}

int32_t DDBltSurface(DDSurface* source, DDSurface* dest, int32_t x, int32_t y, int32_t percent,
                     const DDRect* sourceRect, int32_t colorKey, int32_t immediate) {
    if (source == nullptr || dest == nullptr) return 0;
    if (source->context != nullptr && platform::IsIconic(source->context->window)) return 0;
    if (DDCheckSurface(dest) == 0) return 0;
    if (DDCheckSurface(source) == 0) return 0;
    if (DDHasColorKey(source) == 0) colorKey = 0;

    DDRect clipped = sourceRect != nullptr ? *sourceRect : DDWholeRect(source);
    // The kernels read only what lies inside the source and write only inside the destination.
    if (!DDClipCopy(&clipped, &x, &y, source->width, source->height, dest->width, dest->height)) return 1;

    const int32_t level = DDPercentToLevel(percent);
    if (immediate == 1) {
        DDBltPixels(source, level, dest, x, y, &clipped, colorKey);
    } else {
        DDQueueBlt(source, level, dest, x, y, &clipped, colorKey);
    }
    return 1;
}

int32_t DDFillRect(DDContext* context, uint32_t color, const DDRect* rect, int32_t percent, int32_t immediate) {
    if (context == nullptr || DDHasWorkSurface(context) == 0) return 0;
    return DDFillSurfaceRect(&context->work, color, rect, percent, immediate) != 0 ? 1 : 0;
}

int32_t DDFillSurfaceRect(DDSurface* dest, uint32_t color, const DDRect* rect, int32_t percent, int32_t immediate) {
    if (dest == nullptr || DDCheckSurface(dest) == 0) return 0;
    switch (dest->bitsPerPixel) {
        case 8:
            DDMessageTitled(kText256Colors, "!");
            return 0;
        case 16: {  // 0x00BBGGRR to 5-6-5
            uint8_t low = 0, high = 0;
            DDColorTo565(static_cast<int32_t>(color & 0xFF), static_cast<int32_t>((color >> 8) & 0xFF),
                         static_cast<int32_t>((color >> 16) & 0xFF), &low, &high);
            color = uint32_t{high} << 8 | low;
            break;
        }
        case 32:  // 0x00BBGGRR to 0x00RRGGBB
            color = (color & 0xFF) << 16 | (color & 0xFF00) | ((color >> 16) & 0xFF);
            break;
        default:  // left as given; the fill kernel writes nothing at such a depth
            break;
    }

    const int32_t W = dest->width;
    const int32_t H = dest->height;
    DDRect r = rect != nullptr ? *rect : DDWholeRect(dest);
    if (r.left > W || r.right < 0 || r.top > H || r.bottom < 0) return 1;
    r.left = std::clamp(r.left, 0, std::max(W, 0));
    r.top = std::clamp(r.top, 0, std::max(H, 0));
    r.right = std::clamp(r.right, 0, std::max(W, 0));
    r.bottom = std::clamp(r.bottom, 0, std::max(H, 0));
    // Empty, or given right-to-left or bottom-to-top: nothing to fill.
    if (r.left >= r.right || r.top >= r.bottom) return 1;

    const int32_t level = DDPercentToLevel(percent);
    if (immediate == 1) {
        DDFillPixels(dest, color, &r, level);
    } else {
        DDQueueFill(dest, 1, color, &r, level);
    }
    return 1;
}

int32_t DDQueueBlt(DDSurface* source, int32_t level, DDSurface* dest, int32_t x, int32_t y,
                   const DDRect* sourceRect, int32_t colorKey) {
    if (source == nullptr || dest == nullptr) return 0;
    DDDrawCommand* slot = TakeSlot(source->context, level, dest, DDRect{x, y, -1, -1});
    if (slot == nullptr) return 0;
    slot->source = source;
    slot->sourceRect = sourceRect != nullptr ? *sourceRect : DDWholeRect(source);
    slot->colorKey = colorKey;
    return 1;
}

int32_t DDQueueStretchBlt(DDSurface* source, int32_t level, DDSurface* dest, const DDRect* destRect,
                          const DDRect* sourceRect, int32_t colorKey, int32_t mirrorX, int32_t mirrorY) {
    if (source == nullptr || dest == nullptr) return 0;
    DDDrawCommand* slot = TakeSlot(source->context, level, dest, destRect != nullptr ? *destRect : DDWholeRect(dest));
    if (slot == nullptr) return 0;
    slot->source = source;
    slot->sourceRect = sourceRect != nullptr ? *sourceRect : DDWholeRect(source);
    slot->colorKey = colorKey;
    slot->mirrorX = mirrorX;
    slot->mirrorY = mirrorY;
    return 1;
}

int32_t DDQueueFill(DDSurface* dest, int32_t fillMode, uint32_t color, const DDRect* rect, int32_t level) {
    if (dest == nullptr) return 0;
    DDDrawCommand* slot = TakeSlot(dest->context, level, dest, rect != nullptr ? *rect : DDWholeRect(dest));
    if (slot == nullptr) return 0;
    slot->fillMode = fillMode;
    slot->fillColor = color;
    return 1;
}

int32_t DDExecuteCommand(DDDrawCommand* entry) {
    if (entry == nullptr || entry->dest == nullptr) return 1;
    if (entry->rotate != 0) {
        // The level goes where the rotated draw takes its opacity percentage.
        if (entry->source != nullptr) {
            DDRotateBltSurface(entry->source, entry->angle, entry->level, entry->scale, entry->dest, entry->centerX,
                               entry->centerY, &entry->sourceRect, entry->pivotX, entry->pivotY);
        }
        return 1;
    }
    if (entry->source == nullptr && entry->dib == nullptr) {
        if (entry->fillMode >= 1) {
            DDFillPixels(entry->dest, entry->fillColor, &entry->destRect, entry->level);
        } else {
            DDClearPixels(entry->dest, entry->fillColor, &entry->destRect);
        }
        return 1;
    }
    if (entry->destRect.right == -1 && entry->destRect.bottom == -1) {
        const int32_t x = entry->destRect.left;
        const int32_t y = entry->destRect.top;
        if (entry->source != nullptr) {
            DDBltPixels(entry->source, entry->level, entry->dest, x, y, &entry->sourceRect, entry->colorKey);
        }
        if (entry->dib != nullptr) DDBltDibPixels(entry->dest, entry->dib, x, y, &entry->sourceRect, entry->dibHalf);
        return 1;
    }
    // A stretched blit.
    if (entry->source != nullptr) {
        DDStretchPixels(entry->source, entry->level, entry->dest, &entry->destRect, &entry->sourceRect, entry->colorKey,
                        entry->mirrorX, entry->mirrorY);
    }
    return 1;
}
