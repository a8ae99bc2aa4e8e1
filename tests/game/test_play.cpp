// Playing: hit regions, moves and their slide, completion, clicks and closes in the middle of a
// move, pictures that cannot be loaded or shown, and surfaces that are absent.
#include "tests/game/game_fixture.h"

#include <cstdio>
#include <filesystem>

#include "engine/render/draw_queue.h"
#include "engine/texts.h"

namespace {

using namespace game_testing;
using PlayTest = GameTest;

enum class Outcome { Nothing, Redraw, Start, Move, Return, Close };

TEST_F(PlayTest, TitleRegionsAreInclusiveAndOnlyTheSecondThumbnailStarts) {
    struct Case {
        int32_t x, y;
        Outcome outcome;
    };
    // The second thumbnail is smaller than the other two, so only its own size can bound the region.
    const int32_t secondWidth = kThumbnailWidth - 6, secondHeight = kThumbnailHeight - 10;
    WritePicture(dir, "16_02_puzzle180.mmm", FlatImage(secondWidth, secondHeight, kThumbnailColours[1]));
    const int32_t right = 250 + secondWidth, bottom = 100 + secondHeight;
    const Case cases[] = {
        {150, 500, Outcome::Close},  {198, 564, Outcome::Close},  {149, 500, Outcome::Redraw},
        {199, 564, Outcome::Redraw}, {150, 499, Outcome::Redraw}, {198, 565, Outcome::Redraw},
        {250, 100, Outcome::Start},  {right, bottom, Outcome::Start}, {249, 150, Outcome::Redraw},
        {right + 1, 150, Outcome::Redraw}, {300, 99, Outcome::Redraw}, {300, bottom + 1, Outcome::Redraw},
        {250 + kThumbnailWidth, 150, Outcome::Redraw}, {300, 100 + kThumbnailHeight, Outcome::Redraw},
        {120, 150, Outcome::Redraw},  // first thumbnail
        {400, 150, Outcome::Redraw},  // third thumbnail
        {-1, 150, Outcome::Redraw},   // reported negative: far outside every region
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "click " << c.x << "," << c.y);
        ResetGame();
        Create();
        const int32_t before = Presents();
        ClickOnly(c.x, c.y);
        EXPECT_EQ(gGame.screen, c.outcome == Outcome::Start ? GameScreen::Playing : GameScreen::Title);
        EXPECT_EQ(Posted(WM_CLOSE), c.outcome == Outcome::Close);
        if (c.outcome == Outcome::Close) {
            EXPECT_EQ(Presents(), before);
        }
        if (c.outcome == Outcome::Redraw) {
            EXPECT_EQ(Presents(), before + 1);
            EXPECT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
        }
        if (c.outcome == Outcome::Start) {
            EXPECT_EQ(ClientRect().right, 576 + 64);
            EXPECT_EQ(GapCount(), 1);
        }
        platform::DestroyWindow(window);
    }
}

