// Presenting a finished frame: the frame step, then the copy of the back surface into the window.
#pragma once

#include "engine/display/context.h"

int32_t DDPresent(DDContext* context, int32_t stretch, int32_t periods);
DDRect DDGetClientScreenRect(DDContext* context, platform::Window* window);
