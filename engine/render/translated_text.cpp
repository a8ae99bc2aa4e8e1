// Text surfaces in the player's language: the translation wrapped by measuring it with the font
// system, laid out and drawn as any text surface is.
#include "engine/render/translated_text.h"

namespace {

int32_t CharacterBytes(const char* text, int32_t at, int32_t end) {
    return platform::IsShiftJisLeadByte(static_cast<uint8_t>(text[at])) && at + 1 < end ? 2 : 1;
}

bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

// Appends the lines of one paragraph, [0, length) of `text`, each but the last ended by 0x0A.
template <typename Measure>
void WrapParagraph(const char* text, int32_t length, int32_t width, const Measure& measure, std::string* out) {
    int32_t start = 0;
    for (;;) {
        // The longest run of whole characters from `start` that fits; at least one character.
        int32_t at = start, lastBlank = -1;
        while (at < length) {
            const int32_t bytes = CharacterBytes(text, at, length);
            if (at > start && measure(text + start, at + bytes - start) > width) break;
            if (IsBlank(text[at])) lastBlank = at;
            at += bytes;
        }
        int32_t end = at;
        if (at < length && !IsBlank(text[at]) && lastBlank > start) end = lastBlank;  // the word goes down whole
        int32_t kept = end;
        while (kept > start && IsBlank(text[kept - 1])) --kept;
        out->append(text + start, static_cast<size_t>(kept - start));
        if (end >= length) return;
        out->push_back('\n');
        start = end;
        while (start < length && IsBlank(text[start])) ++start;
        if (start >= length) return;
    }
}

}  // namespace

std::string DDWrapText(const char* text, platform::Font* font, int32_t width) {
    std::string out;
    if (text == nullptr || text[0] == '\0') return out;
    platform::DeviceContext* screen = platform::GetScreenDC();
    platform::SelectFont(screen, font);
    auto measure = [screen](const char* s, int32_t n) {
        int32_t w = 0, h = 0;
        platform::GetTextExtentPoint32(screen, s, n, &w, &h);
        return w;
    };
    const char* paragraph = text;
    for (;;) {
        int32_t length = 0;
        const char* next = DDNextTextLine(paragraph, &length);
        WrapParagraph(paragraph, length, width, measure, &out);
        if (*next == '\0') break;
        out.push_back('\n');
        paragraph = next;
    }
    platform::ReleaseScreenDC(screen);
    return out;
}

DDSurface* DDCreateTranslatedTextSurface(DDContext* context, const char* text, uint32_t color, platform::Font* font,
                                         int32_t outlineWidth, uint32_t outlineColor, int32_t systemMemory,
                                         uint32_t backgroundColor) {
    const std::string translation = platform::TranslateShiftJis(text);
    if (text == nullptr || translation == text) {
        return DDCreateTextSurface(context, text, color, font, outlineWidth, outlineColor, systemMemory,
                                   backgroundColor);
    }
    // The size comes from the text itself, the lines from its translation.
    TextItem original{text, color, font};
    TextLayout layout;
    DDLayoutText(&layout, 1, &original, 0, outlineWidth, outlineColor);
    const int32_t width = layout.maxWidth + 2 * outlineWidth;
    const int32_t height = layout.totalHeight + 2 * outlineWidth;
    const std::string wrapped = DDWrapText(translation.c_str(), font, layout.maxWidth);
    TextItem item{wrapped.c_str(), color, font};
    DDLayoutText(&layout, 1, &item, 0, outlineWidth, outlineColor);
    DDSurface* surface = DDCreateKeyedSurface(context, width, height, systemMemory, backgroundColor);
    if (surface == nullptr) return nullptr;
    DDDrawText(surface, 0, 0, &layout);
    return surface;
}
