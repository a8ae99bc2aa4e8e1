// The player's own picture: any picture file made into the puzzle and its title thumbnail in the
// player's folder, from a file dropped on the title screen or named on the command line.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// Makes the picture file at `path` (PNG, JPEG or BMP) the puzzle and its thumbnail of slot 0..2
// (the second thumbnail's by default): both are written into the player's folder under that
// slot's names, as one step, where the data lookup finds them on later runs too, and from now on
// this run loads them from there. That thumbnail is loaded again and, on the title screen, the
// title redrawn; the other slots stay as they are. A file that cannot be used, or a folder that
// cannot be written, gives the player a message (the reason goes to the error stream) and
// changes nothing; a file that is a picture but damaged or cut short has a message of its own.
// The picture is made on a thread of its own while this one keeps taking the window's messages;
// a picture dropped meanwhile is made next (the last one dropped, when several are). Returns true
// when the picture became the slot's puzzle.
bool UsePlayerPicture(platform::Window* window, const std::string& path, int32_t slot = 1);

// True while a player's picture is being made; clicks and keys go unanswered meanwhile, so that
// no game starts from a puzzle that is being replaced.
bool PlayerPictureBeingMade();

// The name to load one of slot 0..2's two pictures by: inside the player's folder once a
// player's picture has been made for the slot this run, else `name` itself, looked up as every
// data file is. PuzzlePictureName is the second slot's.
std::string SlotPictureName(int32_t slot, const char* name);
std::string PuzzlePictureName(const char* name);

// Undoes a picture import that a kill or a power loss interrupted in the player's folder, so the
// puzzle and its thumbnail loaded next are a pair; the reason for a failure goes to the error stream.
void RecoverPlayerPicture();

// Forgets the player's picture of this run (for tests that start over).
void ForgetPlayerPicture();
