// Text surfaces: lines split by the Shift-JIS rule, measured by the font system, drawn with an
// outline made of (2w + 1)^2 offset passes into a keyed surface.
#include "engine/render/text_surface.h"

#include "engine/display/surfaces.h"
#include "engine/render/draw_queue.h"

// The escapement goes in twice, the second time as the orientation, so that the characters turn
// together with their baseline.
platform::Font* DDCreateFont(DDContext*, const char* faceName, int32_t height, int32_t weight, int32_t escapement,
                             int32_t italic, int32_t underline, int32_t strikeOut) {
    return platform::CreateFont(height, 0, escapement, escapement, weight, static_cast<uint32_t>(italic),
                                static_cast<uint32_t>(underline), static_cast<uint32_t>(strikeOut),
                                platform::SHIFTJIS_CHARSET, faceName);
}

// Sets length to the bytes before the line break and returns the start of the next line, or the
// terminator when the text is used up. For "AB\nC" the length is 2 and the result points at C.
const char* DDNextTextLine(const char* text, int32_t* length) {
    int32_t n = 0;
    const char* p = text;
    while (*p != '\0') {
        uint8_t byte = static_cast<uint8_t>(*p);
        if (byte == 0x0A) {
            *length = n;
            return p + 1;
        }
        // A double-byte character is stepped over whole, so its second byte is never tested as a
        // line break. A lead byte right before the terminator counts as a single byte, otherwise
        // the walk would run past the end of the text.
        if (platform::IsShiftJisLeadByte(byte) && p[1] != '\0') {
            n += 2;
            p += 2;
        } else {
            n += 1;
            p += 1;
        }
    }
    *length = n;
    return p;
}

// Flattens the items into one list of lines, then derives the block's size from it. The lines keep
// pointers into the items' texts and their fonts, so both must outlive the layout.
int32_t DDLayoutText(TextLayout* layout, int32_t count, const TextItem* items, int32_t centre, int32_t outlineWidth,
                     uint32_t outlineColor) {
    platform::DeviceContext* screen = platform::GetScreenDC();
    int32_t lines = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TextItem& item = items[i];
        // A null or empty item adds no line at all, whereas an empty line between two breaks
        // inside a text does take an entry.
        if (item.text == nullptr || item.text[0] == '\0') continue;
        const char* position = item.text;
        // Lines past the layout's capacity are left out rather than written past its end.
        while (lines < DD_TEXT_MAX_LINES) {
            TextLine& line = layout->lines[lines++];
            line.text = position;
            line.color = item.color;
            line.font = item.font;
            line.offsetX = 0;
            const char* next = DDNextTextLine(position, &line.length);
            // The extent is measured with the font currently selected, so this has to come before
            // the measuring call.
            platform::SelectFont(screen, item.font);
            line.width = 0;
            line.height = 0;
            platform::GetTextExtentPoint32(screen, line.text, line.length, &line.width, &line.height);
            position = next;
            // A break at the very end of a text therefore adds no empty line after it.
            if (*position == '\0') break;
        }
    }
    platform::ReleaseScreenDC(screen);
    layout->lineCount = lines;
    layout->outlineWidth = outlineWidth;
    layout->outlineColor = outlineColor;
    layout->maxWidth = 0;
    layout->totalHeight = 0;
    // The block is as wide as its widest line and as high as all lines together; the outline's
    // margin is not included.
    for (int32_t k = 0; k < lines; ++k) {
        if (layout->lines[k].width > layout->maxWidth) layout->maxWidth = layout->lines[k].width;
        layout->totalHeight += layout->lines[k].height;
    }
    // Only the value 1 centres. With a widest line of 101 pixels, a line of 60 is moved right by
    // 41 / 2 = 20.
    if (centre == 1) {
        for (int32_t k = 0; k < lines; ++k) layout->lines[k].offsetX = (layout->maxWidth - layout->lines[k].width) / 2;
    }
    return 1;
}

