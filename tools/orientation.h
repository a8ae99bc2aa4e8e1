// The EXIF orientation of a photo: read from its Exif block, and applied to the decoded picture
// so that it stands the way it was taken.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/image_io.h"

// The orientation tag (1 to 8) of an APP1 block that starts with "Exif\0\0"; 1 when the block is
// an Exif block without a usable tag; 0 when it is no Exif block at all.
int ExifOrientation(const uint8_t* block, size_t size);

// Turns and mirrors `image` as orientation 1 to 8 asks (2 mirrored, 3 turned half round, 4 flipped,
// 5 transposed, 6 turned a quarter clockwise, 7 transverse, 8 a quarter anticlockwise); other values
// leave it as it is. False when there is no memory for the turned copy.
bool ApplyOrientation(RgbImage* image, int orientation);
