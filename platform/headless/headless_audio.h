// Test controls of the headless sound device: what was made and played, and failures on demand.
// Only tests (and tools that run without sound hardware) use it. The device records everything
// from one ResetSound to the next; platform::headless::Reset leaves these records alone.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace platform::headless {

enum class SoundCall : uint8_t { kLock, kUnlock, kRestore, kStop, kSetPosition, kPlay };

struct SoundCallRecord {
    SoundCall call;
    Result result;   // what the call returned
    uint32_t value;  // kLock: the byte count asked for; kSetPosition: the position; kPlay: the flags
};

struct SoundBufferRecord {
    SoundBuffer* handle;
    WaveFormat format;   // as given to CreateSoundBuffer
    uint32_t flags;      // DSBCAPS_* as given
    uint32_t bytes;      // the buffer's size
    std::vector<uint8_t> contents;  // what the buffer holds now (zeros until it is filled)
    std::vector<SoundCallRecord> calls;  // every call on the buffer, in order
    bool lost;           // locks and plays fail with DSERR_BUFFERLOST until a restore
    bool playing;        // a play was started and not stopped since
    uint32_t position;   // the play position, in bytes
    int32_t plays;       // successful plays so far
    bool released;       // its device was released
    int32_t callsAfterRelease;  // calls made on the handle after that (a caller's fault)
};

struct SoundFaults {
    bool createDevice = false;     // CreateSoundDevice fails with DSERR_NODRIVER
    Result createBuffer = DS_OK;   // another code makes every CreateSoundBuffer fail with it
    bool newBuffersLost = false;   // buffers are made lost (as after the device lost its memory)
    bool restoreFails = false;     // RestoreSoundBuffer fails with DSERR_BUFFERLOST and the buffer stays lost
    int32_t lockFailures = 0;      // the next N locks fail with DSERR_GENERIC
};

// Forgets every record, frees every device and buffer made before (so release a device still
// held first: its handle is gone afterwards), and clears the failure switches.
void ResetSound();
SoundFaults& SoundFaultSwitches();

int32_t SoundDevicesCreated();  // successful CreateSoundDevice calls since the reset
int32_t SoundDevicesOpen();     // created and not yet released
// The last cooperative level set (0 when none) and the window it was set for.
uint32_t SoundCooperativeLevel();
Window* SoundCooperativeWindow();

// Every buffer the device made since the reset, in order of creation. The records outlive the
// buffers (a released buffer's record stays with `released` set).
std::vector<SoundBufferRecord>& SoundBuffers();
// The record of a handle, or null for one this device did not make.
SoundBufferRecord* FindSoundBuffer(SoundBuffer* handle);
// Marks a buffer lost, as when the device's memory was taken away.
void SetSoundBufferLost(SoundBuffer* handle, bool lost);

}  // namespace platform::headless
