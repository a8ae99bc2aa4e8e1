// Sound effects on the headless device: name mapping, the file reader, refusals, locks and playback.
#include "assets/sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/bytes.h"
#include "assets/descramble.h"
#include "engine/texts.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "tests/assets/long_names.h"
#include "tests/support/test_support.h"

namespace {

using platform::headless::SoundBufferRecord;
using platform::headless::SoundCall;
using testing_support::TempDir;

// The fields of a sound file's format block, as a file states them.
struct Block {
    // The defaults agree with one another as a playable format: one channel of 16 bits gives an
    // alignment of 1 * 16 / 8 = 2, and 22050 * 2 gives the average of 44100. A test that changes
    // one of these fields usually has to change the ones derived from it, unless the mismatch is
    // what it tests.
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint32_t average = 44100;
    uint16_t align = 2;
    uint16_t bits = 16;
    uint16_t extra = 0;
};

// The stored form of a payload byte: the inverse of "swap the halves, add the table value".
uint8_t Stored(uint8_t plain, size_t i) {
    // Undoing the steps means reversing their order, so the table value comes off before the
    // halves are swapped. With a table value of 5, plain 0x26 becomes 0x21 and is stored as 0x12;
    // reading swaps it back to 0x21 and adds 5. The cast keeps the difference within one byte, so
    // 0x02 - 5 becomes 0xFD and the shifts below see no sign bits.
    uint8_t shifted = static_cast<uint8_t>(plain - DescrambleTable[i % 16]);
    return static_cast<uint8_t>((shifted >> 4) | (shifted << 4));
}

// A sound file whose length field says `length` and whose payload is `plain`, scrambled.
std::vector<uint8_t> SoundFile(const std::vector<uint8_t>& plain, const Block& block, uint32_t length) {
    // The header takes 22 bytes, 4 for the length and 18 for the format block, and is stored
    // unscrambled. Tests that cut a file at a given byte count on this layout.
    std::vector<uint8_t> out;
    // Written as given, without a check against plain.size(), so that a test can build a file that
    // promises more than it holds.
    PutLe32(&out, length);
    PutLe16(&out, block.tag);
    PutLe16(&out, block.channels);
    PutLe32(&out, block.rate);
    PutLe32(&out, block.average);
    PutLe16(&out, block.align);
    PutLe16(&out, block.bits);
    PutLe16(&out, block.extra);
    // The table index counts from the first payload byte, not from the start of the file.
    for (size_t i = 0; i < plain.size(); ++i) out.push_back(Stored(plain[i], i));
    return out;
}
// The usual case: the length field states the true payload size.
std::vector<uint8_t> SoundFile(const std::vector<uint8_t>& plain, const Block& block = Block{}) {
    return SoundFile(plain, block, static_cast<uint32_t>(plain.size()));
}

// Steps of 7, wrapping at 256, so neighbouring bytes differ and a shifted or missing byte shows up
// in a comparison. A different start gives different contents for the same count: Ramp(8, 1)
// begins 1, 8, 15 and Ramp(8, 2) begins 2, 9, 16.
std::vector<uint8_t> Ramp(size_t count, uint8_t start = 0) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(start + i * 7);
    return bytes;
}

// Drops the values and results of the recorded calls, leaving their order to be compared in one
// expression.
std::vector<SoundCall> Calls(const SoundBufferRecord& record) {
    std::vector<SoundCall> calls;
    for (const auto& call : record.calls) calls.push_back(call.call);
    return calls;
}

// The headless platform keeps its records and fault switches outside the fixture, so they are
// cleared on both sides of a test. The device is not opened in SetUp, which lets a test set a
// fault switch before DSCreate runs.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::headless::Reset();
        platform::headless::ResetSound();
    }
    void TearDown() override {
        // Runs after tests that never opened a device or have already released it, so DSRelease
        // has to accept a context whose device is null. The release comes before the reset, while
        // the headless records of that device still exist.
        DSRelease(&context);
        platform::headless::ResetSound();
    }
    // Opens the device; fails the test if it cannot.
    void Open() { ASSERT_EQ(DSCreate(&context, nullptr), 1); }
    platform::SoundBuffer* Load(const std::string& name, const std::vector<uint8_t>& bytes) {
        dir.Write(name, bytes);
        return DSLoadSound(&context, dir.File(name).c_str());
    }
    // Gives the headless record itself, not a copy, so a test can clear its calls or move its
    // position and later see what the code under test did to it.
    SoundBufferRecord& Record(platform::SoundBuffer* buffer) {
        SoundBufferRecord* record = platform::headless::FindSoundBuffer(buffer);
        EXPECT_NE(record, nullptr);
        return *record;
    }

    // Value-initialised, so the device is null until Open succeeds.
    SoundContext context{};
    TempDir dir;
};

