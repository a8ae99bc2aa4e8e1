// The layout of a message box drawn by the platform: its text wrapped into lines, the box's size,
// its OK button and its place on the screen, and the line the box writes on the error stream.
// Shared by both backends so that the layout is the same everywhere and testable without a display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::box {

// Colours of a box, 0x00BBGGRR like every text colour.
constexpr uint32_t kBackground = 0xF0F0F0;
constexpr uint32_t kText = 0x000000;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonBorder = 0x707070;
// The character cell of the box's font and of its button label.
constexpr int32_t kFontHeight = 16;

// The box's measures in pixels.
struct Metrics {
    int32_t lineHeight = kFontHeight + 4;  // from one line's top to the next one's
    int32_t wrapWidth = 480;               // the widest a line of text may be
    int32_t margin = 16;                   // around the text and below the button
    int32_t gap = 16;                      // between the text and the button
    int32_t buttonWidth = 88, buttonHeight = 26;
    int32_t minWidth = 160;                // the narrowest box
};

// One line of the laid-out text: `length` Shift-JIS bytes from `start`, `width` pixels wide.
struct Line {
    int32_t start = 0, length = 0, width = 0;
};

struct Layout {
    std::vector<Line> lines;
    int32_t width = 0, height = 0;  // the box's client area
    int32_t textX = 0, textY = 0;   // top-left of the first line; line k is lineHeight * k lower
    int32_t lineHeight = 0;
    Rect button{};                  // in client coordinates
    int32_t x = 0, y = 0;           // the client area's place, centred on the screen
};

// Advance width in pixels of `length` Shift-JIS bytes of `text`.
using Measure = std::function<int32_t(const char* text, int32_t length)>;

// Lays out the Shift-JIS `text` (lines separated by 0x0A). A line wider than the wrap width (or
// than the screen allows) breaks after the last blank that keeps it inside, else between two
// characters; a closing mark (、。！？ and the like) never begins a line.
Layout LayoutBox(const std::string& text, const Measure& measure, const Metrics& metrics, int32_t screenWidth,
                 int32_t screenHeight);

// The line a box writes when it opens: "message box [TITLE]: TEXT" in UTF-8, each newline of the
// text as the two characters \n. A null title (the caller passed none) reads as the default one.
std::string LogLine(const char* text, const char* title);

// The UTF-8 title a box shows: the caller's (converted from Shift-JIS), or the default one for null,
// in the player's language.
std::string TitleOf(const char* title);

}  // namespace platform::box
