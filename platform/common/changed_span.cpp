// The changed part of a row about to be copied onto the screen.
#include "platform/common/changed_span.h"

#include <cstddef>
#include <cstring>

namespace platform::detail {
namespace {

uint64_t Load64(const uint8_t* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The byte offsets of the first and last differing byte of two rows of `length` bytes that are
// known to differ somewhere; eight bytes at a time from either end.
void DifferingBytes(const uint8_t* a, const uint8_t* b, int32_t length, int32_t* first, int32_t* last) {
    int32_t i = 0;
    while (i + 8 <= length && Load64(a + i) == Load64(b + i)) i += 8;
    while (a[i] == b[i]) ++i;  // stops: the rows differ at or after i
    int32_t j = length;
    while (j - 8 >= i && Load64(a + j - 8) == Load64(b + j - 8)) j -= 8;
    while (a[j - 1] == b[j - 1]) --j;
    *first = i;
    *last = j - 1;
}

// The first and last pixel of `count` that differ from the first pixel of their block on the
// screen (blocks of `scale` pixels), one word load each: no call per pixel, so looking costs less
// than the scaled copy it decides.
template <typename Pixel>
bool DifferingBlocks(const uint8_t* source, const uint8_t* onScreen, int32_t count, int32_t scale, int32_t* first,
                     int32_t* last) {
    auto at = [](const uint8_t* base, ptrdiff_t index) {
        Pixel value;
        std::memcpy(&value, base + index * static_cast<ptrdiff_t>(sizeof(Pixel)), sizeof value);
        return value;
    };
    int32_t x = 0;
    while (x < count && at(source, x) == at(onScreen, static_cast<ptrdiff_t>(x) * scale)) ++x;
    if (x == count) return false;
    int32_t y = count - 1;
    while (at(source, y) == at(onScreen, static_cast<ptrdiff_t>(y) * scale)) --y;
    *first = x;
    *last = y;
    return true;
}

}  // namespace

bool ChangedSpan(const uint8_t* source, const uint8_t* onScreen, int32_t count, int32_t bytes, int32_t scale,
                 int32_t* first, int32_t* last) {
    if (count <= 0) return false;
    if (scale == 1) {
        const int32_t length = count * bytes;
        if (std::memcmp(source, onScreen, static_cast<size_t>(length)) == 0) return false;
        int32_t firstByte = 0, lastByte = 0;
        DifferingBytes(source, onScreen, length, &firstByte, &lastByte);
        *first = firstByte / bytes;
        *last = lastByte / bytes;
        return true;
    }
    if (bytes == 4) return DifferingBlocks<uint32_t>(source, onScreen, count, scale, first, last);
    if (bytes == 2) return DifferingBlocks<uint16_t>(source, onScreen, count, scale, first, last);
    const int32_t step = bytes * scale;
    int32_t x = 0;
    while (x < count && std::memcmp(source + x * bytes, onScreen + x * step, static_cast<size_t>(bytes)) == 0) ++x;
    if (x == count) return false;
    int32_t y = count - 1;
    while (std::memcmp(source + y * bytes, onScreen + y * step, static_cast<size_t>(bytes)) == 0) --y;
    *first = x;
    *last = y;
    return true;
}

}  // namespace platform::detail
