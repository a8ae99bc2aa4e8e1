// The SDL side of a window's title: the UTF-8 text handed to SDL as it is.
#include "platform/sdl/sdl_backend.h"

namespace platform::detail {

void NativeSetWindowTitle(Window* window) {
    sdl::NativeWindow* state = sdl::NativeOf(window);
    if (state == nullptr || state->window == nullptr) return;
    SDL_SetWindowTitle(state->window, window->title.c_str());
}

}  // namespace platform::detail
