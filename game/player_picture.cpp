// The player's own picture: made into the puzzle and its thumbnail through the packer's puzzle
// maker, kept in the player's folder, and shown on the title at once.
#include "game/player_picture.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "assets/picture_file.h"
#include "engine/display/surfaces.h"
#include "engine/texts.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/puzzle_slots.h"
#include "game/screens.h"
#include "tools/puzzle_maker.h"

namespace {

// The folder each slot's player's picture was made in this run; empty until one is.
std::string gPictureFolder[kPuzzleSlots];

// The name a picture is kept under in a folder: its ".bmp" name with the picture file's extension.
std::string FileNameOf(const char* name) { return std::filesystem::path(name).replace_extension(".mmm").string(); }

// Loads a thumbnail again from where its puzzle now comes from. Loading pumps; a thumbnail that
// arrives after the window has gone is given back at once.
void ReloadThumbnail(platform::Window* window, int32_t slot) {
    if (gGame.thumbnail[slot] != nullptr) {
        DDDeleteSurface(gGame.thumbnail[slot]);
        gGame.thumbnail[slot] = nullptr;
    }
    DDSurface* thumbnail = DDLoadBitmap(&gContext, SlotPictureName(slot, kSlotThumbnailNames[slot]).c_str());
    if (thumbnail != nullptr && platform::IsWindowDestroyed(window)) {
        DDDeleteSurface(thumbnail);
        return;
    }
    if (gGame.thumbnail[slot] != nullptr) DDDeleteSurface(gGame.thumbnail[slot]);  // loaded again meanwhile
    gGame.thumbnail[slot] = thumbnail;
}

// The slot's pair, made under the slot's own names as one step.
bool MakeSlotFiles(const std::string& path, const std::string& folder, int32_t slot, std::string* error,
                   bool* pictureRefused) {
    return MakePuzzleFiles(path, folder, error, pictureRefused, FileNameOf(kSlotPuzzleNames[slot]),
                           FileNameOf(kSlotThumbnailNames[slot]));
}

}  // namespace

bool UsePlayerPicture(platform::Window* window, const std::string& path, int32_t slot) {
    if (slot < 0 || slot >= kPuzzleSlots) slot = kStartSlot;
    const std::string folder = platform::PlayerDataFolder();
    std::string error = "there is no folder for the player's files: HOME is not set";
    bool pictureRefused = false;
    bool made = false;
    if (!folder.empty()) {
        // The maker answers by its result; a read that throws instead (a folder given as the
        // picture, a failing disk) is a picture that cannot be read, never the end of the game.
        try {
            made = MakeSlotFiles(path, folder, slot, &error, &pictureRefused);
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
    gPictureFolder[slot] = folder;
    if (platform::IsWindowDestroyed(window)) return true;
    ReloadThumbnail(window, slot);
    if (gGame.screen == GameScreen::Title) RedrawAndPresent(window);
    return true;
}

void RecoverPlayerPicture() {
    const std::string folder = platform::PlayerDataFolder();
    if (folder.empty()) return;
    for (int32_t slot = 0; slot < kPuzzleSlots; ++slot) {
        std::string error;
        if (!RecoverPuzzleFiles(folder, &error, FileNameOf(kSlotPuzzleNames[slot]),
                                FileNameOf(kSlotThumbnailNames[slot]))) {
            std::fprintf(stderr, "kamorin: %s\n", error.c_str());
        }
    }
}

std::string SlotPictureName(int32_t slot, const char* name) {
    if (slot < 0 || slot >= kPuzzleSlots || gPictureFolder[slot].empty()) return name;
    return gPictureFolder[slot] + "/" + name;
}

std::string PuzzlePictureName(const char* name) { return SlotPictureName(kStartSlot, name); }

void ForgetPlayerPicture() {
    for (std::string& folder : gPictureFolder) folder.clear();
}
