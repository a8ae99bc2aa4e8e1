// Linked into every unit test program: the player's folders (data and state) and the cache folder
// are a temporary folder of the program's own, so no test reads (or writes) a file of the real
// player's by accident, and the texts are the program's own whatever the environment's language,
// until a test chooses one. The cache holds the solver's tables the solver_tables test built in
// the build folder (where the tests start), so a game started in a test need not build them again.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "game/hint.h"
#include "platform/headless/headless.h"

namespace {

struct PlayerFolderOfItsOwn {
    std::filesystem::path folder;
    PlayerFolderOfItsOwn() {
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("kamorin-test-data-home-" + std::to_string(random()));
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        platform::headless::SetMessagesLocale("C");
        const std::filesystem::path cache = folder / "cache";
        std::filesystem::create_directories(cache / "kamorin", ignored);
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        const std::filesystem::path tables = std::filesystem::absolute("solver-tables.bin", ignored);
        if (std::filesystem::exists(tables, ignored))
            std::filesystem::create_symlink(tables, cache / "kamorin" / kHintTablesFileName, ignored);
    }
    ~PlayerFolderOfItsOwn() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const PlayerFolderOfItsOwn gPlayerFolder;

}  // namespace
