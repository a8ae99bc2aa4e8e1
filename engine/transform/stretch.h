// Stretched, scaled and mirrored drawing with an area-averaging resampler: the requests, the
// clipping of a destination rectangle against a source one, the span tables and the kernel.
//
// Order inside engine/ (see context.h): transform calls display for the surfaces, and render to
// queue a stretched draw, to draw an unscaled one as a flat blit and to follow the render kernels'
// path (kernel_rows.h): its row loops are chosen with theirs (stretch_rows.h). Rotation draws
// through the stretch.
#pragma once

#include <cstdint>

#include "engine/display/context.h"

// Which source pixels (or source rows) one destination column (or row) covers, and with what
// weights in 1/256 of a destination pixel. Each weight is stored once per channel.
struct DDStretchSpan {
    uint32_t* rowAddress;     // row spans: first covered source row, at the source rectangle's left edge
    int32_t columnOffset;     // column spans: bytes from the source rectangle's left edge to the first pixel
    int32_t spanKind;         // DD_SPAN_* below; a column kind plus a row kind, over 4, is the pixel case
    uint16_t firstWeight[4];
    uint16_t middleWeight[4];  // Run only: each whole pixel between the first and the last
    int32_t middleCount;       // Run only: how many of those (at least 1)
    uint16_t lastWeight[4];    // Pair and Run
    int32_t rowSkip;           // column spans: bytes from past the span's last pixel to its first in the next row
};

constexpr int32_t DD_SPAN_SINGLE = 0;
constexpr int32_t DD_SPAN_COLUMN_PAIR = 4;
constexpr int32_t DD_SPAN_COLUMN_RUN = 8;
constexpr int32_t DD_SPAN_ROW_PAIR = 12;
constexpr int32_t DD_SPAN_ROW_RUN = 24;

// The shared tables hold this many spans; a wider or taller clipped destination gets tables of
// its own size, kept for later requests of that size.
constexpr int32_t DD_STRETCH_COLUMNS = 640;
constexpr int32_t DD_STRETCH_ROWS = 720;

// Draws the source rectangle (none: the whole source) scaled by factor / 1024 and centred on
// (cx, cy); a negative factor mirrors both axes. 0 when the scaled size is empty (or too large
// to be placed in coordinates), else 1. Factor 1024 is the flat draw, DDBltSurface.
int32_t DDScaleBltSurface(DDSurface* source, DDSurface* dest, int32_t cx, int32_t cy, int32_t factor,
                          int32_t percent, const DDRect* sourceRect, int32_t colorKey, int32_t immediate);

// Draws the source rectangle into destRect, which given right-to-left or bottom-to-top mirrors
// that axis. Clips against dest, then draws at once (immediate = 1) or queues the request.
// 0 for a minimised window, a lost surface, a surface without 32-bit pixels or a source
// rectangle that does not lie inside the source (shown in a message box); 1 otherwise, also
// when nothing is left to draw.
int32_t DDStretchBltSurface(DDSurface* source, DDSurface* dest, const DDRect* destRect, int32_t percent,
                            const DDRect* sourceRect, int32_t colorKey, int32_t immediate);

// Clips an unreversed destination rectangle against bounds and cuts the source rectangle to
// the visible part, in place. 1 when something is left to draw, else 0.
int32_t DDClipStretchRect(const DDRect* bounds, DDRect* destRect, DDRect* sourceRect);

// The kernel: resamples the source rectangle into the destination rectangle (both clipped,
// normalised and inside their surfaces) and blends it at the level. Both surfaces are read
// and written as 32-bit pixels. 0 when a rectangle is empty or does not lie inside its surface,
// or a surface has no 32-bit pixels to offer; else 1.
int32_t DDStretchPixels(DDSurface* source, int32_t level, DDSurface* dest, const DDRect* destRect,
                        const DDRect* sourceRect, int32_t colorKey, int32_t mirrorX, int32_t mirrorY);

// Fills dw column spans and dh row spans for a source rectangle of sw x sh pixels whose first
// pixel is at firstPixel, in rows of stride pixels. Always 1.
int32_t DDBuildStretchTables(DDStretchSpan* columns, DDStretchSpan* rows, int32_t dw, int32_t dh, int32_t sw,
                             int32_t sh, uint32_t* firstPixel, int32_t stride, int32_t mirrorX, int32_t mirrorY,
                             int32_t bytesPerPixel);
