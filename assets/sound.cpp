// Sound effects: the device, the scrambled sound files, playback from the start.
#include "assets/sound.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "assets/bytes.h"
#include "assets/descramble.h"
#include "assets/file_name.h"
#include "engine/display/context.h"
#include "engine/texts.h"

namespace {

// The payload is read in pieces of this size, so memory grows only as far as the file's bytes
// really arrive: a length field larger than the file costs nothing.
constexpr uint32_t kReadPiece = 64 * 1024;

// Reads exactly `length` bytes into `payload`; false when fewer arrive or memory runs out.
bool ReadPayload(intptr_t file, uint32_t length, std::vector<uint8_t>* payload) {
    try {
        while (payload->size() < length) {
            uint32_t piece = std::min<uint32_t>(kReadPiece, length - static_cast<uint32_t>(payload->size()));
            size_t at = payload->size();
            payload->resize(at + piece);
            if (platform::ReadFile(file, payload->data() + at, piece) != static_cast<int32_t>(piece)) return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

int32_t DSCreate(SoundContext* context, platform::Window* window) {
    platform::SoundDevice* device = nullptr;
    if (platform::CreateSoundDevice(&device) != DS_OK || device == nullptr) return 0;
    context->device = device;
    platform::SetSoundCooperativeLevel(device, window, DSSCL_NORMAL);
    context->window = window;
    return 1;
}

void DSMapSoundName(char* out, const char* name) {
    out[0] = '\0';
    if (!NameFits(name)) return;
    const size_t length = std::strlen(name);
    std::memcpy(out, name, length + 1);
    const char* dot = std::strrchr(out, '.');
    if (dot != nullptr && std::strcmp(dot, ".wav") == 0) std::memcpy(out + (dot - out), ".kbw", 5);
}

void DSDescramble(uint8_t* bytes, int32_t count) {
    for (int32_t i = 0; i < count; ++i) bytes[i] = DescrambleByte(bytes[i], static_cast<uint32_t>(i));
}

platform::SoundBuffer* DSLoadSound(SoundContext* context, const char* name) {
    if (context == nullptr || context->device == nullptr) return nullptr;

    // A name too long for the buffer fails as a file that does not open: silently.
    if (!NameFits(name)) return nullptr;
    char mapped[kNameBufferSize];
    DSMapSoundName(mapped, name);
    intptr_t file = platform::OpenFileRead(mapped);
    if (OpenFailed(file)) return nullptr;

    uint8_t length[4];
    uint8_t block[18];
    if (platform::ReadFile(file, length, 4) != 4 || platform::ReadFile(file, block, 18) != 18) {
        platform::CloseFile(file);
        return nullptr;
    }
    uint32_t payloadLength = ReadLe32(length);
    std::vector<uint8_t> payload;
    if (!ReadPayload(file, payloadLength, &payload)) {
        platform::CloseFile(file);
        return nullptr;
    }
    platform::CloseFile(file);
    // The count is signed; the table index runs on across pieces because each piece is a
    // multiple of 16 bytes long.
    constexpr uint32_t kDescramblePiece = 1u << 30;
    for (uint32_t done = 0; done < payloadLength;) {
        uint32_t piece = std::min(kDescramblePiece, payloadLength - done);
        DSDescramble(payload.data() + done, static_cast<int32_t>(piece));
        done += piece;
    }

    // The file's format tag is not looked at: the buffer is always PCM.
    platform::WaveFormat format{};
    format.formatTag = 1;
    format.channels = ReadLe16(block + 2);
    format.samplesPerSec = ReadLe32(block + 4);
    format.avgBytesPerSec = ReadLe32(block + 8);
    format.blockAlign = ReadLe16(block + 12);
    format.bitsPerSample = ReadLe16(block + 14);
    format.extraSize = 0;

    platform::SoundBuffer* buffer = nullptr;
    Result created = platform::CreateSoundBuffer(context->device, &format,
                                                 DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME,
                                                 payloadLength, &buffer);
    if (created != DS_OK || buffer == nullptr) {
        DDMessageTitled(kTextSoundOpen, nullptr);
        return nullptr;
    }

    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t size1 = 0, size2 = 0;
    Result locked = platform::LockSoundBuffer(buffer, 0, payloadLength, &part1, &size1, &part2, &size2, 0);
    if (locked == DSERR_BUFFERLOST) {
        platform::RestoreSoundBuffer(buffer);
        locked = platform::LockSoundBuffer(buffer, 0, payloadLength, &part1, &size1, &part2, &size2, 0);
    }
    if (locked == DS_OK) {
        // The parts never reach past the payload, whatever sizes the device reports.
        size1 = std::min(size1, payloadLength);
        if (part1 != nullptr) std::memcpy(part1, payload.data(), size1);
        if (part2 != nullptr) {
            size2 = std::min(size2, payloadLength - size1);
            std::memcpy(part2, payload.data() + size1, size2);
        }
        platform::UnlockSoundBuffer(buffer, part1, size1, part2, size2);
    }
    return buffer;
}

void DSPlay(platform::SoundBuffer* buffer) {
    if (buffer == nullptr) return;
    platform::StopSoundBuffer(buffer);
    platform::SetSoundBufferPosition(buffer, 0);
    platform::PlaySoundBuffer(buffer, 0, 0, 0);
}

void DSRelease(SoundContext* context) {
    if (context == nullptr || context->device == nullptr) return;
    platform::ReleaseSoundDevice(context->device);
    context->device = nullptr;
}
