// The player's language: the build's translations looked up under the C, POSIX, Japanese and
// English locales, the Shift-JIS texts coming back as Shift-JIS, no translation without installed
// ones, the message boxes and their default title, and the usage text and option errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/texts.h"
#include "game/options.h"
#include "platform/common/backend.h"
#include "platform/common/box_layout.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::UseBuildTranslations;
using testing_support::UseProgramTexts;
using testing_support::WhyNoLocale;

constexpr char kMuteLine[] = "  --mute          play no sound\n";

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override { platform::headless::Reset(); }
    void TearDown() override {
        UseProgramTexts();
        platform::headless::Reset();
    }
    // Chooses each locale of a table once; the ones this system cannot make are skipped.
    bool Choose(const std::string& locale) {
        if (UseBuildTranslations(locale.c_str())) return true;
        missing += " " + locale;
        return false;
    }
    void SkipIfAnyMissing() {
        if (!missing.empty()) GTEST_SKIP() << WhyNoLocale(missing.c_str()) << " (the other cases passed)";
    }
    std::string missing;
};

TEST(TranslationEncoding, TranslationsBecomeShiftJisWithAQuestionMarkForWhatItLacks) {
    struct Case {
        const char* utf8;
        const char* shiftJis;
    };
    const std::vector<Case> cases = {
        {"Error!", "Error!"},
        {"\\~", "\\~"},                                 // the backslash and tilde stay ASCII in code page 932
        {"エラー", "\x83\x47\x83\x89\x81\x5B"},
        {"Ünïcode €", "?n?code ?"},                       // one '?' for each character it has no code for
        {"ab\xC3", "ab?"},                                // a sequence cut off at the end
        {"a\x80" "b", "a?b"},                             // a byte that begins no character
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::detail::Utf8ToShiftJis(c.utf8), c.shiftJis) << c.utf8;
}

TEST_F(TranslationTest, EachLocaleReadsItsOwnTexts) {
    struct Case {
        const char* locale;
        const char* text;  // Shift-JIS for the system's texts, UTF-8 for the game's own
        bool shiftJis;
        const char* expected;
    };
    const std::vector<Case> cases = {
        // The program's own locales: every text as it is written.
        {"C", kTextRefreshRate, true, kTextRefreshRate},
        {"POSIX", kTextRefreshRate, true, kTextRefreshRate},
        {"C", kMuteLine, false, kMuteLine},
        {"C.UTF-8", kTextRefreshRate, true, kTextRefreshRate},
        // Japanese: the system's texts are already Japanese; the game's own get their translation.
        {"ja_JP.UTF-8", kTextRefreshRate, true, kTextRefreshRate},
        {"ja_JP.UTF-8", kTextInstructions, true, kTextInstructions},
        {"ja_JP.UTF-8", kMuteLine, false, "  --mute          効果音を鳴らさない\n"},
        {"ja_JP.UTF-8", "エラー", false, "エラー"},
        // English: the system's texts in English (as Shift-JIS, which ASCII is); the game's own as written.
        {"en_US.UTF-8", kTextRefreshRate, true, "Please set the screen's refresh rate to 60 Hz or higher!"},
        {"en_US.UTF-8", kTextNoSoundDevice, true, "No sound device is installed!\nRunning without sound effects!"},
        {"en_US.UTF-8", kMuteLine, false, kMuteLine},
        {"en_US.UTF-8", "エラー", false, "Error"},
        // A text the translations do not know stays as it is, in any language.
        {"en_US.UTF-8", "DDERR_SURFACELOST", true, "DDERR_SURFACELOST"},
        {"en_US.UTF-8", "not one of the game's texts", false, "not one of the game's texts"},
    };
    for (const Case& c : cases) {
        if (!Choose(c.locale)) continue;
        const std::string got = c.shiftJis ? platform::TranslateShiftJis(c.text) : platform::TranslateText(c.text);
        EXPECT_EQ(got, c.expected) << "locale " << c.locale;
    }
    SkipIfAnyMissing();
}

TEST_F(TranslationTest, AnUntranslatedTextIsTheCallersOwn) {
    // Under C the lookup is not even made: the caller's pointer comes back.
    ASSERT_TRUE(UseBuildTranslations("C"));
    EXPECT_EQ(platform::TranslateText(kMuteLine), kMuteLine);
    EXPECT_EQ(platform::TranslateText(""), std::string());
    EXPECT_EQ(platform::TranslateText(nullptr), nullptr);
    EXPECT_EQ(platform::TranslateShiftJis(nullptr), std::string());
}

TEST_F(TranslationTest, LanguageVariableDoesNotTranslateTheCLocales) {
    // LANGUAGE picks among the translations only under a locale of a language.
    ASSERT_TRUE(UseBuildTranslations("C.UTF-8"));
    ::setenv("LANGUAGE", "en", 1);
    EXPECT_EQ(platform::TranslateShiftJis(kTextRefreshRate), kTextRefreshRate);
    ::unsetenv("LANGUAGE");
}

TEST_F(TranslationTest, NoTranslationsInstalledMeansTheTextsAsWritten) {
    if (!UseBuildTranslations("en_US.UTF-8")) GTEST_SKIP() << WhyNoLocale("en_US.UTF-8");
    ASSERT_NE(platform::TranslateShiftJis(kTextRefreshRate), kTextRefreshRate);
    testing_support::TempDir elsewhere;
    for (const std::string& program : {std::string(), elsewhere.File("games/kamorin")}) {
        platform::headless::SetExecutablePath(program);
        EXPECT_EQ(platform::TranslateShiftJis(kTextRefreshRate), kTextRefreshRate) << "program at '" << program << "'";
    }
}

