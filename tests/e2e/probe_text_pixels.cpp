// A small program on the real text rasteriser for the text checks: it makes the game's
// instruction text surface exactly as the game's start-up does (the game's face at height 24,
// outline 2 in black, its colours and background) and prints a checksum of its pixels, so that
// a change to the rasteriser can be held to the very same pixels.
//
// Output: "text WIDTH HEIGHT BITS FNV1A64" (the checksum over each row's pixels, padding left out).
#include <cinttypes>
#include <cstdio>

#include "engine/display/context.h"
#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "engine/render/text_surface.h"
#include "engine/texts.h"
#include "platform/platform.h"

int main() {
    static DDContext context;
    DDConstructContext(&context);
    if (!platform::ConnectDisplay() || DDCreate(&context) == nullptr) return 3;
    platform::Font* font = DDCreateFont(&context, kTextFontFace, 24, 400, 0, 0, 0, 0);
    // The instruction text's colour 0xA8B6FA and background 0x000808, as the game gives them.
    DDSurface* text = DDCreateTextSurface(&context, kTextInstructions, 0xA8B6FA, font, 2, 0, 1, 0x000808);
    if (font != nullptr) platform::DeleteFont(font);
    if (text == nullptr || text->ddSurface == nullptr) return 4;
    void* pixels = nullptr;
    if (platform::LockSurface(text->ddSurface, DDLOCK_WAIT, &pixels) != DD_OK) return 5;
    platform::SurfaceDesc desc{};
    platform::GetSurfaceDesc(text->ddSurface, &desc);
    uint64_t hash = 14695981039346656037ull;
    const uint32_t rowBytes = desc.width * desc.bitsPerPixel / 8;
    for (uint32_t y = 0; y < desc.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * desc.pitch;
        for (uint32_t i = 0; i < rowBytes; ++i) hash = (hash ^ row[i]) * 1099511628211ull;
    }
    platform::UnlockSurface(text->ddSurface, pixels);
    std::printf("text %u %u %u %016" PRIx64 "\n", desc.width, desc.height, desc.bitsPerPixel, hash);
    DDDeleteSurface(text);
    DDRelease(&context);
    DDDestroyContext(&context);
    return 0;
}
