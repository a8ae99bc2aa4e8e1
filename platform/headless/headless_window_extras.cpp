// The headless side of the display connection, window icons and titles: the in-memory display is
// always there, a window keeps the last icon it was given, and its title lives in its record.
#include <map>
#include <vector>

#include "platform/common/backend.h"

namespace platform {

bool ConnectDisplay() { return true; }

bool SetWindowIcon(Window* window, const uint32_t* argb, int32_t width, int32_t height) {
    static std::map<Window*, std::vector<uint32_t>> icons;
    if (window == nullptr || window->destroyed || argb == nullptr || width <= 0 || height <= 0) return false;
    icons[window].assign(argb, argb + static_cast<size_t>(width) * height);
    return true;
}

namespace detail {
void NativeSetWindowTitle(Window*) {}
}  // namespace detail

}  // namespace platform
