// Data files by name: the lookup in the current directory, the player's folder and the installed
// data folder, the player's folder from the environment, names that are not regular files, and
// reads of any size in any order of sizes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "assets/picture_file.h"
#include "assets/sound.h"
#include "engine/texts.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Sets (or, with nullopt, removes) an environment variable for the scope, then puts it back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Apply(value);
    }
    ~ScopedVariable() { Apply(old_); }

private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

// Everything a file can be read from, inside one temporary folder: the current directory, the
// player's folder and an installed game's layout.
class DataLookupTest : public ::testing::Test {
protected:
    TempDir root;
    fs::path previousDirectory;
    std::optional<ScopedVariable> dataHome;

    std::string Here() const { return root.File("current"); }
    std::string Player() const { return root.File("player/kamorin"); }
    std::string Installed() const { return root.File("prefix/share/games/kamorin"); }

    void SetUp() override {
        platform::headless::Reset();
        for (const std::string& folder : {Here(), Player(), Installed()}) fs::create_directories(folder);
        dataHome.emplace("XDG_DATA_HOME", root.File("player"));
        platform::headless::SetExecutablePath(root.File("prefix/games/kamorin"));
        previousDirectory = fs::current_path();
        fs::current_path(Here());
    }
    void TearDown() override {
        fs::current_path(previousDirectory);
        platform::headless::Reset();
    }

