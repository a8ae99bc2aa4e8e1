// The program's shell: the main window, its message handler, the message loop, the nested pump,
// placing the window and the request to close it.
#pragma once

#include <cstdint>

#include "engine/display/context.h"
#include "game/layout.h"
#include "platform/platform.h"

constexpr char kWindowName[] = "Kamorin";  // class name and window title
constexpr uint32_t kWindowStyle = DD_WINDOWED_STYLE;  // the window is created in the engine's windowed style
constexpr uint32_t kWindowExStyle = WS_EX_APPWINDOW;

// The entry function: registers the class, creates and shows the window, runs the message loop.
// Returns the program's exit code (0 when the class or the window cannot be made).
int32_t RunGame();

// The steps of RunGame, each usable on its own. RegisterMainWindowClass returns false when the
// class cannot be registered (for instance a second time); CreateMainWindow returns null when the
// window cannot be made; RunMessageLoop returns the exit code.
bool RegisterMainWindowClass();
platform::Window* CreateMainWindow();
int32_t RunMessageLoop(platform::Window* window);

// The main window once created, else null.
platform::Window* MainWindow();

intptr_t WindowProc(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Dispatches every queued message of the thread and returns when the queue is empty; WM_USER
// messages are dropped.
void PumpMessages();

// Gives the window that client size at screen position (100, 0) and shows it; the move and size
// messages, and so a redraw, arrive before this returns.
void PlaceWindow(platform::Window* window, int32_t clientWidth, int32_t clientHeight);

// Posts a close request; the window closes when it is dispatched.
void RequestClose(platform::Window* window);
