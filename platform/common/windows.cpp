// Window classes, windows and the thread's message queue, shared by both backends; the backend
// supplies the native window and turns OS events into queued messages.
#include <map>
#include <memory>

#include "platform/common/backend.h"

namespace platform {
namespace {

// Keeps named window classes, the windows made from them and one message queue, and hands messages
// to each window's procedure. A class must be registered before a window of it is created, because
// the window copies the procedure found under that name. Messages reach a procedure by two paths:
// sent ones call it at once, while posted ones wait in the queue until a message loop takes them
// out and dispatches them. Destroying a window marks it and purges its queued messages but keeps
// its memory, so most calls test the destroyed mark first.
struct WindowClass {
    uint32_t style;
    WindowProc proc;
};

std::map<std::string, WindowClass>& Classes() {
    static std::map<std::string, WindowClass> classes;
    return classes;
}

// Windows are kept until the program ends so that a handle stays valid after destruction.
std::vector<std::unique_ptr<Window>>& AllWindows() {
    static std::vector<std::unique_ptr<Window>> windows;
    return windows;
}

// Calls the procedure directly, past the queue, so the handler has finished when this returns. It
// doesn't test the destroyed mark; callers do that.
intptr_t Send(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (window == nullptr || window->proc == nullptr) return 0;
    return window->proc(window, message, wParam, lParam);
}

// WM_QUIT passes every filter, so a loop that waits on one window still ends.
bool Matches(const Message& message, Window* filter) {
    return filter == nullptr || message.window == filter || message.message == WM_QUIT;
}

// Takes the oldest match and leaves the skipped messages in their order.
bool TakeMatching(Window* filter, Message* out) {
    auto& queue = detail::Queue();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (Matches(*it, filter)) {
            *out = *it;
            queue.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

namespace detail {
// The queue has no lock. Messages from other threads wait in a separate locked list until
// TakeThreadMessages moves them here.
std::deque<Message>& Queue() {
    static std::deque<Message> queue;
    return queue;
}

bool& OrdinaryWindows() {
    static bool ordinary = false;
    return ordinary;
}
}  // namespace detail

void SetOrdinaryWindows(bool ordinary) { detail::OrdinaryWindows() = ordinary; }

bool RegisterWindowClass(const char* className, uint32_t classStyle, WindowProc proc) {
    if (className == nullptr || className[0] == '\0' || proc == nullptr) return false;
    // emplace keeps an existing entry, so registering a name twice returns false and the first
    // procedure stays.
    return Classes().emplace(className, WindowClass{classStyle, proc}).second;
}

Window* CreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height) {
    // A null name is looked up as "", which registration refuses, so the function returns before
    // className is copied from null.
    auto found = Classes().find(className ? className : "");
    if (found == Classes().end()) return nullptr;
    auto window = std::make_unique<Window>();
    window->className = className;
    window->title = title ? title : "";
    window->proc = found->second.proc;
    window->style = style;
    window->exStyle = exStyle;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    window->visible = (style & WS_VISIBLE) != 0;
    if (!detail::NativeCreateWindow(window.get())) return nullptr;
    Window* handle = window.get();
    // Stored before WM_CREATE is sent, so the handle outlives a handler that destroys the window.
    // Growing the vector moves only the pointers, and the handle stays good.
    AllWindows().push_back(std::move(window));
    // A handler refuses creation by returning -1; the window then still gets WM_DESTROY.
    if (Send(handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    return handle;
}

void ShowWindow(Window* window) {
    if (window == nullptr || window->destroyed) return;
    window->visible = true;
    detail::NativeShowWindow(window);
}

void UpdateWindow(Window* window) {
    if (window == nullptr || window->destroyed) return;
    Send(window, WM_PAINT, 0, 0);
}

bool DestroyWindow(Window* window) {
    if (window == nullptr || window->destroyed) return false;
    // Sent before the mark is set, so the handler can still read the title, style and position,
    // which come back empty or fail afterwards.
    Send(window, WM_DESTROY, 0, 0);
    window->destroyed = true;
    window->visible = false;
    detail::NativeDestroyWindow(window);
    auto& queue = detail::Queue();
    for (auto it = queue.begin(); it != queue.end();) {
        // Only this window's messages go; a WM_QUIT posted by the WM_DESTROY handler has a null
        // window and stays.
        it = (it->window == window) ? queue.erase(it) : it + 1;
    }
    return true;
}

bool IsWindowDestroyed(Window* window) { return window == nullptr || window->destroyed; }

// Returns 1 for a message, 0 for WM_QUIT and -1 when none can come. A first pass polls without
// waiting, and only if nothing matches does the second wait.
int32_t GetMessage(Message* out, Window* filter) {
    for (;;) {
        detail::PollEvents(false);
        detail::PostDueTimers();
        detail::TakeThreadMessages();
        if (TakeMatching(filter, out)) return out->message == WM_QUIT ? 0 : 1;
        // Tested after the queue, so a pending WM_QUIT is still delivered first. A destroyed
        // window gets no new messages, and waiting on it would not end.
        if (filter != nullptr && filter->destroyed) return -1;
        detail::PollEvents(true);  // ends by the next timer's time
        detail::PostDueTimers();
        detail::TakeThreadMessages();
        if (TakeMatching(filter, out)) return out->message == WM_QUIT ? 0 : 1;
        if (detail::Queue().empty()) return -1;  // nothing can arrive any more (headless)
    }
}

// Always removes the message it returns, and reports WM_QUIT as true like any other.
bool PeekMessage(Message* out) {
    detail::PollEvents(false);
    detail::PostDueTimers();
    detail::TakeThreadMessages();
    auto& queue = detail::Queue();
    if (queue.empty()) return false;
    *out = queue.front();
    queue.pop_front();
    return true;
}

bool PostMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (window != nullptr && window->destroyed) return false;
    detail::Queue().push_back(Message{window, message, wParam, lParam});
    return true;
}

void PostQuitMessage(int32_t exitCode) {
    detail::Queue().push_back(Message{nullptr, WM_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

intptr_t DispatchMessage(const Message* message) {
    if (message == nullptr) return 0;
    // Noted before the window is tested, so messages without a live window are noted too.
    detail::NoteDispatch(*message);
    if (message->window == nullptr || message->window->destroyed) return 0;
    return Send(message->window, message->message, message->wParam, message->lParam);
}

void TranslateMessage(const Message*) {}  // no keyboard input is translated

intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t, intptr_t) {
    // A procedure that wants to stay open must handle WM_CLOSE itself and not pass it on.
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

uint32_t SetWindowStyle(Window* window, uint32_t style) {
    if (window == nullptr || window->destroyed) return 0;
    if (detail::ShouldFail(detail::Fault::SetWindowStyle)) return 0;
    uint32_t previous = window->style;
    window->style = style;
    // A window whose style was 0 reports 0 as its previous style, which reads as failure; a
    // caller that retries sets the same style again, so it never ends with another one.
    return previous;
}

uint32_t GetWindowStyle(Window* window) { return (window && !window->destroyed) ? window->style : 0; }

bool SetWindowPos(Window* window, intptr_t insertAfter, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t flags) {
    if (window == nullptr || window->destroyed) return false;
    bool move = (flags & SWP_NOMOVE) == 0;
    bool size = (flags & SWP_NOSIZE) == 0;
    // Decided before anything changes, so a failed call leaves the window as it was. With both
    // SWP_NOMOVE and SWP_NOSIZE it counts as a z-order change, otherwise as a placement.
    if (detail::ShouldFail(move || size ? detail::Fault::PlaceWindow : detail::Fault::SetZOrder)) return false;
    // A window sent to the bottom of the z-order stops being topmost.
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM) {
        window->topmost = insertAfter == HWND_TOPMOST;
        detail::NativeSetTopmost(window, window->topmost);
    }
    if (flags & SWP_SHOWWINDOW) {
        window->visible = true;
        detail::NativeShowWindow(window);
    }
    if (move) {
        window->x = x;
        window->y = y;
    }
    if (size) {
        window->width = width;
        window->height = height;
    }
    // The backend gets no coordinates, only the window, so the fields above must be set first.
    if (move || size) detail::NativePlaceWindow(window, move, size);
    // The move and size messages reach the window before the call returns.
    if (move) Send(window, WM_MOVE, 0, detail::Pack(window->x, window->y));
    // The WM_MOVE handler may have destroyed the window, so the mark is tested again.
    if (size && !window->destroyed) {
        Send(window, WM_SIZE, window->iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
             detail::Pack(window->width, window->height));
    }
    return true;
}

bool SetWindowTitle(Window* window, const char* title) {
    if (window == nullptr || window->destroyed || title == nullptr) return false;
    if (window->title == title) return true;
    window->title = title;
    detail::NativeSetWindowTitle(window);
    return true;
}

std::string GetWindowTitle(Window* window) {
    return (window == nullptr || window->destroyed) ? std::string() : window->title;
}

bool IsIconic(Window* window) { return window != nullptr && !window->destroyed && window->iconic; }

bool GetClientRect(Window* window, Rect* out) {
    if (window == nullptr || window->destroyed || out == nullptr) return false;
    *out = Rect{0, 0, window->width, window->height};
    return true;
}

// With the window at (100, 50), client point (10, 20) becomes (110, 70).
bool ClientToScreen(Window* window, Point* point) {
    if (window == nullptr || window->destroyed || point == nullptr) return false;
    point->x += window->x;
    point->y += window->y;
    return true;
}

// The rectangle is left unchanged: width and height already are the client size, with no frame to
// add.
bool AdjustWindowRectEx(Rect* rect, uint32_t, bool, uint32_t) { return rect != nullptr; }

}  // namespace platform
