// Modal message boxes on SDL, their Shift-JIS texts shown as UTF-8.
#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_backend.h"

namespace platform {
namespace {

// The title of a box whose caller gives none, as the window system has always shown it.
constexpr const char* kDefaultTitle = "Error";

}  // namespace

void MessageBox(const char* text, const char* title) {
    std::string body = text ? detail::ShiftJisToUtf8(text, std::strlen(text)) : std::string();
    std::string caption = title ? detail::ShiftJisToUtf8(title, std::strlen(title)) : std::string(kDefaultTitle);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), body.c_str(), nullptr) != 0) {
        // No display to show it on: keep the message where someone can still read it.
        std::fprintf(stderr, "kamorin: %s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", body.c_str());
    }
}

}  // namespace platform
