// The headless text rasteriser: every character is a solid box inside its cell, half a cell wide
// for one-byte characters and a full cell for two-byte ones, so tests can predict every pixel.
#include <new>
#include <vector>

#include "platform/common/backend.h"

namespace platform {

struct Font {
    int32_t height;
};

namespace {

// Advance of the character at text[i] and its byte count; a lead byte at the end counts as one.
int32_t Advance(const Font* font, const char* text, int32_t length, int32_t i, int32_t* bytes) {
    uint8_t byte = static_cast<uint8_t>(text[i]);
    if (IsShiftJisLeadByte(byte) && i + 1 < length) {
        *bytes = 2;
        return font->height;
    }
    *bytes = 1;
    return font->height / 2;
}

bool IsBlank(const char* text, int32_t i, int32_t bytes) {
    uint8_t first = static_cast<uint8_t>(text[i]);
    if (bytes == 1) return first == 0x20;
    return first == 0x81 && static_cast<uint8_t>(text[i + 1]) == 0x40;  // the full-width space
}

}  // namespace

Font* CreateFont(int32_t height, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                 const char* faceName) {
    if (faceName == nullptr) return nullptr;
    return new (std::nothrow) Font{height < 0 ? -height : (height == 0 ? 16 : height)};
}

void DeleteFont(Font* font) { delete font; }

bool GetTextExtentPoint32(DeviceContext* dc, const char* text, int32_t length, int32_t* width, int32_t* height) {
    if (dc == nullptr || dc->font == nullptr || width == nullptr || height == nullptr) return false;
    int32_t total = 0;
    for (int32_t i = 0, bytes = 0; i < length; i += bytes) total += Advance(dc->font, text, length, i, &bytes);
    *width = total;
    *height = dc->font->height;
    return true;
}

bool TextOut(DeviceContext* dc, int32_t x, int32_t y, const char* text, int32_t length) {
    if (dc == nullptr || dc->font == nullptr || dc->surface == nullptr) return false;
    const int32_t h = dc->font->height;
    int32_t width = 0, height = 0;
    GetTextExtentPoint32(dc, text, length, &width, &height);
    if (dc->backgroundMode == OPAQUE) detail::FillTextBackground(dc->surface, Rect{x, y, x + width, y + h}, dc->backgroundColor);
    int32_t pen = x;
    for (int32_t i = 0, bytes = 0; i < length; i += bytes) {
        int32_t advance = Advance(dc->font, text, length, i, &bytes);
        int32_t boxWidth = advance - 2, boxHeight = h - 4;
        if (!IsBlank(text, i, bytes) && boxWidth > 0 && boxHeight > 0) {
            std::vector<uint8_t> box(static_cast<size_t>(boxWidth) * boxHeight, 255);
            detail::BlendCoverage(dc->surface, pen + 1, y + 2, box.data(), boxWidth, boxHeight, boxWidth, dc->textColor);
        }
        pen += advance;
    }
    return true;
}

}  // namespace platform
