// The player's state files: the state folder from the environment, whole-file reads that tell a
// missing file from one that cannot be read, a replace that leaves no partial file, and a rename
// that never replaces.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// An empty string and nullopt differ here: the first leaves the variable set but empty, the second
// removes it, and the folder cases below need both states.
void SetVariable(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}
// Copies the value out, because the pointer from getenv may stop being valid once the variable is
// set again. An unset variable gives nullopt, so passing the result to SetVariable later restores
// that state too.
std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}
// Reads through the standard library, so the checks on replace and rename do not lean on
// platform::ReadWholeFile. A file that cannot be opened gives an empty string, so a match with
// non-empty text also shows that the file exists.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PlayerStateFolder, ComesFromXdgStateHomeOrHome) {
    struct Case {
        std::optional<std::string> stateHome, home;
        std::string expected;
    };
    const Case cases[] = {
        {"/state/home", "/home/p", "/state/home/kamorin"},
        {"/state/home//", "/home/p", "/state/home/kamorin"},
        {"/", "/home/p", "/kamorin"},
        {"", "/home/p", "/home/p/.local/state/kamorin"},               // empty is ignored
        {"relative/state", "/home/p", "/home/p/.local/state/kamorin"},  // so is a relative folder
        {std::nullopt, "/home/p/", "/home/p/.local/state/kamorin"},
        {std::nullopt, "relative", ""},
        {std::nullopt, std::nullopt, ""},
    };
    // Both variables belong to the whole process and are put back by hand after the loop. The loop
    // therefore uses EXPECT_EQ, which carries on after a mismatch; an ASSERT would return before
    // the restore.
    const auto oldState = Variable("XDG_STATE_HOME"), oldHome = Variable("HOME");
    for (const Case& c : cases) {
        SetVariable("XDG_STATE_HOME", c.stateHome);
        SetVariable("HOME", c.home);
        EXPECT_EQ(platform::PlayerStateFolder(), c.expected) << c.stateHome.value_or("(unset)") << " "
                                                             << c.home.value_or("(unset)");
    }
    SetVariable("XDG_STATE_HOME", oldState);
    SetVariable("HOME", oldHome);
}

TEST(StateFiles, AReadTellsAMissingFileFromOneThatCannotBeRead) {
    testing_support::TempDir dir;
    // The zero byte in the middle shows that contents go by length: a read that stopped at it
    // would give 2 bytes instead of 4.
    dir.Write("file", {'a', 'b', 0, 'c'});
    fs::create_directories(dir.File("folder"));
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);  // a read that waited would hang here
    const struct {
        std::string path;
        // 1 means the file was read, 0 that nothing stands at the path, and -1 that something is
        // there but cannot be read as a file.
        int32_t result;
        std::string contents;
    } cases[] = {
        {dir.File("file"), 1, std::string("ab\0c", 4)},
        {dir.File("missing"), 0, ""},
        {dir.File("missing/below"), 0, ""},
        {dir.File("file/below"), 0, ""},  // a file where a folder should be: nothing stands there
        {dir.File("folder"), -1, ""},
        {dir.File("fifo"), -1, ""},
    };
    for (const auto& c : cases) {
        // Starts non-empty so that the cases with results 0 and -1 show the old contents being
        // cleared.
        std::string contents = "left over", error;
        EXPECT_EQ(platform::ReadWholeFile(c.path, &contents, &error), c.result) << c.path;
        EXPECT_EQ(contents, c.contents) << c.path;
        // A missing file is an ordinary answer and leaves the error empty; only -1 comes with a
        // message.
        EXPECT_EQ(error.empty(), c.result >= 0) << c.path << ": " << error;
    }
}

TEST(StateFiles, AReplaceMakesItsFolderAndLeavesOnlyTheNewFile) {
    testing_support::TempDir dir;
    const std::string path = dir.File("made/below/records");
    std::string error;
    // Neither "made" nor "below" exists yet, so the first call has to create both; the second
    // meets an existing file and must replace it.
    ASSERT_TRUE(platform::ReplaceFileContents(path, "one\n", &error)) << error;
    ASSERT_TRUE(platform::ReplaceFileContents(path, "two\n", &error)) << error;
    EXPECT_EQ(Read(path), "two\n");
    int32_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.File("made/below"))) entries += entry.exists();
    EXPECT_EQ(entries, 1) << "no temporary file is left beside it";
    // A folder in the way is not replaced, and says why.
    fs::create_directories(dir.File("taken"));
    EXPECT_FALSE(platform::ReplaceFileContents(dir.File("taken"), "three\n", &error));
    EXPECT_TRUE(fs::is_directory(dir.File("taken")));
    EXPECT_NE(error.find(dir.File("taken")), std::string::npos) << error;
}

TEST(StateFiles, ARenameNeverReplacesWhatStandsAtItsTarget) {
    testing_support::TempDir dir;
    dir.Write("from", {'n', 'e', 'w'});
    dir.Write("to", {'o', 'l', 'd'});
    std::string error;
    EXPECT_FALSE(platform::RenameFileNoReplace(dir.File("from"), dir.File("to"), &error));
    EXPECT_EQ(Read(dir.File("to")), "old");
    EXPECT_EQ(Read(dir.File("from")), "new");
    // Uses the same source again, which works only if the refused rename left it in place.
    EXPECT_TRUE(platform::RenameFileNoReplace(dir.File("from"), dir.File("free"), &error)) << error;
    EXPECT_EQ(Read(dir.File("free")), "new");
    EXPECT_FALSE(fs::exists(dir.File("from")));
}

}  // namespace