// ---- names -----------------------------------------------------------------------------------

TEST(DSMapSoundNameTest, OnlyALowerCaseWavExtensionIsMapped) {
    // The match is case-sensitive and looks at the end of the name alone: "a.b.wav" changes its
    // last extension, while "a.wav.bak" and "music.wav/x" stay as they are. A bare ".wav" counts
    // as an extension too.
    const struct {
        const char* name;
        const char* opened;
    } cases[] = {
        {"PLY.WWW", "PLY.WWW"},       {"COM.WWW", "COM.WWW"},   {"slide.wav", "slide.kbw"},
        {"SLIDE.WAV", "SLIDE.WAV"},   {"slide.Wav", "slide.Wav"}, {"a.b.wav", "a.b.kbw"},
        {"a.wav.bak", "a.wav.bak"},   {"a.wavx", "a.wavx"},     {"noextension", "noextension"},
        {"music.wav/x", "music.wav/x"}, {".wav", ".kbw"},       {"", ""},
    };
    for (const auto& c : cases) {
        char out[512];
        DSMapSoundName(out, c.name);
        EXPECT_STREQ(out, c.opened) << "name \"" << c.name << "\"";
    }
}

TEST(DSMapSoundNameTest, NamesUpTo511BytesFitAndLongerOnesAreNotOpened) {
    char out[512];
    std::string longest = std::string(507, 'n') + ".wav";  // 511 bytes and the terminating zero
    DSMapSoundName(out, longest.c_str());
    EXPECT_EQ(std::string(out), std::string(507, 'n') + ".kbw");

    // Cutting a longer name down would open some other file; the name is left empty instead.
    std::string tooLong = std::string(508, 'n') + ".wav";
    DSMapSoundName(out, tooLong.c_str());
    EXPECT_STREQ(out, "");
}

TEST_F(SoundTest, TheLoaderOpensTheMappedName) {
    Open();
    // Both spellings exist with different contents, so the loaded bytes tell which was opened.
    dir.Write("s.wav", SoundFile(Ramp(8, 1)));
    dir.Write("s.kbw", SoundFile(Ramp(8, 2)));
    dir.Write("T.WAV", SoundFile(Ramp(8, 3)));
    dir.Write("T.kbw", SoundFile(Ramp(8, 4)));

    // The expected contents tell the cases apart: s.wav must give the bytes of s.kbw, while T.WAV
    // must give its own bytes even though T.kbw lies beside it.
    platform::SoundBuffer* lower = DSLoadSound(&context, dir.File("s.wav").c_str());
    platform::SoundBuffer* upper = DSLoadSound(&context, dir.File("T.WAV").c_str());
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(Record(lower).contents, Ramp(8, 2));
    EXPECT_EQ(Record(upper).contents, Ramp(8, 3));
}

// A name one character too long for the buffer is not opened cut short, even where the file of
// the cut name exists: the loader gives none, silently, as for a file that does not open.
TEST_F(SoundTest, ANameTooLongForTheBufferOpensNothing) {
    Open();
    const std::string cut = assets_test::PathOfLength(dir.path(), 511, ".WWW");
    // The test rests on this exact length: the path has to be the longest that fits, so that one
    // more character is one too many.
    ASSERT_EQ(cut.size(), 511u);
    TempDir::WriteTo(cut, SoundFile(Ramp(8)));
    // Shows first that the 511-byte path does open, so the failure below comes from the added
    // character and not from a bad file or folder.
    ASSERT_NE(DSLoadSound(&context, cut.c_str()), nullptr);

    EXPECT_EQ(DSLoadSound(&context, (cut + "x").c_str()), nullptr);
    // The one buffer is from the successful load above.
    EXPECT_EQ(platform::headless::SoundBuffers().size(), 1u);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
}

// ---- descrambling ---------------------------------------------------------------------------