    static void WriteText(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        TempDir::WriteTo(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

// What OpenFileRead gives for a name: the file's text, or nullopt when the open fails.
std::optional<std::string> ReadByName(const char* name) {
    intptr_t file = platform::OpenFileRead(name);
    if (file == platform::HFILE_ERROR) return std::nullopt;
    EXPECT_NE(file, 0);
    std::string text(64, '\0');
    int32_t got = platform::ReadFile(file, text.data(), static_cast<uint32_t>(text.size()));
    platform::CloseFile(file);
    EXPECT_GE(got, 0);
    text.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return text;
}

TEST_F(DataLookupTest, EachFileComesFromTheFirstPlaceThatHoldsIt) {
    struct Case {
        bool here, player, installed;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {true, false, false, "here"},      {false, true, false, "player"},     {false, false, true, "installed"},
        {true, true, true, "here"},        {false, true, true, "player"},      {true, false, true, "here"},
        {false, false, false, std::nullopt},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "file" + std::to_string(index++) + ".mmm";
        if (c.here) WriteText(Here() + "/" + name, "here");
        if (c.player) WriteText(Player() + "/" + name, "player");
        if (c.installed) WriteText(Installed() + "/" + name, "installed");
        EXPECT_EQ(ReadByName(name.c_str()), c.expected) << c.here << c.player << c.installed;
    }
}

TEST_F(DataLookupTest, FilesOfOneLoadComeFromDifferentPlaces) {
    WriteText(Installed() + "/PLY.WWW", "installed slide");
    WriteText(Installed() + "/16_02_puzzle10.mmm", "installed puzzle");
    WriteText(Player() + "/16_02_puzzle10.mmm", "player's puzzle");
    WriteText(Here() + "/COM.WWW", "here complete");
    EXPECT_EQ(ReadByName("PLY.WWW"), "installed slide");
    EXPECT_EQ(ReadByName("16_02_puzzle10.mmm"), "player's puzzle");
    EXPECT_EQ(ReadByName("COM.WWW"), "here complete");
}

TEST_F(DataLookupTest, ANameWithAFolderIsLookedUpBelowEachPlace) {
    WriteText(Player() + "/sub/x.mmm", "player");
    EXPECT_EQ(ReadByName("sub/x.mmm"), "player");
}

TEST_F(DataLookupTest, AnAbsoluteNameIsOpenedOnlyWhereItPoints) {
    WriteText(root.File("elsewhere/y.mmm"), "absolute");
    EXPECT_EQ(ReadByName(root.File("elsewhere/y.mmm").c_str()), "absolute");
    // The same path below the player's folder is not tried.
    WriteText(Player() + root.File("gone/y.mmm"), "player");
    EXPECT_EQ(ReadByName(root.File("gone/y.mmm").c_str()), std::nullopt);
}

TEST_F(DataLookupTest, InstalledDataIsFoundBesideTheProgram) {
    struct Case {
        const char* program;  // below the root
        const char* data;     // where its data lies, below the root
    };
    const Case cases[] = {
        {"prefix/games/kamorin", "prefix/share/games/kamorin"},
        {"prefix/bin/kamorin", "prefix/share/games/kamorin"},
        {"build/kamorin", "build/data"},
        {"build/test_files", "build/data"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "beside" + std::to_string(index++) + ".mmm";
        WriteText(root.File(c.data) + "/" + name, c.data);
        platform::headless::SetExecutablePath(root.File(c.program));
        EXPECT_EQ(ReadByName(name.c_str()), c.data) << c.program;
    }
    // A program path that does not lead to the data finds nothing there.
    platform::headless::SetExecutablePath(root.File("elsewhere/kamorin"));
    EXPECT_EQ(ReadByName("beside0.mmm"), std::nullopt);
    platform::headless::SetExecutablePath("");
    EXPECT_EQ(ReadByName("beside0.mmm"), std::nullopt);
}

TEST_F(DataLookupTest, WithoutAPlayersFolderTheInstalledDataIsStillRead) {
    ScopedVariable noDataHome("XDG_DATA_HOME", std::nullopt);
    ScopedVariable noHome("HOME", std::nullopt);
    ASSERT_EQ(platform::PlayerDataFolder(), "");
    WriteText(Installed() + "/z.mmm", "installed");
    EXPECT_EQ(ReadByName("z.mmm"), "installed");
}

TEST_F(DataLookupTest, APictureFoundLaterLoadsAndOneMissingEverywhereGivesTheOpenMessage) {
    std::vector<uint8_t> picture = {0, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3, 0};  // 1 x 1, one padded row
    TempDir::WriteTo(Installed() + "/late.mmm", picture);
    Dib dib{};
    ASSERT_EQ(DDLoadDib("late.bmp", &dib), 1);
    EXPECT_EQ(dib.width, 1);
    DDFreeDib(&dib);
    EXPECT_TRUE(testing_support::MessageTexts().empty());

    EXPECT_EQ(DDLoadDib("nowhere.bmp", &dib), 0);
    EXPECT_EQ(testing_support::MessageTexts(), std::vector<std::string>{kTextBitmapOpen});
}

// ---- names that are not regular files -------------------------------------------------------
// An open that waited here (a FIFO with no writer) would hang the test program.

TEST_F(DataLookupTest, AFifoADeviceOrAFolderIsAFailedOpen) {
    ASSERT_EQ(::mkfifo((Here() + "/fifo.mmm").c_str(), 0600), 0);
    fs::create_directories(Here() + "/folder.mmm");
    for (const std::string& name : {std::string("fifo.mmm"), std::string("folder.mmm"), std::string("/dev/zero"),
                                    std::string("/dev/null"), Here()}) {
        EXPECT_EQ(ReadByName(name.c_str()), std::nullopt) << name;
    }
}

TEST_F(DataLookupTest, ANameThatIsNotARegularFileHereIsLookedUpFurtherOn) {
    ASSERT_EQ(::mkfifo((Here() + "/PLY.WWW").c_str(), 0600), 0);
    fs::create_directories(Player() + "/PLY.WWW");
    WriteText(Installed() + "/PLY.WWW", "installed");
    EXPECT_EQ(ReadByName("PLY.WWW"), "installed");
}

TEST_F(DataLookupTest, TheLoadersTreatAFifoAsAFileThatCannotBeOpened) {
    ASSERT_EQ(::mkfifo((Here() + "/pipe.mmm").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((Here() + "/pipe.kbw").c_str(), 0600), 0);
    Dib dib{};
    EXPECT_EQ(DDLoadDib("pipe.bmp", &dib), 0);
    EXPECT_EQ(testing_support::MessageTexts(), std::vector<std::string>{kTextBitmapOpen});

    platform::headless::ResetSound();
    SoundContext sound{};
    ASSERT_EQ(DSCreate(&sound, nullptr), 1);
    EXPECT_EQ(DSLoadSound(&sound, "pipe.wav"), nullptr);
    EXPECT_EQ(testing_support::MessageTexts().size(), 1u);  // the sound loader stays silent
    DSRelease(&sound);
    platform::headless::ResetSound();
}

TEST(PlayerDataFolder, ComesFromXdgDataHomeOrHome) {
    struct Case {
        std::optional<std::string> dataHome, home;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/home", "/home/p", "/data/home/kamorin"},
        {"/data/home//", "/home/p", "/data/home/kamorin"},
        {"/", "/home/p", "/kamorin"},
        {"", "/home/p", "/home/p/.local/share/kamorin"},  // empty is ignored
        {"relative/data", "/home/p", "/home/p/.local/share/kamorin"},  // so is a relative folder
        {std::nullopt, "/home/p/", "/home/p/.local/share/kamorin"},
        {std::nullopt, std::nullopt, ""},
        {"", "", ""},
        {"relative", "relative/home", ""},
    };
    for (const Case& c : cases) {
        ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(platform::PlayerDataFolder(), c.expected)
            << c.dataHome.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

// Reads of mixed sizes, small ones (as a picture's rows are read) and ones larger than any buffer,
// hand out the file's bytes in order and then 0 at its end; a file opened after another was closed
// part-way (and given the same descriptor) is read from its own start.
TEST(FileReads, EverySizeOfReadGivesTheFileInOrder) {
    TempDir dir;
    std::vector<uint8_t> first(40000), second(300);
    for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint8_t>(i * 7 + i / 251);
    for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>(255 - i);
    dir.Write("first.mmm", first);
    dir.Write("second.mmm", second);
    const std::vector<std::vector<uint32_t>> patterns = {
        {288}, {1, 7, 288, 4}, {16383, 1, 16384, 16385}, {8, 50000}, {20000, 288, 30000}, {40000}, {39999, 2},
    };
    for (const std::vector<uint32_t>& sizes : patterns) {
        intptr_t file = platform::OpenFileRead(dir.File("first.mmm").c_str());
        ASSERT_NE(file, platform::HFILE_ERROR);
        std::vector<uint8_t> read;
        for (size_t i = 0; read.size() < first.size() + 1; ++i) {
            std::vector<uint8_t> piece(sizes[i % sizes.size()]);
            int32_t got = platform::ReadFile(file, piece.data(), static_cast<uint32_t>(piece.size()));
            ASSERT_GE(got, 0);
            const size_t left = first.size() - read.size();
            ASSERT_EQ(static_cast<size_t>(got), std::min(piece.size(), left)) << "read " << i << " of " << piece.size();
            read.insert(read.end(), piece.begin(), piece.begin() + got);
            if (got == 0) break;
        }
        EXPECT_EQ(read, first);
        platform::CloseFile(file);
        // Closed with bytes still unread, then the next open most likely gets the same descriptor.
        file = platform::OpenFileRead(dir.File("first.mmm").c_str());
        uint8_t start[5];
        ASSERT_EQ(platform::ReadFile(file, start, sizeof start), 5);
        platform::CloseFile(file);
        file = platform::OpenFileRead(dir.File("second.mmm").c_str());
        ASSERT_NE(file, platform::HFILE_ERROR);
        std::vector<uint8_t> again(400);
        EXPECT_EQ(platform::ReadFile(file, again.data(), 10), 10);
        EXPECT_EQ(platform::ReadFile(file, again.data() + 10, 390), 290);
        again.resize(300);
        EXPECT_EQ(again, second);
        platform::CloseFile(file);
    }
}

}  // namespace
