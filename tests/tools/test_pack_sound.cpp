// kamorin-pack sound and unpack, the WAV reader, and the default sounds, checked through the game's loader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/bytes.h"
#include "assets/sound.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "tests/support/test_support.h"
#include "tools/pack.h"
#include "tools/wav_io.h"

namespace {

using testing_support::TempDir;


// Builds WAV files byte by byte, with chosen faults or oddities, and feeds them to the WAV reader
// and to the pack and unpack commands. FormatBody or ExtensibleBody makes the format block,
// Samples the sound data, and Riff joins such chunks into a file. The ParseWav tests work on these
// bytes in memory; the PackSoundTest fixture goes through files in a temporary folder and loads
// the packed result with the game's own loader, so that what was written is judged by its real
// consumer. The last test does the same with the generated default sounds.
struct Chunk {
    std::string id;
    std::vector<uint8_t> body;
};

// Returns the 16-byte PCM format block, its fields in file order and low byte first. A negative
// align asks for the matching block alignment, while zero or more is written as given, which lets
// a test plant a wrong one.
std::vector<uint8_t> FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                int32_t align = -1) {
    // Two channels of 16 bits give 2 * 16 / 8 = 4 bytes a frame.
    uint16_t blockAlign = align >= 0 ? static_cast<uint16_t>(align) : static_cast<uint16_t>(channels * bits / 8);
    std::vector<uint8_t> body;
    PutLe16(&body, tag);
    PutLe16(&body, channels);
    PutLe32(&body, rate);
    // The average byte rate follows the alignment, so a planted alignment changes this field too:
    // 44100 frames of 4 bytes give 176400.
    PutLe32(&body, rate * blockAlign);
    PutLe16(&body, blockAlign);
    PutLe16(&body, bits);
    return body;
}

