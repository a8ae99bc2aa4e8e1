// RIFF WAV files and the game's scrambled sound files, read and written in memory.
#include "tools/wav_io.h"

#include <cstring>

#include "assets/bytes.h"
#include "assets/descramble.h"

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagExtensible = 0xFFFE;
// CheckPlayable enforces this limit. It also leaves room for the header sizes EncodeWav adds to
// the sample count in 32 bits.
constexpr uint32_t kMaxSampleBytes = 0x0FFFFFFF;
// The last 14 bytes of the extensible sub-format GUID shared by the standard formats; the
// first two bytes are the format's tag.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The 16 bytes both files share: PCM tag, channels, rate, bytes a second, block alignment, bits.
void PutFormatBlock(std::vector<uint8_t>* out, const PcmSound& sound) {
    // The byte rate and block alignment are derived from the other fields, so they cannot disagree
    // with them. Mono 16-bit sound at 22050 samples a second gives an alignment of 2 and 44100
    // bytes a second.
    PutLe16(out, kTagPcm);
    PutLe16(out, sound.channels);
    PutLe32(out, sound.samplesPerSec);
    PutLe32(out, sound.samplesPerSec * sound.BlockAlign());
    PutLe16(out, sound.BlockAlign());
    PutLe16(out, sound.bitsPerSample);
}

// `tag` must have at least four characters; no terminator is written.
void PutTag(std::vector<uint8_t>* out, const char* tag) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(tag[i]));
}

// The first problem found is the one reported. Passing formats have a block alignment of 1, 2 or
// 4, never zero, and ParseWav relies on that when it divides by it.
bool CheckFormat(uint16_t channels, uint32_t rate, uint16_t bits, std::string* error) {
    if (channels != 1 && channels != 2) {
        *error = std::to_string(channels) + " channels: only mono and stereo sounds can be played";
        return false;
    }
    if (bits != 8 && bits != 16) {
        *error = std::to_string(bits) + " bits per sample: only 8- and 16-bit sounds can be played";
        return false;
    }
    if (rate < 100 || rate > 200000) {
        *error = "a rate of " + std::to_string(rate) + " samples a second: it must be 100 to 200000";
        return false;
    }
    return true;
}

// A stored format block: the channels, rate and bits above, and a block alignment that matches them.
bool CheckStoredFormat(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign, std::string* error) {
    if (!CheckFormat(channels, rate, bits, error)) return false;
    // Stereo 16-bit sound must store 2 * 16 / 8 = 4 here.
    if (blockAlign != channels * bits / 8) {
        *error = "block alignment " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                 " channels of " + std::to_string(bits) + " bits";
        return false;
    }
    return true;
}

}  // namespace

// Both parsers finish with this check, after building the sound and before handing it out. The
// encoders do not call it, so a sound built elsewhere has to be checked by the caller.
bool CheckPlayable(const PcmSound& sound, std::string* error) {
    if (!CheckFormat(sound.channels, sound.samplesPerSec, sound.bitsPerSample, error)) return false;
    if (sound.samples.empty()) {
        *error = "no samples";
        return false;
    }
    if (sound.samples.size() > kMaxSampleBytes) {
        *error = std::to_string(sound.samples.size()) + " bytes of samples: at most " +
                 std::to_string(kMaxSampleBytes) + " can be played";
        return false;
    }
    return true;
}

