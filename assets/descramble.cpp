// The 16 values of the additive table, shared by the picture files, the sound files and the packer.
#include "assets/descramble.h"

// Chosen once for this game's files: all different, none zero, no simple pattern. Changing them
// makes every picture and sound file made before unreadable.
const uint8_t DescrambleTable[16] = {
    0x3B, 0xA7, 0x19, 0xE2, 0x5D, 0x84, 0xC6, 0x0F,
    0x71, 0xD8, 0x2A, 0x96, 0x4E, 0xB3, 0x65, 0xF1,
};