TEST(DSDescrambleTest, SwapsTheHalvesThenAddsTheTableValueOfTheIndex) {
    // 40 bytes run through the 16 table entries twice and half-way again, which checks that the
    // index wraps.
    std::vector<uint8_t> bytes(40);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x12 + i * 37);
    std::vector<uint8_t> original = bytes;
    DSDescramble(bytes.data(), static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t b = original[i];
        // Worked out from the rule itself and not with Stored, so a mistake shared by Stored and
        // DSDescramble could not hide here. The first byte, 0x12, becomes 0x21 before the table
        // value is added; the sum wraps to one byte.
        uint8_t expected = static_cast<uint8_t>((((b & 0x0F) << 4) | (b >> 4)) + DescrambleTable[i % 16]);
        EXPECT_EQ(bytes[i], expected) << "byte " << i;
    }
}

TEST(DSDescrambleTest, ACountOfZeroOrLessChangesNothing) {
    // The count is signed. Taken as unsigned, -1 would become 4294967295 and the loop would run
    // far past the 16 bytes.
    for (int32_t count : {0, -1, -40}) {
        std::vector<uint8_t> bytes = Ramp(16);
        DSDescramble(bytes.data(), count);
        EXPECT_EQ(bytes, Ramp(16)) << "count " << count;
    }
}

// ---- the device -------------------------------------------------------------------------------

TEST_F(SoundTest, CreateOpensTheDeviceAtTheNormalLevelForTheWindow) {
    auto* window = reinterpret_cast<platform::Window*>(0x1000);  // only passed through, never used
    ASSERT_EQ(DSCreate(&context, window), 1);
    EXPECT_NE(context.device, nullptr);
    EXPECT_EQ(context.window, window);
    EXPECT_EQ(platform::headless::SoundCooperativeLevel(), DSSCL_NORMAL);
    EXPECT_EQ(platform::headless::SoundCooperativeWindow(), window);
}

TEST_F(SoundTest, WithoutADeviceNothingIsLoadedOrPlayed) {
    // Has to be set before DSCreate, which is the call meant to fail.
    platform::headless::SoundFaultSwitches().createDevice = true;
    EXPECT_EQ(DSCreate(&context, nullptr), 0);
    EXPECT_EQ(context.device, nullptr);

    // A perfectly good file beside the program still gives no buffer and no message.
    EXPECT_EQ(Load("PLY.WWW", SoundFile(Ramp(64))), nullptr);
    // What a caller ends up doing when it plays the result of a failed load.
    DSPlay(nullptr);
    DSRelease(&context);
    EXPECT_TRUE(platform::headless::SoundBuffers().empty());
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
    EXPECT_EQ(platform::headless::SoundDevicesCreated(), 0);
}

TEST_F(SoundTest, ReleaseTakesTheBuffersWithTheDevice) {
    Open();
    platform::SoundBuffer* slide = Load("PLY.WWW", SoundFile(Ramp(32)));
    platform::SoundBuffer* complete = Load("COM.WWW", SoundFile(Ramp(64)));
    ASSERT_NE(slide, nullptr);
    ASSERT_NE(complete, nullptr);
    // One buffer is left running, so that the check for playing below proves that the release
    // stopped it.
    DSPlay(complete);

    DSRelease(&context);
    EXPECT_EQ(context.device, nullptr);
    EXPECT_EQ(platform::headless::SoundDevicesOpen(), 0);
    // The records outlive the device, which is what allows the state of released buffers to be
    // examined.
    for (const auto& record : platform::headless::SoundBuffers()) {
        EXPECT_TRUE(record.released);
        EXPECT_FALSE(record.playing);
        EXPECT_EQ(record.callsAfterRelease, 0) << "the buffers are not touched one by one";
    }
    DSRelease(&context);  // a second release has nothing left to do
    EXPECT_EQ(platform::headless::SoundDevicesOpen(), 0);
}

// ---- loading ----------------------------------------------------------------------------------

