// What the game does when its X server goes away.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

#include "platform/sdl/sdl_backend.h"

namespace platform::sdl {
namespace {

// The display is gone (the server ended or the session closed): nothing can be shown or torn
// down on it any more, so the program says so and ends at once instead of unwinding through
// calls on a dead connection, which crashed.
int DisplayLost(::Display*) {
    std::fputs("kamorin: the connection to the display was lost\n", stderr);
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

void WatchDisplayLoss() { XSetIOErrorHandler(DisplayLost); }

}  // namespace platform::sdl
