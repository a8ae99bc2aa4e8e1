// The desktop's settings that SDL does not pass on: the X resource database, where desktops keep
// their font resolution (Xft.dpi). Kept apart because the X headers define common names.
#include <X11/Xlib.h>

#include "platform/sdl/sdl_backend.h"

namespace platform::sdl {

std::string DesktopResources() {
    // A short connection of its own: the database is read once, before the first window.
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::string();
    const char* resources = XResourceManagerString(display);
    std::string text = resources ? resources : "";
    XCloseDisplay(display);
    return text;
}

}  // namespace platform::sdl
