// Sound effects: the device, the scrambled sound files, playback from the start.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct SoundContext {
    platform::SoundDevice* device;  // none until DSCreate succeeds and after DSRelease
    platform::Window* window;
};

int32_t DSCreate(SoundContext* context, platform::Window* window);
platform::SoundBuffer* DSLoadSound(SoundContext* context, const char* name);
void DSPlay(platform::SoundBuffer* buffer);
void DSRelease(SoundContext* context);
// The name a sound is opened under: a final ".wav" becomes ".kbw". `out` holds 512 bytes; it is
// left empty for a name of more than 511 characters, which is never opened (file_name.h).
void DSMapSoundName(char* out, const char* name);
void DSDescramble(uint8_t* bytes, int32_t count);
