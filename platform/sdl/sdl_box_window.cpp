// The window of a message box on SDL: laid out from its text, opened as a dialog above its owner,
// and drawn with the same text rasteriser as the game's texts.
#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_box.h"
#include "platform/sdl/sdl_converted_screen.h"

namespace platform::sdl {
namespace {

constexpr uint32_t kDefaultButtonBorder = 0xD77800;  // the default button's frame, a clear blue
constexpr uint32_t kButtonPressedFace = 0xCCCCCC;
constexpr const char kFaceName[] = "MS \x83\x53\x83\x56\x83\x62\x83\x4E";  // MS ゴシック
constexpr const char kButtonLabel[] = "OK";

// The width comes from a temporary device context that carries only the font, with no surface to
// draw on. The length counts bytes of Shift-JIS text, not characters, and the height is dropped.
int32_t Measure(Font* font, const char* text, int32_t length) {
    DeviceContext dc;
    dc.font = font;
    int32_t width = 0, height = 0;
    GetTextExtentPoint32(&dc, text, length, &width, &height);
    return width;
}

// 32 for 0x00RRGGBB words, 16 for 5-6-5: layouts the text rasteriser writes directly.
uint32_t DirectBits(Uint32 format) {
    // Zero means neither layout matches: DrawBoxWindow then draws in 32 bits and lets SDL convert
    // the finished picture.
    if (format == SDL_PIXELFORMAT_RGB565) return 16;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) return 32;
    return 0;
}

void FillRect(Surface* canvas, Rect rect, uint32_t color) { detail::FillTextBackground(canvas, rect, color); }

}  // namespace

Font* BoxFont() {
    // The static runs CreateFont once, at the first call, and keeps whatever it returned, so a
    // null is kept as well. Every box shares this font, which is why closing a box leaves it
    // alone.
    static Font* font = CreateFont(box::kFontHeight, 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, kFaceName);
    return font;
}

bool OpenBoxWindow(BoxWindow* dialog, const char* text, const std::string& title, SDL_Window* owner, int32_t scale) {
    Font* font = BoxFont();
    if (font == nullptr) {
        SDL_SetError("no font to draw its text with");
        return false;
    }
    dialog->text = text ? text : "";
    dialog->scale = std::max(scale, 1);
    int display = owner ? SDL_GetWindowDisplayIndex(owner) : 0;
    SDL_Rect bounds{0, 0, 0, 0};
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) bounds = SDL_Rect{0, 0, 0, 0};
    // Laid out in the box's own pixels on a screen seen at the box's scale.
    dialog->layout = box::LayoutBox(
        dialog->text, [font](const char* s, int32_t n) { return Measure(font, s, n); }, box::Metrics{},
        bounds.w / dialog->scale, bounds.h / dialog->scale);
    const int32_t x = bounds.x + dialog->layout.x * dialog->scale, y = bounds.y + dialog->layout.y * dialog->scale;
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    dialog->window = SDL_CreateWindow(title.c_str(), x, y, dialog->layout.width * dialog->scale,
                                      dialog->layout.height * dialog->scale, flags);
    if (dialog->window == nullptr) return false;
    // The window manager learns what the window is before it is mapped.
    MarkAsDialog(dialog->window, owner, title);
    // Elsewhere (Wayland) the owner makes it a dialog: the compositor keeps it above its owner.
    if (owner != nullptr && !OnX11()) SDL_SetWindowModalFor(dialog->window, owner);
    SDL_ShowWindow(dialog->window);
    SDL_RaiseWindow(dialog->window);
    if (DrawingSurfaceOf(dialog->window) == nullptr) {
        const std::string why = SDL_GetError();
        CloseBoxWindow(dialog);
        SDL_SetError("%s", why.empty() ? "it has no surface to draw into" : why.c_str());
        return false;
    }
    DrawBoxWindow(dialog);
    return true;
}

void DrawBoxWindow(BoxWindow* dialog) {
    SDL_Surface* target = DrawingSurfaceOf(dialog->window);  // a surface of our own at depth 30
    if (target == nullptr) return;
    const box::Layout& layout = dialog->layout;
    const uint32_t direct = DirectBits(target->format->format);
    Surface canvas;
    canvas.width = static_cast<uint32_t>(layout.width);
    canvas.height = static_cast<uint32_t>(layout.height);
    canvas.bitsPerPixel = direct ? direct : 32;
    canvas.pitch = layout.width * static_cast<int32_t>(canvas.bitsPerPixel / 8);
    canvas.pixels.assign(static_cast<size_t>(canvas.pitch) * canvas.height, 0);

    FillRect(&canvas, Rect{0, 0, layout.width, layout.height}, box::kBackground);
    DeviceContext dc;
    dc.surface = &canvas;
    dc.font = BoxFont();
    dc.textColor = box::kText;
    dc.backgroundMode = TRANSPARENT;
    for (size_t k = 0; k < layout.lines.size(); ++k) {
        const box::Line& line = layout.lines[k];
        TextOut(&dc, layout.textX, layout.textY + static_cast<int32_t>(k) * layout.lineHeight,
                dialog->text.data() + line.start, line.length);
    }

    // The one button, the default one: a blue frame, its face, its label in the middle.
    const Rect button = layout.button;
    FillRect(&canvas, button, kDefaultButtonBorder);
    FillRect(&canvas, Rect{button.left + 2, button.top + 2, button.right - 2, button.bottom - 2},
             dialog->buttonPressed ? kButtonPressedFace : box::kButtonFace);
    const auto labelLength = static_cast<int32_t>(std::strlen(kButtonLabel));
    int32_t labelWidth = 0, labelHeight = 0;
    GetTextExtentPoint32(&dc, kButtonLabel, labelLength, &labelWidth, &labelHeight);
    const int32_t shift = dialog->buttonPressed ? 1 : 0;
    TextOut(&dc, button.left + (button.right - button.left - labelWidth) / 2 + shift,
            button.top + (button.bottom - button.top - labelHeight) / 2 + shift, kButtonLabel, labelLength);

    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    const int32_t scale = dialog->scale;
    const int rows = std::min(target->h / scale, layout.height);
    const int columns = std::min(target->w / scale, layout.width);
    if (!direct) {
        // A layout the rasteriser cannot write: the canvas is converted to it first.
        Surface converted = canvas;
        canvas.bitsPerPixel = static_cast<uint32_t>(target->format->BytesPerPixel) * 8;
        canvas.pitch = layout.width * target->format->BytesPerPixel;
        canvas.pixels.assign(static_cast<size_t>(canvas.pitch) * canvas.height, 0);
        SDL_ConvertPixels(layout.width, layout.height, SDL_PIXELFORMAT_RGB888, converted.pixels.data(),
                          converted.pitch, target->format->format, canvas.pixels.data(), canvas.pitch);
    }
    const int32_t bytes = static_cast<int32_t>(canvas.bitsPerPixel / 8);
    if (scale == 1 || bytes == 2 || bytes == 4) {
        detail::CopyScaled(canvas.pixels.data(), canvas.pitch, static_cast<uint8_t*>(target->pixels), target->pitch,
                           columns, rows, bytes, scale);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    ShowDrawingSurface(dialog->window);
}

// Clearing the pointer makes a second call harmless.
void CloseBoxWindow(BoxWindow* dialog) {
    if (dialog->window != nullptr) SDL_DestroyWindow(dialog->window);
    dialog->window = nullptr;
}

}  // namespace platform::sdl
