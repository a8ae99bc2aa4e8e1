// The running game's status beside the drawn screens: its move count and clock, and the window
// title made from them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// A clock that counts performance-counter ticks only while it runs, leaving out the ticks spent
// with a message box open (from DDMessageBoxTicks).
struct PlayClock {
    int64_t countedTicks;
    int64_t lastCounter;   // the counter at the last start or sync
    int64_t lastBoxTicks;  // the box ticks then
    bool running;
};
// From zero at `counter`; counting from now on when `running`.
void StartPlayClock(PlayClock* clock, int64_t counter, int64_t boxTicks, bool running);
// Adds the ticks since the last sync when the clock was running then, less those spent in boxes
// meanwhile; then runs on only when `running`.
void SyncPlayClock(PlayClock* clock, int64_t counter, int64_t boxTicks, bool running);
// The whole seconds counted.
int64_t PlayClockSeconds(const PlayClock& clock, int64_t frequency);

// What the window title tells of a game.
struct PlayStatus {
    bool active;          // a game has been started and not left for the title
    bool solved;          // its picture is complete
    int32_t slot;         // 0..2: the thumbnail it was started from
    uint64_t pictureChecksum;
    int32_t moves;
    PlayClock clock;
    bool newBestMoves;    // on completion: fewer moves than the slot's picture had ever taken
    bool newBestTime;     // on completion: faster than ever on the slot's picture
    std::string extra;    // more for the title, shown after the rest; empty for none
};

// The window title for `status` with `seconds` counted: the window's name alone without an
// active game; with one, the name followed by the moves and the time (m:ss), and on completion
// the result with what is a new best.
std::string PlayTitleText(const PlayStatus& status, int64_t seconds);

// The game's one status.
PlayStatus& CurrentPlayStatus();
// A new game on `slot` with that picture's checksum: no moves, the clock from zero.
void BeginPlayStatus(platform::Window* window, int32_t slot, uint64_t pictureChecksum);
// Back on the title: no game to tell of.
void EndPlayStatus(platform::Window* window);
// Brings the clock up to now: it runs while a game is being played, the window is not minimised
// and no box is open.
void SyncPlayStatusClock(platform::Window* window);
// Syncs the clock and puts the status's text into the window title (nothing when unchanged).
void ShowPlayStatus(platform::Window* window);
