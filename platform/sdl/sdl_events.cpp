// SDL events turned into the window messages the window procedures know, posted into the queue.
#include "platform/sdl/sdl_backend.h"

namespace platform {
namespace {

using detail::Pack;

// The virtual-key code of a key the game knows, 0 for any other.
uint32_t VirtualKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_1:
    case SDLK_KP_1: return VK_1;
    case SDLK_2:
    case SDLK_KP_2: return VK_2;
    case SDLK_3:
    case SDLK_KP_3: return VK_3;
    case SDLK_h: return VK_H;
    case SDLK_r: return VK_R;
    case SDLK_y: return VK_Y;
    case SDLK_z: return VK_Z;
    default: return 0;
    }
}

// The modifier keys held with a key, as WM_KEYDOWN's lParam carries them.
intptr_t KeyModifiers(Uint16 mod) {
    intptr_t held = 0;
    if (mod & KMOD_CTRL) held |= KEYMOD_CONTROL;
    if (mod & KMOD_SHIFT) held |= KEYMOD_SHIFT;
    return held;
}

// Where the pointer is over the window's client area, in the program's pixels: during a drag the
// pointer is where the file is being dropped. False when it is outside the client area.
bool PointerInClient(Window* window, Point* out) {
    sdl::NativeWindow* state = sdl::NativeOf(window);
    if (state == nullptr || state->window == nullptr) return false;
    int pointerX = 0, pointerY = 0, windowX = 0, windowY = 0;
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    SDL_GetWindowPosition(state->window, &windowX, &windowY);
    const detail::ScaledView view = sdl::ViewOf(state);
    const int32_t x = pointerX - windowX - view.offsetX, y = pointerY - windowY - view.offsetY;
    if (x < 0 || y < 0 || view.scale <= 0) return false;
    out->x = x / view.scale;
    out->y = y / view.scale;
    return out->x < window->width && out->y < window->height;
}

void CloseMainWindow() {
    auto& live = sdl::LiveWindows();
    if (live.empty()) {
        sdl::CloseRequestPending() = true;
        return;
    }
    PostMessage(live.front(), WM_CLOSE, 0, 0);
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
    Window* window = sdl::WindowFromId(event.windowID);
    if (window == nullptr) return;
    if (event.event != SDL_WINDOWEVENT_EXPOSED) sdl::CommitDecorations(sdl::NativeOf(window));
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        PostMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_MOVED:
        // A position the record already holds is the echo of our own placement.
        if (event.data1 == window->x && event.data2 == window->y) break;
        window->x = event.data1;
        window->y = event.data2;
        PostMessage(window, WM_MOVE, 0, Pack(window->x, window->y));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // The window system's pixels, seen at the window's scale (which fullscreen changes).
        sdl::NativeWindow* state = sdl::NativeOf(window);
        if (state == nullptr) break;
        sdl::UpdateScale(state);
        const detail::ScaledView view = detail::ViewOf(event.data1, event.data2, state->scale);
        if (view.logicalWidth == window->width && view.logicalHeight == window->height) break;
        window->width = view.logicalWidth;
        window->height = view.logicalHeight;
        PostMessage(window, WM_SIZE, window->iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                    Pack(window->width, window->height));
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        if (window->iconic) break;
        window->iconic = true;
        PostMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (!window->iconic) break;
        window->iconic = false;
        PostMessage(window, WM_SIZE, SIZE_RESTORED, Pack(window->width, window->height));
        break;
    case SDL_WINDOWEVENT_SHOWN:
        window->visible = true;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        window->visible = false;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The window surface still holds the last frame: put it back on the screen without
        // troubling the game (paint requests are not passed on).
        if (sdl::NativeWindow* state = sdl::NativeOf(window)) {
            const bool repainted = state->surfaceShown && !window->iconic && SDL_UpdateWindowSurface(state->window) == 0;
            // Uncovered pixels that were not put back leave the window's pixels unknown: the
            // next write onto the screen starts afresh.
            if (!repainted) ++state->generation;
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        PostMessage(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void Translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:  // SIGTERM, SIGINT or the session ending
        sdl::QuitRequested() = true;
        CloseMainWindow();
        break;
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT) break;
        Window* window = sdl::WindowFromId(event.button.windowID);
        if (window == nullptr) break;
        sdl::NativeWindow* state = sdl::NativeOf(window);
        if (state == nullptr) break;
        // From the window system's pixels back to the program's: each of those is a block.
        const detail::ScaledView view = sdl::ViewOf(state);
        int32_t x = event.button.x - view.offsetX, y = event.button.y - view.offsetY;
        // A release outside the client area belongs to whatever lies under the pointer.
        if (x < 0 || y < 0) break;
        x /= view.scale;
        y /= view.scale;
        if (x >= window->width || y >= window->height) break;
        PostMessage(window, WM_LBUTTONUP, 0, Pack(x, y));
        break;
    }
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_DROPFILE: {
        // One event per file; the game decides what a drop means.
        Window* window = sdl::WindowFromId(event.drop.windowID);
        if (window == nullptr && !sdl::LiveWindows().empty()) window = sdl::LiveWindows().front();
        Point point{0, 0};
        const bool pointed = window != nullptr && PointerInClient(window, &point);
        if (window != nullptr && event.drop.file != nullptr) {
            PostDroppedFile(window, event.drop.file, pointed ? &point : nullptr);
        }
        SDL_free(event.drop.file);
        break;
    }
    case SDL_KEYDOWN: {
        // Only the keys the game plays with; a held key repeats like the real keyboard does. A key
        // that reached us while no window had the keyboard focus (focus following the pointer
        // without a window manager) is the main window's.
        Window* window = sdl::WindowFromId(event.key.windowID);
        if (window == nullptr && event.key.windowID == 0 && !sdl::LiveWindows().empty()) window = sdl::LiveWindows().front();
        const uint32_t key = VirtualKey(event.key.keysym.sym);
        if (window != nullptr && key != 0) PostMessage(window, WM_KEYDOWN, key, KeyModifiers(event.key.keysym.mod));
        break;
    }
    default:
        break;
    }
}

// F11 is the platform's own: fullscreen on and off. Every other event becomes window messages.
void Take(const SDL_Event& event) {
    if (event.type == SDL_USEREVENT) {  // another thread has posted messages
        detail::TakeThreadMessages();
        return;
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) {
        if (Window* window = sdl::WindowFromId(event.key.windowID)) sdl::ToggleFullscreen(window);
        return;
    }
    Translate(event);
}

}  // namespace

namespace detail {

// SDL's queue may be pushed to from any thread; the event only wakes the wait, the messages
// themselves wait under their own lock.
void WakeEventWait() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

void PollEvents(bool wait) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    const size_t before = Queue().size();
    SDL_Event event;
    while (SDL_PollEvent(&event)) Take(event);
    // Waiting needs a window for anything to come from; without one the caller would hang. The
    // wait has no timeout: X events, events pushed from any thread and the quit that SIGTERM or
    // SIGINT becomes all wake it, and nothing else should. Before it blocks, the time is spent on
    // the sounds still to be converted, one at a time, looking for events after each.
    while (wait && Queue().size() <= before && !sdl::LiveWindows().empty()) {
        if (sdl::ConvertOneSound()) {
            while (SDL_PollEvent(&event)) Take(event);
            continue;
        }
        // A window timer that is due ends the wait; the queue's reader posts its message.
        const int32_t timer = MillisecondsToNextTimer();
        if (timer == 0) break;
        if (timer < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timer)) {
            Take(event);
            while (SDL_PollEvent(&event)) Take(event);
        }
    }
}

}  // namespace detail
}  // namespace platform
