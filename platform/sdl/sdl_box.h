// What the message box files of the SDL backend share. Private to platform/sdl.
#pragma once

#include <string>

#include "platform/common/box_layout.h"
#include "platform/sdl/sdl_backend.h"

namespace platform::sdl {

// One open box: its window, its layout and the text it shows.
struct BoxWindow {
    SDL_Window* window = nullptr;
    box::Layout layout;
    std::string text;  // Shift-JIS
    bool buttonPressed = false;
    int32_t scale = 1;  // each of the layout's pixels is shown as a scale x scale block, as in the game's window
};

// Lays out the text, opens the box as a dialog window above `owner` (null: no owner) at `scale`
// and draws it. False when the box cannot be made or has nothing to draw into.
bool OpenBoxWindow(BoxWindow* dialog, const char* text, const std::string& title, SDL_Window* owner, int32_t scale);
// Draws the whole box again (after an exposure, or when the button is pressed or let go).
void DrawBoxWindow(BoxWindow* dialog);
void CloseBoxWindow(BoxWindow* dialog);
// The box's font, made on first need; null when no face can be found.
Font* BoxFont();

}  // namespace platform::sdl

namespace platform::sdl {
// Tells the window manager that `window` is a modal dialog, transient for `owner` when there is
// one, whose frame offers only a close button and whose title is `title` (UTF-8) in the encoding
// X expects for it. Nothing on other window systems.
void MarkAsDialog(SDL_Window* window, SDL_Window* owner, const std::string& title);
// Writes `title` (UTF-8) into the window's WM_NAME and WM_ICON_NAME in the encoding X expects for
// it; SDL writes UTF-8 bytes typed as STRING there. Nothing on other window systems.
void SetX11WindowName(SDL_Window* window, const std::string& title);
// Keeps a late BadWindow answer to one of SDL's wake-up messages from ending the program. Called
// before SDL opens its display connections, so that SDL, which puts back the handler it found
// when it closes them at exit, puts back this one.
void FilterLateWakeupErrors();
}  // namespace platform::sdl
