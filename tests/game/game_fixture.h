// A fresh game for each test: headless platform, the game's own context and state reset, a folder
// of small test pictures and the default sounds as the current directory, and the main window.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/sound.h"
#include "engine/display/display_setup.h"
#include "engine/display/surfaces.h"
#include "game/board.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/main_window.h"
#include "game/options.h"
#include "game/play.h"
#include "game/play_status.h"
#include "game/screens.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "tests/support/test_support.h"
#include "tools/image_io.h"
#include "tools/pack.h"

namespace game_testing {

struct Colour {
    uint8_t r, g, b;
    // Gives 0x00RRGGBB, the layout ClientPixel returns, so the two compare directly: {200, 100, 0}
    // becomes 0xC86400.
    uint32_t Word() const { return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b; }
};

// Each piece of the test puzzle is one flat colour that names its home.
inline Colour PieceColour(int32_t homeColumn, int32_t homeRow) {
    // Columns and rows 0 to 3 give 40, 80, 120 and 160, so home (2, 1) is (120, 80, 220). The
    // fixed blue of 220 occurs in none of the flat colours below, which keeps a piece from being
    // mistaken for a button or thumbnail. A column or row above 5 would wrap in the byte.
    return Colour{static_cast<uint8_t>(40 + 40 * homeColumn), static_cast<uint8_t>(40 + 40 * homeRow), 220};
}
constexpr Colour kThumbnailColours[3] = {{200, 0, 0}, {200, 100, 0}, {200, 0, 100}};
constexpr Colour kReturnColour{0, 200, 0};
constexpr Colour kQuitColour{0, 0, 200};
constexpr Colour kNextColour{100, 100, 100};
constexpr Colour kCongratulationColour{250, 250, 0};
constexpr int32_t kThumbnailWidth = 96, kThumbnailHeight = 120;

inline RgbImage FlatImage(int32_t width, int32_t height, Colour colour) {
    RgbImage image;
    image.width = width;
    image.height = height;
    // The cast comes first so that the whole product is computed in size_t.
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < image.rgb.size(); i += 3) {
        image.rgb[i] = colour.r;
        image.rgb[i + 1] = colour.g;
        image.rgb[i + 2] = colour.b;
    }
    return image;
}

inline RgbImage PuzzleImage(int32_t width, int32_t height) {
    RgbImage image = FlatImage(width, height, Colour{0, 0, 0});
    // Whole-pixel piece sizes: 576 x 720 gives pieces of 144 x 180. Below 4 pixels a size becomes
    // 0, and the test in the loop then skips the division and leaves the picture white.
    const int32_t cw = width / 4, ch = height / 4;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Pixels right of or below the 4 x 4 pieces (sizes not a multiple of 4) stay white.
            Colour c = (cw > 0 && ch > 0 && x < 4 * cw && y < 4 * ch) ? PieceColour(x / cw, y / ch) : Colour{255, 255, 255};
            uint8_t* p = &image.rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    return image;
}

// A failed assertion returns from this helper only: the file is not written, but the caller
// carries on.
inline void WritePicture(const testing_support::TempDir& dir, const std::string& name, const RgbImage& image) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EncodePictureFile(image, &bytes, &error)) << error;
    dir.Write(name, bytes);
}

inline void WritePuzzle(const testing_support::TempDir& dir, int32_t width, int32_t height) {
    WritePicture(dir, "16_02_puzzle10.mmm", PuzzleImage(width, height));
}

// Packs a position as a mouse message's lParam does, x in the low 16 bits and y in the next 16:
// (260, 110) becomes 0x006E0104. The masks keep a negative x from spilling into y.
inline intptr_t PackPoint(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}

// Compares the raw home coordinates, gaps included, so gap cells that store different rows make
// the boards differ.
inline bool SameBoard(const Board& a, const Board& b) {
    for (int i = 0; i < 16; ++i) {
        if (a.cells[i].homeColumn != b.cells[i].homeColumn || a.cells[i].homeRow != b.cells[i].homeRow) return false;
    }
    return true;
}

// A window title without what the hint adds to it ("Preparing the hints", "Shortest: N"), which
// comes from the hint's worker in its own time.
inline std::string WithoutHintText(std::string title) {
    for (const char* addition : {" - Preparing the hints", " - Shortest: "}) {
        const size_t at = title.find(addition);
        if (at != std::string::npos) title.erase(at);
    }
    return title;
}

// Reads the live board in gGame: 0 when the picture is complete, 2 in the middle of a move.
inline int32_t GapCount() {
    int32_t gaps = 0;
    for (const BoardCell& cell : gGame.board.cells) gaps += IsGap(cell) ? 1 : 0;
    return gaps;
}

// Puts the engine, the sound device and the game back to their state at program start.
inline void ResetGame() {
    DSRelease(&gSound);
    DDReleaseDisplay(&gContext);
    DDRelease(&gContext);
    DDDestroyContext(&gContext);
    platform::headless::Reset();
    platform::headless::ResetSound();
    DDConstructContext(&gContext);
    gSound = SoundContext{nullptr, nullptr};
    gGame = InitialGameState();
    CurrentPlayStatus() = PlayStatus{};
    CurrentGameOptions() = GameOptions{};
    DDSetPumpHook(PumpMessages);
    RegisterMainWindowClass();  // once per process; later calls fail harmlessly
}

class GameTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    // The current directory belongs to the whole process, so it is saved here and put back in
    // TearDown, before dir is destroyed.
    std::filesystem::path previousDirectory;
    platform::Window* window = nullptr;

    std::string previousStateHome;

    void SetUp() override {
        ResetGame();
        WriteAssets();
        previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        // Each test keeps its records in a state folder of its own.
        if (const char* old = std::getenv("XDG_STATE_HOME")) previousStateHome = old;
        ::setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
    }
    void TearDown() override {
        if (window != nullptr && !platform::IsWindowDestroyed(window)) platform::DestroyWindow(window);
        platform::headless::PendingMessages().clear();
        ResetGame();
        std::filesystem::current_path(previousDirectory);
        ::setenv("XDG_STATE_HOME", previousStateHome.c_str(), 1);
    }

    // Called from SetUp rather than a constructor, so a derived fixture's override takes effect
    // and can supply other pictures.
    virtual void WriteAssets() {
        WritePuzzle(dir, 576, 720);
        for (int i = 0; i < 3; ++i) {
            WritePicture(dir, "16_0" + std::to_string(i + 1) + "_puzzle180.mmm",
                         FlatImage(kThumbnailWidth, kThumbnailHeight, kThumbnailColours[i]));
        }
        WritePicture(dir, "rtitle.mmm", FlatImage(48, 192, kReturnColour));
        WritePicture(dir, "endd.mmm", FlatImage(48, 64, kQuitColour));
        WritePicture(dir, "nextd.mmm", FlatImage(48, 64, kNextColour));
        WritePicture(dir, "congra.mmm", FlatImage(32, 32, kCongratulationColour));
        ASSERT_TRUE(MakeDefaultSounds(dir.path()));
    }

    void Create() {
        window = CreateMainWindow();
        // On failure this leaves Create only, so the test body goes on with a null window.
        ASSERT_NE(window, nullptr);
    }

    // The colour the screen shows at a client position (0x00RRGGBB).
    uint32_t ClientPixel(int32_t x, int32_t y) const {
        platform::Point point{x, y};
        platform::ClientToScreen(window, &point);
        // The mask drops the top byte, so the result can equal Colour::Word().
        return platform::headless::ScreenPixel(point.x, point.y) & 0xFFFFFF;
    }
    platform::Rect ClientRect() const {
        platform::Rect rect{};
        platform::GetClientRect(window, &rect);
        return rect;
    }

    void Post(uint32_t message, intptr_t lParam = 0) { platform::PostMessage(window, message, 0, lParam); }
    void PostClick(int32_t x, int32_t y) { Post(WM_LBUTTONUP, PackPoint(x, y)); }
    void Click(int32_t x, int32_t y) {
        PostClick(x, y);
        PumpMessages();
    }
    // Posts a click and dispatches that one message only, so what it posts stays queued.
    void ClickOnly(int32_t x, int32_t y) {
        PostClick(x, y);
        platform::Message message;
        ASSERT_TRUE(platform::PeekMessage(&message));
        platform::DispatchMessage(&message);
    }
    void PostKey(uint32_t key, intptr_t modifiers = 0) { platform::PostMessage(window, WM_KEYDOWN, key, modifiers); }
    void Key(uint32_t key, intptr_t modifiers = 0) {
        PostKey(key, modifiers);
        PumpMessages();
    }
    // Posts a key and dispatches that one message only, so what it posts stays queued.
    void KeyOnly(uint32_t key, intptr_t modifiers = 0) {
        PostKey(key, modifiers);
        platform::Message message;
        ASSERT_TRUE(platform::PeekMessage(&message));
        platform::DispatchMessage(&message);
    }
    void StartPlaying() {
        Click(260, 110);
        ASSERT_EQ(gGame.screen, GameScreen::Playing);
        ASSERT_NE(gGame.puzzlePicture, nullptr);
    }
    // A known board: every piece home but the one at `gap`, which is missing.
    void ArrangeWithGap(CellPosition gap) { SetSolvedWithGap(&gGame.board, gap); }

    // Presentations are counted through the waits for vertical blank, not through the drawing
    // itself.
    int32_t Presents() const { return platform::headless::VerticalBlankWaits(); }
    // Sees only messages still queued; once one has been handled, ask WasDispatched instead.
    bool Posted(uint32_t message) const {
        for (const auto& m : platform::headless::PendingMessages())
            if (m.message == message) return true;
        return false;
    }
    bool WasDispatched(uint32_t message) const {
        for (const auto& m : platform::headless::Dispatched())
            if (m.message == message) return true;
        return false;
    }
    int32_t Plays(platform::SoundBuffer* buffer) const {
        const auto* record = platform::headless::FindSoundBuffer(buffer);
        // A buffer the headless sound has no record of reads as 0 plays, the same as one never
        // played.
        return record ? record->plays : 0;
    }
    // Walks the context's linked list to its null end, so a test can compare counts to notice
    // surfaces left behind.
    int32_t ListedSurfaces() const {
        int32_t count = 0;
        for (DDSurface* s = gContext.surfaceList; s != nullptr; s = s->next) ++count;
        return count;
    }
};

}  // namespace game_testing
