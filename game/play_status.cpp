// The running game's moves and clock, and the window title made from them.
#include "game/play_status.h"

#include <cstdio>

#include "engine/display/context.h"
#include "game/game_state.h"
#include "game/game_text.h"
#include "game/main_window.h"

namespace {

// While the clock stands (minimised, a box open), how often the title looks at it again.
constexpr uint32_t kStandingClockMilliseconds = 1000;

// The wait until the clock shows its next second, and a millisecond more so that it has.
uint32_t MillisecondsToNextSecond(const PlayClock& clock) {
    // Needs a clock that has just been synced, since countedTicks is taken as it stands. A
    // frequency that is not positive gets the fixed wait too, which keeps the remainder and
    // division below from dividing by zero.
    const int64_t frequency = platform::QueryPerformanceFrequency();
    if (!clock.running || frequency <= 0) return kStandingClockMilliseconds;
    const int64_t left = frequency - clock.countedTicks % frequency;
    // Rounded up to whole milliseconds. With a frequency of 1,000,000 and 2,300,000 ticks counted,
    // 700,000 are left, which gives 700 ms and a wait of 701. Exactly on a second a full second is
    // left, so the wait is 1001.
    return static_cast<uint32_t>((left * 1000 + frequency - 1) / frequency) + 1;
}

// The format must take three ints in this order: moves, minutes, seconds. Minutes are not carried
// into hours, so 3725 seconds show as 62:05. Text beyond 255 characters is cut.
std::string Formatted(const char* format, int32_t moves, int64_t seconds) {
    char text[256];
    std::snprintf(text, sizeof text, format, moves, static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    return text;
}

// Open boxes are not looked at here; SyncPlayClock subtracts their ticks instead.
bool ClockShouldRun(platform::Window* window) {
    const PlayStatus& status = CurrentPlayStatus();
    return status.active && !status.solved && gGame.screen == GameScreen::Playing && !platform::IsIconic(window);
}

}  // namespace

void StartPlayClock(PlayClock* clock, int64_t counter, int64_t boxTicks, bool running) {
    *clock = PlayClock{0, counter, boxTicks, running};
}

// The stretch since the last sync is judged by the old running flag, and the new flag only governs
// the next stretch. So a sync is due whenever the running condition changes.
void SyncPlayClock(PlayClock* clock, int64_t counter, int64_t boxTicks, bool running) {
    if (clock->running) {
        // If the counter moved on by 5000 and the box ticks by 2000, 3000 are added. A result of
        // zero or less is dropped, so the counted time never goes back.
        int64_t ticks = (counter - clock->lastCounter) - (boxTicks - clock->lastBoxTicks);
        if (ticks > 0) clock->countedTicks += ticks;
    }
    // Moved on even while the clock stands, or the standing time would be counted at the first
    // sync after it runs again.
    clock->lastCounter = counter;
    clock->lastBoxTicks = boxTicks;
    clock->running = running;
}

int64_t PlayClockSeconds(const PlayClock& clock, int64_t frequency) {
    return frequency > 0 ? clock.countedTicks / frequency : 0;
}

std::string PlayTitleText(const PlayStatus& status, int64_t seconds) {
    if (!status.active) return kWindowName;
    std::string text;
    if (!status.solved) {
        text = Formatted(GameText("Kamorin - Moves: %d - Time: %d:%02d"), status.moves, seconds);
    } else {
        text = Formatted(GameText("Kamorin - Solved! Moves: %d - Time: %d:%02d"), status.moves, seconds);
        if (status.newBestMoves && status.newBestTime) {
            text += GameText(" - New best: fewest moves and fastest time");
        } else if (status.newBestMoves) {
            text += GameText(" - New best: fewest moves");
        } else if (status.newBestTime) {
            text += GameText(" - New best: fastest time");
        }
    }
    if (!status.extra.empty()) text += " - " + status.extra;
    return text;
}

PlayStatus& CurrentPlayStatus() {
    static PlayStatus status{};
    return status;
}

void BeginPlayStatus(platform::Window* window, int32_t slot, uint64_t pictureChecksum) {
    PlayStatus& status = CurrentPlayStatus();
    status = PlayStatus{};
    status.active = true;
    status.slot = slot;
    status.pictureChecksum = pictureChecksum;
    // Comes after active is set, because ClockShouldRun reads it; earlier, the clock would start
    // standing.
    StartPlayClock(&status.clock, platform::QueryPerformanceCounter(), DDMessageBoxTicks(), ClockShouldRun(window));
    ShowPlayStatus(window);
}

void EndPlayStatus(platform::Window* window) {
    CurrentPlayStatus() = PlayStatus{};
    platform::KillTimer(window);
    platform::SetWindowTitle(window, kWindowName);
}

void SyncPlayStatusClock(platform::Window* window) {
    PlayStatus& status = CurrentPlayStatus();
    if (!status.active) return;
    SyncPlayClock(&status.clock, platform::QueryPerformanceCounter(), DDMessageBoxTicks(), ClockShouldRun(window));
}

void ShowPlayStatus(platform::Window* window) {
    if (platform::IsWindowDestroyed(window)) return;
    // Synced before the seconds are read. On a solved game the first sync still adds the last
    // running stretch, and then the clock stops.
    SyncPlayStatusClock(window);
    const PlayStatus& status = CurrentPlayStatus();
    const int64_t seconds = PlayClockSeconds(status.clock, platform::QueryPerformanceFrequency());
    platform::SetWindowTitle(window, PlayTitleText(status, seconds).c_str());
    // The window wakes when the title's time is to change, not more often; a finished game's
    // title no longer changes by itself.
    if (!status.active || status.solved) {
        platform::KillTimer(window);
    } else {
        platform::SetTimer(window, MillisecondsToNextSecond(status.clock));
    }
}
