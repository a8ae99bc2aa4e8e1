// The player's own picture: any picture file made into the puzzle and its title thumbnail in the
// player's folder, from a file dropped on the title screen or named on the command line.
#pragma once

#include <string>

#include "platform/platform.h"

// Makes the picture file at `path` (PNG, JPEG or BMP) the puzzle and its thumbnail: both are
// written into the player's folder, where the data lookup finds them on later runs too, and from
// now on this run loads them from there. The second thumbnail is loaded again and, on the title
// screen, the title redrawn. A file that cannot be used, or a folder that cannot be written,
// gives the player a message (the reason goes to the error stream) and changes nothing.
// Returns true when the picture became the puzzle.
bool UsePlayerPicture(platform::Window* window, const std::string& path);

// The name to load one of the puzzle's two pictures by: inside the player's folder once a
// player's picture has been made this run, else `name` itself, looked up as every data file is.
std::string PuzzlePictureName(const char* name);

// Forgets the player's picture of this run (for tests that start over).
void ForgetPlayerPicture();
