// Message box layout: line breaks and wrapping of Shift-JIS text, the box's size, its button and
// its place on the screen, and the line each box writes on the error stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/box_layout.h"

using namespace platform;

namespace {

// Single bytes are 8 pixels wide, two-byte characters 16, as a fixed-pitch face would have them.
int32_t FixedPitch(const char* text, int32_t length) {
    int32_t width = 0;
    for (int32_t i = 0; i < length; ++i) {
        // Plain char may be signed, so without the cast a byte such as 0x82 could compare as a
        // negative number and never count as a lead byte.
        const auto byte = static_cast<uint8_t>(text[i]);
        // Bytes 0xA1 to 0xDF lie between the two ranges and so stay single, 8 pixels wide, as
        // half-width katakana are in Shift-JIS.
        const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
        // A lead byte that ends the measured range has no partner and counts as 8 pixels, so
        // nothing past length is read.
        if (lead && i + 1 < length) {
            width += 16;
            ++i;
        } else {
            width += 8;
        }
    }
    return width;
}

// n copies of the full-width character あ (0x82 0xA0).
std::string Kana(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\x82\xA0";
    return s;
}
const std::string kFullStop = "\x81\x42";  // 。
const std::string kComma = "\x81\x41";     // 、

std::vector<std::string> LinesOf(const std::string& text, const box::Layout& layout) {
    std::vector<std::string> lines;
    // start and length count bytes, not characters, so a break inside a two-byte character would
    // show up here as a torn string.
    for (const box::Line& line : layout.lines) lines.push_back(text.substr(line.start, line.length));
    return lines;
}

// Uses the default metrics. The wrapping cases count on a screen wide enough for the full wrap
// width, which their expectations put at 480 pixels: 30 full-width or 60 single-byte characters.
box::Layout Lay(const std::string& text, int32_t screenWidth = 1280, int32_t screenHeight = 1024) {
    return box::LayoutBox(text, FixedPitch, box::Metrics{}, screenWidth, screenHeight);
}

TEST(BoxLayoutTest, LinesBreakAtLineFeedsAndWrapAtTheWrapWidth) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    // Widths decide each case. "Error: " takes 56 pixels and 26 kana 416, together 472, and a 27th
    // would reach 488. The 56 letters, a blank and 8 more letters come to 520, so the line breaks
    // at the blank. A full stop as 31st character may not begin a line, so the 30th goes down with
    // it. The literal "\x83\x0A" "B" is split because B is a hex digit and would otherwise be read
    // as part of the escape.
    const std::vector<Case> cases = {
        {"empty text", "", {}},
        {"two lines", "AB\nC", {"AB", "C"}},
        {"a final line feed adds no line", "AB\n", {"AB"}},
        {"two line feeds leave an empty line", "A\n\nB", {"A", "", "B"}},
        {"a line feed after a lead byte is its second byte", "\x83\x0A" "B", {"\x83\x0A" "B"}},
        {"exactly the wrap width stays one line", Kana(30), {Kana(30)}},
        {"one character more wraps", Kana(31), {Kana(30), Kana(1)}},
        {"a long line wraps as often as it needs", Kana(65), {Kana(30), Kana(30), Kana(5)}},
        {"a closing mark takes the character before it down", Kana(30) + kFullStop, {Kana(29), Kana(1) + kFullStop}},
        {"a comma as well", Kana(30) + kComma + Kana(2), {Kana(29), Kana(1) + kComma + Kana(2)}},
        {"a closing mark that fits stays", Kana(29) + kFullStop + Kana(1), {Kana(29) + kFullStop, Kana(1)}},
        {"a Latin word is not split", std::string(56, 'a') + " bbbbbbbb", {std::string(56, 'a'), "bbbbbbbb"}},
        {"the blanks at a break are dropped", std::string(60, 'a') + "   b", {std::string(60, 'a'), "b"}},
        {"a word longer than a line breaks between letters", std::string(70, 'x'),
         {std::string(60, 'x'), std::string(10, 'x')}},
        {"Japanese after Latin breaks where it overflows", "Error: " + Kana(30), {"Error: " + Kana(26), Kana(4)}},
        {"each paragraph wraps on its own", Kana(31) + "\n" + Kana(2), {Kana(30), Kana(1), Kana(2)}},
    };
    for (const Case& c : cases) {
        const box::Layout layout = Lay(c.text);
        EXPECT_EQ(c.lines, LinesOf(c.text, layout)) << c.what;
        for (const box::Line& line : layout.lines) {
            // The stored width must be that of the kept text alone: with 60 letters and three
            // dropped blanks it is 480, not 504.
            EXPECT_EQ(FixedPitch(c.text.data() + line.start, line.length), line.width) << c.what;
            EXPECT_LE(line.width, box::Metrics{}.wrapWidth) << c.what;
        }
    }
}

