// The pixel kernels: blits and blends onto 32-bit surfaces, fills and clears, picture copies,
// and the end-of-frame conversion of the work surface into the back surface.
#pragma once

#include "engine/display/context.h"

int32_t DDBltPixels(DDSurface* source, int32_t level, DDSurface* dest, int32_t x, int32_t y,
                    const DDRect* sourceRect, int32_t colorKey);
int32_t DDFillPixels(DDSurface* dest, uint32_t color, const DDRect* rect, int32_t level);
int32_t DDClearPixels(DDSurface* dest, uint32_t color, const DDRect* rect);
int32_t DDBltDibPixels(DDSurface* dest, const Dib* dib, int32_t x, int32_t y, const DDRect* sourceRect,
                       int32_t half);
int32_t DDWorkToBack(DDContext* context);
// The 5-6-5 word of an 8-bit red, green and blue as its low and high bytes.
void DDColorTo565(int32_t red, int32_t green, int32_t blue, uint8_t* lowOut, uint8_t* highOut);
