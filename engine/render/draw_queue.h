// Draw requests (clipped, then drawn at once or queued) and the deferred draw queue.
//
// Order inside engine/ (see context.h): render calls display for the records, the surfaces and
// their locks, and transform from the queue's executor, which runs queued stretched and rotated
// draws as well as its own. Its kernels read pictures through the leaf assets/dib.h only.
#pragma once

#include "engine/display/context.h"

// Opacity percentage to level: (percent * 256) / 100, truncated toward zero, not clamped.
int32_t DDPercentToLevel(int32_t percent);

int32_t DDDrawSurface(DDSurface* source, int32_t x, int32_t y, int32_t percent, const DDRect* sourceRect,
                      int32_t colorKey, int32_t immediate);
int32_t DDBltSurface(DDSurface* source, DDSurface* dest, int32_t x, int32_t y, int32_t percent,
                     const DDRect* sourceRect, int32_t colorKey, int32_t immediate);
int32_t DDFillRect(DDContext* context, uint32_t color, const DDRect* rect, int32_t percent,
                   int32_t immediate);
int32_t DDFillSurfaceRect(DDSurface* dest, uint32_t color, const DDRect* rect, int32_t percent,
                          int32_t immediate);

int32_t DDQueueBlt(DDSurface* source, int32_t level, DDSurface* dest, int32_t x, int32_t y,
                   const DDRect* sourceRect, int32_t colorKey);
int32_t DDQueueStretchBlt(DDSurface* source, int32_t level, DDSurface* dest, const DDRect* destRect,
                          const DDRect* sourceRect, int32_t colorKey, int32_t mirrorX, int32_t mirrorY);
int32_t DDQueueFill(DDSurface* dest, int32_t fillMode, uint32_t color, const DDRect* rect, int32_t level);
int32_t DDExecuteCommand(DDDrawCommand* entry);
