// Rotated drawing: a rectangle of an alpha surface turned about a pivot into a scratch surface,
// then drawn from there at any scale through the stretched path.
#pragma once

#include <cstdint>

#include "engine/display/context.h"

// The scratch surface every rotated draw rotates into, and where the pivot lands in it.
constexpr int32_t DD_ROTATE_SCRATCH_SIZE = 220;
constexpr int32_t DD_ROTATE_SCRATCH_PIVOT = 110;

// Turns the source rectangle (none: the whole source) by angle degrees (anticlockwise on the
// screen) about its pivot (qx, qy), relative to the rectangle's top-left corner, into the target
// rectangle (none: the whole target) so that the pivot lands on (px, py) of it. Fills the
// bounding box (relative to the target rectangle, clamped to it) with nearest-pixel samples,
// transparent outside the turned rectangle, and reports it in boxOut (may be null). 0, with
// nothing written, when a surface is not an alpha surface, a rectangle does not lie inside its
// surface or the angle is not a finite number; else 1.
int32_t DDRotateSurface(DDSurface* source, double angle, DDSurface* target, const DDRect* targetRect, int32_t px,
                        int32_t py, const DDRect* sourceRect, int32_t qx, int32_t qy, DDRect* boxOut);

// Rotates into the scratch surface (made on first use in the source's context) about (qx, qy)
// and draws the bounding box at once, scaled by factor / 1024 and centred on (cx, cy), at the
// opacity percentage. A refused rotation or an empty box draws nothing. Always 1.
int32_t DDRotateBltSurface(DDSurface* source, double angle, int32_t percent, int32_t factor, DDSurface* dest,
                           int32_t cx, int32_t cy, const DDRect* sourceRect, int32_t qx, int32_t qy);

// For tests and benchmarks: the scratch surface, or null before the first rotated draw (and after
// its context released it).
DDSurface* DDRotateScratch();
