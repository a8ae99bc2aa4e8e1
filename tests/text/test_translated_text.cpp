// Text in the player's language: translations wrapped to a width by measuring them, and the
// instruction text's surface, which keeps its size and outline in English and is the very same
// surface under the program's own locales. The headless rasteriser draws every character as a
// solid box inset (1, 2) in its cell, half a cell wide for one-byte characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "engine/render/translated_text.h"
#include "engine/texts.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::UseBuildTranslations;
using testing_support::WhyNoLocale;

// The game's instruction text: its face at height 24, outline 2 in black, its colours.
constexpr uint32_t kColor = 0xA8B6FA;
constexpr uint32_t kBackground = 0x000808;
constexpr uint32_t kTextPixel = 0xFAB6A8, kBackgroundPixel = 0x080800, kOutlinePixel = 0;
constexpr int32_t kOutline = 2;
constexpr int32_t kHeight = 24;

class TranslatedTextTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        platform::headless::SetScreen(1280, 1024, 32);
        ASSERT_NE(DDCreate(context.get()), nullptr);
        font = DDCreateFont(context.get(), kTextFontFace, kHeight, 400, 0, 0, 0, 0);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        platform::DeleteFont(font);
        EngineFixture::TearDown();
    }
    DDSurface* Instructions() {
        DDSurface* surface = DDCreateTranslatedTextSurface(context.get(), kTextInstructions, kColor, font, kOutline, 0,
                                                           1, kBackground);
        surfaces.push_back(surface);
        return surface;
    }
    // The surface's pixels, row after row (its padding left out), colour words without alpha.
    static std::vector<uint32_t> Pixels(DDSurface* surface) {
        std::vector<uint32_t> out;
        const auto* pixels =
            static_cast<const uint32_t*>(DDGetSurfaceDC(surface, nullptr, nullptr, nullptr, nullptr, nullptr));
        if (pixels == nullptr) return out;
        for (int32_t y = 0; y < surface->height; ++y) {
            for (int32_t x = 0; x < surface->width; ++x) out.push_back(pixels[y * DDStride32(surface->width) + x] & 0xFFFFFF);
        }
        DDReleaseSurfaceDC(surface);
        return out;
    }
    platform::Font* font = nullptr;
    std::vector<DDSurface*> surfaces;
};

TEST_F(TranslatedTextTest, WrapsAtBlanksOrBetweenCharactersWithinTheWidth) {
    struct Case {
        std::string text;
        int32_t width;  // one-byte characters are 12 pixels wide, two-byte ones 24
        std::string lines;
    };
    const std::vector<Case> cases = {
        {"aaa bbb ccc", 84, "aaa bbb\nccc"},
        {"aaa bbb ccc", 83, "aaa\nbbb\nccc"},
        {"aaa bbb", 84, "aaa bbb"},                  // exactly as wide as the width: one line
        {"aa  bb", 36, "aa\nbb"},                    // the blanks at a break are left out
        {"abcdefghij", 48, "abcd\nefgh\nij"},        // a word wider than the width breaks anywhere
        {"ab cdefghij", 48, "ab\ncdef\nghij"},
        {"ab\n\ncd", 100, "ab\n\ncd"},               // paragraphs and empty lines are kept
        {"ab\n", 100, "ab"},                         // a final break adds no line
        {"a b", 1, "a\nb"},                          // one character still makes a line
        {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6", 48, "\x82\xa0\x82\xa2\n\x82\xa4\x82\xa6"},  // あいうえ
        {"a\x82\xa0" "b", 36, "a\x82\xa0\nb"},       // a two-byte character is never cut in two
        {"", 100, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DDWrapText(c.text.c_str(), font, c.width), c.lines) << "'" << c.text << "' in " << c.width;
    }
}

TEST_F(TranslatedTextTest, InstructionsAreTheSameSurfaceUnderTheProgramsOwnLocales) {
    DDSurface* plain = DDCreateTextSurface(context.get(), kTextInstructions, kColor, font, kOutline, 0, 1, kBackground);
    surfaces.push_back(plain);
    ASSERT_NE(plain, nullptr);
    std::string missing;
    for (const char* locale : {"C", "POSIX", "ja_JP.UTF-8"}) {
        if (!UseBuildTranslations(locale)) {
            missing += locale;
            continue;
        }
        DDSurface* surface = Instructions();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->width, plain->width);
        EXPECT_EQ(surface->height, plain->height);
        EXPECT_EQ(Pixels(surface), Pixels(plain)) << locale;
    }
    if (!missing.empty()) GTEST_SKIP() << WhyNoLocale(missing.c_str()) << " (the other locales passed)";
}