TEST_F(SoundTest, AWholeFileBecomesAPcmBufferHoldingThePayload) {
    Open();
    // Consistent stereo values that differ from the defaults in channels, rate and alignment: 2 *
    // 16 / 8 = 4 and 11025 * 4 = 44100. Fields read in the wrong order would not match the checks
    // below.
    Block block{1, 2, 11025, 44100, 4, 16, 0};
    std::vector<uint8_t> plain = Ramp(400);
    std::vector<uint8_t> file = SoundFile(plain, block);
    file.insert(file.end(), {0xDE, 0xAD, 0xBE, 0xEF});  // bytes after the payload are not read
    platform::SoundBuffer* buffer = Load("COM.WWW", file);
    ASSERT_NE(buffer, nullptr);

    const SoundBufferRecord& record = Record(buffer);
    EXPECT_EQ(record.format.formatTag, 1);
    EXPECT_EQ(record.format.channels, 2);
    EXPECT_EQ(record.format.samplesPerSec, 11025u);
    EXPECT_EQ(record.format.avgBytesPerSec, 44100u);
    EXPECT_EQ(record.format.blockAlign, 4);
    EXPECT_EQ(record.format.bitsPerSample, 16);
    EXPECT_EQ(record.flags, DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME);
    EXPECT_EQ(record.bytes, 400u);
    EXPECT_EQ(record.contents, plain);
    EXPECT_EQ(Calls(record), (std::vector<SoundCall>{SoundCall::kLock, SoundCall::kUnlock}));
    // The value recorded for a lock is the number of bytes asked for, here the whole payload.
    EXPECT_EQ(record.calls[0].value, 400u);
    EXPECT_FALSE(record.playing) << "loading does not play";
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
}

TEST_F(SoundTest, TheFormatTagInTheFileHasNoEffect) {
    Open();
    for (uint16_t tag : {0, 2, 85, 0xFFFE}) {
        Block block;
        block.tag = tag;
        block.extra = 22;  // the extra size is not looked at either
        platform::SoundBuffer* buffer = Load("tag.WWW", SoundFile(Ramp(20), block));
        ASSERT_NE(buffer, nullptr) << "tag " << tag;
        // The buffer is created with tag 1 whatever the file states, and the samples are passed on
        // unchanged.
        EXPECT_EQ(Record(buffer).format.formatTag, 1) << "tag " << tag;
        EXPECT_EQ(Record(buffer).format.extraSize, 0) << "tag " << tag;
        EXPECT_EQ(Record(buffer).contents, Ramp(20)) << "tag " << tag;
    }
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
}

TEST_F(SoundTest, AFileCutShortGivesNoBufferAndNoMessage) {
    Open();
    // 22 header bytes and 100 of payload, 122 in all. The cuts below stop inside the length, right
    // after it, one byte short of the full header and one byte short of the full payload.
    std::vector<uint8_t> whole = SoundFile(Ramp(100));
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty file", {}},
        {"part of the length", std::vector<uint8_t>(whole.begin(), whole.begin() + 3)},
        {"length only", std::vector<uint8_t>(whole.begin(), whole.begin() + 4)},
        {"part of the format block", std::vector<uint8_t>(whole.begin(), whole.begin() + 21)},
        {"one payload byte missing", std::vector<uint8_t>(whole.begin(), whole.end() - 1)},
        {"a length of 4 GiB over 10 bytes", SoundFile(Ramp(10), Block{}, 0xFFFFFFFFu)},
        {"a length of 256 MiB over 70 KiB", SoundFile(Ramp(70000), Block{}, 0x10000000u)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Load("cut.WWW", c.bytes), nullptr) << c.what;
    }
    EXPECT_EQ(DSLoadSound(&context, dir.File("missing.WWW").c_str()), nullptr);
    // The loader gives up before it asks the device for a buffer, which is why no message appears;
    // a refusal by the device does show one.
    EXPECT_TRUE(platform::headless::SoundBuffers().empty());
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
}

TEST_F(SoundTest, APayloadLongerThanOneReadPieceArrivesWhole) {
    Open();
    std::vector<uint8_t> plain = Ramp(200003);  // several pieces and a ragged end
    // 8-bit mono has an alignment of 1, so an odd byte count is still a whole number of samples.
    // With the default alignment of 2, the last byte would be half a sample.
    platform::SoundBuffer* buffer = Load("long.WWW", SoundFile(plain, Block{1, 1, 22050, 22050, 1, 8, 0}));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Record(buffer).contents, plain);
}

