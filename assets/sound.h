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
void DSMapSoundName(char* out, const char* name);  // out holds 512 bytes
void DSDescramble(uint8_t* bytes, int32_t count);
