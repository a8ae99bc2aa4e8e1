// The SDL sound device: buffers converted once to the device's format, mixed by the audio callback.
//
// The main thread owns each buffer's PCM as it was filled; the audio thread reads only the
// converted samples, the play cursor and the playing flag, and every change to those (and to
// the device's list of buffers) happens under the device's lock.
//
// A filled sound is converted later, off the way to the first frame: when the main thread is
// about to wait for events with nothing else to do, or at once when it is played (or placed)
// first. Until then it is kept as it was filled.
//
// A device with nothing to play costs nothing: once the last sound has ended and a few periods
// of silence have followed it out, the audio thread waits inside the callback until the next
// play (or the close) wakes it. SDL's own pause would not do: a paused device still runs its
// thread every period to write silence.
#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/common/backend.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {

struct SoundDevice;

struct SoundBuffer {
    SoundDevice* device = nullptr;
    WaveFormat format{};
    uint32_t flags = 0;
    std::vector<uint8_t> pcm;        // the sound as filled through a lock
    std::vector<int16_t> converted;  // the same sound in the device's format
    size_t cursor = 0;               // next sample of `converted` to be mixed
    bool playing = false;
    bool unconverted = false;        // filled since `converted` was made (main thread only)
};

struct SoundDevice {
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec output{};
    std::vector<std::unique_ptr<SoundBuffer>> buffers;
    std::vector<int32_t> mix;  // the callback's sums, before saturation
    std::mutex lock;                 // kept by the audio thread while it mixes
    std::condition_variable wake;    // a play began, or the device is closing
    int32_t silentPeriodsLeft = 0;   // silence still to write before the thread waits
    bool closing = false;
};

namespace {

constexpr Result kOutOfMemory = DSERR_OUTOFMEMORY;
constexpr int kDefaultRate = 48000;
constexpr int kPaddingFrames = 4096;
// Converted sounds larger than this are refused: about 23 minutes at 48 kHz stereo.
constexpr uint64_t kMaxConvertedBytes = 256u << 20;

SDL_AudioFormat SourceFormat(const WaveFormat& format) {
    return format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;  // 8-bit PCM is unsigned
}

// Periods of silence written after the last sound ends, so the device's queue runs out on
// silence rather than on the sound's last samples.
constexpr int32_t kTrailingSilentPeriods = 4;

// Filled buffers still to be converted, oldest first (main thread only).
std::vector<SoundBuffer*>& Unconverted() {
    static std::vector<SoundBuffer*> buffers;
    return buffers;
}

void ForgetUnconverted(SoundBuffer* buffer) {
    auto& list = Unconverted();
    list.erase(std::remove(list.begin(), list.end(), buffer), list.end());
}

bool AnyPlaying(const SoundDevice* device) {
    for (const auto& buffer : device->buffers) {
        if (buffer->playing) return true;
    }
    return false;
}

void SDLCALL Mix(void* userdata, Uint8* stream, int length) {
    auto* device = static_cast<SoundDevice*>(userdata);
    auto* out = reinterpret_cast<int16_t*>(stream);
    size_t count = static_cast<size_t>(length) / sizeof(int16_t);
    std::unique_lock<std::mutex> hold(device->lock);
    device->wake.wait(hold, [&] { return device->closing || device->silentPeriodsLeft > 0 || AnyPlaying(device); });
    if (device->closing || !AnyPlaying(device)) {
        std::fill_n(out, count, 0);
        if (device->silentPeriodsLeft > 0) --device->silentPeriodsLeft;
        return;
    }
    device->silentPeriodsLeft = kTrailingSilentPeriods;
    for (size_t done = 0; done < count;) {
        size_t n = std::min(count - done, device->mix.size());
        std::fill_n(device->mix.begin(), n, 0);
        for (const auto& buffer : device->buffers) {
            if (!buffer->playing) continue;
            size_t take = std::min(n, buffer->converted.size() - buffer->cursor);
            const int16_t* from = buffer->converted.data() + buffer->cursor;
            for (size_t i = 0; i < take; ++i) device->mix[i] += from[i];
            buffer->cursor += take;
            if (buffer->cursor >= buffer->converted.size()) buffer->playing = false;  // played once
        }
        for (size_t i = 0; i < n; ++i) out[done + i] = static_cast<int16_t>(std::clamp(device->mix[i], -32768, 32767));
        done += n;
    }
}

// Runs `change` with the audio thread kept out.
template <typename Change>
void Locked(SoundDevice* device, Change change) {
    std::lock_guard<std::mutex> hold(device->lock);
    change();
}

}  // namespace

