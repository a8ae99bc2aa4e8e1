// Scale decisions and the scaled copy, shared by both backends.
#include "platform/common/display_scale.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

namespace platform::detail {
namespace {

// Settles on a whole-number magnification from a request, the desktop's settings and the screen
// size, and enlarges pixel rows by it. ChooseScale prefers a request in range, else the first
// usable desktop setting, and FittingScale caps either one when the screen size is known. ViewOf
// divides a window's native size by a scale and centres the remainder. CopyScaled widens each
// source row once through the row helpers, then duplicates the finished row downwards. The
// requested scale is the only state kept between calls.
constexpr int32_t kBaseDpi = 96;
// A multiple of 8, so full pieces leave nothing over in the 4- and 8-pixel loops; only a row's
// last piece can have a tail for WidenRow.
constexpr int32_t kLinePixels = 1024;  // the widening works through the row in pieces this long

// A whole number of 1 or more, or 0.
int32_t PositiveNumber(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    const double value = std::strtod(text, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    // Written as !(value >= 1) so that NaN, which fails every comparison, is rejected too. The
    // upper limit keeps the cast within int32_t. The cast drops a fraction: "1.5" gives 1, while
    // "0.9" gives 0 here.
    if (errno != 0 || end == text || (end != nullptr && *end != '\0') || !(value >= 1) || value > 1e6) return 0;
    return static_cast<int32_t>(value);
}

// One pixel row, each pixel written `scale` times.
template <typename Pixel>
void WidenRow(const Pixel* from, Pixel* to, int32_t width, int32_t scale) {
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t k = 0; k < scale; ++k) *to++ = from[x];
    }
}

// The same for the doubling of 32-bit pixels, four at a time.
void DoubleRow32(const uint32_t* from, uint32_t* to, int32_t width) {
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        // Pixels a b c d become a a b b from the low half and c c d d from the high half.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * x), _mm_unpacklo_epi32(four, four));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * x + 4), _mm_unpackhi_epi32(four, four));
    }
    WidenRow(from + x, to + 2 * x, width - x, 2);
}

void DoubleRow16(const uint16_t* from, uint16_t* to, int32_t width) {
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * x), _mm_unpacklo_epi16(eight, eight));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * x + 8), _mm_unpackhi_epi16(eight, eight));
    }
    WidenRow(from + x, to + 2 * x, width - x, 2);
}

// Four 32-bit pixels at a time for the larger scales: each pixel spread over 3 or 4 words.
void TripleRow32(const uint32_t* from, uint32_t* to, int32_t width) {
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        __m128i* out = reinterpret_cast<__m128i*>(to + 3 * x);
        // _MM_SHUFFLE lists the highest lane first, so a b c d comes out as a a a b, then b b c c,
        // then c d d d.
        _mm_storeu_si128(out, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
        _mm_storeu_si128(out + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
        _mm_storeu_si128(out + 2, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
    }
    WidenRow(from + x, to + 3 * x, width - x, 3);
}

void QuadrupleRow32(const uint32_t* from, uint32_t* to, int32_t width) {
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        __m128i* out = reinterpret_cast<__m128i*>(to + 4 * x);
        _mm_storeu_si128(out, _mm_shuffle_epi32(v, 0x00));
        // Each two-bit field of the constant picks a source lane; 0x55 is 01 four times, so the
        // second pixel fills the whole register.
        _mm_storeu_si128(out + 1, _mm_shuffle_epi32(v, 0x55));
        _mm_storeu_si128(out + 2, _mm_shuffle_epi32(v, 0xAA));
        _mm_storeu_si128(out + 3, _mm_shuffle_epi32(v, 0xFF));
    }
    WidenRow(from + x, to + 4 * x, width - x, 4);
}

}  // namespace

int32_t& RequestedScale() {
    static int32_t scale = 0;
    return scale;
}

int32_t XftDpi(const char* resources) {
    if (resources == nullptr) return 0;
    static constexpr char kName[] = "Xft.dpi";
    for (const char* line = resources; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
        if (colon != nullptr) {
            const char* nameEnd = colon;
            while (nameEnd > line && (nameEnd[-1] == ' ' || nameEnd[-1] == '\t')) --nameEnd;
            // Length and bytes must both match, so a longer name that merely starts with Xft.dpi
            // is passed over.
            if (static_cast<size_t>(nameEnd - line) == sizeof(kName) - 1 &&
                std::memcmp(line, kName, sizeof(kName) - 1) == 0) {
                const char* value = colon + 1;
                while (value < line + length && (*value == ' ' || *value == '\t')) ++value;
                // The value ends at a newline or the end of the text, but PositiveNumber needs a
                // terminated string. Copying at most 31 bytes into the zeroed array leaves that
                // terminator in place.
                char text[32] = {};
                std::memcpy(text, value, std::min(sizeof(text) - 1, static_cast<size_t>(line + length - value)));
                // The first line with this name decides, even when its value is unusable and gives
                // 0.
                return PositiveNumber(text);
            }
        }
        if (end == nullptr) break;
        line = end + 1;
    }
    return 0;
}

int32_t FittingScale(int32_t areaWidth, int32_t areaHeight, int32_t pictureWidth, int32_t pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) return 1;
    // The tighter direction wins: a 640x480 picture on 1920x1080 fits 3 times across but 2 times
    // down, giving 2. A picture larger than the area gives 0, which the clamp raises to 1.
    const int32_t fits = std::min(areaWidth / pictureWidth, areaHeight / pictureHeight);
    return std::clamp(fits, 1, kMaxScale);
}

