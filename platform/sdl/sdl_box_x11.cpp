// The X11 properties that make a box a modal dialog over its owner, which SDL has no call for.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

namespace platform::sdl {
namespace {

XErrorHandler gPreviousHandler = nullptr;

// SDL wakes a waiting event loop by sending a message to a window of its own; when that window
// was a box that has just closed, the X server answers BadWindow, which must not end the game.
// The answer can arrive late, even while SDL closes its connections at exit.
int IgnoreLateWakeups(::Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return gPreviousHandler != nullptr ? gPreviousHandler(display, error) : 0;
}

}  // namespace

void FilterLateWakeupErrors() {
    static const bool installed = (gPreviousHandler = XSetErrorHandler(IgnoreLateWakeups), true);
    (void)installed;
}

void MarkAsDialog(SDL_Window* window, SDL_Window* owner) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    ::Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
    // SDL has written the window's other states (above, no task bar entry); modal joins them.
    Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char*>(&modal), 1);
    SDL_SysWMinfo ownerInfo;
    SDL_VERSION(&ownerInfo.version);
    if (owner != nullptr && SDL_GetWindowWMInfo(owner, &ownerInfo) && ownerInfo.subsystem == SDL_SYSWM_X11) {
        XSetTransientForHint(display, xwindow, ownerInfo.info.x11.window);
    }
    XFlush(display);
}

}  // namespace platform::sdl