// The 40-byte extensible format block whose sub-format GUID starts with `subTag`.
std::vector<uint8_t> ExtensibleBody(uint16_t subTag, uint16_t channels, uint32_t rate, uint16_t bits) {
    std::vector<uint8_t> body = FormatBody(0xFFFE, channels, rate, bits);
    // The size of what follows this field: 2 bytes of valid bits, 4 of speaker mask and 16 of GUID
    // make 22. With the 16-byte block and this 2-byte field the total is 40.
    PutLe16(&body, 22);
    PutLe16(&body, bits);
    // The speaker mask has one bit per channel: 3 is front left and front right, 4 is front centre
    // for mono.
    PutLe32(&body, channels == 2 ? 3 : 4);
    PutLe16(&body, subTag);
    // With the two bytes of subTag these 14 complete the 16-byte GUID.
    for (uint8_t b : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        body.push_back(b);
    return body;
}

// A RIFF file of the chunks in order, each padded to an even size as the format wants.
std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks) {
    std::vector<uint8_t> inner;
    for (const Chunk& chunk : chunks) {
        for (char c : chunk.id) inner.push_back(static_cast<uint8_t>(c));
        PutLe32(&inner, static_cast<uint32_t>(chunk.body.size()));
        inner.insert(inner.end(), chunk.body.begin(), chunk.body.end());
        // The pad byte is not counted in the chunk's own size. A 9-byte body is written with size
        // 9 and takes 10 bytes, so a reader that ignores the padding would look for the next chunk
        // one byte early.
        if (chunk.body.size() & 1) inner.push_back(0);
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts the four letters of WAVE and the chunks with their padding, but not the
    // 8 bytes of "RIFF" and the size itself.
    PutLe32(&out, static_cast<uint32_t>(4 + inner.size()));
    for (char c : std::string("WAVE")) out.push_back(static_cast<uint8_t>(c));
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

// Gives the same varied bytes for the same seed on every run, so a failure can be repeated. The
// generator relies on 32-bit unsigned wrap-around, and bits 16 to 23 are taken because the lowest
// bits of such a generator repeat after a few steps.
std::vector<uint8_t> Samples(size_t count, uint8_t seed = 3) {
    std::vector<uint8_t> bytes(count);
    uint32_t x = seed;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
    return bytes;
}

class PackSoundTest : public ::testing::Test {
protected:
    // The headless state is cleared before DSCreate, so the context starts without buffers or
    // messages from an earlier test.
    void SetUp() override {
        platform::headless::Reset();
        platform::headless::ResetSound();
        ASSERT_EQ(DSCreate(&context, nullptr), 1);
    }
    void TearDown() override {
        // The context is released first, while the headless sound state it was created against is
        // still there.
        DSRelease(&context);
        platform::headless::ResetSound();
    }
    // Loads a sound file the way the game does; null when the game would get none.
    const platform::headless::SoundBufferRecord* LoadInGame(const std::string& path) {
        return platform::headless::FindSoundBuffer(DSLoadSound(&context, path.c_str()));
    }

    SoundContext context{};
    TempDir dir;
};

// ---- the WAV reader -----------------------------------------------------------------------

TEST(ParseWavTest, RefusesWhatIsNotPlayablePcmWithAClearReason) {
    // Sixteen bytes are whole frames for mono and stereo 16-bit sound, so the rows that use this
    // data are refused for their planted fault and not for its length.
    std::vector<uint8_t> data = Samples(16);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;  // a part of the message
    } cases[] = {
        {"an empty file", {}, "not a WAV file"},
        {"a RIFF file of another kind", [] { auto b = Riff({}); b[8] = 'A'; return b; }(), "not a WAV file"},
        {"no format chunk", Riff({{"data", data}}), "no \"fmt \" chunk"},
        {"no data chunk", Riff({{"fmt ", FormatBody(1, 1, 22050, 16)}}), "no \"data\" chunk"},
        {"a short format chunk", Riff({{"fmt ", std::vector<uint8_t>(14, 1)}, {"data", data}}), "too short"},
        {"floating-point samples", Riff({{"fmt ", FormatBody(3, 1, 22050, 32)}, {"data", data}}), "not uncompressed PCM"},
        {"ADPCM", Riff({{"fmt ", FormatBody(2, 1, 22050, 4)}, {"data", data}}), "not uncompressed PCM"},
        {"extensible floating point", Riff({{"fmt ", ExtensibleBody(3, 2, 48000, 32)}, {"data", data}}),
         "not uncompressed PCM"},
        {"three channels", Riff({{"fmt ", FormatBody(1, 3, 22050, 16)}, {"data", data}}), "3 channels"},
        {"zero channels", Riff({{"fmt ", FormatBody(1, 0, 22050, 16)}, {"data", data}}), "0 channels"},
        {"24-bit samples", Riff({{"fmt ", FormatBody(1, 1, 22050, 24)}, {"data", data}}), "24 bits"},
        {"a rate of zero", Riff({{"fmt ", FormatBody(1, 1, 0, 16)}, {"data", data}}), "rate of 0"},
        {"a wrong block alignment", Riff({{"fmt ", FormatBody(1, 2, 22050, 16, 2)}, {"data", data}}),
         "block alignment 2"},
        {"no samples", Riff({{"fmt ", FormatBody(1, 1, 22050, 16)}, {"data", {}}}), "no samples"},
        {"a data chunk longer than the file",
         [&] {
             auto b = Riff({{"fmt ", FormatBody(1, 1, 22050, 16)}, {"data", data}});
             // The last four sample bytes go, but the data chunk still announces 16.
             b.resize(b.size() - 4);
             // Lowering the low byte alone is enough: the size was 4 + 24 + 24 = 52 and becomes
             // 48, without a borrow from the next byte.
             b[4] -= 4;  // the RIFF size matches what is there, the data size does not
             return b;
         }(),
         "runs past the end"},
    };
    for (const auto& c : cases) {
        PcmSound sound;
        std::string error;
        EXPECT_FALSE(ParseWav(c.bytes, &sound, &error)) << c.what;
        // Looking for part of the message proves that the file was refused for the intended reason
        // and not by some other check on the way.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": the message was \"" << error << "\"";
    }
}

TEST(ParseWavTest, SkipsOtherChunksAndReadsExtensiblePcm) {
    // Forty bytes divide evenly by the frame sizes used here, 1, 2 and 4, so the samples must come
    // back complete.
    std::vector<uint8_t> data = Samples(40);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        uint16_t channels;
        uint16_t bits;
    } cases[] = {
        {"a list chunk first, an odd-sized chunk between",
         Riff({{"LIST", Samples(9)}, {"fmt ", FormatBody(1, 2, 44100, 16)}, {"junk", Samples(3)}, {"data", data}}), 2,
         16},
        {"the data chunk before the format chunk", Riff({{"data", data}, {"fmt ", FormatBody(1, 1, 8000, 8)}}), 1, 8},
        {"an 18-byte format chunk", Riff({{"fmt ", [] { auto b = FormatBody(1, 1, 22050, 16); PutLe16(&b, 0); return b; }()},
                                          {"data", data}}),
         1, 16},
        {"extensible PCM", Riff({{"fmt ", ExtensibleBody(1, 2, 48000, 16)}, {"data", data}}), 2, 16},
        {"bytes after the RIFF end",
         [&] {
             // The RIFF size is left as it was, so the text lies outside the file's declared
             // content and must not be taken for another chunk.
             auto b = Riff({{"fmt ", FormatBody(1, 1, 22050, 16)}, {"data", data}});
             for (char c : std::string("id3 tag")) b.push_back(static_cast<uint8_t>(c));
             return b;
         }(),
         1, 16},
    };
    for (const auto& c : cases) {
        PcmSound sound;
        std::string error;
        ASSERT_TRUE(ParseWav(c.bytes, &sound, &error)) << c.what << ": " << error;
        EXPECT_EQ(sound.channels, c.channels) << c.what;
        EXPECT_EQ(sound.bitsPerSample, c.bits) << c.what;
        EXPECT_EQ(sound.samples, data) << c.what;
    }
}

