// The player's own picture: a file dropped on the title screen becomes the puzzle and its
// thumbnail, kept in the player's folder; a file that cannot be used says so and changes nothing.
#include "tests/game/game_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "engine/texts.h"
#include "game/player_picture.h"

namespace {

using namespace game_testing;

constexpr Colour kPlayerColour{10, 200, 30};

class PlayerPictureTest : public GameTest {
protected:
    std::string previousDataHome;
    bool hadDataHome = false;

    void SetUp() override {
        GameTest::SetUp();
        ForgetPlayerPicture();
        if (const char* old = std::getenv("XDG_DATA_HOME")) {
            hadDataHome = true;
            previousDataHome = old;
        }
        ::setenv("XDG_DATA_HOME", dir.File("data-home").c_str(), 1);
    }
    void TearDown() override {
        if (hadDataHome) {
            ::setenv("XDG_DATA_HOME", previousDataHome.c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        ForgetPlayerPicture();
        GameTest::TearDown();
    }

    std::string PlayerFile(const std::string& name) const { return dir.File("data-home/kamorin/" + name); }

    // A flat PNG of the board's shape, so its thumbnail and every piece show the one colour.
    std::string WritePng(const std::string& name) const {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(EncodePng(FlatImage(40, 50, kPlayerColour), &bytes, &error)) << error;
        dir.Write(name, bytes);
        return dir.File(name);
    }
    void Drop(const std::string& path) {
        ASSERT_TRUE(platform::PostDroppedFile(window, path));
        PumpMessages();
    }
};

TEST_F(PlayerPictureTest, ADroppedPictureBecomesThePuzzleAndItsThumbnailAndIsKept) {
    Create();
    ASSERT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
    const int32_t before = Presents();
    Drop(WritePng("mine.png"));
    EXPECT_TRUE(testing_support::MessageTexts().empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(PlayerFile("16_02_puzzle10.mmm")));
    EXPECT_TRUE(std::filesystem::is_regular_file(PlayerFile("16_02_puzzle180.mmm")));
    // The title is redrawn with the new thumbnail at once, at the thumbnail's size.
    EXPECT_EQ(Presents(), before + 1);
    ASSERT_NE(gGame.thumbnail[1], nullptr);
    EXPECT_EQ(gGame.thumbnail[1]->width, 96);
    EXPECT_EQ(gGame.thumbnail[1]->height, 120);
    EXPECT_EQ(ClientPixel(251, 101), kPlayerColour.Word());
    EXPECT_EQ(ClientPixel(101, 101), kThumbnailColours[0].Word());  // the others stay
    // Even with the old puzzle in the current directory, this run plays the new one.
    StartPlaying();
    EXPECT_EQ(gGame.puzzlePicture->width, 576);
    EXPECT_EQ(gGame.puzzlePicture->height, 720);
    ArrangeWithGap({3, 3});
    RedrawAndPresent(window);
    EXPECT_EQ(ClientPixel(65, 10), kPlayerColour.Word());
    EXPECT_EQ(ListedSurfaces(), 9);
}

TEST_F(PlayerPictureTest, TheNextRunFindsThePictureInThePlayersFolder) {
    Create();
    Drop(WritePng("mine.png"));
    platform::DestroyWindow(window);
    // The next run: nothing remembered but the files, and no puzzle in the current directory.
    ResetGame();
    ForgetPlayerPicture();
    std::filesystem::remove(dir.File("16_02_puzzle10.mmm"));
    std::filesystem::remove(dir.File("16_02_puzzle180.mmm"));
    Create();
    EXPECT_EQ(ClientPixel(251, 101), kPlayerColour.Word());
    StartPlaying();
    EXPECT_EQ(ClientPixel(65, 10), kPlayerColour.Word());
}

TEST_F(PlayerPictureTest, AFileThatCannotBeUsedSaysSoAndChangesNothing) {
    struct Case {
        const char* what;
        std::string path;
        const char* message;
    };
    dir.Write("words.png", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    dir.Write("empty.bmp", {});
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(FlatImage(40, 50, kPlayerColour), &png, &error)) << error;
    png.resize(png.size() - 20);  // the end of the pixel data and the end chunk gone
    dir.Write("cut.png", png);
    std::vector<uint8_t> bmp = EncodeBmp(FlatImage(40, 50, kPlayerColour));
    bmp.resize(bmp.size() / 2);
    dir.Write("cut.bmp", bmp);
    std::filesystem::create_directory(dir.File("folder.png"));
    const Case cases[] = {
        {"no such file", dir.File("missing.png"), kTextPlayerPictureUnreadable},
        {"not a picture", dir.File("words.png"), kTextPlayerPictureUnreadable},
        {"an empty file", dir.File("empty.bmp"), kTextPlayerPictureUnreadable},
        {"a folder", dir.File("folder.png"), kTextPlayerPictureUnreadable},
        {"a PNG cut short", dir.File("cut.png"), kTextPlayerPictureDamaged},
        {"a BMP cut short", dir.File("cut.bmp"), kTextPlayerPictureDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGame();
        Create();
        platform::headless::MessageBoxes().clear();
        DDSurface* thumbnail = gGame.thumbnail[1];
        Drop(c.path);
        EXPECT_EQ(testing_support::MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(platform::headless::MessageBoxes()[0].hasTitle);  // the game's own boxes have none
        EXPECT_FALSE(std::filesystem::exists(PlayerFile("16_02_puzzle10.mmm")));
        EXPECT_EQ(gGame.thumbnail[1], thumbnail);
        EXPECT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
        StartPlaying();
        EXPECT_EQ(ClientPixel(65, 10) == kPlayerColour.Word(), false);
        platform::DestroyWindow(window);
    }
}

// The picture is made while the window's messages are taken: a picture dropped meanwhile is made
// once the first is done, before the call returns.
TEST_F(PlayerPictureTest, APictureDroppedWhileOneIsBeingMadeIsMadeNext) {
    Create();
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(FlatImage(40, 50, Colour{200, 40, 40}), &png, &error)) << error;
    dir.Write("first.png", png);
    ASSERT_TRUE(platform::PostDroppedFile(window, WritePng("second.png")));
    EXPECT_TRUE(UsePlayerPicture(window, dir.File("first.png")));
    EXPECT_TRUE(testing_support::MessageTexts().empty());
    EXPECT_FALSE(PlayerPictureBeingMade());
    EXPECT_EQ(ClientPixel(251, 101), kPlayerColour.Word());
}

// A close while the picture is being made is answered then: the window goes, no box is shown,
// and the folder holds no pair or a whole one.
TEST_F(PlayerPictureTest, ACloseWhileThePictureIsBeingMadeEndsIt) {
    Create();
    ASSERT_TRUE(platform::PostMessage(window, WM_CLOSE, 0, 0));
    UsePlayerPicture(window, WritePng("mine.png"));
    EXPECT_TRUE(platform::IsWindowDestroyed(window));
    EXPECT_TRUE(testing_support::MessageTexts().empty());
    EXPECT_EQ(std::filesystem::exists(PlayerFile("16_02_puzzle10.mmm")),
              std::filesystem::exists(PlayerFile("16_02_puzzle180.mmm")));
}

TEST_F(PlayerPictureTest, AFolderThatCannotBeWrittenSaysSoAndChangesNothing) {
    dir.Write("data-home", {'x'});  // a file where the player's folder should be made
    Create();
    Drop(WritePng("mine.png"));
    EXPECT_EQ(testing_support::MessageTexts(), std::vector<std::string>{kTextPlayerPictureNotSaved});
    EXPECT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
    StartPlaying();
    EXPECT_EQ(ClientPixel(65, 10) == kPlayerColour.Word(), false);
}

TEST_F(PlayerPictureTest, ADropOnTheBoardIsIgnored) {
    Create();
    StartPlaying();
    const int32_t before = Presents();
    Drop(WritePng("mine.png"));
    EXPECT_TRUE(testing_support::MessageTexts().empty());
    EXPECT_FALSE(std::filesystem::exists(PlayerFile("16_02_puzzle10.mmm")));
    EXPECT_EQ(Presents(), before);
    EXPECT_EQ(gGame.screen, GameScreen::Playing);
}

}  // namespace
