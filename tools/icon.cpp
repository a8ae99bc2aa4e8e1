// Drawing the game's icon at any size, and writing it as an RGBA PNG.
#include "tools/icon.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;  // premultiplied, 0..1
};

// Whether (x, y) lies inside the rectangle [left, right) x [top, bottom) with corners rounded
// by `radius`.
bool InRoundedRect(double x, double y, double left, double top, double right, double bottom, double radius) {
    if (x < left || x >= right || y < top || y >= bottom) return false;
    const double cx = std::clamp(x, left + radius, right - radius);
    const double cy = std::clamp(y, top + radius, bottom - radius);
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= radius * radius;
}

// An opaque colour 0xRRGGBB: whatever lies under it is covered.
Rgba Opaque(uint32_t colour) {
    return Rgba{((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0, 1.0};
}

// The tint of the piece at (column, row): the salmon of the game's rules text at the top left,
// a pale blue at the bottom right.
uint32_t PieceColour(int column, int row) {
    const double t = (column + row) / 6.0;
    const auto mix = [t](int from, int to) { return static_cast<uint32_t>(std::lround(from + (to - from) * t)); };
    return (mix(250, 150) << 16) | (mix(182, 190) << 8) | mix(168, 245);
}

// The colour of the icon at a point in icon units (0..1 across).
Rgba Sample(double x, double y) {
    Rgba c;
    constexpr uint32_t kBoard = 0x26324A;
    if (!InRoundedRect(x, y, 0.0, 0.0, 1.0, 1.0, 0.18)) return c;
    c = Opaque(kBoard);
    constexpr double kInset = 0.11, kGap = 0.035;
    const double cell = (1.0 - 2 * kInset + kGap) / 4;
    // Only the piece whose cell holds the point can cover it.
    const int column = static_cast<int>(std::floor((x - kInset) / cell));
    const int row = static_cast<int>(std::floor((y - kInset) / cell));
    if (column < 0 || column > 3 || row < 0 || row > 3 || (column == 0 && row == 3)) return c;  // the gap
    const double left = kInset + column * cell, top = kInset + row * cell;
    if (InRoundedRect(x, y, left, top, left + cell - kGap, top + cell - kGap, cell * 0.16)) {
        c = Opaque(PieceColour(column, row));
    }
    return c;
}

}  // namespace

std::vector<uint32_t> DrawIcon(int32_t size) {
    std::vector<uint32_t> pixels;
    if (size <= 0) return pixels;
    pixels.resize(static_cast<size_t>(size) * size);
    constexpr int kSamples = 4;  // per axis, per pixel
    for (int32_t py = 0; py < size; ++py) {
        for (int32_t px = 0; px < size; ++px) {
            Rgba sum;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba s = Sample((px + (sx + 0.5) / kSamples) / size, (py + (sy + 0.5) / kSamples) / size);
                    sum.r += s.r;
                    sum.g += s.g;
                    sum.b += s.b;
                    sum.a += s.a;
                }
            }
            const double n = kSamples * kSamples;
            const double a = sum.a / n;
            uint32_t word = 0;
            if (a > 0) {
                const auto channel = [a, n](double v) { return static_cast<uint32_t>(std::lround(v / n / a * 255)); };
                word = (static_cast<uint32_t>(std::lround(a * 255)) << 24) | (channel(sum.r) << 16) |
                       (channel(sum.g) << 8) | channel(sum.b);
            }
            pixels[static_cast<size_t>(py) * size + px] = word;
        }
    }
    return pixels;
}

bool EncodeIconPng(const std::vector<uint32_t>& argb, int32_t size, std::vector<uint8_t>* bytes, std::string* error) {
    if (size <= 0 || argb.size() != static_cast<size_t>(size) * size) {
        *error = "the icon's pixels do not match its size";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba;
    rgba.reserve(argb.size() * 4);
    for (uint32_t word : argb) {
        rgba.push_back(static_cast<uint8_t>(word >> 16));
        rgba.push_back(static_cast<uint8_t>(word >> 8));
        rgba.push_back(static_cast<uint8_t>(word));
        rgba.push_back(static_cast<uint8_t>(word >> 24));
    }
    png_alloc_size_t length = 0;
    if (!png_image_write_to_memory(&image, nullptr, &length, 0, rgba.data(), 0, nullptr)) {
        *error = image.message;
        return false;
    }
    bytes->resize(length);
    if (!png_image_write_to_memory(&image, bytes->data(), &length, 0, rgba.data(), 0, nullptr)) {
        *error = image.message;
        return false;
    }
    bytes->resize(length);
    return true;
}
