// The game's command line: the options a player may give, read once at start.
#pragma once

#include <cstdint>
#include <string>

struct GameOptions {
    bool help = false;     // --help, -h: print the usage and exit 0
    bool version = false;  // --version: print the version and exit 0
    int32_t scale = 0;     // --scale N, 1 to 4; 0 when not given (follow the desktop's scale)
    std::string picture;   // --picture FILE or FILE alone: the player's picture becomes a puzzle; empty when not given
    int32_t slot = 2;      // --slot N, 1 to 3: the thumbnail whose puzzle the picture becomes
    bool mute = false;     // --mute: no sound, and no message about it
    bool normalWindow = false;  // --normal-window: not topmost, not moved back at each change of screen
    std::string error;     // why the command line cannot be used; empty when it can
};

// Reads argv[1..argc-1]. An unknown option, a missing value or a value out of range sets `error`.
GameOptions ParseGameOptions(int argc, const char* const* argv);

// The usage text, several lines ending in a newline.
const char* GameUsage();

// The version, as "1.0.0".
const char* GameVersion();

// The options the running game was started with (all defaults until main sets them).
GameOptions& CurrentGameOptions();
