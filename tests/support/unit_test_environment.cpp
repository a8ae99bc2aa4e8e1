// Linked into every unit test program: the player's folder is a temporary folder of the
// program's own, so no test reads (or writes) a file of the real player's by accident.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

struct PlayerFolderOfItsOwn {
    std::filesystem::path folder;
    PlayerFolderOfItsOwn() {
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("kamorin-test-data-home-" + std::to_string(random()));
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~PlayerFolderOfItsOwn() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const PlayerFolderOfItsOwn gPlayerFolder;

}  // namespace