// An empty payload, a format the device cannot play, or a device that says no: the message,
// shown with the platform's default title, and no buffer.
TEST_F(SoundTest, ARefusedBufferShowsTheMessageAndGivesNone) {
    Open();
    // Where a case is about one limit, the other fields are kept consistent so that nothing else
    // explains the refusal. Six channels, for instance, come with 6 * 2 = 12 for the alignment,
    // 22050 * 12 = 264600 for the average and 24 bytes, two whole frames.
    const struct {
        const char* what;
        Block block;
        size_t bytes;
    } cases[] = {
        {"an empty payload", Block{}, 0},
        {"zero channels", Block{1, 0, 22050, 0, 0, 16, 0}, 8},
        {"zero channels with a block alignment", Block{1, 0, 22050, 44100, 2, 16, 0}, 8},
        {"a rate of zero", Block{1, 1, 0, 0, 2, 16, 0}, 8},
        {"a block alignment too small", Block{1, 2, 22050, 44100, 2, 16, 0}, 8},
        {"a block alignment of zero", Block{1, 1, 22050, 44100, 0, 16, 0}, 8},
        {"a block alignment too large", Block{1, 1, 22050, 44100, 4, 16, 0}, 8},
        {"zero bits", Block{1, 1, 22050, 0, 0, 0, 0}, 8},
        {"24 bits", Block{1, 1, 22050, 66150, 3, 24, 0}, 9},
        {"six channels", Block{1, 6, 22050, 264600, 12, 16, 0}, 24},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the count of one below belongs to this load.
        platform::headless::MessageBoxes().clear();
        EXPECT_EQ(Load("bad.WWW", SoundFile(Ramp(c.bytes), c.block)), nullptr) << c.what;
        ASSERT_EQ(platform::headless::MessageBoxes().size(), 1u) << c.what;
        EXPECT_EQ(platform::headless::MessageBoxes()[0].text, kTextSoundOpen) << c.what;
        EXPECT_FALSE(platform::headless::MessageBoxes()[0].hasTitle) << c.what;
    }
    EXPECT_TRUE(platform::headless::SoundBuffers().empty());

    // A device out of memory refuses a good file the same way.
    platform::headless::MessageBoxes().clear();
    platform::headless::SoundFaultSwitches().createBuffer = static_cast<Result>(0x8007000Eu);
    EXPECT_EQ(Load("good.WWW", SoundFile(Ramp(8))), nullptr);
    EXPECT_EQ(testing_support::MessageTexts(), std::vector<std::string>{kTextSoundOpen});
}

// ---- locking ----------------------------------------------------------------------------------

TEST_F(SoundTest, ALostBufferIsRestoredAndLockedOnceMore) {
    Open();
    // Set before loading, because the lock happens inside DSLoadSound and the buffer must already
    // be lost by then.
    platform::headless::SoundFaultSwitches().newBuffersLost = true;
    platform::SoundBuffer* buffer = Load("PLY.WWW", SoundFile(Ramp(48)));
    ASSERT_NE(buffer, nullptr);
    const SoundBufferRecord& record = Record(buffer);
    EXPECT_EQ(Calls(record), (std::vector<SoundCall>{SoundCall::kLock, SoundCall::kRestore, SoundCall::kLock,
                                                     SoundCall::kUnlock}));
    EXPECT_EQ(record.calls[0].result, DSERR_BUFFERLOST);
    // Call 1 is the restore, so the second lock is call 2.
    EXPECT_EQ(record.calls[2].value, 48u) << "the second lock asks for the same bytes";
    EXPECT_EQ(record.contents, Ramp(48));
}

TEST_F(SoundTest, ALockThatStillFailsGivesTheBufferWithoutItsSamples) {
    Open();
    // Still lost after the one restore: exactly one retry, then the empty buffer.
    platform::headless::SoundFaultSwitches().newBuffersLost = true;
    platform::headless::SoundFaultSwitches().restoreFails = true;
    platform::SoundBuffer* lost = Load("PLY.WWW", SoundFile(Ramp(48)));
    ASSERT_NE(lost, nullptr);
    // No unlock follows, since neither lock succeeded.
    EXPECT_EQ(Calls(Record(lost)), (std::vector<SoundCall>{SoundCall::kLock, SoundCall::kRestore, SoundCall::kLock}));
    // The caller still gets a buffer, of the full 48 bytes but silent in content: Ramp(48) is not
    // all zero, so nothing was copied.
    EXPECT_EQ(Record(lost).contents, std::vector<uint8_t>(48, 0));

    // Another lock failure is not retried at all.
    platform::headless::SoundFaultSwitches() = {};
    platform::headless::SoundFaultSwitches().lockFailures = 1;
    platform::SoundBuffer* failed = Load("COM.WWW", SoundFile(Ramp(48)));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(Calls(Record(failed)), std::vector<SoundCall>{SoundCall::kLock});
    EXPECT_EQ(Record(failed).contents, std::vector<uint8_t>(48, 0));
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
}

