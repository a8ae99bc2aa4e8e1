// The real text rasteriser: faces found by name through fontconfig (with an alias that maps the
// game's Japanese gothic face onto an installed one), glyphs from FreeType, Shift-JIS decoded
// through iconv. Heights are character cells (ascent + descent), as the game's texts expect.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "platform/common/backend.h"

namespace platform {

struct Font {
    FT_Face face = nullptr;
    int32_t cellHeight = 0;  // pixels from the top of the cell to its bottom
    int32_t ascent = 0;      // pixels from the top of the cell to the baseline
};

namespace {

// Faces that stand for the Windows gothic face when it is not installed: free faces of the same
// design family first, then the Japanese gothic faces desktops commonly have.
const char kGothicAlias[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>MS Gothic</family>
    <prefer><family>IPAGothic</family><family>IPAexGothic</family><family>Noto Sans CJK JP</family>
    <family>Noto Sans JP</family><family>Source Han Sans JP</family><family>VL Gothic</family>
    <family>TakaoGothic</family><family>Takao Gothic</family><family>TakaoPGothic</family></prefer></alias>
  <alias binding="same"><family>MS ゴシック</family>
    <prefer><family>IPAGothic</family><family>IPAexGothic</family><family>Noto Sans CJK JP</family>
    <family>Noto Sans JP</family><family>Source Han Sans JP</family><family>VL Gothic</family>
    <family>TakaoGothic</family><family>Takao Gothic</family><family>TakaoPGothic</family></prefer></alias>
  <alias binding="same"><family>ＭＳ ゴシック</family>
    <prefer><family>IPAGothic</family><family>IPAexGothic</family><family>Noto Sans CJK JP</family>
    <family>Noto Sans JP</family><family>Source Han Sans JP</family><family>VL Gothic</family>
    <family>TakaoGothic</family><family>Takao Gothic</family><family>TakaoPGothic</family></prefer></alias>
</fontconfig>
)";

// FreeType and the font configuration, made on first use and given back at program exit.
struct TextLibraries {
    FT_Library freetype = nullptr;
    FcConfig* fonts = nullptr;
    TextLibraries() {
        if (FT_Init_FreeType(&freetype) != 0) freetype = nullptr;
        fonts = FcInitLoadConfigAndFonts();
        if (fonts != nullptr) {
            FcConfigParseAndLoadFromMemory(fonts, reinterpret_cast<const FcChar8*>(kGothicAlias), FcTrue);
        }
    }
    ~TextLibraries() {
        if (fonts != nullptr) FcConfigDestroy(fonts);
        FcFini();
        if (freetype != nullptr) FT_Done_FreeType(freetype);
    }
};

TextLibraries& Libraries() {
    static TextLibraries libraries;
    return libraries;
}

FT_Library Library() { return Libraries().freetype; }
FcConfig* FontConfig() { return Libraries().fonts; }

// A face without kana and kanji draws the game's texts as empty boxes or nothing: say once what
// is missing and what to install.
void WarnUnlessJapanese(FcPattern* match) {
    static bool warned = false;
    if (warned) return;
    FcCharSet* characters = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch && characters != nullptr &&
        FcCharSetHasChar(characters, 0x3042) && FcCharSetHasChar(characters, 0x753B)) {  // あ 画
        return;
    }
    warned = true;
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) != FcResultMatch || family == nullptr) {
        family = reinterpret_cast<FcChar8*>(const_cast<char*>("?"));
    }
    std::fprintf(stderr,
                 "kamorin: no Japanese font is installed; the texts are drawn with %s and may not show: "
                 "install the Debian package fonts-ipafont-gothic\n",
                 reinterpret_cast<const char*>(family));
}

