// Picture files: the scrambled ".mmm" format, the Dib record, loading into alpha surfaces.
#pragma once

#include <cstdint>

#include "engine/display/context.h"

struct Dib {
    int16_t width;
    int16_t height;
    int16_t bitCount;
    uint8_t* palette;  // owned, or null when the bit count has no palette
    uint8_t* bits;     // owned: unpadded rows, bottom row of the picture first
};

// Largest pixel-row area (height x padded row bytes) a picture file may announce. Larger headers
// are refused before anything is allocated; the packer refuses to make such files.
constexpr int64_t kDibMaxRowBytes = int64_t{256} << 20;

DDSurface* DDLoadBitmap(DDContext* context, const char* name);
int32_t DDLoadDib(const char* name, Dib* dib);
void DDFreeDib(Dib* dib);
int32_t DDDibPaletteSize(int16_t bitCount);
uint32_t DDDibKeyColor(const Dib* dib, int16_t x, int16_t y);
int32_t DDDibtoSurface(const Dib* dib, DDSurface* surface, int16_t x, int16_t y, const DDRect* rect,
                       int16_t keyX, int16_t keyY, int32_t repeatX, int32_t repeatY);
// The name a picture is opened under: a final ".bmp" becomes ".mmm". `out` holds 512 bytes;
// a name of more than 511 characters is cut there.
void DDMapPictureName(const char* name, char* out);

// Bytes per row: in the file (padded to 4 bytes) and in `bits` (unpadded), as 64-bit values so
// that no header can overflow them.
inline int64_t DDDibFileRowBytes(int64_t width, int64_t bitCount) { return ((width * bitCount + 31) / 32) * 4; }
inline int64_t DDDibRowBytes(int64_t width, int64_t bitCount) { return (width * bitCount + 7) / 8; }