// The device's side of a lock: a region that runs past the end comes back in two parts, the
// second from the start of the buffer; regions outside the buffer are refused.
TEST_F(SoundTest, TheDeviceLocksARegionThatWrapsInTwoParts) {
    Open();
    platform::WaveFormat format{1, 1, 8000, 8000, 1, 8, 0};
    platform::SoundBuffer* buffer = nullptr;
    // Created straight through the platform, not by the loader, to get a 10-byte buffer small
    // enough to follow by hand.
    ASSERT_EQ(platform::CreateSoundBuffer(context.device, &format, 0, 10, &buffer), DS_OK);
    // Locks hand out pointers into the record's contents, so the expected parts can be given as
    // offsets from this address.
    uint8_t* start = Record(buffer).contents.data();
    // At offset 6, 8 bytes give 10 - 6 = 4 up to the end and the other 4 from the start; at offset
    // 9, 10 bytes split into 1 and 9. Refused are a region longer than the buffer, an offset equal
    // to its size, and a region of no bytes.
    const struct {
        uint32_t offset, bytes;
        Result result;
        ptrdiff_t first;  // where the first part starts, -1 for none
        uint32_t size1, size2;
    } cases[] = {
        {0, 10, DS_OK, 0, 10, 0},  {2, 5, DS_OK, 2, 5, 0},      {6, 8, DS_OK, 6, 4, 4},
        {9, 10, DS_OK, 9, 1, 9},   {0, 11, DSERR_INVALIDPARAM, -1, 0, 0}, {10, 1, DSERR_INVALIDPARAM, -1, 0, 0},
        {0, 0, DSERR_INVALIDPARAM, -1, 0, 0},
    };
    for (const auto& c : cases) {
        void* part1 = nullptr;
        void* part2 = nullptr;
        // Starts at 99 so that a size left unwritten shows: a refused lock must set both to zero.
        uint32_t size1 = 99, size2 = 99;
        Result result = platform::LockSoundBuffer(buffer, c.offset, c.bytes, &part1, &size1, &part2, &size2, 0);
        SCOPED_TRACE("offset " + std::to_string(c.offset) + ", " + std::to_string(c.bytes) + " bytes");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(part1, c.first < 0 ? nullptr : start + c.first);
        EXPECT_EQ(size1, c.size1);
        EXPECT_EQ(part2, c.size2 > 0 ? start : nullptr);
        EXPECT_EQ(size2, c.size2);
        if (result == DS_OK) {
            // Each successful lock is given back with the parts and sizes it returned, before the
            // next case locks the same buffer.
            EXPECT_EQ(platform::UnlockSoundBuffer(buffer, part1, size1, part2, size2), DS_OK);
        }
    }
}

// ---- playing ----------------------------------------------------------------------------------

TEST_F(SoundTest, PlayRewindsAndPlaysOnceAndAReplayCutsTheRunningOneOff) {
    Open();
    platform::SoundBuffer* buffer = Load("PLY.WWW", SoundFile(Ramp(64)));
    ASSERT_NE(buffer, nullptr);
    SoundBufferRecord& record = Record(buffer);
    // Drops the lock and unlock recorded while loading, so the calls of the first play start at
    // index 0.
    record.calls.clear();

    DSPlay(buffer);
    EXPECT_TRUE(record.playing);
    record.position = 40;  // as if the device had played part of it
    DSPlay(buffer);

    // Two plays of three calls: 0 to 2 belong to the first, 3 to 5 to the second. The stop is
    // issued on the first play as well, when nothing is running yet.
    ASSERT_EQ(record.calls.size(), 6u);
    for (size_t play = 0; play < 2; ++play) {
        const auto* call = &record.calls[play * 3];
        EXPECT_EQ(call[0].call, SoundCall::kStop);
        EXPECT_EQ(call[1].call, SoundCall::kSetPosition);
        EXPECT_EQ(call[1].value, 0u) << "rewound to the start";
        EXPECT_EQ(call[2].call, SoundCall::kPlay);
        EXPECT_EQ(call[2].value, 0u) << "played once, not looped";
        EXPECT_EQ(call[2].result, DS_OK);
    }
    // Back from the 40 set above, so the second play did rewind and did not carry on from there.
    EXPECT_EQ(record.position, 0u);
    EXPECT_EQ(record.plays, 2);
}

TEST_F(SoundTest, PlayingNoBufferDoesNothing) {
    Open();
    // The same null is accepted with an open device as without one.
    DSPlay(nullptr);
    EXPECT_TRUE(platform::headless::SoundBuffers().empty());
}

}  // namespace
