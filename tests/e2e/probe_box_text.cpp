// A small program on the real text rasteriser for the message box checks: it lays out the
// refresh-rate message, in the player's language, as a box lays it out and draws its lines,
// through the game's own font and TextOut, into an off-screen surface of the display's depth
// filled with the box's background.
//
//   probe_box_text FILE.ppm
//
// It writes the box's text area (the client area above the button) as a binary PPM, 5-6-5
// pixels widened to 8 bits the way a screenshot reads them, and prints "box W H BUTTON-TOP".
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/texts.h"
#include "platform/common/box_layout.h"
#include "platform/platform.h"

using namespace platform;

namespace {

uint32_t Widen(uint32_t value, uint32_t bits) {
    const uint32_t max = (1u << bits) - 1;
    return (value * 255 + max / 2) / max;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (!ConnectDisplay()) return 3;
    Display* display = nullptr;
    if (CreateDisplay(&display) != DD_OK) return 4;
    SetCooperativeLevel(display, nullptr, DDSCL_NORMAL);
    DisplayMode mode{};
    GetDisplayMode(display, &mode);
    Font* font = CreateFont(box::kFontHeight, 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, kTextFontFace);
    if (font == nullptr) return 5;
    DeviceContext* screen = GetScreenDC();
    SelectFont(screen, font);
    const std::string text = TranslateShiftJis(kTextRefreshRate);  // as the box shows it, in the player's language
    const box::Layout layout = box::LayoutBox(
        text,
        [screen](const char* s, int32_t n) {
            int32_t width = 0, height = 0;
            GetTextExtentPoint32(screen, s, n, &width, &height);
            return width;
        },
        box::Metrics{}, static_cast<int32_t>(mode.width), static_cast<int32_t>(mode.height));
    ReleaseScreenDC(screen);

    const int32_t width = layout.width, height = layout.button.top;
    Surface* surface = nullptr;
    if (CreateSurface(display, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, width, height, &surface) != DD_OK) return 6;
    const uint32_t r = box::kBackground & 0xFF, g = (box::kBackground >> 8) & 0xFF, b = (box::kBackground >> 16) & 0xFF;
    const uint32_t fill = mode.bitsPerPixel == 16 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3) : (r << 16) | (g << 8) | b;
    Blt(surface, nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, fill);
    DeviceContext* dc = nullptr;
    if (GetSurfaceDC(surface, &dc) != DD_OK) return 7;
    SelectFont(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, box::kText);
    for (size_t k = 0; k < layout.lines.size(); ++k) {
        TextOut(dc, layout.textX, layout.textY + static_cast<int32_t>(k) * layout.lineHeight,
                text.data() + layout.lines[k].start, layout.lines[k].length);
    }
    ReleaseSurfaceDC(surface, dc);

    SurfaceDesc desc{};
    GetSurfaceDesc(surface, &desc);
    void* pixels = nullptr;
    if (LockSurface(surface, DDLOCK_WAIT, &pixels) != DD_OK) return 8;
    std::vector<uint8_t> rgb;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * desc.pitch;
        for (int32_t x = 0; x < width; ++x) {
            if (desc.bitsPerPixel == 16) {
                uint16_t v;
                std::memcpy(&v, row + x * 2, 2);
                rgb.push_back(static_cast<uint8_t>(Widen((v >> 11) & 0x1F, 5)));
                rgb.push_back(static_cast<uint8_t>(Widen((v >> 5) & 0x3F, 6)));
                rgb.push_back(static_cast<uint8_t>(Widen(v & 0x1F, 5)));
            } else {
                uint32_t v;
                std::memcpy(&v, row + x * 4, 4);
                rgb.push_back(static_cast<uint8_t>(v >> 16));
                rgb.push_back(static_cast<uint8_t>(v >> 8));
                rgb.push_back(static_cast<uint8_t>(v));
            }
        }
    }
    UnlockSurface(surface, pixels);
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) return 9;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    std::fwrite(rgb.data(), 1, rgb.size(), out);
    std::fclose(out);
    std::printf("box %d %d %d\n", layout.width, layout.height, layout.button.top);
    ReleaseSurface(surface);
    DeleteFont(font);
    ReleaseDisplay(display);
    return 0;
}