int32_t DDGetTextSize(const TextLayout* layout, int32_t* width, int32_t* height) {
    *width = layout->maxWidth;
    *height = layout->totalHeight;
    return 1;
}

DDSurface* DDCreateKeyedSurface(DDContext* context, int32_t width, int32_t height, int32_t systemMemory,
                                uint32_t color) {
    DDSurface* surface = DDCreateSurface(context, width, height, systemMemory, 0, 0);
    if (surface == nullptr) return nullptr;
    DDFillSurfaceRect(surface, color, nullptr, 100, 1);
    // The key is taken from a pixel of the filled surface, so the fill must come first. Anything
    // drawn later in that same colour becomes transparent too.
    DDSetColorKeyFromPixel(surface, 0, 0);
    return surface;
}

int32_t DDDrawText(DDSurface* surface, int32_t x, int32_t y, const TextLayout* layout) {
    platform::DeviceContext* dc = nullptr;
    DDGetSurfaceDC(surface, &dc, nullptr, nullptr, nullptr, nullptr);
    if (dc == nullptr) {  // nothing can be drawn without a device context; the lock is still given back
        DDReleaseSurfaceDC(surface);
        return 0;
    }
    // Without this, each TextOut would paint its background over the passes drawn before it.
    platform::SetBkMode(dc, platform::TRANSPARENT);
    const int32_t w = layout->outlineWidth;
    if (w != 0) {
        platform::SetTextColor(dc, layout->outlineColor);
        // With w = 2 the offsets run from 0 to 4, which makes 25 passes over the whole text.
        for (int32_t dy = 0; dy <= 2 * w; ++dy) {
            for (int32_t dx = 0; dx <= 2 * w; ++dx) {
                int32_t top = 0;
                for (int32_t k = 0; k < layout->lineCount; ++k) {
                    const TextLine& line = layout->lines[k];
                    platform::SelectFont(dc, line.font);
                    platform::TextOut(dc, x + dx + line.offsetX, y + dy + top, line.text, line.length);
                    top += line.height;
                }
            }
        }
        // The text itself goes in the middle of the passes, leaving w pixels of outline on each
        // side. It follows all outline passes, so no line's outline covers a neighbouring line's
        // face.
        x += w;
        y += w;
    }
    int32_t top = 0;
    for (int32_t k = 0; k < layout->lineCount; ++k) {
        const TextLine& line = layout->lines[k];
        platform::SetTextColor(dc, line.color);
        platform::SelectFont(dc, line.font);
        platform::TextOut(dc, x + line.offsetX, y + top, line.text, line.length);
        top += line.height;
    }
    DDReleaseSurfaceDC(surface);
    return 1;
}

DDSurface* DDCreateTextItemsSurface(DDContext* context, int32_t count, const TextItem* items, int32_t centre,
                                    int32_t outlineWidth, uint32_t outlineColor, int32_t systemMemory,
                                    uint32_t backgroundColor) {
    TextLayout layout;
    DDLayoutText(&layout, count, items, centre, outlineWidth, outlineColor);
    // The outline needs its width on both sides: 100 pixels of text with an outline of 2 need 104.
    int32_t width = layout.maxWidth + 2 * outlineWidth;
    int32_t height = layout.totalHeight + 2 * outlineWidth;
    DDSurface* surface = DDCreateKeyedSurface(context, width, height, systemMemory, backgroundColor);
    if (surface == nullptr) return nullptr;
    DDDrawText(surface, 0, 0, &layout);
    return surface;
}

DDSurface* DDCreateTextSurface(DDContext* context, const char* text, uint32_t color, platform::Font* font,
                               int32_t outlineWidth, uint32_t outlineColor, int32_t systemMemory,
                               uint32_t backgroundColor) {
    TextItem item{text, color, font};
    return DDCreateTextItemsSurface(context, 1, &item, 0, outlineWidth, outlineColor, systemMemory, backgroundColor);
}
