// H, the hint: the first move of a shortest solution from the board on show, and the shortest
// length of each game's shuffle, found by the solver on a worker thread of their own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// The message the worker posts to the window when it has an answer (the window system's first
// message number for a program's own use, plus one).
constexpr uint32_t kHintReadyMessage = 0x8000 + 1;

// The tables' file in the cache folder.
constexpr char kHintTablesFileName[] = "solver-tables-1.bin";

// H on the board: looks for the first move of a shortest solution and slides that piece when it
// is found, as its arrow key would. Dropped during a slide, during a hint's search, and on the
// solved screen.
void RequestHint(platform::Window* window);
// A game has started: looks for the shortest length of its shuffle.
void RequestShortestLength(platform::Window* window);
// A piece has been moved: a hint being looked for is no longer wanted.
void CancelHintSearch();
// kHintReadyMessage: takes the worker's answers and acts on them.
void HandleHintReady(platform::Window* window);
// What the window title adds for the hint: "Preparing the hints" while the tables are being
// read or built, "Shortest: N" once the shortest length of the game on show is known, else "".
// In the player's language.
std::string HintTitleText();
// Puts HintTitleText into the title of the game on show (nothing without one).
void ShowHintInTitle(platform::Window* window);
// Stops the worker (its search or build cut short) and waits for it; before the window goes.
void StopHintWorker();
