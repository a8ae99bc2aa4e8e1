// The headless sound device: buffers are memory, plays are recorded, failures come on demand.
#include "platform/headless/headless_audio.h"

#include "platform/common/backend.h"

#include <algorithm>
#include <memory>

namespace platform {

// Simulates a sound device in memory by keeping a log that tests can read back. Creating a buffer
// makes two linked objects: a small handle for the caller and a record holding the format, the
// bytes and the call log. Each later call on a buffer finds its record from the handle, applies
// any failure switch that concerns it, changes the record and logs the result. Devices, handles,
// records and switches share one static state, which ResetSound replaces as a whole. A device must
// be created before its buffers, and releasing it marks their records released but frees nothing.
struct SoundDevice {
    bool open = true;
};

struct SoundBuffer {
    // An index rather than a pointer, because the vector of records may move its elements when it
    // grows.
    size_t record = 0;  // index into the records
    SoundDevice* device = nullptr;
};

namespace {

// Devices and handles are held through unique_ptr, so the raw pointers given to callers stay valid
// while the vectors grow. Closed devices stay listed until the reset.
struct SoundState {
    std::vector<std::unique_ptr<SoundDevice>> devices;
    std::vector<std::unique_ptr<SoundBuffer>> handles;
    std::vector<headless::SoundBufferRecord> buffers;
    headless::SoundFaults faults;
    int32_t created = 0;
    uint32_t level = 0;
    Window* levelWindow = nullptr;
};

SoundState& A() {
    static SoundState state;
    return state;
}

// The record of a live handle; a call on a released buffer is counted and refused.
headless::SoundBufferRecord* Live(SoundBuffer* buffer) {
    // The pointer found here holds only until the next CreateSoundBuffer, which may move the
    // records.
    headless::SoundBufferRecord* record = headless::FindSoundBuffer(buffer);
    if (record == nullptr) return nullptr;
    if (record->released) {
        ++record->callsAfterRelease;
        return nullptr;
    }
    return record;
}

// Logs the call and hands the result back, so that each exit of a buffer call can record and
// return in one statement.
Result Note(headless::SoundBufferRecord* record, headless::SoundCall call, Result result, uint32_t value) {
    record->calls.push_back({call, result, value});
    return result;
}

}  // namespace

Result CreateSoundDevice(SoundDevice** out) {
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (A().faults.createDevice) return DSERR_NODRIVER;
    A().devices.push_back(std::make_unique<SoundDevice>());
    *out = A().devices.back().get();
    ++A().created;
    return DS_OK;
}

Result SetSoundCooperativeLevel(SoundDevice* device, Window* window, uint32_t level) {
    if (device == nullptr || !device->open) return DSERR_INVALIDPARAM;
    // One level and window serve all devices: the last call wins, and releasing the device does
    // not clear them.
    A().level = level;
    A().levelWindow = window;
    return DS_OK;
}

Result CreateSoundBuffer(SoundDevice* device, const WaveFormat* format, uint32_t flags, uint32_t bytes,
                         SoundBuffer** out) {
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (device == nullptr || !device->open) return DSERR_INVALIDPARAM;
    // The switch comes before the format check, so a forced failure hides a bad format. Neither
    // failure leaves a record.
    if (A().faults.createBuffer != DS_OK) return A().faults.createBuffer;
    Result checked = detail::CheckSoundFormat(format, bytes);
    if (checked != DS_OK) return checked;

    auto handle = std::make_unique<SoundBuffer>();
    // Taken before the record is appended, so the current size is the index it will get.
    handle->record = A().buffers.size();
    handle->device = device;
    headless::SoundBufferRecord record{};
    record.handle = handle.get();
    record.format = *format;
    record.flags = flags;
    record.bytes = bytes;
    record.contents.assign(bytes, 0);
    record.lost = A().faults.newBuffersLost;
    A().buffers.push_back(std::move(record));
    *out = handle.get();
    // Moving the unique_ptr leaves the buffer itself in place, so the addresses already stored in
    // the record and in the caller's pointer stay good.
    A().handles.push_back(std::move(handle));
    return DS_OK;
}

Result LockSoundBuffer(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1,
                       void** part2, uint32_t* size2, uint32_t) {
    headless::SoundBufferRecord* record = Live(buffer);
    if (record == nullptr) return DSERR_INVALIDPARAM;
    if (part1 == nullptr || size1 == nullptr) return Note(record, headless::SoundCall::kLock, DSERR_INVALIDPARAM, bytes);
    *part1 = nullptr;
    *size1 = 0;
    if (part2 != nullptr) *part2 = nullptr;
    if (size2 != nullptr) *size2 = 0;
    // A forced failure is used up even when the buffer is lost or the range is bad, since those
    // checks come later.
    if (A().faults.lockFailures > 0) {
        --A().faults.lockFailures;
        return Note(record, headless::SoundCall::kLock, DSERR_GENERIC, bytes);
    }
    if (record->lost) return Note(record, headless::SoundCall::kLock, DSERR_BUFFERLOST, bytes);
    if (bytes == 0 || bytes > record->bytes || offset >= record->bytes)
        return Note(record, headless::SoundCall::kLock, DSERR_INVALIDPARAM, bytes);

    // A region that runs past the end wraps round to the start: that is the second part.
    uint32_t first = std::min(bytes, record->bytes - offset);
    *part1 = record->contents.data() + offset;
    *size1 = first;
    // With a 100-byte buffer, a lock of 50 bytes at offset 80 gives 20 bytes in the first part and
    // 30 from the start in the second. A caller that passes no second part still gets DS_OK, with
    // just the 20.
    if (first < bytes && part2 != nullptr && size2 != nullptr) {
        *part2 = record->contents.data();
        *size2 = bytes - first;
    }
    return Note(record, headless::SoundCall::kLock, DS_OK, bytes);
}

Result UnlockSoundBuffer(SoundBuffer* buffer, void* part1, uint32_t size1, void* part2, uint32_t size2) {
    headless::SoundBufferRecord* record = Live(buffer);
    if (record == nullptr) return DSERR_INVALIDPARAM;
    // A null part is accepted only with size 0, which is what a lock that did not wrap hands out
    // as its second part.
    auto inside = [record](void* part, uint32_t size) {
        if (part == nullptr) return size == 0;
        auto* begin = record->contents.data();
        auto* at = static_cast<uint8_t*>(part);
        return at >= begin && at + size <= begin + record->bytes;
    };
    Result result = (part1 != nullptr && inside(part1, size1) && inside(part2, size2)) ? DS_OK : DSERR_INVALIDPARAM;
    return Note(record, headless::SoundCall::kUnlock, result, size1 + size2);
}

Result RestoreSoundBuffer(SoundBuffer* buffer) {
    headless::SoundBufferRecord* record = Live(buffer);
    if (record == nullptr) return DSERR_INVALIDPARAM;
    if (A().faults.restoreFails) return Note(record, headless::SoundCall::kRestore, DSERR_BUFFERLOST, 0);
    // The contents are left as they were, and restoring a buffer that is not lost succeeds too.
    record->lost = false;
    return Note(record, headless::SoundCall::kRestore, DS_OK, 0);
}

Result StopSoundBuffer(SoundBuffer* buffer) {
    headless::SoundBufferRecord* record = Live(buffer);
    if (record == nullptr) return DSERR_INVALIDPARAM;
    // The position is kept, so rewinding takes a separate SetSoundBufferPosition call.
    record->playing = false;
    return Note(record, headless::SoundCall::kStop, DS_OK, 0);
}

Result SetSoundBufferPosition(SoundBuffer* buffer, uint32_t position) {
    headless::SoundBufferRecord* record = Live(buffer);
    if (record == nullptr) return DSERR_INVALIDPARAM;
    if (position >= record->bytes) return Note(record, headless::SoundCall::kSetPosition, DSERR_INVALIDPARAM, position);
    record->position = position;
    return Note(record, headless::SoundCall::kSetPosition, DS_OK, position);
}

Result PlaySoundBuffer(SoundBuffer* buffer, uint32_t reserved, uint32_t, uint32_t flags) {
    headless::SoundBufferRecord* record = Live(buffer);
    if (record == nullptr) return DSERR_INVALIDPARAM;
    if (reserved != 0 || flags != 0) return Note(record, headless::SoundCall::kPlay, DSERR_INVALIDPARAM, flags);
    if (record->lost) return Note(record, headless::SoundCall::kPlay, DSERR_BUFFERLOST, flags);
    // No time passes for a play: the flag stays set until a stop or the device's release, and the
    // position does not advance.
    record->playing = true;
    ++record->plays;
    return Note(record, headless::SoundCall::kPlay, DS_OK, flags);
}

void ReleaseSoundDevice(SoundDevice* device) {
    // A second release does nothing; the closed device object still exists to be asked until
    // ResetSound.
    if (device == nullptr || !device->open) return;
    device->open = false;
    for (auto& handle : A().handles) {
        if (handle->device != device) continue;
        headless::SoundBufferRecord& record = A().buffers[handle->record];
        record.released = true;
        record.playing = false;
    }
}

namespace headless {

// Assigning into the same static object frees the old devices and handles, while a reference from
// SoundFaultSwitches stays valid and sees the cleared switches.
void ResetSound() { A() = SoundState{}; }
SoundFaults& SoundFaultSwitches() { return A().faults; }

int32_t SoundDevicesCreated() { return A().created; }
int32_t SoundDevicesOpen() {
    return static_cast<int32_t>(std::count_if(A().devices.begin(), A().devices.end(),
                                              [](const auto& device) { return device->open; }));
}
uint32_t SoundCooperativeLevel() { return A().level; }
Window* SoundCooperativeWindow() { return A().levelWindow; }

std::vector<SoundBufferRecord>& SoundBuffers() { return A().buffers; }

SoundBufferRecord* FindSoundBuffer(SoundBuffer* handle) {
    for (auto& record : A().buffers) {
        // Released buffers are found as well, since records are not removed before a reset.
        if (record.handle == handle && handle != nullptr) return &record;
    }
    return nullptr;
}

void SetSoundBufferLost(SoundBuffer* handle, bool lost) {
    // Goes past the released check and the call log, so a test can use it without altering the
    // recorded calls.
    if (SoundBufferRecord* record = FindSoundBuffer(handle)) record->lost = lost;
}

}  // namespace headless
}  // namespace platform
