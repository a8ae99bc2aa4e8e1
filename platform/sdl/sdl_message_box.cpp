// Modal message boxes on SDL: each box says itself on the error stream when it opens, then shows
// its text in a dialog window of its own and waits until the player dismisses it with OK,
// Return, Space, Escape or the window's close.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_box.h"
#include "platform/sdl/sdl_converted_screen.h"

namespace platform {
namespace {

bool IsDismissKey(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
}

bool InButton(const box::Layout& layout, int x, int y) {
    return x >= layout.button.left && x < layout.button.right && y >= layout.button.top && y < layout.button.bottom;
}

// Keyboard, mouse, joystick and touch input: while a box is up it is the box's or nobody's.
bool IsInput(Uint32 type) { return type >= SDL_KEYDOWN && type < SDL_CLIPBOARDUPDATE; }

// The game's window shows its last frame again where it was uncovered.
void Repaint(Uint32 windowId) {
    Window* window = sdl::WindowFromId(windowId);
    sdl::NativeWindow* state = sdl::NativeOf(window);
    if (state == nullptr) return;
    const bool repainted = state->surfaceShown && !window->iconic && SDL_UpdateWindowSurface(state->window) == 0;
    if (!repainted) ++state->generation;  // the window's pixels are unknown: the next write starts afresh
}

// A window that has shown no frame yet shows black behind a box, whatever its size and scale,
// rather than whatever the window system put there.
void BlackUntilDrawn(sdl::NativeWindow* state) {
    if (state->surfaceShown) return;
    SDL_Surface* surface = sdl::DrawingSurfaceOf(state->window);
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, 0);
    if (sdl::ShowDrawingSurface(state->window) == 0) state->surfaceShown = true;
    ++state->generation;  // the next write starts afresh
}

// Runs the box until it is dismissed, then closes it. Events for other windows that are not
// input wait in SDL's queue for the game, the close request among them.
void RunBox(sdl::BoxWindow* dialog) {
    const Uint32 id = SDL_GetWindowID(dialog->window);
    std::vector<SDL_Event> kept;
    bool done = false, keyPressed = false;
    while (!done) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) {
            std::fprintf(stderr, "the message box closed early: waiting for events failed: %s\n", SDL_GetError());
            break;
        }
        switch (event.type) {
        case SDL_QUIT:
            // The game closes: the box goes at once and the request waits for the game.
            sdl::QuitRequested() = true;
            done = true;
            kept.push_back(event);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The box is modal: a key is the box's wherever the keyboard focus is. It closes the
            // box when it is let go after being pressed while the box was up, so that the key
            // that closed one box does not close the next one too.
            if (!IsDismissKey(event.key.keysym.sym)) break;
            if (event.type == SDL_KEYDOWN) {
                keyPressed = true;
            } else if (keyPressed) {
                done = true;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.windowID != id || event.button.button != SDL_BUTTON_LEFT) break;
            const bool in = InButton(dialog->layout, event.button.x / dialog->scale, event.button.y / dialog->scale);
            const bool wasPressed = dialog->buttonPressed;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                dialog->buttonPressed = in;
            } else {
                done = wasPressed && in;
                dialog->buttonPressed = false;
            }
            if (!done && dialog->buttonPressed != wasPressed) sdl::DrawBoxWindow(dialog);
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.windowID == id) {
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
                // (On Wayland any change of the box's state may have redrawn its frame, which
                // shows once the box is shown again.)
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    (!sdl::OnX11() && event.window.event != SDL_WINDOWEVENT_CLOSE))
                    sdl::DrawBoxWindow(dialog);
                // A box offers no minimise; where the window manager gives one anyway, the box
                // comes back at once rather than hold the game up out of sight. (The window
                // manager may take the window off the screen only after saying it is minimised,
                // so its going is answered too.)
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN) {
                    SDL_RestoreWindow(dialog->window);
                    SDL_ShowWindow(dialog->window);
                    SDL_RaiseWindow(dialog->window);
                }
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                Repaint(event.window.windowID);
            } else {
                sdl::CommitDecorations(sdl::NativeOf(sdl::WindowFromId(event.window.windowID)));
                kept.push_back(event);
            }
            break;
        default:
            if (!IsInput(event.type)) kept.push_back(event);
            break;
        }
    }
    sdl::CloseBoxWindow(dialog);
    for (SDL_Event& event : kept) SDL_PushEvent(&event);
}

}  // namespace

void MessageBox(const char* text, const char* title) {
    if (sdl::QuitRequested()) return;
    // The box shows, and says, the text in the player's language.
    const std::string shown = TranslateShiftJis(text);
    std::fprintf(stderr, "%s\n", box::LogLine(shown.c_str(), title).c_str());
    std::fflush(stderr);
    if (!sdl::EnsureVideo()) return;
    SDL_Window* owner = nullptr;
    int32_t scale = std::max(detail::RequestedScale(), 1);
    if (!sdl::LiveWindows().empty()) {
        if (sdl::NativeWindow* state = sdl::NativeOf(sdl::LiveWindows().front())) {
            owner = state->window;
            scale = state->scale;
            BlackUntilDrawn(state);
        }
    }
    sdl::BoxWindow dialog;
    if (!sdl::OpenBoxWindow(&dialog, shown.c_str(), box::TitleOf(title), owner, scale)) {
        // The text is on the error stream already. A box nobody can see would hold the game up
        // for good, and going on past it would skip what it says: the program ends here.
        std::fprintf(stderr, "kamorin: cannot show the message box: %s\n", SDL_GetError());
        std::fflush(stderr);
        std::_Exit(1);
    }
    RunBox(&dialog);
}

}  // namespace platform
