// Taking moves back and making them again, and starting the same shuffle over: the same slide,
// frames and sound as a move, the count following, and dropped while a piece slides.
#include "tests/game/game_fixture.h"

#include "game/play_status.h"

namespace {

using namespace game_testing;

class UndoTest : public GameTest {
protected:
    int32_t Moves() const { return CurrentPlayStatus().moves; }
    // Cells (0, 0) right, then (0, 1) up: two moves from a board whose gap is at (1, 0).
    void TwoMoves() {
        ArrangeWithGap({1, 0});
        Click(65, 10);
        Click(65, 190);
        ASSERT_EQ(Moves(), 2);
    }
};

// The frames a slide shows, as the column of the moving piece's left edge on one row.
struct SlideFrames {
    static inline uint32_t word = 0;
    static inline int32_t row = 0;
    static inline std::vector<int32_t> edges;
    static void Pump() {
        const DDSurface& work = gContext.work;
        int32_t edge = -1;
        if (work.alphaPixels != nullptr) {
            const int32_t stride = DDStride32(work.width);
            for (int32_t x = 0; x < work.width && edge < 0; ++x) {
                if ((work.alphaPixels[row * stride + x] & 0xFFFFFF) == word) edge = x;
            }
        }
        if (edges.empty() || edges.back() != edge) edges.push_back(edge);
        PumpMessages();
    }
};

TEST_F(UndoTest, UndoSlidesTheLastPieceBackAsAMoveWouldAndRedoMakesItAgain) {
    Create();
    StartPlaying();
    ArrangeWithGap({0, 0});
    // A move of (1, 0) left into the gap, then its undo: the same frames in the other direction
    // as the move that would take it back, and a slide sound each.
    SlideFrames::word = PieceColour(1, 0).Word();
    SlideFrames::row = 10;
    SlideFrames::edges.clear();
    DDSetPumpHook(SlideFrames::Pump);
    Click(64 + 144 + 5, 10);
    const std::vector<int32_t> moveFrames = SlideFrames::edges;
    SlideFrames::edges.clear();
    Key(VK_BACK);
    const std::vector<int32_t> undoFrames = SlideFrames::edges;
    DDSetPumpHook(PumpMessages);
    EXPECT_EQ(moveFrames, (std::vector<int32_t>{64 + 144, 64 + 108, 64 + 72, 64 + 36, 64}));
    EXPECT_EQ(undoFrames, (std::vector<int32_t>{64, 64 + 36, 64 + 72, 64 + 108, 64 + 144}));
    EXPECT_EQ(Plays(gGame.slideSound), 2);
    EXPECT_TRUE(IsGap(CellAt(gGame.board, 0, 0)));
    EXPECT_EQ(CellAt(gGame.board, 1, 0).homeColumn, 1);
    EXPECT_EQ(Moves(), 0);
    EXPECT_EQ(ClientPixel(64 + 144 + 1, 1), PieceColour(1, 0).Word());
    EXPECT_EQ(ClientPixel(65, 1), 0u);

    // Redo: the move once more.
    Key(VK_Y, KEYMOD_CONTROL);
    EXPECT_TRUE(IsGap(CellAt(gGame.board, 1, 0)));
    EXPECT_EQ(CellAt(gGame.board, 0, 0).homeColumn, 1);
    EXPECT_EQ(Moves(), 1);
    EXPECT_EQ(Plays(gGame.slideSound), 3);
}

TEST_F(UndoTest, EachKeyOfUndoAndRedoAndTheKeysThatAreNeither) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, intptr_t>> keys;  // after two moves
        int32_t moves;
        CellPosition gap;
    };
    const Case cases[] = {
        {"Backspace", {{VK_BACK, 0}}, 1, {0, 0}},
        {"Ctrl+Z", {{VK_Z, KEYMOD_CONTROL}}, 1, {0, 0}},
        {"Ctrl+Z twice", {{VK_Z, KEYMOD_CONTROL}, {VK_Z, KEYMOD_CONTROL}}, 0, {1, 0}},
        {"more undos than moves", {{VK_BACK, 0}, {VK_BACK, 0}, {VK_BACK, 0}}, 0, {1, 0}},
        {"undo, Ctrl+Y", {{VK_BACK, 0}, {VK_Y, KEYMOD_CONTROL}}, 2, {0, 1}},
        {"undo, Ctrl+Shift+Z", {{VK_BACK, 0}, {VK_Z, KEYMOD_CONTROL | KEYMOD_SHIFT}}, 2, {0, 1}},
        {"redo with nothing undone", {{VK_Y, KEYMOD_CONTROL}}, 2, {0, 1}},
        {"Z and Y alone", {{VK_Z, 0}, {VK_Y, 0}, {VK_Z, KEYMOD_SHIFT}}, 2, {0, 1}},
        {"Ctrl+R is no restart", {{VK_R, KEYMOD_CONTROL}}, 2, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGame();
        Create();
        StartPlaying();
        TwoMoves();
        for (const auto& [key, modifiers] : c.keys) Key(key, modifiers);
        EXPECT_EQ(Moves(), c.moves);
        EXPECT_TRUE(IsGap(CellAt(gGame.board, c.gap.column, c.gap.row)));
        EXPECT_EQ(GapCount(), 1);
        EXPECT_EQ(WithoutHintText(platform::GetWindowTitle(window)), "Kamorin - Moves: " + std::to_string(c.moves) + " - Time: 0:00");
        platform::DestroyWindow(window);
    }
}

