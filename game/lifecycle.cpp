// Start-up and teardown: the global contexts, the creation and the destruction sequences.
#include "game/lifecycle.h"

#include "assets/picture_file.h"
#include "engine/display/display_setup.h"
#include "engine/display/present.h"
#include "engine/display/surfaces.h"
#include "engine/render/translated_text.h"
#include "engine/texts.h"
#include "game/game_state.h"
#include "game/main_window.h"
#include "game/options.h"
#include "game/player_picture.h"
#include "game/screens.h"

DDContext gContext;
SoundContext gSound;

namespace {

// Runs before the entry function and, at program exit, after it.
struct StaticStartUp {
    StaticStartUp() {
        DDConstructContext(&gContext);
        gSound = SoundContext{nullptr, nullptr};
        DDSetPumpHook(PumpMessages);
    }
    ~StaticStartUp() { DDDestroyContext(&gContext); }
};
StaticStartUp gStartUp;

constexpr uint32_t kInstructionColor = 0xA8B6FA;       // red 250, green 182, blue 168
constexpr uint32_t kInstructionBackground = 0x000808;  // red 8, green 8, blue 0: the colour key

// Loading pumps messages; a picture that arrives after the window has gone is given back at once.
DDSurface* LoadPicture(platform::Window* window, const char* name) {
    DDSurface* picture = DDLoadBitmap(&gContext, name);
    if (picture != nullptr && platform::IsWindowDestroyed(window)) {
        DDDeleteSurface(picture);
        return nullptr;
    }
    return picture;
}

void Release(DDSurface** surface) {
    if (*surface == nullptr) return;
    DDDeleteSurface(*surface);
    *surface = nullptr;
}

}  // namespace

void RunCreationSequence(platform::Window* window) {
    // Every step that makes surfaces pumps messages, and a close handled there has already torn
    // everything down: the sequence then stops where it is.
    auto closed = [window] { return platform::IsWindowDestroyed(window); };

    gContext.window = window;
    if (DDCreate(&gContext) == nullptr) DDMessageTitled("DDCreate Error", nullptr);
    DDSetWindowed(&gContext, window, kTitleClientWidth, kTitleClientHeight, 0);
    if (closed()) return;
    if (DDChangeDisplay(&gContext, window, kTitleClientWidth, kTitleClientHeight, 0) == 0) DDMessageTitled("DDChangeDisplay Error", nullptr);
    if (closed()) return;
    if (CurrentGameOptions().mute) {
        // Asked to play no sound: the path taken without a sound device, without its warning.
        gGame.soundEnabled = 0;
    } else if (DSCreate(&gSound, window) == 1) {
        gGame.soundEnabled = 1;
    } else {
        DDMessageTitled(kTextNoSoundDevice, nullptr);
        gGame.soundEnabled = 0;
    }

    RecoverPlayerPicture();  // an import cut short leaves the old puzzle and thumbnail
    struct Picture {
        DDSurface** field;
        const char* name;
    };
    const Picture pictures[] = {
        {&gGame.thumbnail[0], "16_01_puzzle180.bmp"}, {&gGame.thumbnail[1], "16_02_puzzle180.bmp"},
        {&gGame.thumbnail[2], "16_03_puzzle180.bmp"}, {&gGame.returnButton, "rtitle.bmp"},
        {&gGame.quitButton, "endd.bmp"},              {&gGame.nextButton, "nextd.bmp"},
        {&gGame.congratulation, "congra.bmp"},
    };
    for (const Picture& picture : pictures) {
        *picture.field = LoadPicture(window, picture.name);
        if (closed()) return;
    }

    platform::Font* font = DDCreateFont(&gContext, kTextFontFace, 24, 400, 0, 0, 0, 0);
    DDSurface* text = DDCreateTranslatedTextSurface(&gContext, kTextInstructions, kInstructionColor, font, 2, 0, 1,
                                                    kInstructionBackground);
    if (font != nullptr) platform::DeleteFont(font);
    if (closed()) {
        if (text != nullptr) DDDeleteSurface(text);
        return;
    }
    gGame.instructionText = text;

    gGame.slideSound = DSLoadSound(&gSound, "PLY.WWW");
    gGame.completeSound = DSLoadSound(&gSound, "COM.WWW");
    DDConvertAllToAlpha(&gContext);
    if (closed()) return;
    gGame.created = 1;
    if (!platform::IsIconic(window)) {
        DrawScreen();
        PresentFrame();
    }
}

void RunDestructionSequence(platform::Window*) {
    Release(&gGame.puzzlePicture);
    for (DDSurface*& thumbnail : gGame.thumbnail) Release(&thumbnail);
    Release(&gGame.instructionText);
    Release(&gGame.returnButton);
    Release(&gGame.quitButton);
    Release(&gGame.nextButton);
    Release(&gGame.congratulation);
    // The sound buffers go with the device.
    DSRelease(&gSound);
    gGame.slideSound = nullptr;
    gGame.completeSound = nullptr;
    DDReleaseDisplay(&gContext);
    DDRelease(&gContext);
    platform::PostQuitMessage(0);
}
