// Reading the EXIF orientation tag and turning a picture the way it says.
#include "tools/orientation.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;

// Integers of the Exif block's TIFF structure, in its own byte order; reads past the end give 0.
struct TiffReader {
    const uint8_t* data;
    size_t size;
    bool littleEndian;

    uint32_t U16(size_t at) const {
        if (at > size || size - at < 2) return 0;
        return littleEndian ? data[at] | data[at + 1] << 8 : data[at] << 8 | data[at + 1];
    }
    uint32_t U32(size_t at) const {
        if (at > size || size - at < 4) return 0;
        return littleEndian ? U16(at) | U16(at + 2) << 16 : U16(at) << 16 | U16(at + 2);
    }
};

}  // namespace

int ExifOrientation(const uint8_t* block, size_t size) {
    static const uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (size < sizeof kExif || std::memcmp(block, kExif, sizeof kExif) != 0) return 0;
    const uint8_t* tiff = block + sizeof kExif;
    const size_t tiffSize = size - sizeof kExif;
    if (tiffSize < 8) return 1;
    TiffReader reader{tiff, tiffSize, true};
    if (tiff[0] == 'M' && tiff[1] == 'M') reader.littleEndian = false;
    else if (tiff[0] != 'I' || tiff[1] != 'I') return 1;
    if (reader.U16(2) != 42) return 1;
    // The first image file directory: a count, then 12-byte entries of tag, type, count, value.
    const size_t directory = reader.U32(4);
    const uint32_t entries = reader.U16(directory);
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + size_t{12} * i;
        if (entry + 12 > tiffSize) break;
        if (reader.U16(entry) != kOrientationTag) continue;
        if (reader.U16(entry + 2) != kTypeShort || reader.U32(entry + 4) < 1) return 1;
        const uint32_t value = reader.U16(entry + 8);  // a short lies at the start of the value field
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

bool ApplyOrientation(RgbImage* image, int orientation) {
    if (orientation < 2 || orientation > 8) return true;
    const int64_t w = image->width, h = image->height;
    const bool turned = orientation >= 5;  // the sides trade places
    const int64_t outW = turned ? h : w, outH = turned ? w : h;
    std::vector<uint8_t> out;
    try {
        out.resize(image->rgb.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int64_t y = 0; y < outH; ++y) {
        for (int64_t x = 0; x < outW; ++x) {
            int64_t sx = x, sy = y;  // the stored pixel shown at (x, y)
            switch (orientation) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x; sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y; sy = x; break;
                case 6: sx = y; sy = h - 1 - x; break;
                case 7: sx = w - 1 - y; sy = h - 1 - x; break;
                case 8: sx = w - 1 - y; sy = x; break;
            }
            std::memcpy(&out[static_cast<size_t>((y * outW + x) * 3)], &image->rgb[static_cast<size_t>((sy * w + sx) * 3)], 3);
        }
    }
    image->width = static_cast<int32_t>(outW);
    image->height = static_cast<int32_t>(outH);
    image->rgb = std::move(out);
    return true;
}
