// The game's icon, drawn by code: a 4 x 4 sliding puzzle on a rounded dark square, its pieces in
// warm to cool tints and the bottom-left cell empty, as the game's board starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The sizes the icon is made in for the desktop.
constexpr int32_t kIconSizes[] = {16, 32, 48, 64, 128, 256};

// size x size pixels, rows top first, 0xAARRGGBB words, not premultiplied; outside the rounded
// square they are transparent, edges anti-aliased.
std::vector<uint32_t> DrawIcon(int32_t size);

// The icon as an RGBA PNG file.
bool EncodeIconPng(const std::vector<uint32_t>& argb, int32_t size, std::vector<uint8_t>* bytes, std::string* error);
