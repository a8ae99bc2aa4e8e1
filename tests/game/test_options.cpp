// The game's command line: every option in both spellings, missing and out-of-range values,
// unknown words, and what the first error leaves unread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/options.h"

namespace {

// One command line and everything reading it must give. The defaults are the result for no
// arguments, so a row names only what its words change, yet all the fields are compared and a side
// effect on an unnamed one fails too. Designated initialisers must follow the order of
// declaration, which is why .version stands before .mute whatever the order of the words.
struct Case {
    std::vector<const char*> args;  // after the program's name
    bool help = false, version = false, mute = false;
    // 0 means no scale was given; it lies outside the accepted 1 to 4, so a refused value, which
    // must leave 0 here, cannot pass for a chosen one.
    int32_t scale = 0;
    const char* picture = "";
    // Slot 2 is expected when none is named, and also after a refused one: "--slot 4" reports its
    // error and leaves 2.
    int32_t slot = 2;
    // Empty means the whole line was accepted. With an error, what was read before it still
    // counts: "--mute --scale 9 --version" expects mute set, scale 0 and version unset.
    const char* error = "";
};

// Puts a program name in front, as main receives it. No null pointer follows the last argument, so
// the count alone bounds the reading, and the array is gone on return; only the literals it
// pointed to live on.
GameOptions Parse(const std::vector<const char*>& args) {
    std::vector<const char*> argv{"kamorin"};
    argv.insert(argv.end(), args.begin(), args.end());
    return ParseGameOptions(static_cast<int>(argv.size()), argv.data());
}

std::string Joined(const std::vector<const char*>& args) {
    std::string s;
    // The separator is wrapped in std::string because two C strings cannot be joined with +.
    for (const char* a : args) s += std::string(s.empty() ? "" : " ") + a;
    return s.empty() ? "(none)" : s;
}

// Repeats are judged by kind: a second --scale replaces the first, while a second picture is an
// error and the first stays. A slot without a picture can be refused only once all words are read,
// since "--slot=3 b.png" is valid; hence "--slot 1" alone expects both slot 1 and the error.
TEST(GameOptionsTest, EachCommandLineReadsAsItSays) {
    const std::vector<Case> cases = {
        {.args = {}},
        {.args = {"--help"}, .help = true},
        {.args = {"-h"}, .help = true},
        {.args = {"--version"}, .version = true},
        {.args = {"--mute"}, .mute = true},
        {.args = {"--scale", "1"}, .scale = 1},
        {.args = {"--scale=4"}, .scale = 4},
        {.args = {"--picture", "cat.png"}, .picture = "cat.png"},
        {.args = {"--picture=my cat.jpg"}, .picture = "my cat.jpg"},
        {.args = {"--picture", "--mute"}, .picture = "--mute"},  // a value may look like an option
        {.args = {"--mute", "--scale", "2", "--picture", "a.bmp", "--version"},
         .version = true, .mute = true, .scale = 2, .picture = "a.bmp"},
        {.args = {"--scale", "3", "--scale", "2"}, .scale = 2},  // the last one counts
        // A file named alone is played as --picture plays it, on the slot --slot names.
        {.args = {"picture.png"}, .picture = "picture.png"},
        {.args = {"--mute", "my photo.jpg"}, .mute = true, .picture = "my photo.jpg"},
        {.args = {"--", "-dash.png"}, .picture = "-dash.png"},
        {.args = {"--picture", "a.png", "--slot", "1"}, .picture = "a.png", .slot = 1},
        {.args = {"--slot=3", "b.png"}, .picture = "b.png", .slot = 3},
        {.args = {"a.png", "b.png"}, .picture = "a.png", .error = "only one picture file can be played at a time"},
        {.args = {"--picture", "a.png", "b.png"}, .picture = "a.png",
         .error = "only one picture file can be played at a time"},
        {.args = {""}, .error = "an empty file name"},
        {.args = {"--slot", "1"}, .slot = 1, .error = "--slot goes with a picture file (--picture FILE, or FILE)"},
        {.args = {"a.png", "--slot", "0"}, .picture = "a.png", .error = "--slot takes a whole number from 1 to 3"},
        {.args = {"a.png", "--slot", "4"}, .picture = "a.png", .error = "--slot takes a whole number from 1 to 3"},
        {.args = {"a.png", "--slot"}, .picture = "a.png", .error = "--slot takes a whole number from 1 to 3"},
        // Values missing or out of range.
        {.args = {"--scale"}, .error = "--scale takes a whole number from 1 to 4"},
        {.args = {"--scale="}, .error = "--scale takes a whole number from 1 to 4"},
        {.args = {"--scale", "0"}, .error = "--scale takes a whole number from 1 to 4"},
        {.args = {"--scale", "5"}, .error = "--scale takes a whole number from 1 to 4"},
        {.args = {"--scale", "12"}, .error = "--scale takes a whole number from 1 to 4"},
        {.args = {"--scale", "-1"}, .error = "--scale takes a whole number from 1 to 4"},
        {.args = {"--scale=2x"}, .error = "--scale takes a whole number from 1 to 4"},
        {.args = {"--picture"}, .error = "--picture takes the name of a picture file"},
        {.args = {"--picture="}, .error = "--picture takes the name of a picture file"},
        {.args = {"--picture", ""}, .error = "--picture takes the name of a picture file"},
        // Words that are no option, and options glued to more letters.
        {.args = {"--bogus"}, .error = "unknown option '--bogus'"},
        {.args = {"-"}, .error = "unknown option '-'"},
        {.args = {"--helpme"}, .error = "unknown option '--helpme'"},
        {.args = {"--scale2"}, .error = "unknown option '--scale2'"},
        {.args = {"--mute=yes"}, .error = "unknown option '--mute=yes'"},
        {.args = {"-H"}, .error = "unknown option '-H'"},
        // The first error ends the reading: nothing after it is taken.
        {.args = {"--bogus", "--help"}, .error = "unknown option '--bogus'"},
        {.args = {"--mute", "--scale", "9", "--version"}, .mute = true,
         .error = "--scale takes a whole number from 1 to 4"},
    };
    // Expectations, not assertions, so one failing row does not hide those after it; the joined
    // words tell which row failed.
    for (const Case& c : cases) {
        const GameOptions o = Parse(c.args);
        const std::string what = Joined(c.args);
        EXPECT_EQ(c.help, o.help) << what;
        EXPECT_EQ(c.version, o.version) << what;
        EXPECT_EQ(c.mute, o.mute) << what;
        EXPECT_EQ(c.scale, o.scale) << what;
        EXPECT_EQ(c.picture, o.picture) << what;
        EXPECT_EQ(c.slot, o.slot) << what;
        EXPECT_EQ(c.error, o.error) << what;
    }
}

// Kept apart because Case has no field for this option. It must match whole: neither a value glued
// on with = nor the shortened --normal may switch it on.
TEST(GameOptionsTest, NormalWindowIsAWordOfItsOwn) {
    struct WindowCase {
        std::vector<const char*> args;
        bool normalWindow;
        const char* error;
    };
    const WindowCase cases[] = {
        {{}, false, ""},
        {{"--normal-window"}, true, ""},
        {{"--mute", "--normal-window", "--scale", "2"}, true, ""},
        {{"--normal-window=yes"}, false, "unknown option '--normal-window=yes'"},
        {{"--normal"}, false, "unknown option '--normal'"},
    };
    for (const WindowCase& c : cases) {
        const GameOptions o = Parse(c.args);
        EXPECT_EQ(c.normalWindow, o.normalWindow) << Joined(c.args);
        EXPECT_EQ(c.error, o.error) << Joined(c.args);
    }
}

TEST(GameOptionsTest, TheUsageNamesEveryOptionAndTheVersionIsTheProjects) {
    const std::string usage = GameUsage();
    // Position 0, not merely found: the text must open with this line.
    EXPECT_EQ(0u, usage.find("Usage: kamorin"));
    // The comma in "-h," matters, since a bare "-h" is also found inside "--help". Likewise the
    // spaces around R below keep the R of "Return" from matching.
    for (const char* option :
         {"--picture", "--slot", "--scale", "--mute", "--normal-window", "--help", "-h,", "--version", "FILE"})
        EXPECT_NE(std::string::npos, usage.find(option)) << option;
    // Every key the game knows.
    for (const char* key : {"1, 2, 3", "Return, Space", "arrow keys", "Backspace, Ctrl+Z", "Ctrl+Y, Ctrl+Shift+Z",
                            "  R ", "Escape", "F11"})
        EXPECT_NE(std::string::npos, usage.find(key)) << key;
    EXPECT_EQ('\n', usage.back());
    // Compares characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(KAMORIN_VERSION, GameVersion());
}

}  // namespace