TEST_F(TranslationTest, TranslationsAreFoundWhereTheProgramIsInstalled) {
    if (!UseBuildTranslations("en_US.UTF-8")) GTEST_SKIP() << WhyNoLocale("en_US.UTF-8");
    std::ifstream built(KAMORIN_BUILD_DIR "/locale/en/LC_MESSAGES/kamorin.mo", std::ios::binary);
    const std::vector<uint8_t> catalog{std::istreambuf_iterator<char>(built), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(catalog.empty());
    struct Case {
        const char* program;
        std::vector<const char*> files;  // under the folder of the case
        bool english;
    };
    const std::vector<Case> cases = {
        {"usr/games/kamorin", {"usr/share/locale/en/LC_MESSAGES/kamorin.mo"}, true},
        {"usr/bin/kamorin", {"usr/share/locale/en/LC_MESSAGES/kamorin.mo"}, true},
        {"build/kamorin", {"build/locale/en/LC_MESSAGES/kamorin.mo"}, true},
        // A share/locale holding only other programs' translations is passed over.
        {"build/kamorin", {"share/locale/en/LC_MESSAGES/other.mo", "build/locale/en/LC_MESSAGES/kamorin.mo"}, true},
        {"usr/games/kamorin", {"usr/share/locale/en/LC_MESSAGES/other.mo"}, false},
        {"usr/games/kamorin", {}, false},
    };
    for (const Case& c : cases) {
        testing_support::TempDir root;
        for (const char* file : c.files) {
            std::filesystem::create_directories(std::filesystem::path(root.File(file)).parent_path());
            root.Write(file, catalog);
        }
        platform::headless::SetExecutablePath(root.File(c.program));
        const std::string got = platform::TranslateShiftJis(kTextRefreshRate);
        EXPECT_EQ(got != kTextRefreshRate, c.english) << c.program << " with " << c.files.size() << " files";
    }
}

TEST_F(TranslationTest, EverySystemTextHasItsEnglishAndKeepsItsJapanese) {
    const char* const texts[] = {
        kTextCounterUnavailable, kTextNoDirectDraw,   kTextDDCreateFailed,          kTextRefreshRate,
        kText256Colors,          kTextBitmapOpen,     kTextDibBitCount,             kTextDibAlphaOnly,
        kTextSoundOpen,          kTextStretchSourceRect, kTextNoSoundDevice,        kTextInstructions,
        kTextPictureSize,        kTextPlayerPictureUnreadable, kTextPlayerPictureNotSaved,
    };
    if (!Choose("en_US.UTF-8") || !Choose("ja_JP.UTF-8")) GTEST_SKIP() << WhyNoLocale(missing.c_str());
    for (const char* text : texts) {
        ASSERT_TRUE(UseBuildTranslations("en_US.UTF-8"));
        const std::string english = platform::TranslateShiftJis(text);
        EXPECT_NE(english, text) << "no English for a text (its Shift-JIS and the template's UTF-8 differ?)";
        for (char c : english) EXPECT_TRUE(c > 0 && c < 0x7F) << "not plain English: " << english;
        ASSERT_TRUE(UseBuildTranslations("ja_JP.UTF-8"));
        EXPECT_EQ(platform::TranslateShiftJis(text), text);
    }
}

TEST_F(TranslationTest, MessageBoxesShowTheirTextInThePlayersLanguage) {
    struct Case {
        const char* locale;
        const char* shown;
        const char* title;
    };
    const std::vector<Case> cases = {
        {"C", kTextNoSoundDevice, "エラー"},
        {"ja_JP.UTF-8", kTextNoSoundDevice, "エラー"},
        {"en_US.UTF-8", "No sound device is installed!\nRunning without sound effects!", "Error"},
    };
    for (const Case& c : cases) {
        if (!Choose(c.locale)) continue;
        platform::headless::MessageBoxes().clear();
        platform::MessageBox(kTextNoSoundDevice, nullptr);
        ASSERT_EQ(platform::headless::MessageBoxes().size(), 1u);
        const auto& box = platform::headless::MessageBoxes()[0];
        EXPECT_EQ(box.text, kTextNoSoundDevice) << "the text as the caller passed it, under " << c.locale;
        EXPECT_EQ(box.shown, c.shown) << c.locale;
        EXPECT_EQ(platform::box::TitleOf(nullptr), c.title) << c.locale;
        // A title the caller gives is a name, kept in every language.
        EXPECT_EQ(platform::box::TitleOf("DDCreate Error"), "DDCreate Error") << c.locale;
    }
    SkipIfAnyMissing();
}

TEST_F(TranslationTest, UsageAndOptionErrorsInThePlayersLanguage) {
    const char* const badArgs[] = {"kamorin", "--bogus"};
    for (const char* locale : {"C", "ja_JP.UTF-8"}) {
        if (!Choose(locale)) continue;
        const std::string usage = GameUsage();
        const std::string error = ParseGameOptions(2, badArgs).error;
        if (std::string(locale) == "C") {
            EXPECT_NE(usage.find(kMuteLine), std::string::npos) << usage;
            EXPECT_EQ(usage.rfind("Usage: kamorin [OPTION]... [FILE]\n", 0), 0u) << usage;
            EXPECT_EQ(error, "unknown option '--bogus'");
        } else {
            EXPECT_NE(usage.find("  --mute          効果音を鳴らさない\n"), std::string::npos) << usage;
            EXPECT_EQ(usage.find("play no sound"), std::string::npos) << usage;
            EXPECT_EQ(error, "'--bogus' というオプションはありません");
        }
    }
    SkipIfAnyMissing();
}

}  // namespace