TEST_F(TranslatedTextTest, EnglishInstructionsKeepTheSurfaceAndTheOutline) {
    DDSurface* japanese = DDCreateTextSurface(context.get(), kTextInstructions, kColor, font, kOutline, 0, 1, kBackground);
    surfaces.push_back(japanese);
    ASSERT_NE(japanese, nullptr);
    if (!UseBuildTranslations("en_US.UTF-8")) GTEST_SKIP() << WhyNoLocale("en_US.UTF-8");
    DDSurface* english = Instructions();
    ASSERT_NE(english, nullptr);
    ASSERT_EQ(english->width, japanese->width);
    ASSERT_EQ(english->height, japanese->height);

    // The widest Japanese line, 19 full-width characters, is the width every English line fits in.
    const int32_t textWidth = english->width - 2 * kOutline, textHeight = english->height - 2 * kOutline;
    EXPECT_EQ(textWidth, 19 * kHeight);
    const std::string wrapped = DDWrapText(platform::TranslateShiftJis(kTextInstructions).c_str(), font, textWidth);
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t end = wrapped.find('\n', start);
        lines.push_back(wrapped.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    ASSERT_EQ(lines[0], "Click one of the three pictures above!");
    ASSERT_LE(static_cast<int32_t>(lines.size()) * kHeight, textHeight) << wrapped;

    const std::vector<uint32_t> pixels = Pixels(english);
    auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * english->width + x]; };
    int32_t inkRight = 0, inkBottom = 0;
    for (int32_t y = 0; y < english->height; ++y) {
        for (int32_t x = 0; x < english->width; ++x) {
            if (at(x, y) != kBackgroundPixel) {
                inkRight = std::max(inkRight, x);
                inkBottom = std::max(inkBottom, y);
            }
        }
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        const int32_t top = kOutline + static_cast<int32_t>(k) * kHeight;
        int32_t pen = kOutline;
        for (char c : lines[k]) {
            // Each character's box in the text colour, the outline (drawn 2 pixels further out) around it.
            if (c != ' ') {
                EXPECT_EQ(at(pen + 1, top + 2), kTextPixel) << "line " << k << " '" << c << "'";
                EXPECT_EQ(at(pen - 1, top + 2), kOutlinePixel) << "the outline left of line " << k << " '" << c << "'";
            }
            pen += kHeight / 2;
        }
        EXPECT_LE(pen, kOutline + textWidth) << "line " << k << " is wider than the text";
    }
    // Nothing is drawn past the last line and its outline.
    EXPECT_LT(inkBottom, kOutline + static_cast<int32_t>(lines.size()) * kHeight + kOutline);
    EXPECT_LT(inkRight, english->width);
    EXPECT_NE(Pixels(english), Pixels(japanese));
}

TEST_F(TranslatedTextTest, EveryLanguagesRulesFitTheInstructionSurface) {
    // Each translation the build makes, chosen with LANGUAGE under a locale of a language, wrapped
    // in cells as wide as the Japanese face's (half a cell for each one-byte character).
    DDSurface* japanese = DDCreateTextSurface(context.get(), kTextInstructions, kColor, font, kOutline, 0, 1, kBackground);
    surfaces.push_back(japanese);
    ASSERT_NE(japanese, nullptr);
    if (!UseBuildTranslations("en_US.UTF-8")) GTEST_SKIP() << WhyNoLocale("en_US.UTF-8");
    const int32_t textWidth = japanese->width - 2 * kOutline, textHeight = japanese->height - 2 * kOutline;
    std::vector<std::string> languages;
    for (const auto& entry : std::filesystem::directory_iterator(KAMORIN_BUILD_DIR "/locale")) {
        languages.push_back(entry.path().filename().string());
    }
    ASSERT_NE(std::find(languages.begin(), languages.end(), "en"), languages.end());
    for (const std::string& language : languages) {
        // A change of locale makes the lookups forget what they found for the last language.
        testing_support::UseProgramTexts();
        ASSERT_TRUE(UseBuildTranslations("en_US.UTF-8"));
        ::setenv("LANGUAGE", language.c_str(), 1);
        const std::string wrapped = DDWrapText(platform::TranslateShiftJis(kTextInstructions).c_str(), font, textWidth);
        const auto lines = static_cast<int32_t>(std::count(wrapped.begin(), wrapped.end(), '\n')) + 1;
        EXPECT_LE(lines * kHeight, textHeight) << "the " << language << " rules need " << lines << " lines:\n" << wrapped;
        if (language == "ja") {
            EXPECT_EQ(platform::TranslateShiftJis(kTextInstructions), kTextInstructions);
        } else if (language == "en") {
            EXPECT_EQ(wrapped.rfind("Click one of the three pictures above!\n", 0), 0u) << wrapped;
        }
    }
    ::unsetenv("LANGUAGE");
}

}  // namespace
