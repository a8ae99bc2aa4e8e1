// Message box layout: wrapping the text, sizing the box, placing the button and the box.
#include "platform/common/box_layout.h"

#include <algorithm>
#include <cstring>

#include "platform/common/backend.h"

namespace platform::box {
namespace {

int32_t CharLength(const std::string& text, int32_t at, int32_t end) {
    return (IsShiftJisLeadByte(static_cast<uint8_t>(text[at])) && at + 1 < end) ? 2 : 1;
}

bool IsBlank(const std::string& text, int32_t at) { return text[at] == ' ' || text[at] == '\t'; }

// A byte of a Latin word: a word is never broken between two of these.
bool IsWordByte(const std::string& text, int32_t at) {
    const auto byte = static_cast<uint8_t>(text[at]);
    return byte > 0x20 && byte < 0x7F;
}

// Marks that close a phrase and so never begin a line.
bool IsClosingMark(const std::string& text, int32_t at, int32_t end) {
    const auto first = static_cast<uint8_t>(text[at]);
    if (CharLength(text, at, end) == 1) return std::strchr("!?,.:;)]}", first) != nullptr && first != 0;
    const auto second = static_cast<uint8_t>(text[at + 1]);
    if (first != 0x81) return false;
    switch (second) {
    case 0x41:  // 、
    case 0x42:  // 。
    case 0x43:  // ，
    case 0x44:  // ．
    case 0x46:  // ：
    case 0x47:  // ；
    case 0x48:  // ？
    case 0x49:  // ！
    case 0x5B:  // ー
    case 0x6A:  // ）
    case 0x6E:  // ］
    case 0x76:  // 」
    case 0x78:  // 』
        return true;
    default:
        return false;
    }
}

// Breaks one paragraph [begin, end) into lines no wider than `limit` (a single character wider
// than the limit still makes a line of its own).
void WrapParagraph(const std::string& text, int32_t begin, int32_t end, const Measure& measure, int32_t limit,
                   std::vector<Line>* lines) {
    if (begin == end) {
        lines->push_back(Line{begin, 0, 0});
        return;
    }
    int32_t pos = begin;
    while (pos < end) {
        const int32_t lineStart = pos;
        std::vector<int32_t> starts;  // where each character of the line begins
        int32_t at = pos;
        bool overflow = false;
        while (at < end) {
            const int32_t n = CharLength(text, at, end);
            if (at > lineStart && measure(text.data() + lineStart, at + n - lineStart) > limit) {
                overflow = true;
                break;
            }
            starts.push_back(at);
            at += n;
        }
        int32_t lineEnd = at, next = at;
        if (overflow) {
            if (IsBlank(text, at)) {
                lineEnd = at;
            } else if (IsWordByte(text, at) && IsWordByte(text, starts.back())) {
                // Inside a Latin word: the whole word goes to the next line if it can.
                size_t k = starts.size();
                while (k > 0 && IsWordByte(text, starts[k - 1])) --k;
                if (k > 0) lineEnd = next = starts[k];
            } else if (IsClosingMark(text, at, end) && starts.size() > 1) {
                // The character before the mark goes down with it.
                lineEnd = next = starts.back();
            }
        }
        while (lineEnd > lineStart && IsBlank(text, lineEnd - 1)) --lineEnd;
        const int32_t length = lineEnd - lineStart;
        lines->push_back(Line{lineStart, length, length > 0 ? measure(text.data() + lineStart, length) : 0});
        pos = next;
        if (overflow) {
            while (pos < end && IsBlank(text, pos)) ++pos;
        }
    }
}

}  // namespace

Layout LayoutBox(const std::string& text, const Measure& measure, const Metrics& metrics, int32_t screenWidth,
                 int32_t screenHeight) {
    Layout layout;
    layout.lineHeight = metrics.lineHeight;
    int32_t limit = metrics.wrapWidth;
    if (screenWidth > 0) limit = std::min(limit, screenWidth - 4 * metrics.margin);
    limit = std::max(limit, 1);

    // A final line break adds no empty line; two in a row leave one between them.
    const auto size = static_cast<int32_t>(std::strlen(text.c_str()));
    int32_t begin = 0;
    while (begin < size) {
        int32_t end = begin;
        while (end < size && text[end] != '\n') end += CharLength(text, end, size);
        end = std::min(end, size);
        WrapParagraph(text, begin, end, measure, limit, &layout.lines);
        begin = end + 1;
    }

    int32_t textWidth = 0;
    for (const Line& line : layout.lines) textWidth = std::max(textWidth, line.width);
    const auto count = static_cast<int32_t>(layout.lines.size());
    layout.width = std::max({metrics.minWidth, textWidth + 2 * metrics.margin, metrics.buttonWidth + 2 * metrics.margin});
    layout.height = metrics.margin + count * metrics.lineHeight + (count > 0 ? metrics.gap : 0) +
                    metrics.buttonHeight + metrics.margin;
    layout.textX = metrics.margin;
    layout.textY = metrics.margin;
    const int32_t buttonLeft = (layout.width - metrics.buttonWidth) / 2;
    const int32_t buttonTop = layout.height - metrics.margin - metrics.buttonHeight;
    layout.button = Rect{buttonLeft, buttonTop, buttonLeft + metrics.buttonWidth, buttonTop + metrics.buttonHeight};
    layout.x = std::max(0, (screenWidth - layout.width) / 2);
    layout.y = std::max(0, (screenHeight - layout.height) / 2);
    return layout;
}

std::string TitleOf(const char* title) {
    // The caption the system gives a box whose caller names none.
    if (title == nullptr) return TranslateText("エラー");
    return detail::ShiftJisToUtf8(title, std::strlen(title));
}

std::string LogLine(const char* text, const char* title) {
    std::string line = "message box [" + TitleOf(title) + "]: ";
    const std::string body = text ? detail::ShiftJisToUtf8(text, std::strlen(text)) : std::string();
    for (char c : body) {
        if (c == '\n') {
            line += "\\n";
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace platform::box
