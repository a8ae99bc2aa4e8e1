// Picture files: reading ".mmm" files into Dib records and writing Dibs into alpha surfaces.
#include "assets/picture_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets/bytes.h"
#include "assets/descramble.h"
#include "assets/file_name.h"
#include "engine/display/surfaces.h"
#include "engine/texts.h"

namespace {

// Reads the pixel rows into `bits` (already zeroed, `total` + 1 bytes) the way the format lays
// them out: each row is read whole, R bytes, but placed Q bytes after the previous one, so its
// padding is overwritten by the next row. Returns how many leading bytes came from the file, or
// `total` when every row arrived whole. When a row comes up short, the bytes after the last one
// read are zero again (the previous row's padding would otherwise survive as stale data), and
// padding of a row that is not the last counts as missing: it lies where the next row's pixels
// belong, and that row never came.
int64_t ReadRows(intptr_t file, uint8_t* bits, int64_t height, int64_t fileRow, int64_t row, int64_t total) {
    for (int64_t r = 0; r < height; ++r) {
        uint8_t* at = bits + r * row;
        int32_t got = platform::ReadFile(file, at, static_cast<uint32_t>(fileRow));
        if (got < 0) got = 0;
        if (got < fileRow) {
            int64_t reached = r * row + got;
            int64_t valid = r + 1 < height ? std::min(reached, (r + 1) * row) : reached;
            int64_t written = std::max(reached, r == 0 ? int64_t{0} : (r - 1) * row + fileRow);
            if (written > valid) std::memset(bits + valid, 0, static_cast<size_t>(written - valid));
            return valid;
        }
    }
    return total;
}

// The surface word of one 24-bit Dib pixel: opaque, or transparent (0) where it is the key colour.
inline uint32_t DibPixelWord(const uint8_t* pixel, uint32_t key) {
    const uint32_t word = static_cast<uint32_t>(pixel[0]) | static_cast<uint32_t>(pixel[1]) << 8 |
                          static_cast<uint32_t>(pixel[2]) << 16 | 0xFF000000u;
    return word == key ? 0 : word;
}

// A loaded picture on its way into its surface: the whole Dib at (0, 0), no key, no tiling.
struct PictureLoad {
    Dib* dib;
    size_t allocated;  // bytes of `bits`
};

// Writes surface rows [top, bottom) from the stored rows they show (the bottom stored row is the
// top surface row), then gives back the stored rows from there to the end: the surface is written
// top down, so nothing reads them again before the Dib is freed.
void WritePictureBand(void* user, uint32_t* pixels, int32_t stride32, int32_t top, int32_t bottom) {
    const auto* load = static_cast<const PictureLoad*>(user);
    const Dib* dib = load->dib;
    const int64_t sourceRow = static_cast<int64_t>(dib->width) * 3;
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* pixel = dib->bits + (dib->height - 1 - static_cast<int64_t>(y)) * sourceRow;
        uint32_t* out = pixels + static_cast<int64_t>(y) * stride32;
        for (int32_t x = 0; x < dib->width; ++x, pixel += 3) out[x] = DibPixelWord(pixel, 0);
    }
    uint8_t* done = dib->bits + (dib->height - static_cast<int64_t>(bottom)) * sourceRow;
    platform::DiscardPages(done, load->allocated - static_cast<size_t>(done - dib->bits));
}

// DDDibtoSurface (dib, surface, 0, 0, none, -1, -1, 1, 1) for a picture just loaded into a new
// display surface, written band by band as the surface becomes an alpha surface, so that the Dib
// and the new pixels are not resident whole at the same time. False, with nothing done, for any
// other case, which the plain write handles with its messages.
bool WriteLoadedPicture(Dib* dib, DDSurface* surface, size_t allocated) {
    if (dib->bitCount != 24 || dib->bits == nullptr || surface->kind != DD_KIND_DIRECTDRAW ||
        surface->width != dib->width || surface->height != dib->height)
        return false;
    PictureLoad load{dib, allocated};
    // A surface that cannot become an alpha surface gets the plain write's refusal.
    if (DDConvertToAlphaInBands(surface, WritePictureBand, &load) != 1) DDMessage(kTextDibAlphaOnly);
    return true;
}

