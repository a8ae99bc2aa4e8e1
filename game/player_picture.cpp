// The player's own picture: made into the puzzle and its thumbnail through the packer's puzzle
// maker, kept in the player's folder, and shown on the title at once.
#include "game/player_picture.h"

#include <cstdio>
#include <exception>

#include "assets/picture_file.h"
#include "engine/display/surfaces.h"
#include "engine/texts.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/screens.h"
#include "tools/puzzle_maker.h"

namespace {

constexpr char kThumbnailName[] = "16_02_puzzle180.bmp";  // the second thumbnail, which starts a game

// The folder this run's player's picture was made in; empty until one is.
std::string gPictureFolder;

// Loads the second thumbnail again from where the puzzle now comes from. Loading pumps; a
// thumbnail that arrives after the window has gone is given back at once.
void ReloadThumbnail(platform::Window* window) {
    if (gGame.thumbnail[1] != nullptr) {
        DDDeleteSurface(gGame.thumbnail[1]);
        gGame.thumbnail[1] = nullptr;
    }
    DDSurface* thumbnail = DDLoadBitmap(&gContext, PuzzlePictureName(kThumbnailName).c_str());
    if (thumbnail != nullptr && platform::IsWindowDestroyed(window)) {
        DDDeleteSurface(thumbnail);
        return;
    }
    if (gGame.thumbnail[1] != nullptr) DDDeleteSurface(gGame.thumbnail[1]);  // loaded again meanwhile
    gGame.thumbnail[1] = thumbnail;
}

}  // namespace

bool UsePlayerPicture(platform::Window* window, const std::string& path) {
    const std::string folder = platform::PlayerDataFolder();
    std::string error = "there is no folder for the player's files: HOME is not set";
    bool pictureRefused = false;
    bool made = false;
    if (!folder.empty()) {
        // The maker answers by its result; a read that throws instead (a folder given as the
        // picture, a failing disk) is a picture that cannot be read, never the end of the game.
        try {
            made = MakePuzzleFiles(path, folder, &error, &pictureRefused);
        } catch (const std::exception& thrown) {
            error = path + ": " + thrown.what();
            pictureRefused = true;
        }
    }
    if (!made) {
        std::fprintf(stderr, "kamorin: %s\n", error.c_str());
        DDMessageTitled(pictureRefused ? kTextPlayerPictureUnreadable : kTextPlayerPictureNotSaved, nullptr);
        return false;
    }
    gPictureFolder = folder;
    if (platform::IsWindowDestroyed(window)) return true;
    ReloadThumbnail(window);
    if (gGame.screen == GameScreen::Title) RedrawAndPresent(window);
    return true;
}

std::string PuzzlePictureName(const char* name) {
    return gPictureFolder.empty() ? std::string(name) : gPictureFolder + "/" + name;
}

void ForgetPlayerPicture() { gPictureFolder.clear(); }
