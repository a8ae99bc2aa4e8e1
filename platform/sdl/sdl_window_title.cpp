// The SDL side of a window's title: the UTF-8 text handed to SDL, and on X a title beyond ASCII
// written again into WM_NAME as X expects it.
#include <algorithm>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_box.h"

namespace platform::detail {

void NativeSetWindowTitle(Window* window) {
    sdl::NativeWindow* state = sdl::NativeOf(window);
    if (state == nullptr || state->window == nullptr) return;
    SDL_SetWindowTitle(state->window, window->title.c_str());
    // An ASCII title keeps the STRING property SDL wrote for it.
    const std::string& title = window->title;
    if (std::any_of(title.begin(), title.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        sdl::SetX11WindowName(state->window, title);
    }
}

}  // namespace platform::detail
