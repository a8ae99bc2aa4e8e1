// The platform's magnification of the game's picture: which whole-number scale a window gets
// (asked for, the desktop's, or the largest that fits a fullscreen window), where the scaled
// picture sits in the window, and the copy that turns each pixel into a scale x scale block.
// Private to platform/.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform::detail {

constexpr int32_t kMaxScale = 4;

// The scale SetDisplayScale asked for (0 = follow the desktop).
int32_t& RequestedScale();

// What the desktop says about its scale. Null texts are settings that are not there.
struct DesktopScaleSettings {
    const char* gdkScale = nullptr;   // the GDK_SCALE environment variable
    const char* resources = nullptr;  // the X resource database (the root window's RESOURCE_MANAGER)
    int32_t screenWidth = 0, screenHeight = 0;  // the usable screen area; 0 when unknown
};

// Xft.dpi from the text of an X resource database ("name:\tvalue" lines), 0 when it is absent
// or not a number.
int32_t XftDpi(const char* resources);

// The scale of the game's windows: `requested` (1 to kMaxScale) when given (0 = not given), lowered
// to the largest at which the picture fits the screen when the screen size is known; otherwise
// the desktop's: GDK_SCALE when it is a whole number of 1 or more, else Xft.dpi / 96
// (so 192 dpi gives 2), limited to kMaxScale and, when the screen size is known, to the largest
// scale at which a picture of pictureWidth x pictureHeight still fits it. Never below 1.
int32_t ChooseScale(int32_t requested, const DesktopScaleSettings& desktop, int32_t pictureWidth,
                    int32_t pictureHeight);

// The largest whole scale at which the picture fits an area (at least 1, at most kMaxScale).
int32_t FittingScale(int32_t areaWidth, int32_t areaHeight, int32_t pictureWidth, int32_t pictureHeight);

// Where a client area of width x height asked for at (x, y) goes so that it lies on the usable
// area and, where there is room, its frame (extents left, top, right, bottom) does too. Where the
// area is too small the client's top-left corner stays on it. A position already inside is kept.
struct FrameExtents {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
Point KeepOnArea(Point asked, int32_t width, int32_t height, const FrameExtents& frame, const Rect& area);

// A window of nativeWidth x nativeHeight pixels seen at `scale`: the client size the game sees,
// and where its (0, 0) falls in the window (the few pixels left over are shared on both sides).
struct ScaledView {
    int32_t scale = 1;
    int32_t logicalWidth = 0, logicalHeight = 0;
    int32_t offsetX = 0, offsetY = 0;  // in window pixels
};
ScaledView ViewOf(int32_t nativeWidth, int32_t nativeHeight, int32_t scale);

// Copies width x height pixels (2 or 4 bytes each) from `source` to `dest`, each pixel becoming
// a scale x scale block: dest receives width * scale x height * scale pixels.
void CopyScaled(const uint8_t* source, int32_t sourcePitch, uint8_t* dest, int32_t destPitch, int32_t width,
                int32_t height, int32_t bytesPerPixel, int32_t scale);

}  // namespace platform::detail
