// The text state of a device context (font, colour, background mode), the same for both rasterisers.
#include <new>

#include "platform/common/backend.h"

namespace platform {

DeviceContext* GetScreenDC() { return new (std::nothrow) DeviceContext(); }
void ReleaseScreenDC(DeviceContext* dc) { delete dc; }

Font* SelectFont(DeviceContext* dc, Font* font) {
    if (dc == nullptr) return nullptr;
    Font* previous = dc->font;
    dc->font = font;
    return previous;
}

void SetTextColor(DeviceContext* dc, uint32_t color) {
    if (dc) dc->textColor = color;
}

void SetBkMode(DeviceContext* dc, int32_t mode) {
    if (dc) dc->backgroundMode = mode;
}

}  // namespace platform
