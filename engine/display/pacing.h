// Frame pacing: the frame step (queue, conversion, wait) and the wait for a frame's time and the
// vertical blank.
#pragma once

#include "engine/display/context.h"

int64_t DDGetCounter();
int32_t DDRenderFrame(DDContext* context, int32_t periods);
void DDStartPacing(DDContext* context);
int64_t DDWaitFrame(DDContext* context, int32_t periods, int64_t ticks60Hz, int64_t ticksPerRefresh,
                    int64_t frequency, int64_t lastFrameTime, double sleepMargin);
int32_t DDWaitVBlank(DDContext* context);
// The sleep length rule: 12 above 32 ms, 1 below 1 ms.
int32_t DDClampSleep(int32_t milliseconds);
