// The X11 properties that make a box a modal dialog over its owner with only a close button, and
// its title as X expects it, which SDL has no call for.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <string>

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

// WM_NAME holds Latin-1 as STRING and anything else as COMPOUND_TEXT (SDL writes UTF-8 bytes
// there); _NET_WM_NAME keeps the UTF-8 title SDL gave it.
void WriteWindowName(::Display* display, ::Window xwindow, const std::string& title) {
    char* list[1] = {const_cast<char*>(title.c_str())};
    XTextProperty name{};
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &name) >= Success) {
        XSetWMName(display, xwindow, &name);
        XSetWMIconName(display, xwindow, &name);
        XFree(name.value);
    }
}

}  // namespace

void SetX11WindowName(SDL_Window* window, const std::string& title) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    WriteWindowName(info.info.x11.display, info.info.x11.window, title);
    XFlush(info.info.x11.display);
}

void FilterLateWakeupErrors() {
    static const bool installed = (gPreviousHandler = XSetErrorHandler(IgnoreLateWakeups), true);
    (void)installed;
}

void MarkAsDialog(SDL_Window* window, SDL_Window* owner, const std::string& title) {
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
    // Motif hints, which window managers read for the buttons of a frame: the box can be moved
    // and closed, nothing else; its frame has a border, a title and a menu.
    constexpr long kFunctionsAndDecorations = 1 | 2, kMove = 4, kClose = 32;
    constexpr long kBorder = 2, kTitle = 8, kMenu = 16;
    long motif[5] = {kFunctionsAndDecorations, kMove | kClose, kBorder | kTitle | kMenu, 0, 0};
    Atom motifAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, xwindow, motifAtom, motifAtom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif),
                    5);
    WriteWindowName(display, xwindow, title);
    SDL_SysWMinfo ownerInfo;
    SDL_VERSION(&ownerInfo.version);
    if (owner != nullptr && SDL_GetWindowWMInfo(owner, &ownerInfo) && ownerInfo.subsystem == SDL_SYSWM_X11) {
        XSetTransientForHint(display, xwindow, ownerInfo.info.x11.window);
    }
    XFlush(display);
}

}  // namespace platform::sdl
