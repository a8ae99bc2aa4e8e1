// Clicks in a client area of another size than the game asked for (a window manager that ignores
// the size, fullscreen): each click goes through the present's centred copy, so what is under
// the pointer is what is hit, and a click on a bar hits nothing.
#include "tests/game/game_fixture.h"

#include "engine/display/present.h"

namespace {

using namespace game_testing;
using MappingTest = GameTest;

// Gives the window a client area of its own size, as a window manager might.
void ResizeClient(platform::Window* window, int32_t width, int32_t height) {
    platform::SetWindowPos(window, HWND_TOP, 0, 0, width, height, SWP_SHOWWINDOW);
}

// Where a point of the 640 x 720 frame shows in a client area of width x height.
platform::Point Shown(int32_t width, int32_t height, int32_t frameX, int32_t frameY) {
    const DDCentredCopy copy = DDCentredCopyRects(width, height, 640, 720);
    return platform::Point{frameX - copy.source.left + copy.dest.left, frameY - copy.source.top + copy.dest.top};
}

struct Size {
    int32_t width, height;
};
// Larger and smaller on either axis or both, and the game's own size.
constexpr Size kSizes[] = {{640, 720}, {1280, 1440}, {700, 800}, {600, 720}, {700, 700}, {600, 600}, {641, 721}};

TEST_F(MappingTest, TheCentredCopyIsThePresentsGeometry) {
    struct Case {
        Size client;
        DDRect dest, source;
    };
    const Case cases[] = {
        {{640, 720}, {0, 0, 640, 720}, {0, 0, 640, 720}},
        {{700, 800}, {30, 40, 670, 760}, {0, 0, 640, 720}},
        {{600, 720}, {0, 0, 600, 720}, {20, 0, 620, 720}},
        {{700, 700}, {30, 0, 670, 700}, {0, 10, 640, 710}},
        {{1280, 1440}, {320, 360, 960, 1080}, {0, 0, 640, 720}},
    };
    for (const Case& c : cases) {
        const DDCentredCopy copy = DDCentredCopyRects(c.client.width, c.client.height, 640, 720);
        const DDRect got[2] = {copy.dest, copy.source}, want[2] = {c.dest, c.source};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(got[i].left, want[i].left) << c.client.width << "x" << c.client.height << " rect " << i;
            EXPECT_EQ(got[i].top, want[i].top) << c.client.width << "x" << c.client.height << " rect " << i;
            EXPECT_EQ(got[i].right, want[i].right) << c.client.width << "x" << c.client.height << " rect " << i;
            EXPECT_EQ(got[i].bottom, want[i].bottom) << c.client.width << "x" << c.client.height << " rect " << i;
        }
    }
}

TEST_F(MappingTest, TheClickedPieceIsTheOneUnderThePointerAtEverySize) {
    platform::headless::SetScreen(1600, 1600, 32);
    // Cell (0, 0) is next to the gap at (1, 0); the point is the middle of the piece on the frame.
    const int32_t frameX = 64 + 72, frameY = 90;
    for (const Size& size : kSizes) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        ResetGame();
        platform::headless::SetScreen(1600, 1600, 32);
        Create();
        StartPlaying();
        ArrangeWithGap({1, 0});
        ResizeClient(window, size.width, size.height);  // redraws and presents
        const platform::Point at = Shown(size.width, size.height, frameX, frameY);
        ASSERT_EQ(ClientPixel(at.x, at.y), PieceColour(0, 0).Word()) << "the piece is not where the test clicks";
        Click(at.x, at.y);
        EXPECT_TRUE(IsGap(CellAt(gGame.board, 0, 0)));
        EXPECT_EQ(CellAt(gGame.board, 1, 0).homeColumn, 0);
        EXPECT_EQ(ClientPixel(at.x, at.y), 0u) << "the gap is now under the pointer";
        // The panel's buttons follow the picture too.
        const platform::Point back = Shown(size.width, size.height, 30, 200);
        ASSERT_EQ(ClientPixel(back.x, back.y), kReturnColour.Word());
        Click(back.x, back.y);
        EXPECT_EQ(gGame.screen, GameScreen::Title);
        platform::DestroyWindow(window);
    }
}