TEST_F(UndoTest, ANewMoveAfterAnUndoLeavesNothingToRedo) {
    Create();
    StartPlaying();
    TwoMoves();       // gap at (0, 1)
    Key(VK_BACK);     // gap back at (0, 0)
    Click(65, 190);   // (0, 1) up again, by a click this time: a move of its own
    Click(65, 370);   // (0, 2) up
    Key(VK_Y, KEYMOD_CONTROL);
    EXPECT_EQ(Moves(), 3);
    EXPECT_TRUE(IsGap(CellAt(gGame.board, 0, 2)));
    Key(VK_BACK);
    Key(VK_BACK);
    Key(VK_BACK);
    EXPECT_EQ(Moves(), 0);
    EXPECT_TRUE(IsGap(CellAt(gGame.board, 1, 0)));
}

TEST_F(UndoTest, UndoRedoAndRestartDuringASlideAreDropped) {
    for (uint32_t key : {VK_BACK, VK_Y, VK_R}) {
        SCOPED_TRACE(::testing::Message() << "key 0x" << std::hex << key);
        ResetGame();
        Create();
        StartPlaying();
        TwoMoves();
        if (key == VK_Y) Key(VK_BACK);  // something to redo
        const int32_t moves = Moves();
        const Board before = gGame.board;
        const int32_t plays = Plays(gGame.slideSound);
        // A move starts; the key arrives while it slides.
        int32_t gapColumn = 0, gapRow = 0;
        for (int32_t c = 0; c < 4; ++c)
            for (int32_t r = 0; r < 4; ++r)
                if (IsGap(CellAt(before, c, r))) gapColumn = c, gapRow = r;
        const int32_t below = gapRow + 1;
        PostClick(64 + gapColumn * 144 + 5, below * 180 + 5);  // the piece below slides up
        PostKey(key, key == VK_Y ? KEYMOD_CONTROL : 0);
        PumpMessages();
        PumpMessages();
        EXPECT_EQ(Plays(gGame.slideSound), plays + 1) << "only the move slid";
        EXPECT_EQ(Moves(), moves + 1);
        EXPECT_TRUE(IsGap(CellAt(gGame.board, gapColumn, below)));
        EXPECT_EQ(gGame.moveInProgress, 0);
        platform::DestroyWindow(window);
    }
}

TEST_F(UndoTest, RestartPutsBackTheShuffleWithNoMovesAndTheClockFromZero) {
    Create();
    StartPlaying();
    const Board shuffled = gGame.board;
    // Moves that change the board: the piece beside the gap, twice.
    for (int32_t i = 0; i < 2; ++i) {
        for (uint32_t key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) {
            const Board board = gGame.board;
            Key(key);
            if (!SameBoard(board, gGame.board)) break;
        }
    }
    ASSERT_EQ(Moves(), 2);
    platform::headless::AdvanceCounter(70 * 10'000'000LL);
    PumpMessages();
    ASSERT_EQ(WithoutHintText(platform::GetWindowTitle(window)), "Kamorin - Moves: 2 - Time: 1:10");
    const int32_t presents = Presents();
    const int32_t plays = Plays(gGame.slideSound);
    Key(VK_R);
    EXPECT_TRUE(SameBoard(gGame.board, shuffled));
    EXPECT_EQ(Moves(), 0);
    EXPECT_EQ(WithoutHintText(platform::GetWindowTitle(window)), "Kamorin - Moves: 0 - Time: 0:00");
    EXPECT_EQ(Presents(), presents + 1) << "the board is shown once as it was shuffled";
    EXPECT_EQ(Plays(gGame.slideSound), plays);
    // Nothing to take back after a restart.
    Key(VK_BACK);
    EXPECT_TRUE(SameBoard(gGame.board, shuffled));
}

TEST_F(UndoTest, OnTheSolvedScreenUndoRedoAndRestartDoNothing) {
    Create();
    StartPlaying();
    ArrangeWithGap({0, 3});
    CellAt(gGame.board, 0, 3) = BoardCell{1, 3};
    CellAt(gGame.board, 1, 3) = BoardCell{-1, -1};
    Click(65, 3 * 180 + 10);
    ASSERT_EQ(gGame.screen, GameScreen::Solved);
    const Board solved = gGame.board;
    const int32_t presents = Presents();
    for (const auto& [key, modifiers] : {std::pair<uint32_t, intptr_t>{VK_BACK, 0}, {VK_Z, KEYMOD_CONTROL},
                                         {VK_Y, KEYMOD_CONTROL}, {VK_R, 0}}) {
        Key(key, modifiers);
    }
    EXPECT_TRUE(SameBoard(gGame.board, solved));
    EXPECT_EQ(Presents(), presents);
    EXPECT_EQ(gGame.screen, GameScreen::Solved);
    EXPECT_EQ(Moves(), 1);
}

}  // namespace