int32_t ChooseScale(int32_t requested, const DesktopScaleSettings& desktop, int32_t pictureWidth,
                    int32_t pictureHeight) {
    // A request outside 1 to kMaxScale is not clamped; it counts as not given and the desktop
    // decides.
    if (requested >= 1 && requested <= kMaxScale) {
        if (desktop.screenWidth <= 0 || desktop.screenHeight <= 0) return requested;
        return std::min(requested, FittingScale(desktop.screenWidth, desktop.screenHeight, pictureWidth, pictureHeight));
    }
    int32_t scale = PositiveNumber(desktop.gdkScale);
    // The division rounds down, so 144 dpi gives 1 and 192 gives 2; an absent dpi gives 0, raised
    // to 1. A gdkScale of 1 is a valid answer and keeps the dpi from being consulted.
    if (scale == 0) scale = std::max(XftDpi(desktop.resources) / kBaseDpi, 1);
    scale = std::min(scale, kMaxScale);
    if (desktop.screenWidth > 0 && desktop.screenHeight > 0)
        scale = std::min(scale, FittingScale(desktop.screenWidth, desktop.screenHeight, pictureWidth, pictureHeight));
    return std::max(scale, 1);
}

Point KeepOnArea(Point asked, int32_t width, int32_t height, const FrameExtents& frame, const Rect& area) {
    // Right and bottom limits first, then left and top: where both cannot hold, the top-left wins.
    auto keep = [](int32_t at, int32_t size, int32_t before, int32_t after, int32_t low, int32_t high) {
        at = std::min(at, high - after - size);
        at = std::max(at, low + before);
        // With an area of 0 to 1000, a size of 998 and frame sides of 5, the limits above give 5,
        // which would end at 1003; this moves the client to 2, ending exactly at 1000.
        if (at + size > high) at = std::max(low, high - size);  // no room for the frame: the client alone
        return std::max(at, low);
    };
    return Point{keep(asked.x, width, frame.left, frame.right, area.left, area.right),
                 keep(asked.y, height, frame.top, frame.bottom, area.top, area.bottom)};
}

ScaledView ViewOf(int32_t nativeWidth, int32_t nativeHeight, int32_t scale) {
    ScaledView view;
    view.scale = std::max(scale, 1);
    view.logicalWidth = std::max(nativeWidth, 0) / view.scale;
    view.logicalHeight = std::max(nativeHeight, 0) / view.scale;
    // An odd remainder leaves its extra pixel on the far side: 1283 pixels at scale 4 show 320
    // logical ones, 3 are left over and the offset is 1.
    view.offsetX = (std::max(nativeWidth, 0) - view.logicalWidth * view.scale) / 2;
    view.offsetY = (std::max(nativeHeight, 0) - view.logicalHeight * view.scale) / 2;
    return view;
}

void CopyScaled(const uint8_t* source, int32_t sourcePitch, uint8_t* dest, int32_t destPitch, int32_t width,
                int32_t height, int32_t bytesPerPixel, int32_t scale) {
    if (width <= 0 || height <= 0 || scale <= 0) return;
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel) * static_cast<size_t>(scale);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = source + static_cast<ptrdiff_t>(y) * sourcePitch;
        // Source row y owns the scale destination rows starting at y * scale; only the first is
        // built from pixels.
        uint8_t* first = dest + static_cast<ptrdiff_t>(y) * scale * destPitch;
        if (scale == 1) {
            std::memcpy(first, from, rowBytes);
            continue;
        }
        // The source row goes through an aligned line first: rows need not be aligned to
        // their pixel size, and the widening reads it as whole pixels.
        if (bytesPerPixel == 4) {
            alignas(16) uint32_t line[kLinePixels];
            uint32_t* to = reinterpret_cast<uint32_t*>(first);
            for (int32_t x0 = 0; x0 < width; x0 += kLinePixels) {
                const int32_t n = std::min(width - x0, kLinePixels);
                std::memcpy(line, from + static_cast<ptrdiff_t>(x0) * 4, static_cast<size_t>(n) * 4);
                uint32_t* out = to + static_cast<ptrdiff_t>(x0) * scale;
                if (scale == 2) DoubleRow32(line, out, n);
                else if (scale == 3) TripleRow32(line, out, n);
                else if (scale == 4) QuadrupleRow32(line, out, n);
                else WidenRow(line, out, n, scale);
            }
        } else {
            alignas(16) uint16_t line[kLinePixels];
            uint16_t* to = reinterpret_cast<uint16_t*>(first);
            for (int32_t x0 = 0; x0 < width; x0 += kLinePixels) {
                const int32_t n = std::min(width - x0, kLinePixels);
                std::memcpy(line, from + static_cast<ptrdiff_t>(x0) * 2, static_cast<size_t>(n) * 2);
                uint16_t* out = to + static_cast<ptrdiff_t>(x0) * scale;
                if (scale == 2) DoubleRow16(line, out, n);
                else WidenRow(line, out, n, scale);
            }
        }
        // Copies rowBytes rather than the whole pitch, so any bytes between the picture's right
        // edge and the next row stay untouched.
        for (int32_t k = 1; k < scale; ++k) std::memcpy(first + static_cast<ptrdiff_t>(k) * destPitch, first, rowBytes);
    }
}

}  // namespace platform::detail

namespace platform {

void SetDisplayScale(int32_t scale) { detail::RequestedScale() = scale; }

}  // namespace platform
