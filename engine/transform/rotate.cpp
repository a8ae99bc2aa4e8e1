// Rotated drawing: inverse mapping in 12-bit fixed point with nearest-pixel sampling into the
// scratch surface, then the bounding box drawn through the scaled path.
#include "engine/transform/rotate.h"

#include <algorithm>
#include <cmath>

#include "engine/display/surface_changes.h"
#include "engine/display/surfaces.h"
#include "engine/texts.h"
#include "engine/transform/stretch.h"

namespace {

// Degrees to radians: 3.141592654 / 180, a shade more than pi / 180.
constexpr double kRadiansPerDegree = 0.017453292522222223;

// The scratch record is this file's own, so that it can tell when the context it was made in
// has released its pixels (at that context's end) and set it up afresh; a record made by
// DDCreateSurface would be freed with its context and leave the reference dangling.
DDSurface scratchRecord{};
DDSurface* rotateScratch = nullptr;

int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

DDSurface* DDRotateScratch() {
    return (rotateScratch != nullptr && rotateScratch->alphaPixels != nullptr) ? rotateScratch : nullptr;
}

int32_t DDRotateSurface(DDSurface* source, double angle, DDSurface* target, const DDRect* targetRect, int32_t px,
                        int32_t py, const DDRect* sourceRect, int32_t qx, int32_t qy, DDRect* boxOut) {
    if (source == nullptr || target == nullptr) return 0;
    if (source->kind != DD_KIND_ALPHA || target->kind != DD_KIND_ALPHA) return 0;
    if (source->alphaPixels == nullptr || target->alphaPixels == nullptr) return 0;
    const DDRect t = targetRect ? *targetRect : DDWholeRect(target);
    const DDRect s = sourceRect ? *sourceRect : DDWholeRect(source);
    // An empty rectangle is accepted: it turns nothing and reports an empty box.
    if (!DDRectInSurface(t, target, true) || !DDRectInSurface(s, source, true)) return 0;

    const double theta = angle * kRadiansPerDegree;
    if (!std::isfinite(theta)) return 0;
    // 1/4096 units, truncated toward zero.
    const int64_t c = static_cast<int64_t>(4096.0 * std::cos(theta));
    const int64_t sn = static_cast<int64_t>(4096.0 * std::sin(theta));

    const int64_t w = s.right - s.left, h = s.bottom - s.top;
    const int64_t cornersX[4] = {-qx, w - qx, -qx, w - qx};
    const int64_t cornersY[4] = {-qy, -qy, h - qy, h - qy};
    int64_t xmin = INT64_MAX, xmax = INT64_MIN, ymin = INT64_MAX, ymax = INT64_MIN;
    for (int k = 0; k < 4; ++k) {
        const int64_t x = px + (cornersX[k] * c + cornersY[k] * sn) / 4096;
        const int64_t y = py + (cornersY[k] * c - cornersX[k] * sn) / 4096;
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    xmin = std::max<int64_t>(xmin, 0);
    ymin = std::max<int64_t>(ymin, 0);
    xmax = std::min<int64_t>(xmax, t.right - t.left);
    ymax = std::min<int64_t>(ymax, t.bottom - t.top);
    if (boxOut != nullptr) {
        *boxOut = DDRect{ClampToInt32(xmin), ClampToInt32(ymin), ClampToInt32(xmax), ClampToInt32(ymax)};
    }

    // Where the pivot falls, in 1/4096 pixel: a sample counts as inside up to the left edge of
    // the last column and the top edge of the last row.
    const int64_t uLow = -static_cast<int64_t>(qx) * 4096, uHigh = (w - qx - 1) * 4096;
    const int64_t vLow = -static_cast<int64_t>(qy) * 4096, vHigh = (h - qy - 1) * 4096;
    const int32_t sourceStride = DDStride32(source->width);
    const int32_t targetStride = DDStride32(target->width);
    DDNoteSurfaceWritten(target, &t);
    const uint32_t* sourceFirst = source->alphaPixels + static_cast<ptrdiff_t>(s.top) * sourceStride + s.left;
    for (int64_t y = ymin; y < ymax; ++y) {
        uint32_t* out = target->alphaPixels + (t.top + y) * targetStride + t.left;
        const int64_t j = y - py;
        for (int64_t x = xmin; x < xmax; ++x) {
            const int64_t i = x - px;
            const int64_t u = i * c - j * sn;
            const int64_t v = i * sn + j * c;
            if (v < vLow || v > vHigh || u < uLow || u > uHigh) {
                out[x] = 0;
            } else {
                const int64_t column = (u - uLow) >> 12;
                const int64_t row = (v - vLow) >> 12;
                out[x] = sourceFirst[row * sourceStride + column];
            }
        }
    }
    return 1;
}

int32_t DDRotateBltSurface(DDSurface* source, double angle, int32_t percent, int32_t factor, DDSurface* dest,
                           int32_t cx, int32_t cy, const DDRect* sourceRect, int32_t qx, int32_t qy) {
    if (source == nullptr) return 1;
    if (rotateScratch == nullptr || rotateScratch->alphaPixels == nullptr) {
        rotateScratch = nullptr;
        // Made as DDCreateSurface makes a surface, but into this file's own record: first the
        // creation's own "no display object" message, then the set-up (which shows it again).
        if (source->context != nullptr && source->context->directDraw == nullptr) DDMessage(kTextNoDirectDraw);
        // Creating it pumps the window messages once, as every surface creation does. A failure
        // leaves nowhere to rotate into: nothing is drawn, and the next call tries again.
        if (DDSetupSurface(source->context, &scratchRecord, DD_ROTATE_SCRATCH_SIZE, DD_ROTATE_SCRATCH_SIZE, 1, 0,
                           1) != 1) {
            return 1;
        }
        rotateScratch = &scratchRecord;
    }
    DDRect box{};
    if (DDRotateSurface(source, angle, rotateScratch, nullptr, DD_ROTATE_SCRATCH_PIVOT, DD_ROTATE_SCRATCH_PIVOT,
                        sourceRect, qx, qy, &box) != 1) {
        return 1;
    }
    // An empty box has nothing to draw; handed on reversed it would even ask for a mirrored one.
    if (box.left >= box.right || box.top >= box.bottom) return 1;
    DDScaleBltSurface(rotateScratch, dest, cx, cy, factor, percent, &box, 1, 1);
    return 1;
}
