// Kamorin: a 4 x 4 picture sliding puzzle.
#include <cstdio>

#include "game/main_window.h"
#include "game/options.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    // Before anything opens a file: a closed stream's number would go to it (the display's
    // connection, which the program's messages would then be written into).
    platform::ReopenClosedStandardStreams();
    GameOptions options = ParseGameOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "kamorin: %s\n%s", options.error.c_str(), GameUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(GameUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kamorin %s\n", GameVersion());
        return 0;
    }
    CurrentGameOptions() = options;
    platform::SetDisplayScale(options.scale);  // 0 follows the desktop
    platform::SetOrdinaryWindows(options.normalWindow);
    // With no display the game could never be seen nor closed: say so and stop.
    if (!platform::ConnectDisplay()) return 1;
    return RunGame();
}