TEST_F(PlayTest, TheTitleLooksTheSameHoweverOftenItIsRedrawn) {
    Create();
    auto client = [this] {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < 720; y += 3)
            for (int32_t x = 0; x < 640; x += 3) pixels.push_back(ClientPixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> first = client();
    Click(600, 700);  // outside every region: a redraw
    Click(600, 700);
    EXPECT_EQ(client(), first);
    // The instruction text is drawn, and its background colour (red 8, green 8, blue 0) never
    // shows: it is the key that became transparent.
    ASSERT_NE(gGame.instructionText, nullptr);
    int32_t lit = 0, background = 0;
    for (int32_t y = 300; y < 300 + gGame.instructionText->height; ++y) {
        for (int32_t x = 100; x < 100 + gGame.instructionText->width; ++x) {
            const uint32_t p = ClientPixel(x, y);
            lit += p != 0 ? 1 : 0;
            background += p == 0x080800u ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(background, 0);
}

TEST_F(PlayTest, BoardRegionsAreInclusiveAndFixed) {
    struct Case {
        int32_t x, y;
        CellPosition gap;
        Outcome outcome;
    };
    const Case cases[] = {
        {64, 10, {1, 0}, Outcome::Nothing},   // x = 64 is no board click
        {65, 10, {1, 0}, Outcome::Move},      // cell (0, 0)
        {8, 128, {1, 0}, Outcome::Return},    {56, 320, {1, 0}, Outcome::Return},
        {8, 127, {1, 0}, Outcome::Nothing},   {8, 321, {1, 0}, Outcome::Nothing},
        {57, 200, {1, 0}, Outcome::Nothing},  {8, 350, {1, 0}, Outcome::Close},
        {56, 414, {1, 0}, Outcome::Close},    {8, 349, {1, 0}, Outcome::Nothing},
        {8, 415, {1, 0}, Outcome::Nothing},   {639, 719, {2, 3}, Outcome::Move},  // last pixel of cell (3, 3)
        {640, 719, {2, 3}, Outcome::Nothing},  // column 4
        {639, 720, {2, 3}, Outcome::Nothing},  // row 4
        {208, 10, {1, 0}, Outcome::Nothing},   // the gap itself
        {352, 190, {1, 0}, Outcome::Nothing},  // cell (2, 1): diagonal to the gap
        {-1, 10, {1, 0}, Outcome::Nothing},    {65, -1, {1, 0}, Outcome::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "click " << c.x << "," << c.y);
        ResetGame();
        Create();
        StartPlaying();
        ArrangeWithGap(c.gap);
        const Board board = gGame.board;
        const int32_t before = Presents();
        ClickOnly(c.x, c.y);
        EXPECT_EQ(gGame.screen, c.outcome == Outcome::Return ? GameScreen::Title : GameScreen::Playing);
        EXPECT_EQ(Posted(WM_CLOSE), c.outcome == Outcome::Close);
        EXPECT_EQ(SameBoard(board, gGame.board), c.outcome != Outcome::Move);
        if (c.outcome == Outcome::Nothing || c.outcome == Outcome::Close) {
            EXPECT_EQ(Presents(), before);
        }
        if (c.outcome == Outcome::Return) {
            EXPECT_EQ(ClientRect().right, 640);
            EXPECT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
        }
        EXPECT_EQ(gGame.moveInProgress, 0);
        platform::DestroyWindow(window);
    }
}

TEST_F(PlayTest, AMoveSlidesThePieceIntoTheGapAndPlaysTheSlideSound) {
    Create();
    StartPlaying();
    ArrangeWithGap({1, 0});
    Click(65, 10);  // cell (0, 0), the gap on its right
    EXPECT_TRUE(IsGap(CellAt(gGame.board, 0, 0)));
    EXPECT_EQ(CellAt(gGame.board, 1, 0).homeColumn, 0);
    EXPECT_EQ(CellAt(gGame.board, 1, 0).homeRow, 0);
    EXPECT_EQ(GapCount(), 1);
    EXPECT_EQ(Plays(gGame.slideSound), 1);
    EXPECT_EQ(Plays(gGame.completeSound), 0);
    EXPECT_EQ(gGame.screen, GameScreen::Playing);
    // Window at (100, 0), board at client x 64: the piece now shows in cell (1, 0), cell (0, 0) is black.
    EXPECT_EQ(ClientPixel(64 + 144 + 1, 1), PieceColour(0, 0).Word());
    EXPECT_EQ(ClientPixel(65, 1), 0u);
    EXPECT_EQ(ClientPixel(64 + 2 * 144 + 1, 1), PieceColour(2, 0).Word());
}

// The left edge of the colour `word` in one row of the work surface, for each distinct frame.
struct FrameProbe {
    static inline int32_t row = 0, column = -1;
    static inline bool vertical = false;
    static inline uint32_t word = 0;
    static inline std::vector<int32_t> edges;
    static inline int32_t playsAtFirstFrame = -1;  // slide sound plays when the first frame pumps
    static void Pump() {
        if (playsAtFirstFrame < 0) {
            const auto* record = platform::headless::FindSoundBuffer(gGame.slideSound);
            playsAtFirstFrame = record ? record->plays : 0;
        }
        const DDSurface& work = gContext.work;
        int32_t edge = -1;
        if (work.alphaPixels != nullptr) {
            const int32_t stride = DDStride32(work.width);
            const int32_t length = vertical ? work.height : work.width;
            for (int32_t i = 0; i < length && edge < 0; ++i) {
                const uint32_t p = vertical ? work.alphaPixels[i * stride + column] : work.alphaPixels[row * stride + i];
                if ((p & 0xFFFFFF) == word) edge = i;
            }
        }
        if (edges.empty() || edges.back() != edge) edges.push_back(edge);
        PumpMessages();
    }
};

TEST_F(PlayTest, SlideMovesByQuartersTruncatedTowardZeroInEveryDirection) {
    struct Case {
        const char* what;
        int32_t width, height;
        CellPosition gap, clicked;
        std::vector<int32_t> edges;  // frames 0..3 of the slide, then the piece in its new cell
    };
    // Cells of 143 x 180 (width 575) and 144 x 179 (height 718): quarters of 35.75 and 44.75.
    const Case cases[] = {
        {"left", 575, 720, {1, 0}, {2, 0}, {350, 315, 279, 243, 207}},
        {"right", 575, 720, {2, 0}, {1, 0}, {207, 242, 278, 314, 350}},
        {"up", 576, 718, {0, 1}, {0, 2}, {358, 314, 269, 224, 179}},
        {"down", 576, 718, {0, 2}, {0, 1}, {179, 223, 268, 313, 358}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGame();
        WritePuzzle(dir, c.width, c.height);
        Create();
        StartPlaying();
        ArrangeWithGap(c.gap);
        const bool vertical = c.gap.column == c.clicked.column;
        FrameProbe::vertical = vertical;
        FrameProbe::row = 10;
        FrameProbe::column = 64 + 10;
        FrameProbe::word = PieceColour(c.clicked.column, c.clicked.row).Word();
        FrameProbe::edges.clear();
        FrameProbe::playsAtFirstFrame = -1;
        DDSetPumpHook(FrameProbe::Pump);
        const int32_t cw = c.width / 4, ch = c.height / 4;
        Click(64 + c.clicked.column * cw + 5, c.clicked.row * ch + 5);
        DDSetPumpHook(PumpMessages);
        EXPECT_EQ(FrameProbe::edges, c.edges);
        EXPECT_EQ(FrameProbe::playsAtFirstFrame, 1) << "the slide sound starts before the first frame";
    }
}

TEST_F(PlayTest, ASecondBoardClickDuringAMoveIsDroppedNotDeferred) {
    Create();
    StartPlaying();
    ArrangeWithGap({1, 0});
    PostClick(65, 10);   // (0, 0) moves right; the gap is then at (0, 0)
    PostClick(65, 190);  // (0, 1) would then move up
    PumpMessages();
    PumpMessages();
    EXPECT_TRUE(IsGap(CellAt(gGame.board, 0, 0)));
    EXPECT_EQ(CellAt(gGame.board, 0, 1).homeRow, 1);
    EXPECT_EQ(Plays(gGame.slideSound), 1);
    EXPECT_EQ(gGame.moveInProgress, 0);
    // On its own the same click is a move.
    Click(65, 190);
    EXPECT_TRUE(IsGap(CellAt(gGame.board, 0, 1)));
}

TEST_F(PlayTest, CompletionReturnsTheMissingPiecePlaysAndCongratulates) {
    Create();
    StartPlaying();
    ArrangeWithGap({0, 3});
    CellAt(gGame.board, 0, 3) = BoardCell{1, 3};
    CellAt(gGame.board, 1, 3) = BoardCell{-1, -1};
    platform::headless::Sleeps().clear();
    Click(65, 3 * 180 + 10);
    EXPECT_EQ(gGame.screen, GameScreen::Solved);
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t r = 0; r < 4; ++r) EXPECT_EQ(CellAt(gGame.board, c, r).homeColumn, c);
    EXPECT_EQ(CellAt(gGame.board, 0, 3).homeRow, 3);
    EXPECT_EQ(Plays(gGame.completeSound), 1);
    EXPECT_EQ(Plays(gGame.slideSound), 1);
    const auto& sleeps = platform::headless::Sleeps();
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), 100u), sleeps.end());
    EXPECT_EQ(ClientPixel(17, 461), kCongratulationColour.Word());
    EXPECT_EQ(ClientPixel(65, 3 * 180 + 1), PieceColour(0, 3).Word());
    EXPECT_EQ(ClientPixel(64 + 144 + 1, 3 * 180 + 1), PieceColour(1, 3).Word());

    // Solved: board clicks do nothing; the buttons still work.
    const int32_t before = Presents();
    Click(65, 10);
    EXPECT_EQ(Presents(), before);
    EXPECT_EQ(gGame.moveInProgress, 0);
    DDSurface* picture = gGame.puzzlePicture;
    Click(8, 130);
    EXPECT_EQ(gGame.screen, GameScreen::Title);
    EXPECT_EQ(gGame.puzzlePicture, picture);  // kept after the return
    EXPECT_EQ(ListedSurfaces(), 9);
    StartPlaying();
    EXPECT_EQ(ListedSurfaces(), 9);  // the old picture was released first
    EXPECT_EQ(ClientPixel(17, 461), 0u);  // no congratulation in the new game
}

