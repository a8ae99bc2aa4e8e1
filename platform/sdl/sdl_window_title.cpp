// The SDL side of a window's title: the Shift-JIS text shown in UTF-8.
#include "platform/sdl/sdl_backend.h"

namespace platform::detail {

void NativeSetWindowTitle(Window* window) {
    sdl::NativeWindow* state = sdl::NativeOf(window);
    if (state == nullptr || state->window == nullptr) return;
    const std::string title = ShiftJisToUtf8(window->title.data(), window->title.size());
    SDL_SetWindowTitle(state->window, title.c_str());
}

}  // namespace platform::detail