// The file and face index fontconfig picks for a family name, preferring Japanese coverage.
bool FindFace(const std::string& family, int32_t weight, bool italic, std::string* file, int* index) {
    FcConfig* config = FontConfig();
    if (config == nullptr) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    if (weight > 0) FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    if (italic) FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (found) WarnUnlessJapanese(match);
    if (found) {
        *file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

// Sizes the face so that its cell (the Windows ascent plus descent) is `cell` pixels high.
void SizeForCell(Font* font, int32_t requested) {
    FT_Face face = font->face;
    double ascender = face->ascender, descender = -static_cast<double>(face->descender);
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->usWinAscent > 0) {
        ascender = os2->usWinAscent;
        descender = os2->usWinDescent;
    }
    double unitsPerCell = ascender + descender;
    if (unitsPerCell <= 0) unitsPerCell = face->units_per_EM ? face->units_per_EM : 1000;
    double upem = face->units_per_EM ? face->units_per_EM : unitsPerCell;
    double em;
    if (requested > 0) {
        font->cellHeight = requested;
        em = requested * upem / unitsPerCell;
    } else {
        // A negative height asks for the em itself; 0 asks for a default size.
        em = requested < 0 ? -requested : 16;
        font->cellHeight = static_cast<int32_t>(std::lround(em * unitsPerCell / upem));
    }
    font->ascent = static_cast<int32_t>(std::lround(font->cellHeight * ascender / unitsPerCell));
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
}

int32_t AdvanceOf(Font* font, char32_t c) {
    if (FT_Load_Char(font->face, c, FT_LOAD_DEFAULT) != 0) return 0;
    return static_cast<int32_t>((font->face->glyph->advance.x + 32) >> 6);
}

}  // namespace

Font* CreateFont(int32_t height, int32_t, int32_t, int32_t, int32_t weight, uint32_t italic, uint32_t, uint32_t,
                 uint32_t, const char* faceName) {
    // Escapement, underline and strike-out are accepted and not drawn: the game asks for none.
    if (Library() == nullptr) return nullptr;
    std::string family = faceName ? detail::ShiftJisToUtf8(faceName, std::char_traits<char>::length(faceName)) : "";
    std::string file;
    int index = 0;
    if (!FindFace(family, weight, italic == 1, &file, &index)) return nullptr;
    auto* font = new (std::nothrow) Font();
    if (font == nullptr) return nullptr;
    if (FT_New_Face(Library(), file.c_str(), index, &font->face) != 0) {
        delete font;
        return nullptr;
    }
    FT_Select_Charmap(font->face, FT_ENCODING_UNICODE);
    SizeForCell(font, height);
    return font;
}

void DeleteFont(Font* font) {
    if (font == nullptr) return;
    FT_Done_Face(font->face);
    delete font;
}

bool GetTextExtentPoint32(DeviceContext* dc, const char* text, int32_t length, int32_t* width, int32_t* height) {
    if (dc == nullptr || dc->font == nullptr || width == nullptr || height == nullptr || length < 0) return false;
    int32_t total = 0;
    for (char32_t c : detail::ShiftJisToUtf32(text, static_cast<size_t>(length))) total += AdvanceOf(dc->font, c);
    *width = total;
    *height = dc->font->cellHeight;
    return true;
}

bool TextOut(DeviceContext* dc, int32_t x, int32_t y, const char* text, int32_t length) {
    if (dc == nullptr || dc->font == nullptr || dc->surface == nullptr || length < 0) return false;
    Font* font = dc->font;
    std::u32string characters = detail::ShiftJisToUtf32(text, static_cast<size_t>(length));
    if (dc->backgroundMode == OPAQUE) {
        int32_t width = 0, height = 0;
        GetTextExtentPoint32(dc, text, length, &width, &height);
        detail::FillTextBackground(dc->surface, Rect{x, y, x + width, y + height}, dc->backgroundColor);
    }
    std::vector<uint8_t> expanded;
    int32_t pen = x;
    for (char32_t c : characters) {
        if (FT_Load_Char(font->face, c, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot glyph = font->face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const int32_t w = static_cast<int32_t>(bitmap.width), h = static_cast<int32_t>(bitmap.rows);
        if (w > 0 && h > 0) {
            const uint8_t* coverage = bitmap.buffer;
            int32_t pitch = bitmap.pitch;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // Embedded one-bit bitmaps: expand to full coverage.
                expanded.assign(static_cast<size_t>(w) * h, 0);
                for (int32_t row = 0; row < h; ++row)
                    for (int32_t col = 0; col < w; ++col)
                        if (bitmap.buffer[row * bitmap.pitch + col / 8] & (0x80 >> (col % 8)))
                            expanded[static_cast<size_t>(row) * w + col] = 255;
                coverage = expanded.data();
                pitch = w;
            }
            if (pitch > 0 && (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO)) {
                detail::BlendCoverage(dc->surface, pen + glyph->bitmap_left, y + font->ascent - glyph->bitmap_top,
                                      coverage, w, h, pitch, dc->textColor);
            }
        }
        pen += static_cast<int32_t>((glyph->advance.x + 32) >> 6);
    }
    return true;
}

}  // namespace platform
