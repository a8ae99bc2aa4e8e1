// Text surfaces: multi-line Shift-JIS text with an outline, rendered once into a surface whose
// background colour is its colour key.
#pragma once

#include "engine/display/context.h"

constexpr int32_t DD_TEXT_MAX_LINES = 64;

struct TextItem {
    const char* text;  // Shift-JIS, 0-terminated; lines separated by 0x0A
    uint32_t color;    // 0x00BBGGRR
    platform::Font* font;
};

struct TextLine {
    const char* text;  // start of the line inside its item's text
    uint32_t color;
    platform::Font* font;
    int32_t width;
    int32_t height;
    int32_t length;  // bytes, without the line break
    int32_t offsetX;
};

struct TextLayout {
    int32_t lineCount;
    TextLine lines[DD_TEXT_MAX_LINES];
    int32_t maxWidth;
    int32_t totalHeight;
    int32_t outlineWidth;
    uint32_t outlineColor;
};

platform::Font* DDCreateFont(DDContext* context, const char* faceName, int32_t height, int32_t weight,
                             int32_t escapement, int32_t italic, int32_t underline, int32_t strikeOut);
DDSurface* DDCreateTextSurface(DDContext* context, const char* text, uint32_t color, platform::Font* font,
                               int32_t outlineWidth, uint32_t outlineColor, int32_t systemMemory,
                               uint32_t backgroundColor);
DDSurface* DDCreateTextItemsSurface(DDContext* context, int32_t count, const TextItem* items, int32_t centre,
                                    int32_t outlineWidth, uint32_t outlineColor, int32_t systemMemory,
                                    uint32_t backgroundColor);
const char* DDNextTextLine(const char* text, int32_t* length);
int32_t DDLayoutText(TextLayout* layout, int32_t count, const TextItem* items, int32_t centre,
                     int32_t outlineWidth, uint32_t outlineColor);
int32_t DDGetTextSize(const TextLayout* layout, int32_t* width, int32_t* height);
DDSurface* DDCreateKeyedSurface(DDContext* context, int32_t width, int32_t height, int32_t systemMemory,
                                uint32_t color);
int32_t DDDrawText(DDSurface* surface, int32_t x, int32_t y, const TextLayout* layout);