// The most surfaces listed at any pump while a game starts.
struct ListedDuringStart {
    static inline int32_t most = 0;
    static void Pump() {
        int32_t count = 0;
        for (DDSurface* s = gContext.surfaceList; s != nullptr; s = s->next) ++count;
        if (gGame.screen == GameScreen::Playing && count > most) most = count;
        PumpMessages();
    }
};

TEST_F(PlayTest, TheNextGameReleasesTheOldPictureBeforeLoadingItsOwn) {
    Create();
    StartPlaying();
    Click(8, 130);
    ASSERT_EQ(ListedSurfaces(), 9);  // the title's eight and the kept picture
    ListedDuringStart::most = 0;
    DDSetPumpHook(ListedDuringStart::Pump);
    Click(260, 110);
    DDSetPumpHook(PumpMessages);
    EXPECT_EQ(gGame.screen, GameScreen::Playing);
    EXPECT_EQ(ListedDuringStart::most, 9) << "the old and the new picture were held at once";
}

// The words of the work surface at (x, y), colour only.
uint32_t WorkPixel(int32_t x, int32_t y) {
    return gContext.work.alphaPixels[y * DDStride32(gContext.work.width) + x] & 0xFFFFFF;
}

TEST_F(PlayTest, BoardScreenCoversFourCellsAndAPanelOfFullHeight) {
    // 400 x 418: cells of 100 x 104, the picture's last two rows outside every cell, and a
    // playAreaX of 88, so the panel spans x 88..151 and the board x 152..551, rows 0..415.
    WritePuzzle(dir, 400, 418);
    Create();
    StartPlaying();
    ASSERT_EQ(gGame.playAreaX, 88);
    ArrangeWithGap({1, 0});
    DDFillRect(&gContext, 0x00336699, nullptr, 100, 1);
    const uint32_t earlier = WorkPixel(0, 0);
    ASSERT_NE(earlier, 0u);
    DrawBoardScreen();
    struct Case {
        int32_t x, y;
        uint32_t colour;
        const char* what;
    };
    const Case cases[] = {
        {87, 0, earlier, "left of the panel"},
        {88, 0, 0, "panel, top left"},
        {151, 719, 0, "panel, bottom right: 720 rows whatever the picture"},
        {88, 500, 0, "panel below the board"},
        {100, 129, kReturnColour.Word(), "return button"},
        {100, 351, kQuitColour.Word(), "quit button"},
        {152, 0, PieceColour(0, 0).Word(), "cell (0, 0)"},
        {252, 0, 0, "the gap cell (1, 0)"},
        {351, 103, 0, "the gap cell's last pixel"},
        {352, 0, PieceColour(2, 0).Word(), "cell (2, 0)"},
        {551, 415, PieceColour(3, 3).Word(), "the board's last pixel"},
        {552, 0, earlier, "right of the board"},
        {152, 416, earlier, "below the board"},
        {551, 719, earlier, "below the board, bottom"},
        {104, 461, 0, "no congratulation while playing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorkPixel(c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;
    }
}

TEST_F(PlayTest, ReturnDuringAMoveStopsTheSlideAndLeavesTheTitleShown) {
    Create();
    StartPlaying();
    ArrangeWithGap({1, 0});
    PostClick(65, 10);
    PostClick(8, 130);
    PumpMessages();
    EXPECT_EQ(gGame.screen, GameScreen::Title);
    EXPECT_EQ(gGame.moveInProgress, 0);
    EXPECT_EQ(gGame.playAreaX, 0);
    EXPECT_EQ(ClientRect().right, 640);
    // What is on screen is the title, not a frame of the slide or the board drawn after it.
    EXPECT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
    EXPECT_EQ(ClientPixel(500, 250), 0u);
    EXPECT_EQ(ClientPixel(30, 200), 0u);
    // The piece still landed: the old game's board keeps one gap.
    EXPECT_EQ(GapCount(), 1);
    EXPECT_EQ(CellAt(gGame.board, 1, 0).homeColumn, 0);
    StartPlaying();
    EXPECT_EQ(GapCount(), 1);
}

TEST_F(PlayTest, NewGameStartedDuringAMoveKeepsItsOwnBoard) {
    Create();
    StartPlaying();
    ArrangeWithGap({1, 0});
    PostClick(65, 10);
    PostClick(8, 130);    // back to the title...
    PostClick(260, 110);  // ...and a new game, all while the slide pumps
    PumpMessages();
    EXPECT_EQ(gGame.screen, GameScreen::Playing);
    EXPECT_EQ(gGame.moveInProgress, 0);
    EXPECT_EQ(ListedSurfaces(), 9);
    const Board board = gGame.board;
    SetSolvedWithGap(&gGame.board, {0, 3});
    ShuffleBoard();  // the same time of day gives the same shuffle
    EXPECT_TRUE(SameBoard(board, gGame.board)) << "the interrupted move wrote into the new game's board";
}

TEST_F(PlayTest, QuitDuringAMoveClosesWithoutDrawingOrRebuildingAnything) {
    Create();
    StartPlaying();
    ArrangeWithGap({1, 0});
    PostClick(65, 10);
    PostClick(8, 352);
    EXPECT_EQ(RunMessageLoop(window), 0);
    EXPECT_TRUE(platform::IsWindowDestroyed(window));
    EXPECT_EQ(gGame.moveInProgress, 0);
    EXPECT_EQ(gGame.puzzlePicture, nullptr);
    EXPECT_EQ(ListedSurfaces(), 0);
    EXPECT_EQ(gContext.primary.ddSurface, nullptr);
    EXPECT_EQ(gContext.back.ddSurface, nullptr);
    EXPECT_EQ(gContext.work.alphaPixels, nullptr);
    EXPECT_TRUE(platform::headless::PendingMessages().empty());
}

TEST_F(PlayTest, QuitWhileTheGameIsStartingEndsCleanly) {
    Create();
    PostClick(260, 110);
    PostClick(8, 352);   // on the board screen once the start has pumped: the quit button
    EXPECT_EQ(RunMessageLoop(window), 0);
    EXPECT_TRUE(platform::IsWindowDestroyed(window));
    EXPECT_EQ(ListedSurfaces(), 0);
    EXPECT_EQ(gContext.work.alphaPixels, nullptr);
}

// Posts a board click the first time the engine pumps after the new picture is held, which is
// while the window is placed and before the board is set up.
struct ClickDuringStart {
    static inline platform::Window* window = nullptr;
    static inline bool posted = false;
    static void Pump() {
        if (!posted && gGame.screen == GameScreen::Playing && gGame.puzzlePicture != nullptr) {
            posted = true;
            platform::PostMessage(window, WM_LBUTTONUP, 0, PackPoint(65, 10));
        }
        PumpMessages();
    }
};

TEST_F(PlayTest, BoardClickWhileTheGameIsStartingIsDropped) {
    Create();
    // An earlier game, returned from, leaves a board on which (0, 0) could move.
    StartPlaying();
    Click(8, 130);
    ArrangeWithGap({1, 0});
    ClickDuringStart::window = window;
    ClickDuringStart::posted = false;
    DDSetPumpHook(ClickDuringStart::Pump);
    Click(260, 110);
    DDSetPumpHook(PumpMessages);
    ASSERT_TRUE(ClickDuringStart::posted);
    EXPECT_EQ(gGame.screen, GameScreen::Playing);
    EXPECT_EQ(Plays(gGame.slideSound), 0);
    EXPECT_EQ(gGame.moveInProgress, 0);
    const Board board = gGame.board;
    SetSolvedWithGap(&gGame.board, {0, 3});
    ShuffleBoard();
    EXPECT_TRUE(SameBoard(board, gGame.board));
}

TEST_F(PlayTest, AMissingPuzzlePictureLeavesTheTitleUsable) {
    std::remove(dir.File("16_02_puzzle10.mmm").c_str());
    Create();
    for (int attempt = 0; attempt < 2; ++attempt) {
        platform::headless::MessageBoxes().clear();
        Click(260, 110);
        ASSERT_EQ(testing_support::MessageTexts(), std::vector<std::string>{kTextBitmapOpen});
        EXPECT_EQ(gGame.screen, GameScreen::Title);
        EXPECT_EQ(gGame.puzzlePicture, nullptr);
        EXPECT_EQ(ClientRect().right, 640);
        EXPECT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
    }
    // The board and panel regions mean nothing on the title.
    Click(65, 10);
    Click(8, 130);
    EXPECT_EQ(gGame.screen, GameScreen::Title);
    EXPECT_FALSE(Posted(WM_CLOSE));
}

TEST_F(PlayTest, PicturesTheBoardCannotShowAreRefused) {
    struct Case {
        int32_t width, height;
    };
    // A window shorter than 415 rows would cut off the panel's quit button (rows 350..414).
    for (const Case& c : {Case{3, 720}, Case{576, 3}, Case{578, 720}, Case{640, 720}, Case{576, 414}, Case{4, 100}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        ResetGame();
        WritePuzzle(dir, c.width, c.height);
        Create();
        Click(260, 110);
        EXPECT_EQ(testing_support::MessageTexts(), std::vector<std::string>{kTextPictureSize});
        EXPECT_FALSE(platform::headless::MessageBoxes()[0].hasTitle);
        EXPECT_EQ(gGame.screen, GameScreen::Title);
        EXPECT_EQ(gGame.puzzlePicture, nullptr);
        EXPECT_EQ(ListedSurfaces(), 8);
        EXPECT_EQ(ClientRect().right, 640);
        Click(65, 10);
        EXPECT_EQ(gGame.screen, GameScreen::Title);
        platform::DestroyWindow(window);
    }
}

TEST_F(PlayTest, TheShortestPlayablePictureKeepsTheWholePanelInTheWindow) {
    WritePuzzle(dir, 576, 415);
    Create();
    StartPlaying();
    EXPECT_TRUE(testing_support::MessageTexts().empty());
    EXPECT_EQ(ClientRect().bottom, 415);
    ClickOnly(56, 414);  // the quit button's last pixel
    EXPECT_TRUE(Posted(WM_CLOSE));
}

// The bytes of a picture file: the 8-byte header, then `rest`.
std::vector<uint8_t> PictureBytes(int16_t width, int16_t height, int16_t bitCount, size_t restBytes) {
    std::vector<uint8_t> bytes(8 + restBytes, 0x5A);
    auto put16 = [&bytes](size_t at, int16_t value) {
        bytes[at] = static_cast<uint8_t>(value & 0xFF);
        bytes[at + 1] = static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xFF);
    };
    put16(0, 0);
    put16(2, width);
    put16(4, height);
    put16(6, bitCount);
    return bytes;
}

TEST_F(PlayTest, EveryPuzzlePictureTheGameCannotPlaySaysSo) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> messages;
    };
    const std::vector<std::string> size{kTextPictureSize};
    const std::vector<std::string> bitCount{kTextDibBitCount, kTextDibBitCount};
    const Case cases[] = {
        {"an empty file", {}, size},
        {"a header cut short", PictureBytes(576, 720, 24, 0), size},
        {"sizes of zero", PictureBytes(0, 0, 24, 0), size},
        {"a negative width", PictureBytes(-576, 720, 24, 64), size},
        {"a negative height", PictureBytes(576, -720, 24, 64), size},
        {"a negative bit count", PictureBytes(576, 720, -24, 64), size},
        {"32767 x 32767", PictureBytes(32767, 32767, 24, 64), size},
        {"an 8-bit palette cut short", PictureBytes(576, 720, 8, 100), size},
        {"an 8-bit picture", PictureBytes(576, 720, 8, 1024 + 576 * 720), bitCount},
        {"a 16-bit picture", PictureBytes(576, 720, 16, 576 * 2 * 720), bitCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGame();
        std::vector<uint8_t> bytes = c.bytes;
        if (std::string(c.what) == "a header cut short") bytes.resize(5);
        dir.Write("16_02_puzzle10.mmm", bytes);
        Create();
        platform::headless::MessageBoxes().clear();
        Click(260, 110);
        EXPECT_EQ(testing_support::MessageTexts(), c.messages);
        EXPECT_EQ(gGame.screen, GameScreen::Title);
        EXPECT_EQ(gGame.puzzlePicture, nullptr);
        EXPECT_EQ(ListedSurfaces(), 8);
        EXPECT_EQ(ClientRect().right, 640);
        EXPECT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
        platform::DestroyWindow(window);
    }
}

