// Start-up and teardown: the program's engine and sound contexts, the creation sequence run when
// the main window is made and the destruction sequence run when it goes.
#pragma once

#include "assets/sound.h"
#include "engine/display/context.h"

// The program's one engine context and one sound context. Static start-up constructs both and
// installs the game's message pump in the engine; program exit releases every surface still in
// the context's list.
extern DDContext gContext;
extern SoundContext gSound;

// Sets up the display engine, the sound device, the pictures, the instruction text and the
// sounds, then shows the title screen. Stops early when the window is closed in the middle.
void RunCreationSequence(platform::Window* window);
// Releases the game's surfaces, the sound device, the display and the display object, in that
// order, then posts the quit message.
void RunDestructionSequence(platform::Window* window);
