// Keyboard play: each key does what the click it stands for does, on the title, on the board,
// on the solved screen and in the middle of a move.
#include "tests/game/game_fixture.h"

namespace {

using namespace game_testing;
using KeyTest = GameTest;

constexpr uint32_t kOtherKeys[] = {0x41 /* A */, 0x09 /* Tab */, 0x70 /* F1 */};

TEST_F(KeyTest, OnTheTitleReturnAndSpaceStartAGameAndNoOtherKeyDoesAnything) {
    struct Case {
        uint32_t key;
        bool starts;
    };
    const Case cases[] = {
        {VK_RETURN, true}, {VK_SPACE, true},  {VK_ESCAPE, false}, {VK_LEFT, false},   {VK_RIGHT, false},
        {VK_UP, false},    {VK_DOWN, false},  {kOtherKeys[0], false}, {kOtherKeys[1], false}, {kOtherKeys[2], false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key 0x" << std::hex << c.key);
        ResetGame();
        Create();
        const int32_t before = Presents();
        KeyOnly(c.key);
        EXPECT_EQ(gGame.screen, c.starts ? GameScreen::Playing : GameScreen::Title);
        EXPECT_FALSE(Posted(WM_CLOSE));
        if (c.starts) {
            // As a click on the second thumbnail: the board window, one gap, the board shown.
            EXPECT_EQ(ClientRect().right, 576 + 64);
            EXPECT_EQ(GapCount(), 1);
            EXPECT_EQ(ClientPixel(9, 129), kReturnColour.Word());
        } else {
            EXPECT_EQ(Presents(), before) << "a key that stands for no click redraws nothing";
        }
        platform::DestroyWindow(window);
    }
}

TEST_F(KeyTest, WithoutTheSecondThumbnailReturnRedrawsAndStartsNothing) {
    Create();
    DDDeleteSurface(gGame.thumbnail[1]);
    gGame.thumbnail[1] = nullptr;
    const int32_t before = Presents();
    Key(VK_RETURN);
    EXPECT_EQ(gGame.screen, GameScreen::Title);
    EXPECT_EQ(gGame.puzzlePicture, nullptr);
    EXPECT_EQ(Presents(), before + 1);  // what a click where the thumbnail would be does
}

TEST_F(KeyTest, AnArrowSlidesThePieceThatMovesThatWayIntoTheGap) {
    struct Case {
        uint32_t key;
        CellPosition gap;
        CellPosition moved;  // the cell whose piece slides; off the board: nothing happens
    };
    const Case cases[] = {
        {VK_LEFT, {1, 1}, {2, 1}},  {VK_RIGHT, {1, 1}, {0, 1}},  {VK_UP, {1, 1}, {1, 2}},
        {VK_DOWN, {1, 1}, {1, 0}},  {VK_LEFT, {3, 0}, {4, 0}},   {VK_RIGHT, {0, 2}, {-1, 2}},
        {VK_UP, {2, 3}, {2, 4}},    {VK_DOWN, {1, 0}, {1, -1}},  {VK_LEFT, {0, 3}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key 0x" << std::hex << c.key << std::dec << " gap " << c.gap.column
                                          << "," << c.gap.row);
        ResetGame();
        Create();
        StartPlaying();
        ArrangeWithGap(c.gap);
        const Board board = gGame.board;
        const int32_t before = Presents();
        KeyOnly(c.key);
        EXPECT_EQ(gGame.moveInProgress, 0);
        EXPECT_EQ(gGame.screen, GameScreen::Playing);
        if (!OnBoard(c.moved.column, c.moved.row)) {
            EXPECT_TRUE(SameBoard(board, gGame.board));
            EXPECT_EQ(Presents(), before);
            EXPECT_EQ(Plays(gGame.slideSound), 0);
        } else {
            EXPECT_TRUE(IsGap(CellAt(gGame.board, c.moved.column, c.moved.row)));
            EXPECT_EQ(CellAt(gGame.board, c.gap.column, c.gap.row).homeColumn, c.moved.column);
            EXPECT_EQ(CellAt(gGame.board, c.gap.column, c.gap.row).homeRow, c.moved.row);
            EXPECT_EQ(GapCount(), 1);
            EXPECT_EQ(Plays(gGame.slideSound), 1);
            // The slide's four frames and the board after it, as for the click on that piece.
            EXPECT_EQ(Presents(), before + 5);
            EXPECT_EQ(ClientPixel(64 + c.gap.column * 144 + 1, c.gap.row * 180 + 1),
                      PieceColour(c.moved.column, c.moved.row).Word());
        }
        platform::DestroyWindow(window);
    }
}

TEST_F(KeyTest, OnTheBoardReturnSpaceAndOtherKeysDoNothing) {
    Create();
    StartPlaying();
    ArrangeWithGap({1, 1});
    const Board board = gGame.board;
    const int32_t before = Presents();
    for (uint32_t key : {VK_RETURN, VK_SPACE, kOtherKeys[0], kOtherKeys[1], kOtherKeys[2]}) Key(key);
    EXPECT_TRUE(SameBoard(board, gGame.board));
    EXPECT_EQ(gGame.screen, GameScreen::Playing);
    EXPECT_EQ(Presents(), before);
}

TEST_F(KeyTest, EscapeReturnsToTheTitleFromTheBoardAndTheSolvedScreen) {
    for (bool solved : {false, true}) {
        SCOPED_TRACE(solved ? "solved" : "playing");
        ResetGame();
        Create();
        StartPlaying();
        ArrangeWithGap({0, 3});
        if (solved) {
            CellAt(gGame.board, 0, 3) = BoardCell{1, 3};
            CellAt(gGame.board, 1, 3) = BoardCell{-1, -1};
            Key(VK_RIGHT);  // the last piece home
            ASSERT_EQ(gGame.screen, GameScreen::Solved);
        }
        DDSurface* picture = gGame.puzzlePicture;
        Key(VK_ESCAPE);
        EXPECT_EQ(gGame.screen, GameScreen::Title);
        EXPECT_EQ(gGame.playAreaX, 0);
        EXPECT_EQ(ClientRect().right, 640);
        EXPECT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
        EXPECT_EQ(gGame.puzzlePicture, picture);  // kept, as after the return button
        platform::DestroyWindow(window);
    }
}

TEST_F(KeyTest, OnTheSolvedScreenArrowsDoNothing) {
    Create();
    StartPlaying();
    ArrangeWithGap({0, 3});
    CellAt(gGame.board, 0, 3) = BoardCell{1, 3};
    CellAt(gGame.board, 1, 3) = BoardCell{-1, -1};
    Key(VK_RIGHT);
    ASSERT_EQ(gGame.screen, GameScreen::Solved);
    EXPECT_EQ(Plays(gGame.completeSound), 1);
    const Board board = gGame.board;
    const int32_t before = Presents();
    for (uint32_t key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) Key(key);
    EXPECT_TRUE(SameBoard(board, gGame.board));
    EXPECT_EQ(Presents(), before);
    EXPECT_EQ(Plays(gGame.slideSound), 1);
}

TEST_F(KeyTest, DuringAMoveArrowsAndClicksAreDroppedAlike) {
    // A click starts a move; an arrow key, then the click that would make the same move, both
    // arrive while it slides.
    for (bool keyFirst : {false, true}) {
        SCOPED_TRACE(keyFirst ? "key starts the move" : "click starts the move");
        ResetGame();
        Create();
        StartPlaying();
        ArrangeWithGap({1, 0});
        if (keyFirst) {
            PostKey(VK_RIGHT);  // (0, 0) moves right; the gap is then at (0, 0)
        } else {
            PostClick(65, 10);
        }
        PostKey(VK_UP);      // (0, 1) would then move up
        PostClick(65, 190);  // so would this click
        PumpMessages();
        PumpMessages();
        EXPECT_TRUE(IsGap(CellAt(gGame.board, 0, 0)));
        EXPECT_EQ(CellAt(gGame.board, 0, 1).homeRow, 1);
        EXPECT_EQ(Plays(gGame.slideSound), 1);
        EXPECT_EQ(gGame.moveInProgress, 0);
        Key(VK_UP);  // on its own the key is a move
        EXPECT_TRUE(IsGap(CellAt(gGame.board, 0, 1)));
        platform::DestroyWindow(window);
    }
}

TEST_F(KeyTest, EscapeDuringAMoveActsAsTheReturnButtonDoes) {
    Create();
    StartPlaying();
    ArrangeWithGap({1, 0});
    PostKey(VK_RIGHT);
    PostKey(VK_ESCAPE);
    PumpMessages();
    EXPECT_EQ(gGame.screen, GameScreen::Title);
    EXPECT_EQ(gGame.moveInProgress, 0);
    EXPECT_EQ(ClientRect().right, 640);
    EXPECT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
    EXPECT_EQ(ClientPixel(30, 200), 0u);
    // The piece still landed, as after a return click in the middle of a slide.
    EXPECT_EQ(GapCount(), 1);
    EXPECT_EQ(CellAt(gGame.board, 1, 0).homeColumn, 0);
}

TEST_F(KeyTest, KeysWhileTheGameIsStartingOrMinimisedDoNothing) {
    Create();
    PostKey(VK_RETURN);
    PostKey(VK_LEFT);  // handled on the board screen while the start pumps: dropped
    PumpMessages();
    EXPECT_EQ(gGame.screen, GameScreen::Playing);
    EXPECT_EQ(Plays(gGame.slideSound), 0);
    EXPECT_EQ(gGame.moveInProgress, 0);

    Key(VK_ESCAPE);
    ASSERT_EQ(gGame.screen, GameScreen::Title);
    platform::headless::SetIconic(window, true);
    const int32_t before = Presents();
    Key(VK_RETURN);
    EXPECT_EQ(gGame.screen, GameScreen::Title);
    EXPECT_EQ(Presents(), before);
}

}  // namespace