TEST_F(PlayTest, AFolderInPlaceOfThePuzzlePictureIsAFileThatCannotBeOpened) {
    std::remove(dir.File("16_02_puzzle10.mmm").c_str());
    std::filesystem::create_directory(dir.File("16_02_puzzle10.mmm"));
    Create();
    Click(260, 110);
    EXPECT_EQ(testing_support::MessageTexts(), std::vector<std::string>{kTextBitmapOpen});
    EXPECT_EQ(gGame.screen, GameScreen::Title);
    EXPECT_EQ(gGame.puzzlePicture, nullptr);
}

TEST_F(PlayTest, ThumbnailsThatCannotBeLoadedStaySilentBeyondTheLoadersOwnWord) {
    // A second thumbnail that is garbled: the loader says nothing, and neither does the game.
    dir.Write("16_02_puzzle180.mmm", PictureBytes(0, 0, 24, 0));
    dir.Write("16_01_puzzle180.mmm", PictureBytes(96, 120, 8, 1024 + 96 * 120));
    Create();
    EXPECT_EQ(testing_support::MessageTexts(), (std::vector<std::string>{kTextDibBitCount, kTextDibBitCount}));
    EXPECT_EQ(gGame.thumbnail[1], nullptr);
}

TEST_F(PlayTest, NarrowerPicturesShowWhereTheFixedRegionsHit) {
    // The board and panel are drawn shifted by playAreaX in the 640-wide frame, and the centred
    // copy into the narrower window takes the shift back out: what is seen is where clicks land.
    for (int32_t width : {400, 401, 574, 575, 576, 577}) {
        SCOPED_TRACE(width);
        ResetGame();
        WritePuzzle(dir, width, 720);
        Create();
        StartPlaying();
        const int32_t cw = width / 4;
        EXPECT_EQ(gGame.playAreaX, (576 - width) / 2);
        EXPECT_EQ(ClientRect().right, width + 64);
        ArrangeWithGap({1, 0});
        RedrawAndPresent(window);
        EXPECT_EQ(ClientPixel(9, 129), kReturnColour.Word());
        EXPECT_EQ(ClientPixel(9, 351), kQuitColour.Word());
        EXPECT_EQ(ClientPixel(63, 10), 0u);
        EXPECT_EQ(ClientPixel(65, 10), PieceColour(0, 0).Word());
        EXPECT_EQ(ClientPixel(64 + 2 * cw, 10), PieceColour(2, 0).Word());
        EXPECT_EQ(ClientPixel(64 + cw + 1, 10), 0u);
        // Columns past 4 * cw (a width not a multiple of 4) are never shown.
        if (64 + 4 * cw < ClientRect().right) {
            EXPECT_NE(ClientPixel(64 + 4 * cw, 10), 0xFFFFFFu);
        }
        Click(65, 10);
        EXPECT_EQ(ClientPixel(64 + cw + 1, 10), PieceColour(0, 0).Word());
        EXPECT_EQ(ClientPixel(65, 10), 0u);
        Click(9, 129);
        EXPECT_EQ(gGame.screen, GameScreen::Title);
        platform::DestroyWindow(window);
    }
}