// The box says that a picture could not be read; the error stream says which file it was.
void ReportUnreadable(const char* name) {
    std::fprintf(stderr, "kamorin: cannot read the picture file %s\n", name);
    std::fflush(stderr);
}

}  // namespace

void DDMapPictureName(const char* name, char* out) {
    out[0] = '\0';
    if (!NameFits(name)) return;
    const size_t length = std::strlen(name);
    std::memcpy(out, name, length + 1);
    char* dot = std::strrchr(out, '.');
    if (dot != nullptr && std::strcmp(dot, ".bmp") == 0) std::memcpy(dot, ".mmm", 4);
}

int32_t DDDibPaletteSize(int16_t bitCount) {
    switch (bitCount) {
        case 1: return 8;
        case 4: return 64;
        case 8: return 1024;
        default: return 0;
    }
}

int32_t DDLoadDib(const char* name, Dib* dib) {
    if (dib == nullptr) return 0;
    dib->palette = nullptr;
    dib->bits = nullptr;

    // A name too long for the buffer fails as a file that does not open.
    if (!NameFits(name)) {
        ReportUnreadable(name);
        DDMessage(kTextBitmapOpen);
        return 0;
    }
    char mapped[kNameBufferSize];
    DDMapPictureName(name, mapped);
    intptr_t file = platform::OpenFileRead(mapped);
    if (OpenFailed(file)) {
        ReportUnreadable(mapped);
        DDMessage(kTextBitmapOpen);
        return 0;
    }

    uint8_t header[8];
    if (platform::ReadFile(file, header, sizeof header) != static_cast<int32_t>(sizeof header)) {
        platform::CloseFile(file);
        return 0;
    }
    dib->width = static_cast<int16_t>(ReadLe16(header + 2));
    dib->height = static_cast<int16_t>(ReadLe16(header + 4));
    dib->bitCount = static_cast<int16_t>(ReadLe16(header + 6));
    // Negative sizes have no rows to read; refuse them before any size is worked out from them.
    if (dib->width < 0 || dib->height < 0 || dib->bitCount < 0) {
        platform::CloseFile(file);
        return 0;
    }

    int32_t paletteSize = DDDibPaletteSize(dib->bitCount);
    if (paletteSize > 0) {
        dib->palette = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(paletteSize)));
        if (dib->palette == nullptr ||
            platform::ReadFile(file, dib->palette, static_cast<uint32_t>(paletteSize)) != paletteSize) {
            DDFreeDib(dib);
            platform::CloseFile(file);
            return 0;
        }
    }

    int64_t fileRow = DDDibFileRowBytes(dib->width, dib->bitCount);
    int64_t row = DDDibRowBytes(dib->width, dib->bitCount);
    int64_t total = dib->height * fileRow;
    if (total > kDibMaxRowBytes) {
        DDFreeDib(dib);
        platform::CloseFile(file);
        return 0;
    }
    // Zeroed, so that rows the file does not hold read as black; one spare byte after the rows.
    dib->bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(total) + 1, 1));
    if (dib->bits == nullptr) {
        DDFreeDib(dib);
        platform::CloseFile(file);
        return 0;
    }
    int64_t arrived = ReadRows(file, dib->bits, dib->height, fileRow, row, total);
    platform::CloseFile(file);

    // The scramble runs over the byte's index in `bits`, not its offset in the file.
    for (int64_t i = 0; i < arrived; ++i)
        dib->bits[i] = DescrambleByte(dib->bits[i], static_cast<uint32_t>(i));
    return 1;
}

void DDFreeDib(Dib* dib) {
    if (dib == nullptr) return;
    std::free(dib->palette);
    std::free(dib->bits);
    dib->palette = nullptr;
    dib->bits = nullptr;
}

