// Shift-JIS text into UTF-32 and UTF-8, and UTF-8 into Shift-JIS, through iconv's CP932 (the
// Windows code page, in which 0x5C is the backslash, not the yen sign).
#include <iconv.h>

#include <cerrno>

#include "platform/common/backend.h"

namespace platform::detail {

std::u32string ShiftJisToUtf32(const char* text, size_t length) {
    std::u32string out;
    if (text == nullptr || length == 0) return out;
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (size_t i = 0; i < length; ++i) {
            unsigned char byte = static_cast<unsigned char>(text[i]);
            out.push_back(byte < 0x80 ? byte : 0xFFFD);
        }
        return out;
    }
    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    while (inLeft > 0) {
        char32_t buffer[256];
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof buffer;
        size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        size_t produced = (sizeof buffer - outLeft) / sizeof(char32_t);
        out.append(buffer, produced);
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            // An undecodable byte (or a lead byte cut off at the end): replace it and go on.
            out.push_back(0xFFFD);
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

std::string ShiftJisToUtf8(const char* text, size_t length) {
    std::string out;
    for (char32_t c : ShiftJisToUtf32(text, length)) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Utf8ToShiftJis(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    size_t inLeft = std::char_traits<char>::length(text);
    char* in = const_cast<char*>(text);
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (; inLeft > 0; ++in, --inLeft) {
            // Without the converter only ASCII passes; each other character is one '?'.
            const auto byte = static_cast<unsigned char>(*in);
            if (byte < 0x80) {
                out.push_back(*in);
            } else if ((byte & 0xC0) != 0x80) {
                out.push_back('?');
            }
        }
        return out;
    }
    while (inLeft > 0) {
        char buffer[256];
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            // A character with no code, or a broken sequence: one '?' for the whole character.
            out.push_back('?');
            do {
                ++in;
                --inLeft;
            } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace platform::detail