// Stereo 16-bit frames take 4 bytes, so 19 bytes hold four frames and 3 bytes over: 16 are kept.
// The pad byte that Riff adds after the odd body must not complete the fifth frame.
TEST(ParseWavTest, DropsATrailingPartialFrame) {
    PcmSound sound;
    std::string error;
    std::vector<uint8_t> data = Samples(19);
    ASSERT_TRUE(ParseWav(Riff({{"fmt ", FormatBody(1, 2, 22050, 16)}, {"data", data}}), &sound, &error));
    EXPECT_EQ(sound.samples, std::vector<uint8_t>(data.begin(), data.begin() + 16));
}

// ---- pack and unpack --------------------------------------------------------------------------

TEST_F(PackSoundTest, APackedWavLoadsInTheGameWithTheSameSamples) {
    // Each size is a whole number of frames, so nothing is dropped. The 801 bytes of 8-bit mono
    // are an odd-sized chunk, whose pad byte must not turn up as a sample.
    const struct {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        size_t bytes;
    } cases[] = {{1, 22050, 16, 4410}, {2, 44100, 16, 7000}, {1, 8000, 8, 801}, {2, 11025, 8, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bits) + " bits");
        // The seed is the low byte of the size, 58 for 4410 and 88 for 7000, so each round has its
        // own sound and data left from an earlier round would not match.
        std::vector<uint8_t> samples = Samples(c.bytes, static_cast<uint8_t>(c.bytes));
        dir.Write("in.wav", Riff({{"fmt ", FormatBody(1, c.channels, c.rate, c.bits)}, {"data", samples}}));
        ASSERT_EQ(PackSoundCommand(dir.File("in.wav"), dir.File("OUT.WWW")), 0);

        const platform::headless::SoundBufferRecord* record = LoadInGame(dir.File("OUT.WWW"));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->contents, samples);
        EXPECT_EQ(record->format.channels, c.channels);
        EXPECT_EQ(record->format.samplesPerSec, c.rate);
        EXPECT_EQ(record->format.bitsPerSample, c.bits);
        EXPECT_EQ(record->format.blockAlign, c.channels * c.bits / 8);
        // For 44100 Hz stereo at 16 bits this is 44100 * 2 * 16 / 8 = 176400.
        EXPECT_EQ(record->format.avgBytesPerSec, c.rate * c.channels * c.bits / 8);

        // And back: the WAV that unpack writes holds the same sound.
        ASSERT_EQ(UnpackSoundCommand(dir.File("OUT.WWW"), dir.File("back.wav")), 0);
        PcmSound back;
        std::string error;
        ASSERT_TRUE(ParseWav(ReadFile(dir.File("back.wav")), &back, &error)) << error;
        EXPECT_EQ(back.samples, samples);
        EXPECT_EQ(back.channels, c.channels);
        EXPECT_EQ(back.samplesPerSec, c.rate);
        EXPECT_EQ(back.bitsPerSample, c.bits);
    }
    // The loader must also have accepted the files without showing a message.
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
}

TEST_F(PackSoundTest, BadInputIsExitCodeOneAndLeavesTheOutputAlone) {
    // A few recognisable bytes stand in the output beforehand; a command that opened it for
    // writing before checking its input would destroy them.
    dir.Write("OUT.WWW", {1, 2, 3});
    dir.Write("float.wav", Riff({{"fmt ", FormatBody(3, 1, 22050, 32)}, {"data", Samples(16)}}));
    EXPECT_EQ(PackSoundCommand(dir.File("missing.wav"), dir.File("OUT.WWW")), 1);
    EXPECT_EQ(PackSoundCommand(dir.File("float.wav"), dir.File("OUT.WWW")), 1);
    EXPECT_EQ(ReadFile(dir.File("OUT.WWW")), (std::vector<uint8_t>{1, 2, 3}));

    // Sound files unpack cannot turn into a WAV: cut short, or a format the game cannot play.
    dir.Write("out.wav", {4, 5});
    dir.Write("good.wav", Riff({{"fmt ", FormatBody(1, 1, 22050, 16)}, {"data", Samples(64)}}));
    ASSERT_EQ(PackSoundCommand(dir.File("good.wav"), dir.File("GOOD.WWW")), 0);
    // The bad files below are derived from a file that packs correctly, so each has a single
    // fault.
    std::vector<uint8_t> good = ReadFile(dir.File("GOOD.WWW"));
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    // One byte short of the 22 that precede the samples, so not even the header is complete.
    std::vector<uint8_t> header(good.begin(), good.begin() + 21);
    std::vector<uint8_t> noChannels = good;
    // Only the channel count's low byte is cleared; for a mono sound that makes the count zero.
    noChannels[6] = 0;
    std::vector<uint8_t> empty = good;
    // Keeps the header alone and clears the size in its first four bytes, so the file agrees with
    // itself but holds no sound.
    empty.resize(22);
    empty[0] = empty[1] = empty[2] = empty[3] = 0;
    for (const auto& bytes : {cut, header, noChannels, empty}) {
        dir.Write("BAD.WWW", bytes);
        EXPECT_EQ(UnpackSoundCommand(dir.File("BAD.WWW"), dir.File("out.wav")), 1);
    }
    EXPECT_EQ(UnpackSoundCommand(dir.File("MISSING.WWW"), dir.File("out.wav")), 1);
    // Checked after all five failures, so none of them may have touched the earlier output.
    EXPECT_EQ(ReadFile(dir.File("out.wav")), (std::vector<uint8_t>{4, 5}));
}

