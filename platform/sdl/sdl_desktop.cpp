// The desktop's settings that SDL does not pass on: the X resource database, where desktops keep
// their font resolution (Xft.dpi). Kept apart because the X headers define common names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/sdl/sdl_backend.h"

namespace platform::sdl {

std::string DesktopResources(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::string();
    // The database as the server held it when SDL connected: read then, no request now.
    const char* resources = XResourceManagerString(info.info.x11.display);
    return resources ? resources : "";
}

}  // namespace platform::sdl
