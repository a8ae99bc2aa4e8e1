// The three puzzles, one behind each title thumbnail, and the names of their pictures.
#pragma once

#include <cstdint>

// Slot 0..2 plays the puzzle picture of the thumbnail of the same number. Slot 1 (the second
// thumbnail) is the one a click always starts.
constexpr int32_t kPuzzleSlots = 3;
constexpr int32_t kStartSlot = 1;
constexpr const char* kSlotPuzzleNames[kPuzzleSlots] = {"16_01_puzzle10.bmp", "16_02_puzzle10.bmp",
                                                        "16_03_puzzle10.bmp"};
constexpr const char* kSlotThumbnailNames[kPuzzleSlots] = {"16_01_puzzle180.bmp", "16_02_puzzle180.bmp",
                                                           "16_03_puzzle180.bmp"};
