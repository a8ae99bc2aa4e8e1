// The clip of a plain copy against its source and its destination.
#include "engine/render/clip.h"

#include <algorithm>

namespace {

// One axis: the source span [low, high) drawn from `at` on, cut first to the source's extent
// (the part inside stays where it would have been drawn), then to the destination's.
void ClipAxis(int64_t& low, int64_t& high, int64_t& at, int64_t sourceExtent, int64_t destExtent) {
    if (low < 0) {
        at -= low;
        low = 0;
    }
    high = std::min(high, sourceExtent);
    if (at < 0) {
        low -= at;
        at = 0;
    }
    high = std::min(high, low + (destExtent - at));
}

}  // namespace

bool DDClipCopy(DDRect* rect, int32_t* x, int32_t* y, int32_t sourceWidth, int32_t sourceHeight, int32_t destWidth,
                int32_t destHeight) {
    int64_t left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
    int64_t px = *x, py = *y;
    ClipAxis(left, right, px, sourceWidth, destWidth);
    ClipAxis(top, bottom, py, sourceHeight, destHeight);
    if (left >= right || top >= bottom) return false;
    *rect = DDRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                   static_cast<int32_t>(bottom)};
    *x = static_cast<int32_t>(px);
    *y = static_cast<int32_t>(py);
    return true;
}
