// What a sound buffer can hold, the same on both sound devices: PCM, one or two channels of 8 or
// 16 bits, a sane rate, a block alignment that matches, and a size the device can convert.
#include "platform/common/backend.h"

namespace platform::detail {

Result CheckSoundFormat(const WaveFormat* format, uint32_t bytes) {
    if (format == nullptr) return DSERR_INVALIDPARAM;
    if (format->formatTag != 1) return DSERR_BADFORMAT;
    if (format->channels != 1 && format->channels != 2) return DSERR_BADFORMAT;
    if (format->bitsPerSample != 8 && format->bitsPerSample != 16) return DSERR_BADFORMAT;
    if (format->samplesPerSec < 100 || format->samplesPerSec > 200000) return DSERR_BADFORMAT;
    if (format->blockAlign != format->channels * format->bitsPerSample / 8) return DSERR_BADFORMAT;
    if (bytes == 0 || bytes > 0x0FFFFFFFu) return DSERR_INVALIDPARAM;
    return DS_OK;
}

}  // namespace platform::detail
