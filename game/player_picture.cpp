// The player's own picture: made into the puzzle and its thumbnail through the packer's puzzle
// maker on a thread of its own while the window keeps answering, kept in the player's folder, and
// shown on the title at once.
#include "game/player_picture.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>

#include "assets/picture_file.h"
#include "engine/display/surfaces.h"
#include "engine/texts.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/puzzle_slots.h"
#include "game/screens.h"
#include "tools/puzzle_maker.h"

namespace {

// How often the window's messages are taken while a picture is being made.
constexpr auto kPumpInterval = std::chrono::milliseconds(5);

// The folder each slot's player's picture was made in this run; empty until one is.
std::string gPictureFolder[kPuzzleSlots];

// Whether a picture is being made, and the picture dropped meanwhile (with its slot), made once
// it is done.
bool gImporting = false;
std::string gWaitingPicture;
int32_t gWaitingSlot = kStartSlot;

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

struct Made {
    bool made = false;
    bool pictureRefused = false;
    PictureFault fault = PictureFault::kNone;
    std::string error;
};

// The puzzle maker on a thread of its own, writing the slot's pair under the slot's own names as
// one step; this thread takes the window's messages meanwhile, so a close, a signal or a minimise
// is answered at once. Once the window has gone the maker is asked to stop; it stops within a few
// rows, and either pair may then be in the folder.
Made MakeWhilePumping(platform::Window* window, const std::string& path, const std::string& folder, int32_t slot) {
    std::atomic<bool> stop{false};
    const std::string pictureName = FileNameOf(kSlotPuzzleNames[slot]);
    const std::string thumbnailName = FileNameOf(kSlotThumbnailNames[slot]);
    std::future<Made> making = std::async(std::launch::async, [&] {
        Made result;
        // The maker answers by its result; a read that throws instead (a failing disk) is a
        // picture that cannot be read, never the end of the game.
        try {
            result.made = MakePuzzleFiles(path, folder, &result.error, &result.pictureRefused, pictureName,
                                          thumbnailName, &result.fault, &stop);
        } catch (const std::exception& thrown) {
            result.error = path + ": " + thrown.what();
            result.pictureRefused = true;
        }
        return result;
    });
    do {
        if (!platform::IsWindowDestroyed(window)) DDPumpMessages();
        if (platform::IsWindowDestroyed(window)) stop = true;
    } while (making.wait_for(kPumpInterval) != std::future_status::ready);
    return making.get();
}

bool MakeOne(platform::Window* window, const std::string& path, int32_t slot) {
    const std::string folder = platform::PlayerDataFolder();
    Made result;
    result.error = "there is no folder for the player's files: HOME is not set";
    if (!folder.empty()) result = MakeWhilePumping(window, path, folder, slot);
    if (!result.made) {
        if (result.fault == PictureFault::kStopped) return false;  // the window has gone: nobody to tell
        std::fprintf(stderr, "kamorin: %s\n", result.error.c_str());
        const char* text = !result.pictureRefused                   ? kTextPlayerPictureNotSaved
                           : result.fault == PictureFault::kDamaged ? kTextPlayerPictureDamaged
                                                                    : kTextPlayerPictureUnreadable;
        DDMessageTitled(text, nullptr);
        return false;
    }
    gPictureFolder[slot] = folder;
    if (platform::IsWindowDestroyed(window)) return true;
    ReloadThumbnail(window, slot);
    if (gGame.screen == GameScreen::Title) RedrawAndPresent(window);
    return true;
}

}  // namespace

bool UsePlayerPicture(platform::Window* window, const std::string& path, int32_t slot) {
    if (slot < 0 || slot >= kPuzzleSlots) slot = kStartSlot;
    if (gImporting) {
        // Dropped while another picture is being made: made next, in its place.
        gWaitingPicture = path;
        gWaitingSlot = slot;
        return false;
    }
    gImporting = true;
    bool made = MakeOne(window, path, slot);
    while (!gWaitingPicture.empty() && !platform::IsWindowDestroyed(window)) {
        const std::string next = std::move(gWaitingPicture);
        gWaitingPicture.clear();
        made = MakeOne(window, next, gWaitingSlot);
    }
    gWaitingPicture.clear();
    gImporting = false;
    return made;
}

bool PlayerPictureBeingMade() { return gImporting; }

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
