// The three puzzles: each thumbnail (and its digit key) starts a game on its own puzzle picture,
// a first or third one whose picture is nowhere only redraws the title, and a player's picture
// given to one slot leaves the other two as they were.
#include "tests/game/game_fixture.h"

#include <cstdlib>

#include "game/player_picture.h"

namespace {

using namespace game_testing;

// Puzzles that tell the slots apart: slot s's piece (c, r) is PieceColour with blue 20 + 100 s.
Colour SlotPieceColour(int32_t slot, int32_t c, int32_t r) {
    Colour colour = PieceColour(c, r);
    colour.b = static_cast<uint8_t>(20 + 100 * slot);
    return colour;
}
RgbImage SlotPuzzle(int32_t slot) {
    RgbImage image = PuzzleImage(576, 720);
    for (size_t i = 0; i < image.rgb.size(); i += 3) image.rgb[i + 2] = static_cast<uint8_t>(20 + 100 * slot);
    return image;
}

class SlotTest : public GameTest {
protected:
    std::string previousDataHome;

    // The player's folder is the test's own.
    void SetUp() override {
        GameTest::SetUp();
        if (const char* old = std::getenv("XDG_DATA_HOME")) previousDataHome = old;
        ::setenv("XDG_DATA_HOME", dir.File("data-home").c_str(), 1);
    }
    void TearDown() override {
        ForgetPlayerPicture();
        ::setenv("XDG_DATA_HOME", previousDataHome.c_str(), 1);
        GameTest::TearDown();
    }
    void WriteSlotPuzzles(std::initializer_list<int32_t> slots) {
        for (int32_t slot : slots) WritePicture(dir, "16_0" + std::to_string(slot + 1) + "_puzzle10.mmm", SlotPuzzle(slot));
    }
    // The slot whose puzzle the board shows: the colour of a piece that is not the gap.
    int32_t ShownSlot() {
        for (int32_t c = 0; c < 4; ++c) {
            const BoardCell& cell = CellAt(gGame.board, c, 0);
            if (IsGap(cell)) continue;
            const uint32_t shown = ClientPixel(64 + c * 144 + 5, 5);
            for (int32_t slot = 0; slot < 3; ++slot) {
                if (shown == SlotPieceColour(slot, cell.homeColumn, cell.homeRow).Word()) return slot;
            }
            return -1;
        }
        return -1;
    }
};

TEST_F(SlotTest, EachThumbnailAndItsKeyStartsItsOwnPuzzle) {
    struct Case {
        const char* what;
        bool click;
        int32_t x, y;
        uint32_t key;
        int32_t slot;
    };
    const Case cases[] = {
        {"first thumbnail", true, 100, 100, 0, 0},
        {"first thumbnail's far corner", true, 100 + kThumbnailWidth, 100 + kThumbnailHeight, 0, 0},
        {"second thumbnail", true, 250, 150, 0, 1},
        {"third thumbnail", true, 350 + kThumbnailWidth, 100, 0, 2},
        {"key 1", false, 0, 0, VK_1, 0},
        {"key 2", false, 0, 0, VK_2, 1},
        {"key 3", false, 0, 0, VK_3, 2},
        {"Return", false, 0, 0, VK_RETURN, 1},
        {"Space", false, 0, 0, VK_SPACE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGame();
        WriteSlotPuzzles({0, 1, 2});
        Create();
        if (c.click) {
            Click(c.x, c.y);
        } else {
            Key(c.key);
        }
        ASSERT_EQ(gGame.screen, GameScreen::Playing);
        EXPECT_EQ(ClientRect().right, 576 + 64);
        EXPECT_EQ(GapCount(), 1);
        EXPECT_EQ(ShownSlot(), c.slot);
        EXPECT_EQ(CurrentPlayStatus().slot, c.slot);
        platform::DestroyWindow(window);
    }
}

TEST_F(SlotTest, EverySlotShufflesTheSameWayFromTheSameSecond) {
    Board boards[3];
    for (int32_t slot = 0; slot < 3; ++slot) {
        ResetGame();
        WriteSlotPuzzles({0, 1, 2});
        platform::headless::SetTimeSeconds(1'700'000'123);
        Create();
        Key(VK_1 + static_cast<uint32_t>(slot));
        ASSERT_EQ(gGame.screen, GameScreen::Playing);
        boards[slot] = gGame.board;
        platform::DestroyWindow(window);
    }
    EXPECT_TRUE(SameBoard(boards[0], boards[1]));
    EXPECT_TRUE(SameBoard(boards[2], boards[1]));
}

TEST_F(SlotTest, AFirstOrThirdPuzzleFoundNowhereOnlyRedrawsTheTitle) {
    // Only the second slot has its puzzle picture here (the fixture's own).
    const struct {
        const char* what;
        bool click;
        int32_t x;
        uint32_t key;
    } cases[] = {{"first thumbnail", true, 120, 0}, {"third thumbnail", true, 400, 0}, {"key 1", false, 0, VK_1},
                 {"key 3", false, 0, VK_3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGame();
        Create();
        const int32_t before = Presents();
        platform::headless::MessageBoxes().clear();
        if (c.click) {
            Click(c.x, 150);
        } else {
            Key(c.key);
        }
        EXPECT_EQ(gGame.screen, GameScreen::Title);
        EXPECT_EQ(gGame.puzzlePicture, nullptr);
        EXPECT_EQ(Presents(), before + 1) << "the title is redrawn once";
        EXPECT_TRUE(platform::headless::MessageBoxes().empty());
        EXPECT_EQ(ClientPixel(101, 101), kThumbnailColours[0].Word());
        EXPECT_EQ(platform::GetWindowTitle(window), "Kamorin");
        platform::DestroyWindow(window);
    }
}

TEST_F(SlotTest, APlayersPictureTakesItsSlotAndLeavesTheOthers) {
    ForgetPlayerPicture();
    WriteSlotPuzzles({0, 2});
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(FlatImage(40, 50, Colour{10, 200, 30}), &png, &error)) << error;
    dir.Write("mine.png", png);
    Create();
    // Dropped on the third thumbnail: that slot's two files in the player's folder.
    const platform::Point onThird{360, 110};
    ASSERT_TRUE(platform::PostDroppedFile(window, dir.File("mine.png"), &onThird));
    PumpMessages();
    const std::string folder = platform::PlayerDataFolder();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/16_03_puzzle10.mmm"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/16_03_puzzle180.mmm"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/16_02_puzzle10.mmm"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/.slot-3"));
    EXPECT_EQ(ClientPixel(351, 101), 0x0AC81Eu);               // the third thumbnail is the player's
    EXPECT_EQ(ClientPixel(101, 101), kThumbnailColours[0].Word());  // the others stay
    EXPECT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
    Key(VK_3);
    ASSERT_EQ(gGame.screen, GameScreen::Playing);
    EXPECT_EQ(ClientPixel(64 + 2 * 144 + 5, 5), 0x0AC81Eu);
    Key(VK_ESCAPE);
    Key(VK_1);
    EXPECT_EQ(ShownSlot(), 0);
    Key(VK_ESCAPE);

    // The command line's --slot 1 does the same for the first; a drop beside the thumbnails is
    // the second's, as it always was.
    ASSERT_TRUE(UsePlayerPicture(window, dir.File("mine.png"), 0));
    EXPECT_EQ(ClientPixel(101, 101), 0x0AC81Eu);
    EXPECT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
    const platform::Point beside{600, 600};
    ASSERT_TRUE(platform::PostDroppedFile(window, dir.File("mine.png"), &beside));
    PumpMessages();
    EXPECT_EQ(ClientPixel(251, 101), 0x0AC81Eu);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/16_02_puzzle10.mmm"));
    ForgetPlayerPicture();
}

}  // namespace
