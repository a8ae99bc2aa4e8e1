// Display setup: the display object, the engine's windowed style, and the three display surfaces
// (primary, back, work) with the clipper.
#pragma once

#include "engine/display/context.h"

platform::Display* DDCreate(DDContext* context);
void DDRelease(DDContext* context);
int32_t DDSetWindowed(DDContext* context, platform::Window* window, int32_t width, int32_t height,
                      int32_t depth);
int32_t DDChangeDisplay(DDContext* context, platform::Window* window, int32_t width, int32_t height,
                        int32_t reserved);
void DDReleaseDisplay(DDContext* context);
int32_t DDCreatePrimarySurface(DDContext* context, DDSurface* surface);
int32_t DDCreateBackSurface(DDContext* context, DDSurface* surface, int32_t width, int32_t height,
                            int32_t systemMemory, int32_t device3D);