// Walks the chunks first, noting where the format and data lie, and interprets them only
// afterwards, so their order in the file does not matter. `out` is written only on success.
bool ParseWav(const std::vector<uint8_t>& bytes, PcmSound* out, std::string* error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        *error = "not a WAV file (no RIFF WAVE header)";
        return false;
    }
    // The RIFF size bounds the chunks; bytes after it (some programs append tags) are not read.
    size_t end = bytes.size();
    // The sum is made in 64 bits because a stored size near 0xFFFFFFFF would wrap in 32.
    uint64_t riffEnd = 8 + static_cast<uint64_t>(ReadLe32(bytes.data() + 4));
    // The stored size can only shorten the range. One too small to cover the header, such as 0, or
    // one beyond the file is ignored and the whole file is walked.
    if (riffEnd >= 12 && riffEnd < end) end = static_cast<size_t>(riffEnd);

    const uint8_t* format = nullptr;
    uint32_t formatSize = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    for (size_t at = 12; at + 8 <= end;) {
        const uint8_t* chunk = bytes.data() + at;
        uint32_t size = ReadLe32(chunk + 4);
        // The loop condition guarantees that `end - at - 8` is not negative. Comparing against
        // what remains avoids adding an untested size to the offset.
        if (size > end - at - 8) {
            *error = "the \"" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                     "\" chunk runs past the end of the file (" + std::to_string(size) + " bytes announced, " +
                     std::to_string(end - at - 8) + " present)";
            return false;
        }
        // The first chunk of each kind counts; a repeated one is skipped like an unknown chunk.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && format == nullptr) {
            format = chunk + 8;
            formatSize = size;
        } else if (std::memcmp(chunk, "data", 4) == 0 && data == nullptr) {
            data = chunk + 8;
            dataSize = size;
        }
        // A chunk of 5 bytes advances by 8 + 5 + 1 = 14. If the last chunk lacks its padding, the
        // offset passes `end` and the loop simply stops.
        at += 8 + static_cast<size_t>(size) + (size & 1);  // chunks are padded to an even size
    }
    if (format == nullptr) {
        *error = "no \"fmt \" chunk";
        return false;
    }
    if (formatSize < 16) {
        *error = "the \"fmt \" chunk is too short (" + std::to_string(formatSize) + " bytes)";
        return false;
    }
    if (data == nullptr) {
        *error = "no \"data\" chunk";
        return false;
    }

    uint16_t tag = ReadLe16(format);
    if (tag == kTagExtensible) {
        if (formatSize < 40) {
            *error = "an extensible \"fmt \" chunk shorter than 40 bytes";
            return false;
        }
        // In an extensible block the real tag is at offset 24 and the rest of the GUID fills 26 to
        // 39, hence the 40-byte minimum. An unfamiliar GUID becomes tag 0 and is refused just
        // below.
        tag = std::memcmp(format + 26, kGuidTail, sizeof kGuidTail) == 0 ? ReadLe16(format + 24) : 0;
    }
    if (tag != kTagPcm) {
        *error = "format tag " + std::to_string(tag) + " is not uncompressed PCM";
        return false;
    }
    uint16_t channels = ReadLe16(format + 2);
    uint32_t rate = ReadLe32(format + 4);
    uint16_t blockAlign = ReadLe16(format + 12);
    uint16_t bits = ReadLe16(format + 14);
    if (!CheckStoredFormat(channels, rate, bits, blockAlign, error)) return false;

    PcmSound sound;
    sound.channels = channels;
    sound.samplesPerSec = rate;
    sound.bitsPerSample = bits;
    // Only whole frames are kept: 1003 bytes at an alignment of 4 become 1000. Data shorter than
    // one frame leaves no samples, which CheckPlayable refuses.
    sound.samples.assign(data, data + (dataSize - dataSize % blockAlign));
    if (!CheckPlayable(sound, error)) return false;
    *out = std::move(sound);
    return true;
}

std::vector<uint8_t> EncodeWav(const PcmSound& sound) {
    uint32_t dataSize = static_cast<uint32_t>(sound.samples.size());
    std::vector<uint8_t> out;
    out.reserve(44 + dataSize + 1);
    PutTag(&out, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk, 8 for
    // the data header, then samples and padding. Five sample bytes give 42, in a file of 50.
    PutLe32(&out, 36 + dataSize + (dataSize & 1));
    PutTag(&out, "WAVE");
    PutTag(&out, "fmt ");
    PutLe32(&out, 16);
    PutFormatBlock(&out, sound);
    PutTag(&out, "data");
    // The data size excludes the padding byte, though the RIFF size counts it.
    PutLe32(&out, dataSize);
    out.insert(out.end(), sound.samples.begin(), sound.samples.end());
    if (dataSize & 1) out.push_back(0);
    return out;
}

// The header is 22 bytes: the length (4), the format block (16) and the closing zero (2).
// ParseSoundFile depends on these offsets.
std::vector<uint8_t> EncodeSoundFile(const PcmSound& sound) {
    uint32_t length = static_cast<uint32_t>(sound.samples.size());
    std::vector<uint8_t> out;
    out.reserve(22 + length);
    PutLe32(&out, length);
    PutFormatBlock(&out, sound);
    PutLe16(&out, 0);  // no extra format data
    // The position passed along counts from the first payload byte, not from the start of the
    // file; ParseSoundFile must count the same way.
    for (uint32_t i = 0; i < length; ++i) out.push_back(ScrambleByte(sound.samples[i], i));
    return out;
}

bool ParseSoundFile(const std::vector<uint8_t>& bytes, PcmSound* out, std::string* error) {
    if (bytes.size() < 22) {
        *error = "too short for a sound file (" + std::to_string(bytes.size()) + " bytes, the header alone is 22)";
        return false;
    }
    uint32_t length = ReadLe32(bytes.data());
    // The size check above keeps this subtraction from wrapping. It also means the buffer below
    // never grows beyond what the file really holds.
    if (length > bytes.size() - 22) {
        *error = "the payload is cut short (" + std::to_string(length) + " bytes announced, " +
                 std::to_string(bytes.size() - 22) + " present)";
        return false;
    }
    // The format block starts at offset 4, so each field lies 4 bytes further on than in a WAV
    // format chunk.
    uint16_t channels = ReadLe16(bytes.data() + 6);
    uint32_t rate = ReadLe32(bytes.data() + 8);
    uint16_t blockAlign = ReadLe16(bytes.data() + 16);
    uint16_t bits = ReadLe16(bytes.data() + 18);
    if (!CheckStoredFormat(channels, rate, bits, blockAlign, error)) return false;
    PcmSound sound;
    sound.channels = channels;
    sound.samplesPerSec = rate;
    sound.bitsPerSample = bits;
    sound.samples.resize(length);
    for (uint32_t i = 0; i < length; ++i) sound.samples[i] = DescrambleByte(bytes[22 + i], i);
    // A length of 0 gets this far and is refused here. Unlike ParseWav, nothing is trimmed to
    // whole frames.
    if (!CheckPlayable(sound, error)) return false;
    *out = std::move(sound);
    return true;
}