TEST(BoxLayoutTest, ANarrowScreenWrapsShorter) {
    // 320 pixels of screen leave 256 for the text: 16 full-width characters.
    const box::Layout layout = Lay(Kana(20), 320, 240);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{Kana(16), Kana(4)}), LinesOf(Kana(20), layout));
    EXPECT_LE(layout.width, 320);
}

TEST(BoxLayoutTest, TheBoxFitsItsTextAndCentresItsButtonAndItself) {
    const box::Metrics m;
    // The longer first line, 320 pixels, sets the box's width, and the short second one only adds
    // height.
    const std::string text = Kana(20) + "\n" + Kana(3);
    const box::Layout layout = Lay(text);
    EXPECT_EQ(20 * 16 + 2 * m.margin, layout.width);
    // From top to bottom: margin, two text lines, gap, button, margin.
    EXPECT_EQ(m.margin + 2 * m.lineHeight + m.gap + m.buttonHeight + m.margin, layout.height);
    EXPECT_EQ(m.margin, layout.textX);
    EXPECT_EQ(m.margin, layout.textY);
    EXPECT_EQ(m.lineHeight, layout.lineHeight);
    EXPECT_EQ((layout.width - m.buttonWidth) / 2, layout.button.left);
    // right and bottom are exclusive edges, so their differences are the button's exact size.
    EXPECT_EQ(m.buttonWidth, layout.button.right - layout.button.left);
    EXPECT_EQ(layout.height - m.margin, layout.button.bottom);
    EXPECT_EQ(m.buttonHeight, layout.button.bottom - layout.button.top);
    EXPECT_EQ((1280 - layout.width) / 2, layout.x);
    EXPECT_EQ((1024 - layout.height) / 2, layout.y);
    // Text and button never overlap.
    EXPECT_LE(layout.textY + 2 * m.lineHeight, layout.button.top);
}

TEST(BoxLayoutTest, AShortOrEmptyTextGetsTheNarrowestBox) {
    const box::Metrics m;
    // Both texts, 0 and 8 pixels wide, stay below the minimum width, so the box no longer follows
    // its text.
    for (const std::string& text : {std::string(), std::string("!")}) {
        const box::Layout layout = Lay(text);
        EXPECT_EQ(m.minWidth, layout.width) << text;
        EXPECT_EQ((layout.width - m.buttonWidth) / 2, layout.button.left) << text;
    }
    const box::Layout empty = Lay("");
    // With no lines the gap above the button goes too, leaving just the button between two
    // margins.
    EXPECT_EQ(m.margin + m.buttonHeight + m.margin, empty.height);
}

TEST(BoxLayoutTest, ABoxTallerThanTheScreenStartsAtItsTop) {
    std::string text;
    for (int i = 0; i < 80; ++i) text += "line\n";
    const box::Layout layout = Lay(text, 640, 480);
    // The text ends in a line feed, which opens no 81st line.
    EXPECT_EQ(80u, layout.lines.size());
    // Centring a box taller than 480 pixels would give a negative y and push its first lines off
    // the screen, so y stops at 0, while x is still centred.
    EXPECT_EQ(0, layout.y);
    EXPECT_EQ((640 - layout.width) / 2, layout.x);
}

TEST(BoxLayoutTest, TheErrorStreamLineNamesTheTitleAndTheTextInUtf8) {
    struct Case {
        const char* text;
        const char* title;
        std::string line;
    };
    // Input is Shift-JIS and the expected lines are UTF-8. A null title becomes エラー, but an empty
    // one stays empty, and a null text reads as an empty one. In the third title 0x51 and 0x5B are
    // second bytes, though alone they would be the ASCII characters Q and [.
    const std::vector<Case> cases = {
        {"DDCreate Error", nullptr, "message box [エラー]: DDCreate Error"},
        {"\x89\xe6\x96\xca", "", "message box []: 画面"},                    // 画面, an empty title
        {"a\nb\n", "!", "message box [!]: a\\nb\\n"},                        // newlines as \n
        {"", "\x83\x51\x81\x5B\x83\x80", "message box [ゲーム]: "},          // a Shift-JIS title
        {nullptr, nullptr, "message box [エラー]: "},
    };
    for (const Case& c : cases) EXPECT_EQ(c.line, box::LogLine(c.text, c.title));
    EXPECT_EQ("エラー", box::TitleOf(nullptr));
    EXPECT_EQ("", box::TitleOf(""));
}

}  // namespace