class MissingSurfacesTest : public GameTest {
    void WriteAssets() override {
        GameTest::WriteAssets();
        for (const char* name : {"16_01_puzzle180.mmm", "rtitle.mmm", "congra.mmm"})
            std::remove(dir.File(name).c_str());
    }
};

TEST_F(MissingSurfacesTest, TheRestOfEachScreenIsStillDrawn) {
    Create();
    EXPECT_EQ(testing_support::MessageTexts(),
              (std::vector<std::string>{kTextBitmapOpen, kTextBitmapOpen, kTextBitmapOpen}));
    EXPECT_EQ(ClientPixel(251, 101), kThumbnailColours[1].Word());
    EXPECT_EQ(ClientPixel(151, 501), kQuitColour.Word());
    EXPECT_EQ(ClientPixel(101, 101), 0u);
    StartPlaying();
    RedrawAndPresent(window);
    EXPECT_EQ(ClientPixel(9, 351), kQuitColour.Word());
    EXPECT_EQ(ClientPixel(9, 129), 0u);
    // The return region works without its picture; completion works without a congratulation.
    ArrangeWithGap({0, 3});
    CellAt(gGame.board, 0, 3) = BoardCell{1, 3};
    CellAt(gGame.board, 1, 3) = BoardCell{-1, -1};
    Click(65, 3 * 180 + 10);
    EXPECT_EQ(gGame.screen, GameScreen::Solved);
    EXPECT_EQ(ClientPixel(9, 351), kQuitColour.Word());
    Click(8, 130);
    EXPECT_EQ(gGame.screen, GameScreen::Title);
}

TEST_F(PlayTest, BoardScreenWithoutAPictureStillDrawsThePanel) {
    Create();
    gGame.screen = GameScreen::Playing;  // as if the picture had gone
    RedrawAndPresent(window);
    EXPECT_EQ(ClientPixel(9, 129), kReturnColour.Word());
    EXPECT_EQ(ClientPixel(9, 351), kQuitColour.Word());
    Click(100, 100);
    EXPECT_EQ(gGame.moveInProgress, 0);
}

TEST_F(PlayTest, WithoutTheSecondThumbnailNoClickStartsAGame) {
    Create();
    DDDeleteSurface(gGame.thumbnail[1]);
    gGame.thumbnail[1] = nullptr;
    Click(260, 110);
    EXPECT_EQ(gGame.screen, GameScreen::Title);
    EXPECT_EQ(gGame.puzzlePicture, nullptr);
}

}  // namespace
