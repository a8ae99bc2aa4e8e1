// Surface operations: creation of both kinds, the surface list, conversion into alpha surfaces,
// locking and device contexts, colour keys, release, and the display-error message.
#pragma once

#include "engine/display/context.h"

DDSurface* DDCreateSurface(DDContext* context, int32_t width, int32_t height, int32_t systemMemory,
                           int32_t device3D, int32_t alpha);
int32_t DDSetupSurface(DDContext* context, DDSurface* surface, int32_t width, int32_t height,
                       int32_t systemMemory, int32_t device3D, int32_t alpha);
// An off-screen surface of the display's format (in system memory when systemMemory = 1, with
// the 3D capability when device3D = 1); null when the display cannot make it.
platform::Surface* DDCreateDisplaySurface(DDContext* context, int32_t width, int32_t height, int32_t systemMemory,
                                          int32_t device3D);
// Makes `surface` the record of a display surface just made (`created`; null when none could be
// made): the surface, the context and kind 0, then width, height, depth and pitch from its
// description, and the engine's lock when `lock`. 0, with ddSurface null, when there is no surface;
// 0 when its description cannot be read; else 1. The record is not linked.
int32_t DDTakeDisplaySurface(DDContext* context, DDSurface* surface, platform::Surface* created, bool lock);
// Takes width, height, bits per pixel and pitch from the description of the record's display
// surface; 0 when the description cannot be read.
int32_t DDReadSurfaceDesc(DDSurface* surface);
int32_t DDLinkSurface(DDSurface* surface);
int32_t DDUnlinkSurface(DDSurface* surface);
int32_t DDConvertToAlpha(DDSurface* surface);
// DDConvertToAlpha, band by band: after rows [top, bottom) of the new alpha buffer (`pixels`,
// rows of `stride32` words) are converted, the display surface's pages of those rows go back to
// the system and `afterBand` (when given) is called, which may write those rows over. Nothing
// else runs in between, so the result is the conversion followed by whatever `afterBand` wrote.
using DDBandWriter = void (*)(void* user, uint32_t* pixels, int32_t stride32, int32_t top, int32_t bottom);
constexpr int32_t kConversionBandRows = 16;
int32_t DDConvertToAlphaInBands(DDSurface* surface, DDBandWriter afterBand, void* user);
int32_t DDConvertAllToAlpha(DDContext* context);
int32_t DDReleaseSurface(DDSurface* surface);
int32_t DDReleaseAllSurfaces(DDContext* context);
// Ownership: a record holds its pixel buffer (alpha surface) or its display surface (kind 0);
// DDReleaseSurface gives those up and keeps the record, which may be set up again. Records made
// by DDCreateSurface belong to the engine: DDDeleteSurface releases one and frees it (a record
// the engine did not allocate is only released), and whatever records are left are freed when
// their context is destroyed (DDFreeSurfaceRecords, run by DDDestroyContext). Never delete one
// yourself.
void DDDeleteSurface(DDSurface* surface);
void DDFreeSurfaceRecords(DDContext* context);

// The whole surface as a rectangle: (0, 0) to its width and height.
DDRect DDWholeRect(const DDSurface* surface);
// The address of pixel (0, 0), whatever the depth: an alpha surface's own buffer, or a display
// surface locked through the engine's lock (and left locked, as by every kernel). Null when there
// are no pixels to be had (no surface, no buffer, a failed lock).
void* DDSurfacePixels(DDSurface* surface);
// The same for a surface of 32-bit pixels; null for any other depth.
uint32_t* DDPixels32(DDSurface* surface);
// True when the rectangle lies inside the surface and is not reversed. An empty rectangle counts as
// inside only with allowEmpty: the stretched kernel refuses one, the rotation accepts one.
bool DDRectInSurface(const DDRect& rect, const DDSurface* surface, bool allowEmpty);

// The engine's lock: returns the address of pixel (0, 0) (null when the lock failed, or when a
// device context was asked for and could not be had). Optional outputs may be null.
void* DDGetSurfaceDC(DDSurface* surface, platform::DeviceContext** dcOut, int32_t* bitsOut,
                     int32_t* widthOut, int32_t* heightOut, int32_t* pitchOut);
int32_t DDReleaseSurfaceDC(DDSurface* surface);

void DDSetColorKeyFromPixel(DDSurface* surface, int32_t x, int32_t y);
int32_t DDCheckSurface(DDSurface* surface);
int32_t DDHasColorKey(DDSurface* surface);
uint32_t DDGetColorKey(DDSurface* surface);
DDRect* DDGetSurfaceRect(DDSurface* surface, DDRect* rectOut, int32_t* bitsOut);
int32_t DDGetSurfaceInfo(DDSurface* surface, int32_t* widthOut, int32_t* heightOut, int32_t* bitsOut,
                         int32_t* pitchOut);

// Shows a box titled `caption` naming `code` (nothing for DD_OK).
void DDReportError(const char* caption, Result code);
// The text DDReportError shows for a code, trailing blanks included.
const char* DDErrorText(Result code);
