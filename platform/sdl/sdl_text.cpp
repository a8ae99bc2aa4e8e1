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
#include <unordered_map>
#include <vector>

#include "platform/common/backend.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {

// A glyph as TextOut draws it, rendered once and kept with its font: the outline of a text draws
// every line many times over, and each time the same bitmap goes to a new place.
struct RenderedGlyph {
    bool drawn = false;             // the bitmap holds coverage to blend
    int32_t left = 0, top = 0;      // bitmap offset from the pen and above the baseline
    int32_t width = 0, height = 0;  // of the coverage, whose rows are `width` bytes apart
    int32_t advance = 0;            // whole pixels to the next pen position
    std::vector<uint8_t> coverage;  // 0 nothing .. 255 full
};

struct Font {
    FT_Face face = nullptr;
    int32_t cellHeight = 0;  // pixels from the top of the cell to its bottom
    int32_t ascent = 0;      // pixels from the top of the cell to the baseline
    std::unordered_map<char32_t, RenderedGlyph> rendered;  // missing: not rendered yet
    std::unordered_map<char32_t, int32_t> advances;         // measured advances
    std::unordered_map<std::string, std::u32string> decoded;  // Shift-JIS runs already decoded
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

// The system's font configuration and its fonts, loaded as the library's own loader loads them,
// less its last step: that one also reads every configuration template that is not in use
// (about 40 % of the loader's work), only to be able to list them; no rule of theirs is applied.
// A configuration that is missing, does not load or names no cache folder goes to the library's
// own loader, which has a fallback for each (a configuration that does not parse then has its
// complaints written twice).
FcConfig* LoadFontConfiguration() {
    FcConfig* config = FcConfigCreate();
    FcChar8* file = config != nullptr ? FcConfigGetFilename(config, nullptr) : nullptr;
    const bool found = file != nullptr;
    if (file != nullptr) FcStrFree(file);
    if (found && FcConfigParseAndLoad(config, nullptr, FcTrue)) {
        FcStrList* caches = FcConfigGetCacheDirs(config);
        const bool cached = caches != nullptr && FcStrListNext(caches) != nullptr;
        if (caches != nullptr) FcStrListDone(caches);
        if (cached && FcConfigBuildFonts(config)) return config;
    }
    if (config != nullptr) FcConfigDestroy(config);
    return FcInitLoadConfigAndFonts();
}

// FreeType and the font configuration, made on first use and given back at program exit.
struct TextLibraries {
    FT_Library freetype = nullptr;
    FcConfig* fonts = nullptr;
    TextLibraries() {
        if (FT_Init_FreeType(&freetype) != 0) freetype = nullptr;
        fonts = LoadFontConfiguration();
        if (fonts != nullptr) {
            FcConfigParseAndLoadFromMemory(fonts, reinterpret_cast<const FcChar8*>(kGothicAlias), FcTrue);
        }
    }
    ~TextLibraries() {
        if (fonts != nullptr) FcConfigDestroy(fonts);
        // (A Wayland window's title bar drew its text through the same library, whose caches
        // that drawing still holds: the library is left as it is.)
        if (!sdl::FontLibrarySharedWithFrames()) FcFini();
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

const RenderedGlyph* RenderedOf(Font* font, char32_t c);

// A character's advance. A text is measured before it is drawn, so the glyph is loaded once for
// both: rendered now, its bitmap kept for the drawing (the advance is the same either way).
int32_t AdvanceOf(Font* font, char32_t c) {
    auto known = font->advances.find(c);
    if (known != font->advances.end()) return known->second;
    int32_t advance = 0;
    if (const RenderedGlyph* glyph = RenderedOf(font, c)) {
        advance = glyph->advance;
    } else if (FT_Load_Char(font->face, c, FT_LOAD_DEFAULT) == 0) {
        advance = static_cast<int32_t>((font->face->glyph->advance.x + 32) >> 6);
    }
    font->advances.emplace(c, advance);
    return advance;
}

// The characters of `length` Shift-JIS bytes, decoded once per font and run of bytes.
const std::u32string& Decoded(Font* font, const char* text, int32_t length) {
    std::string bytes(text, static_cast<size_t>(length));
    auto known = font->decoded.find(bytes);
    if (known != font->decoded.end()) return known->second;
    std::u32string characters = detail::ShiftJisToUtf32(text, static_cast<size_t>(length));
    return font->decoded.emplace(std::move(bytes), std::move(characters)).first->second;
}

// The glyph of `c` rendered by FreeType, or null when the face cannot load it.
const RenderedGlyph* RenderedOf(Font* font, char32_t c) {
    auto known = font->rendered.find(c);
    if (known != font->rendered.end()) return known->second.advance < 0 ? nullptr : &known->second;
    RenderedGlyph glyph;
    if (FT_Load_Char(font->face, c, FT_LOAD_RENDER) != 0) {
        glyph.advance = -1;  // remembered as unloadable
        font->rendered.emplace(c, std::move(glyph));
        return nullptr;
    }
    FT_GlyphSlot slot = font->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int32_t w = static_cast<int32_t>(bitmap.width), h = static_cast<int32_t>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY, mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (w > 0 && h > 0 && bitmap.pitch > 0 && (gray || mono)) {
        glyph.drawn = true;
        glyph.width = w;
        glyph.height = h;
        glyph.coverage.assign(static_cast<size_t>(w) * h, 0);
        for (int32_t row = 0; row < h; ++row) {
            const uint8_t* source = bitmap.buffer + static_cast<size_t>(row) * bitmap.pitch;
            uint8_t* target = glyph.coverage.data() + static_cast<size_t>(row) * w;
            for (int32_t col = 0; col < w; ++col) {
                // Embedded one-bit bitmaps have full coverage where a bit is set.
                target[col] = gray ? source[col] : ((source[col / 8] & (0x80 >> (col % 8))) ? 255 : 0);
            }
        }
    }
    return &font->rendered.emplace(c, std::move(glyph)).first->second;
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
    for (char32_t c : Decoded(dc->font, text, length)) total += AdvanceOf(dc->font, c);
    *width = total;
    *height = dc->font->cellHeight;
    return true;
}

bool TextOut(DeviceContext* dc, int32_t x, int32_t y, const char* text, int32_t length) {
    if (dc == nullptr || dc->font == nullptr || dc->surface == nullptr || length < 0) return false;
    Font* font = dc->font;
    if (dc->backgroundMode == OPAQUE) {
        int32_t width = 0, height = 0;
        GetTextExtentPoint32(dc, text, length, &width, &height);
        detail::FillTextBackground(dc->surface, Rect{x, y, x + width, y + height}, dc->backgroundColor);
    }
    int32_t pen = x;
    for (char32_t c : Decoded(font, text, length)) {
        const RenderedGlyph* glyph = RenderedOf(font, c);
        if (glyph == nullptr) continue;
        if (glyph->drawn) {
            detail::BlendCoverage(dc->surface, pen + glyph->left, y + font->ascent - glyph->top, glyph->coverage.data(),
                                  glyph->width, glyph->height, glyph->width, dc->textColor);
        }
        pen += glyph->advance;
    }
    return true;
}

}  // namespace platform