// Here the input is good and only the destination fails, which is what tells code 2 from code 1.
TEST_F(PackSoundTest, AnOutputThatCannotBeWrittenIsExitCodeTwoAndLeavesNothing) {
    dir.Write("in.wav", Riff({{"fmt ", FormatBody(1, 1, 22050, 16)}, {"data", Samples(64)}}));
    EXPECT_EQ(PackSoundCommand(dir.File("in.wav"), dir.File("no/such/folder/OUT.WWW")), 2);
    ASSERT_EQ(PackSoundCommand(dir.File("in.wav"), dir.File("OUT.WWW")), 0);
    EXPECT_EQ(UnpackSoundCommand(dir.File("OUT.WWW"), dir.File("no/such/folder/out.wav")), 2);
    // An output name that is a folder cannot be replaced; nothing half-written stays behind.
    std::filesystem::create_directory(dir.File("taken.WWW"));
    EXPECT_EQ(PackSoundCommand(dir.File("in.wav"), dir.File("taken.WWW")), 2);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    // Directory order is not specified, so the names are sorted. Capitals come before small
    // letters in this order, which puts OUT.WWW first.
    std::sort(left.begin(), left.end());
    // The complete list is compared, so a temporary file left by the failed replacement would show
    // up as a fourth name.
    EXPECT_EQ(left, (std::vector<std::string>{"OUT.WWW", "in.wav", "taken.WWW"}));
}

// ---- the default sounds ---------------------------------------------------------------------

int32_t Sample16(const std::vector<uint8_t>& bytes, size_t i) {
    // Joins the bytes low byte first and lets the 16-bit cast restore the sign: 0xFF, 0xFF is
    // 65535 and becomes -1.
    return static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

TEST_F(PackSoundTest, TheDefaultSoundsLoadInTheGame) {
    ASSERT_TRUE(MakeDefaultSounds(dir.path()));
    const struct {
        const char* name;
        // At 22050 frames a second these are a tenth of a second, 2205 frames, and one full
        // second.
        size_t frames;
    } sounds[] = {{"PLY.WWW", 22050 / 10}, {"COM.WWW", 22050}};
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.name);
        const platform::headless::SoundBufferRecord* record = LoadInGame(dir.File(s.name));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->format.channels, 1);
        EXPECT_EQ(record->format.samplesPerSec, 22050u);
        EXPECT_EQ(record->format.bitsPerSample, 16);
        // Has to stop the test on failure, since the loop and the end checks below index contents
        // by this frame count.
        ASSERT_EQ(record->bytes, s.frames * 2);
        int32_t peak = 0;
        // The sample is widened to 32 bits before abs, so -32768 gives 32768 and fails the
        // clipping limit below.
        for (size_t i = 0; i < s.frames; ++i) peak = std::max(peak, std::abs(Sample16(record->contents, i)));
        EXPECT_GT(peak, 8000) << "clearly audible";
        EXPECT_LT(peak, 32767) << "not clipped";
        // No click at either end: the effect starts and finishes near silence.
        EXPECT_LT(std::abs(Sample16(record->contents, 0)), 1000);
        EXPECT_LT(std::abs(Sample16(record->contents, s.frames - 1)), 100);
    }

    // The same files on every run.
    TempDir again;
    ASSERT_TRUE(MakeDefaultSounds(again.path()));
    EXPECT_EQ(ReadFile(again.File("PLY.WWW")), ReadFile(dir.File("PLY.WWW")));
    EXPECT_EQ(ReadFile(again.File("COM.WWW")), ReadFile(dir.File("COM.WWW")));
}

}  // namespace
