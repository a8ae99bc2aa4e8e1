// Shift-JIS text into UTF-32 and UTF-8 through iconv's CP932 (the Windows code page, in which
// 0x5C is the backslash, not the yen sign).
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

}  // namespace platform::detail
