// A drag source for the end-to-end tests: drops one file on an X window by the XDND protocol,
// as a file manager does when a file is dragged onto the window and let go.
//
// Usage: xdnd_drop WINDOW-ID PATH. The drop lands at the window's middle. Once the window has
// said it took the drop (XdndFinished, accepted) the line "dropped" is printed; the drag source
// then stays, as a file manager's window would, until the target window is destroyed (a target
// may still talk to the source after the drop). Exit code 0 after an accepted drop, 1 when the
// window refused it or did not answer within 10 s, 2 for bad arguments or no X display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

Display* gDisplay = nullptr;

Atom Intern(const char* name) { return XInternAtom(gDisplay, name, False); }

void SendClient(Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = gDisplay;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(gDisplay, target, False, NoEventMask, &event);
    XFlush(gDisplay);
}

// The XDND version the window speaks (its XdndAware property), 0 when it takes no drops.
long AwareVersion(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (XGetWindowProperty(gDisplay, window, Intern("XdndAware"), 0, 1, False, AnyPropertyType, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr && items == 1 && format == 32) {
        version = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return version;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xdnd_drop WINDOW-ID PATH\n");
        return 2;
    }
    gDisplay = XOpenDisplay(nullptr);
    if (gDisplay == nullptr) {
        std::fprintf(stderr, "xdnd_drop: no X display\n");
        return 2;
    }
    const Window target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const std::string uri = std::string("file://") + argv[2] + "\r\n";
    const long version = AwareVersion(target) < 5 ? AwareVersion(target) : 5;
    if (version < 1) {
        std::fprintf(stderr, "xdnd_drop: window %s takes no drops\n", argv[1]);
        return 1;
    }

    const Window root = DefaultRootWindow(gDisplay);
    const Window source = XCreateSimpleWindow(gDisplay, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = Intern("XdndSelection"), uriList = Intern("text/uri-list");
    const Atom copy = Intern("XdndActionCopy");
    XSetSelectionOwner(gDisplay, selection, source, CurrentTime);

    XWindowAttributes attributes{};
    XGetWindowAttributes(gDisplay, target, &attributes);
    XSelectInput(gDisplay, target, StructureNotifyMask);
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(gDisplay, target, root, attributes.width / 2, attributes.height / 2, &x, &y, &child);

    SendClient(target, Intern("XdndEnter"), static_cast<long>(source), version << 24, static_cast<long>(uriList), 0, 0);
    SendClient(target, Intern("XdndPosition"), static_cast<long>(source), 0, (x << 16) | y, CurrentTime,
               static_cast<long>(copy));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool dropped = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (XPending(gDisplay) == 0) {
            XFlush(gDisplay);
            struct timespec pause{0, 10'000'000};
            nanosleep(&pause, nullptr);
            continue;
        }
        XEvent event;
        XNextEvent(gDisplay, &event);
        if (event.type == ClientMessage && event.xclient.message_type == Intern("XdndStatus")) {
            if ((event.xclient.data.l[1] & 1) == 0) {
                std::fprintf(stderr, "xdnd_drop: the window does not accept the file\n");
                return 1;
            }
            if (!dropped) {
                SendClient(target, Intern("XdndDrop"), static_cast<long>(source), 0, CurrentTime, 0, 0);
                dropped = true;
            }
        } else if (event.type == SelectionRequest) {
            // The window asks for the dropped data: the file's URI.
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = gDisplay;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;
            if (request.target == uriList) {
                XChangeProperty(gDisplay, request.requestor, request.property, uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(gDisplay, request.requestor, False, NoEventMask, &reply);
            XFlush(gDisplay);
        } else if (event.type == ClientMessage && event.xclient.message_type == Intern("XdndFinished")) {
            const bool accepted = version < 5 || (event.xclient.data.l[1] & 1) != 0;
            if (!accepted) {
                std::fprintf(stderr, "xdnd_drop: the window refused the drop\n");
                return 1;
            }
            std::printf("dropped\n");
            std::fflush(stdout);
            // Stay until the target goes; its answers to the source must find the source there.
            while (true) {
                XEvent gone;
                XNextEvent(gDisplay, &gone);
                if (gone.type == DestroyNotify && gone.xdestroywindow.window == target) return 0;
            }
        }
    }
    std::fprintf(stderr, "xdnd_drop: no answer from the window within 10 s\n");
    return 1;
}