uint32_t DDDibKeyColor(const Dib* dib, int16_t x, int16_t y) {
    if (dib == nullptr) return 0;
    if (dib->bitCount != 24) {
        DDMessage(kTextDibBitCount);
        return 0;
    }
    if (x < 0 || y < 0) return 0;
    // A position outside the picture names no pixel: no key rather than a read past the rows.
    if (x >= dib->width || y >= dib->height || dib->bits == nullptr) return 0;
    const uint8_t* pixel = dib->bits + (static_cast<int64_t>(y) * dib->width + x) * 3;
    return static_cast<uint32_t>(pixel[0]) | static_cast<uint32_t>(pixel[1]) << 8 |
           static_cast<uint32_t>(pixel[2]) << 16 | 0xFF000000u;
}

int32_t DDDibtoSurface(const Dib* dib, DDSurface* surface, int16_t x, int16_t y, const DDRect* rect,
                       int16_t keyX, int16_t keyY, int32_t repeatX, int32_t repeatY) {
    if (dib == nullptr) return 0;
    uint32_t key = DDDibKeyColor(dib, keyX, keyY);
    if (surface != nullptr && surface->kind == DD_KIND_DIRECTDRAW) DDConvertToAlpha(surface);
    if (surface == nullptr || surface->kind != DD_KIND_ALPHA || surface->alphaPixels == nullptr) {
        DDMessage(kTextDibAlphaOnly);
        return 0;
    }
    if (dib->bitCount != 24) {
        DDMessage(kTextDibBitCount);
        return 0;
    }

    DDRect r = rect != nullptr ? *rect : DDRect{0, 0, dib->width, dib->height};
    // The rectangle must lie inside the picture and the written area inside the surface; a
    // request that does not fit is refused whole rather than clipped.
    if (r.left < 0 || r.top < 0 || r.left > r.right || r.top > r.bottom || r.right > dib->width ||
        r.bottom > dib->height)
        return 0;
    int64_t w = r.right - r.left;
    int64_t h = r.bottom - r.top;
    int64_t areaWidth = repeatX > 0 ? w * repeatX : 0;
    int64_t areaHeight = repeatY > 0 ? h * repeatY : 0;
    if (areaWidth == 0 || areaHeight == 0) return 1;
    if (x < 0 || y < 0 || x + areaWidth > surface->width || y + areaHeight > surface->height) return 0;
    if (dib->bits == nullptr) return 0;

    int64_t stride = DDStride32(surface->width);
    int64_t sourceRow = static_cast<int64_t>(dib->width) * 3;
    int64_t surfaceRow = y;
    for (int32_t block = 0; block < repeatY; ++block) {
        for (int64_t stored = r.bottom - 1; stored >= r.top; --stored, ++surfaceRow) {
            uint32_t* out = surface->alphaPixels + surfaceRow * stride + x;
            const uint8_t* rowBytes = dib->bits + stored * sourceRow;
            for (int32_t copy = 0; copy < repeatX; ++copy) {
                const uint8_t* pixel = rowBytes + static_cast<int64_t>(r.left) * 3;
                for (int64_t i = 0; i < w; ++i, pixel += 3) *out++ = DibPixelWord(pixel, key);
            }
        }
    }
    return 1;
}

DDSurface* DDLoadBitmap(DDContext* context, const char* name) {
    Dib dib{};
    if (DDLoadDib(name, &dib) != 1) return nullptr;
    DDSurface* surface = DDCreateSurface(context, dib.width, dib.height, 1, 0, 0);
    if (surface == nullptr) {
        DDFreeDib(&dib);
        return nullptr;
    }
    const size_t allocated = static_cast<size_t>(DDDibFileRowBytes(dib.width, dib.bitCount) * dib.height + 1);
    if (!WriteLoadedPicture(&dib, surface, allocated)) DDDibtoSurface(&dib, surface, 0, 0, nullptr, -1, -1, 1, 1);
    DDFreeDib(&dib);
    return surface;
}
