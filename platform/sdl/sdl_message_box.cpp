// Modal message boxes on SDL, their Shift-JIS texts shown as UTF-8; each box also says itself
// on the error stream when it opens.
#include <cstdio>
#include <cstring>

#include "platform/common/box_layout.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {

void MessageBox(const char* text, const char* title) {
    std::fprintf(stderr, "%s\n", box::LogLine(text, title).c_str());
    std::fflush(stderr);
    std::string body = text ? detail::ShiftJisToUtf8(text, std::strlen(text)) : std::string();
    std::string caption = box::TitleOf(title);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), body.c_str(), nullptr);
}

}  // namespace platform
