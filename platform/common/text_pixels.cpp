// Writing glyph coverage and text backgrounds into off-screen surfaces of either depth.
#include <algorithm>

#include "platform/common/backend.h"
#include "platform/common/pixels.h"

namespace platform::detail {
namespace {

Rgb FromColorRef(uint32_t color) { return Rgb{color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF}; }

Rgb ReadRgb(const uint8_t* p, uint32_t bits) { return PixelToRgb(ReadPixel(p, 0, bits), bits); }
void WriteRgb(uint8_t* p, uint32_t bits, Rgb c) { WritePixel(p, 0, bits, RgbToPixel(c, bits)); }

bool Writable(const Surface* surface) {
    return surface != nullptr && !surface->primary && (surface->bitsPerPixel == 16 || surface->bitsPerPixel == 32) &&
           !surface->pixels.empty();
}

}  // namespace

void BlendCoverage(Surface* surface, int32_t x, int32_t y, const uint8_t* coverage, int32_t width, int32_t height,
                   int32_t pitch, uint32_t color) {
    if (!Writable(surface) || coverage == nullptr) return;
    const uint32_t bytes = surface->bitsPerPixel / 8;
    const Rgb ink = FromColorRef(color);
    const int32_t w = static_cast<int32_t>(surface->width), h = static_cast<int32_t>(surface->height);
    for (int32_t row = std::max(0, -y); row < height && y + row < h; ++row) {
        uint8_t* line = surface->pixels.data() + static_cast<size_t>(y + row) * surface->pitch;
        for (int32_t col = std::max(0, -x); col < width && x + col < w; ++col) {
            uint32_t a = coverage[static_cast<size_t>(row) * pitch + col];
            if (a == 0) continue;
            uint8_t* p = line + static_cast<size_t>(x + col) * bytes;
            if (a == 255) {
                WriteRgb(p, surface->bitsPerPixel, ink);
                continue;
            }
            Rgb old = ReadRgb(p, surface->bitsPerPixel);
            Rgb mixed{(ink.r * a + old.r * (255 - a) + 127) / 255, (ink.g * a + old.g * (255 - a) + 127) / 255,
                      (ink.b * a + old.b * (255 - a) + 127) / 255};
            WriteRgb(p, surface->bitsPerPixel, mixed);
        }
    }
}

void FillTextBackground(Surface* surface, Rect rect, uint32_t color) {
    if (!Writable(surface)) return;
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, static_cast<int32_t>(surface->width));
    rect.bottom = std::min(rect.bottom, static_cast<int32_t>(surface->height));
    const uint32_t bytes = surface->bitsPerPixel / 8;
    for (int32_t yy = rect.top; yy < rect.bottom; ++yy) {
        uint8_t* line = surface->pixels.data() + static_cast<size_t>(yy) * surface->pitch;
        for (int32_t xx = rect.left; xx < rect.right; ++xx) WriteRgb(line + xx * bytes, surface->bitsPerPixel, FromColorRef(color));
    }
}

}  // namespace platform::detail