Result CreateSoundDevice(SoundDevice** out) {
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;

    auto device = std::make_unique<SoundDevice>();
    SDL_AudioSpec native{};
    SDL_AudioSpec want{};
    want.freq = (SDL_GetDefaultAudioInfo(nullptr, &native, 0) == 0 && native.freq > 0) ? native.freq : kDefaultRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = Mix;
    want.userdata = device.get();
    device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &device->output,
                                     SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device->id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return DSERR_NODRIVER;
    }
    size_t period = static_cast<size_t>(device->output.samples ? device->output.samples : 1024) * device->output.channels;
    device->mix.assign(period, 0);
    // Started once for good: from here on the callback itself sleeps while there is nothing to play.
    SDL_PauseAudioDevice(device->id, 0);
    *out = device.release();
    return DS_OK;
}

Result SetSoundCooperativeLevel(SoundDevice* device, Window*, uint32_t) {
    return device == nullptr ? DSERR_INVALIDPARAM : DS_OK;
}

Result CreateSoundBuffer(SoundDevice* device, const WaveFormat* format, uint32_t flags, uint32_t bytes,
                         SoundBuffer** out) {
    if (out == nullptr || device == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    Result checked = detail::CheckSoundFormat(format, bytes);
    if (checked != DS_OK) return checked;
    SDL_AudioCVT probe;
    if (SDL_BuildAudioCVT(&probe, SourceFormat(*format), static_cast<Uint8>(format->channels),
                          static_cast<int>(format->samplesPerSec), device->output.format, device->output.channels,
                          device->output.freq) < 0)
        return DSERR_BADFORMAT;
    uint64_t frames = bytes / format->blockAlign;
    uint64_t convertedBytes = (frames * static_cast<uint64_t>(device->output.freq) / format->samplesPerSec + 1) *
                              device->output.channels * sizeof(int16_t);
    if (convertedBytes > kMaxConvertedBytes) return kOutOfMemory;

    auto buffer = std::make_unique<SoundBuffer>();
    buffer->device = device;
    buffer->format = *format;
    buffer->flags = flags;
    try {
        buffer->pcm.assign(bytes, format->bitsPerSample == 8 ? 0x80 : 0);  // silence until filled
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    // The list may move in memory as it grows, and the audio thread walks it while it mixes: it
    // grows under the lock.
    SoundBuffer* made = buffer.get();
    bool added = false;
    Locked(device, [&] {
        try {
            device->buffers.push_back(std::move(buffer));
            added = true;
        } catch (const std::bad_alloc&) {
        }
    });
    if (!added) return kOutOfMemory;  // `buffer` still owns the new buffer and frees it
    *out = made;
    return DS_OK;
}

Result LockSoundBuffer(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1,
                       void** part2, uint32_t* size2, uint32_t) {
    if (buffer == nullptr || part1 == nullptr || size1 == nullptr) return DSERR_INVALIDPARAM;
    *part1 = nullptr;
    *size1 = 0;
    if (part2 != nullptr) *part2 = nullptr;
    if (size2 != nullptr) *size2 = 0;
    uint32_t size = static_cast<uint32_t>(buffer->pcm.size());
    if (bytes == 0 || bytes > size || offset >= size) return DSERR_INVALIDPARAM;
    // A region that runs past the end wraps round to the start: that is the second part.
    uint32_t first = std::min(bytes, size - offset);
    *part1 = buffer->pcm.data() + offset;
    *size1 = first;
    if (first < bytes && part2 != nullptr && size2 != nullptr) {
        *part2 = buffer->pcm.data();
        *size2 = bytes - first;
    }
    return DS_OK;
}

namespace {

// The whole filled sound in the device's format, made once; the mixer then only adds. A
// conversion that fails leaves the buffer unconverted, to be tried again when it is played.
Result Convert(SoundBuffer* buffer) {
    ForgetUnconverted(buffer);
    const SDL_AudioSpec& output = buffer->device->output;
    SDL_AudioStream* stream =
        SDL_NewAudioStream(SourceFormat(buffer->format), static_cast<Uint8>(buffer->format.channels),
                           static_cast<int>(buffer->format.samplesPerSec), output.format, output.channels, output.freq);
    if (stream == nullptr) return DSERR_GENERIC;
    size_t whole = buffer->pcm.size() - buffer->pcm.size() % buffer->format.blockAlign;
    // The resampler holds back the last few hundred frames even when flushed; silence after
    // the sound pushes them out, and the result is cut back to the sound's own length.
    std::vector<uint8_t> padding(static_cast<size_t>(kPaddingFrames) * buffer->format.blockAlign,
                                 buffer->format.bitsPerSample == 8 ? 0x80 : 0);
    uint64_t frames = whole / buffer->format.blockAlign;
    size_t length = static_cast<size_t>(frames * static_cast<uint64_t>(output.freq) / buffer->format.samplesPerSec) *
                    output.channels;
    std::vector<int16_t> converted;
    bool ok = SDL_AudioStreamPut(stream, buffer->pcm.data(), static_cast<int>(whole)) == 0 &&
              SDL_AudioStreamPut(stream, padding.data(), static_cast<int>(padding.size())) == 0 &&
              SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        int available = SDL_AudioStreamAvailable(stream);
        try {
            converted.resize(static_cast<size_t>(available) / sizeof(int16_t));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (ok && SDL_AudioStreamGet(stream, converted.data(), static_cast<int>(converted.size() * sizeof(int16_t))) < 0)
            ok = false;
    }
    SDL_FreeAudioStream(stream);
    if (!ok) return DSERR_GENERIC;
    converted.resize(std::min(length, converted.size() - converted.size() % output.channels));
    Locked(buffer->device, [&] {
        buffer->converted.swap(converted);
        buffer->cursor = std::min(buffer->cursor, buffer->converted.size());
    });
    buffer->unconverted = false;
    return DS_OK;  // the old samples are freed here, outside the lock
}

// A buffer about to be played or placed has its samples ready.
Result EnsureConverted(SoundBuffer* buffer) {
    return buffer->unconverted ? Convert(buffer) : DS_OK;
}

}  // namespace

Result UnlockSoundBuffer(SoundBuffer* buffer, void* part1, uint32_t, void*, uint32_t) {
    if (buffer == nullptr || part1 == nullptr) return DSERR_INVALIDPARAM;
    // A sound refilled while it plays goes on playing the new samples from where it is.
    bool playing = false;
    Locked(buffer->device, [&] { playing = buffer->playing; });
    if (playing) return Convert(buffer);
    if (!buffer->unconverted) {
        buffer->unconverted = true;
        Unconverted().push_back(buffer);
    }
    return DS_OK;
}

Result RestoreSoundBuffer(SoundBuffer* buffer) {
    return buffer == nullptr ? DSERR_INVALIDPARAM : DS_OK;  // these buffers are never lost
}

Result StopSoundBuffer(SoundBuffer* buffer) {
    if (buffer == nullptr) return DSERR_INVALIDPARAM;
    Locked(buffer->device, [&] { buffer->playing = false; });
    return DS_OK;
}

Result SetSoundBufferPosition(SoundBuffer* buffer, uint32_t position) {
    if (buffer == nullptr || position >= buffer->pcm.size()) return DSERR_INVALIDPARAM;
    if (Result ready = EnsureConverted(buffer); ready != DS_OK) return ready;
    // A byte position of the filled sound, as the frame it falls in after conversion.
    const SDL_AudioSpec& output = buffer->device->output;
    uint64_t frame = position / buffer->format.blockAlign * static_cast<uint64_t>(output.freq) /
                     buffer->format.samplesPerSec;
    Locked(buffer->device, [&] {
        buffer->cursor = std::min(static_cast<size_t>(frame * output.channels), buffer->converted.size());
    });
    return DS_OK;
}

Result PlaySoundBuffer(SoundBuffer* buffer, uint32_t reserved, uint32_t, uint32_t flags) {
    if (buffer == nullptr || reserved != 0 || flags != 0) return DSERR_INVALIDPARAM;
    if (Result ready = EnsureConverted(buffer); ready != DS_OK) return ready;
    Locked(buffer->device, [&] { buffer->playing = true; });
    buffer->device->wake.notify_one();
    return DS_OK;
}

void ReleaseSoundDevice(SoundDevice* device) {
    if (device == nullptr) return;
    // Its buffers go with it, converted or not.
    auto& list = Unconverted();
    auto mine = [&](const SoundBuffer* buffer) { return buffer->device == device; };
    list.erase(std::remove_if(list.begin(), list.end(), mine), list.end());
    // The close takes SDL's device lock, which a sleeping callback holds: wake it first.
    Locked(device, [&] { device->closing = true; });
    device->wake.notify_one();
    SDL_CloseAudioDevice(device->id);  // returns once the callback has finished for good
    delete device;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace sdl {

bool ConvertOneSound() {
    if (Unconverted().empty()) return false;
    Convert(Unconverted().front());  // one that fails is tried again, and reported, when played
    return true;
}

}  // namespace sdl
}  // namespace platform
