// Picture files: the scrambled ".mmm" format, loading into Dib records and alpha surfaces.
#pragma once

#include <cstdint>

#include "assets/dib.h"
#include "engine/display/context.h"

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
// The name a picture is opened under: a final ".bmp" becomes ".mmm". `out` holds 512 bytes; it
// is left empty for a name of more than 511 characters, which is never opened (file_name.h).
void DDMapPictureName(const char* name, char* out);