TEST_F(MappingTest, TheTitlesRegionsFollowThePicture) {
    platform::headless::SetScreen(1600, 1600, 32);
    for (const Size& size : kSizes) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        ResetGame();
        platform::headless::SetScreen(1600, 1600, 32);
        Create();
        ResizeClient(window, size.width, size.height);
        const platform::Point quit = Shown(size.width, size.height, 174, 532);
        ASSERT_EQ(ClientPixel(quit.x, quit.y), kQuitColour.Word());
        ClickOnly(quit.x, quit.y);
        EXPECT_TRUE(Posted(WM_CLOSE));
        platform::headless::PendingMessages().clear();
        const platform::Point start = Shown(size.width, size.height, 260, 110);
        ASSERT_EQ(ClientPixel(start.x, start.y), kThumbnailColours[1].Word());
        ClickOnly(start.x, start.y);
        EXPECT_EQ(gGame.screen, GameScreen::Playing);
        platform::DestroyWindow(window);
    }
}

TEST_F(MappingTest, AClickOnABarHitsNothing) {
    platform::headless::SetScreen(1600, 1600, 32);
    Create();
    ResizeClient(window, 1280, 1440);  // the frame at (320, 360); bars all round
    // Each point lies on a bar, where without the mapping it would hit a region.
    struct Case {
        int32_t x, y;
        const char* unmapped;
    };
    const Case titleCases[] = {{174, 532, "the title's quit button"}, {260, 110, "the second thumbnail"},
                               {960, 1000, "right bar"}, {700, 1080, "bottom bar, first row"}};
    for (const Case& c : titleCases) {
        ASSERT_EQ(ClientPixel(c.x, c.y), 0u) << c.unmapped;
        const int32_t before = Presents();
        ClickOnly(c.x, c.y);
        EXPECT_EQ(gGame.screen, GameScreen::Title) << c.unmapped;
        EXPECT_FALSE(Posted(WM_CLOSE)) << c.unmapped;
        EXPECT_EQ(Presents(), before) << c.unmapped;
    }
    Click(320 + 260, 360 + 110);
    ASSERT_EQ(gGame.screen, GameScreen::Playing);
    ResizeClient(window, 1280, 1440);
    ArrangeWithGap({1, 0});
    const Board board = gGame.board;
    const Case boardCases[] = {{30, 200, "the return button"}, {30, 380, "the panel's quit button"},
                               {100, 10, "cell (0, 0)"}, {319, 400, "left bar, last column"}};
    for (const Case& c : boardCases) {
        const int32_t before = Presents();
        ClickOnly(c.x, c.y);
        EXPECT_EQ(gGame.screen, GameScreen::Playing) << c.unmapped;
        EXPECT_FALSE(Posted(WM_CLOSE)) << c.unmapped;
        EXPECT_TRUE(SameBoard(board, gGame.board)) << c.unmapped;
        EXPECT_EQ(Presents(), before) << c.unmapped;
    }
}

TEST_F(MappingTest, ANarrowPictureInAWiderClientAreaIsHitWhereItShows) {
    // A 400-wide picture asks for 464 x 720 and is drawn shifted by playAreaX 88 in the frame;
    // in a 600 x 800 client area the frame shows from column 20, 40 rows down.
    platform::headless::SetScreen(1600, 1600, 32);
    WritePuzzle(dir, 400, 720);
    Create();
    StartPlaying();
    ASSERT_EQ(gGame.playAreaX, 88);
    ArrangeWithGap({1, 0});
    ResizeClient(window, 600, 800);
    const platform::Point piece = Shown(600, 800, 88 + 64 + 50, 90);
    ASSERT_EQ(ClientPixel(piece.x, piece.y), PieceColour(0, 0).Word());
    Click(piece.x, piece.y);
    EXPECT_TRUE(IsGap(CellAt(gGame.board, 0, 0)));
    // Left of the laid-out window's first column lies frame that the game's regions never cover.
    const int32_t before = Presents();
    const platform::Point outside = Shown(600, 800, 80, 200);
    Click(outside.x, outside.y);
    EXPECT_EQ(gGame.screen, GameScreen::Playing);
    EXPECT_EQ(Presents(), before);
    const platform::Point back = Shown(600, 800, 88 + 30, 200);
    ASSERT_EQ(ClientPixel(back.x, back.y), kReturnColour.Word());
    Click(back.x, back.y);
    EXPECT_EQ(gGame.screen, GameScreen::Title);
}

}  // namespace
