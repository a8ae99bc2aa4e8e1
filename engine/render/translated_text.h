// Text surfaces in the player's language: a text's translation wrapped to the width of the text
// itself and drawn into a surface of the text's own size, so that nothing around it moves.
#pragma once

#include <string>

#include "engine/render/text_surface.h"

// The Shift-JIS `text` broken into lines no wider than `width` pixels in `font`, joined by 0x0A.
// Each paragraph (ended by 0x0A) breaks after the last blank that keeps a line inside, or between
// two characters where a word alone is wider; the blanks at a break are left out.
std::string DDWrapText(const char* text, platform::Font* font, int32_t width);

// DDCreateTextSurface with the text in the player's language. A text the language has a
// translation of gets the surface the text itself would get, of the same size, with the
// translation wrapped to the text's widest line and drawn with the same colours and outline;
// lines below the surface's bottom are cut off. Without a translation this is DDCreateTextSurface.
DDSurface* DDCreateTranslatedTextSurface(DDContext* context, const char* text, uint32_t color, platform::Font* font,
                                         int32_t outlineWidth, uint32_t outlineColor, int32_t systemMemory,
                                         uint32_t backgroundColor);
