// The clip of a plain copy: a source rectangle placed at a position, cut to what lies inside both
// the source and the destination.
#pragma once

#include <cstdint>

#include "engine/display/context.h"

// Cuts `rect` of a source of sourceWidth x sourceHeight, drawn with its corner at (*x, *y) of a
// destination of destWidth x destHeight, to the part inside both, in place: a cut edge moves the
// position with it, so every pixel left is drawn where it would have been. Worked in 64 bits, so
// that no position or size can overflow. False when nothing is left to draw.
bool DDClipCopy(DDRect* rect, int32_t* x, int32_t* y, int32_t sourceWidth, int32_t sourceHeight, int32_t destWidth,
                int32_t destHeight);
