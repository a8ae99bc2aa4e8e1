// Presenting a finished frame: the frame step, then the copy of the back surface into the window.
#pragma once

#include "engine/display/context.h"

int32_t DDPresent(DDContext* context, int32_t stretch, int32_t periods);
DDRect DDGetClientScreenRect(DDContext* context, platform::Window* window);

// The centred copy of a frame of frameWidth x frameHeight into a client area of clientWidth x
// clientHeight: `dest` is where the shown part lies in the client area (client coordinates),
// `source` which part of the frame it is; both have the same size. Outside `dest` lie the bars.
struct DDCentredCopy {
    DDRect dest;
    DDRect source;
};
DDCentredCopy DDCentredCopyRects(int32_t clientWidth, int32_t clientHeight, int32_t frameWidth, int32_t frameHeight);
