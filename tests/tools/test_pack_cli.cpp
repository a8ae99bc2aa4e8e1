// kamorin-pack as a program: its usage and version, the one line a successful run prints, the
// puzzle command's default folder, and unpack telling the game's files from everything else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/image_io.h"
#include "tools/pack.h"
#include "tools/puzzle_maker.h"
#include "tools/wav_io.h"

namespace {

using testing_support::TempDir;

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Ran {
    int code;
    std::string out, err;
};

// Runs the built packer (the tests run in the build folder) with `environment` before it.
Ran RunPacker(const TempDir& dir, const std::string& arguments, const std::string& environment = "") {
    const std::string packer = std::filesystem::absolute("kamorin-pack").string();
    const std::string command = "cd '" + dir.path() + "' && " + environment + " '" + packer + "' " + arguments +
                                " > .out 2> .err; echo $? > .code";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Ran run{std::atoi(ReadText(dir.File(".code")).c_str()), ReadText(dir.File(".out")), ReadText(dir.File(".err"))};
    for (const char* name : {".out", ".err", ".code"}) std::filesystem::remove(dir.File(name));
    return run;
}

std::vector<uint8_t> Png(int32_t width, int32_t height) {
    RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 90)};
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_TRUE(EncodePng(image, &png, &error)) << error;
    return png;
}

TEST(PackerProgram, HelpAndVersion) {
    TempDir dir;
    Ran help = RunPacker(dir, "--help");
    EXPECT_EQ(help.code, 0);
    for (const char* word : {"PNG", "JPEG", "BMP", "EXIF", "16384", "WAV", "puzzle IN [FOLDER]"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word << " in\n" << help.out;
    }
    EXPECT_EQ(help.out.find("24-bit PNG"), std::string::npos);
    Ran version = RunPacker(dir, "--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "kamorin-pack 1.0.0\n");
    Ran wrong = RunPacker(dir, "picture only-one-argument");
    EXPECT_EQ(wrong.code, 1);
    EXPECT_NE(wrong.err.find("usage:"), std::string::npos);
}

// Every command that succeeds prints one line naming what it wrote; a failure prints nothing on
// stdout.
TEST(PackerProgram, ASuccessfulRunSaysWhatItWroteWhere) {
    TempDir dir;
    dir.Write("in.png", Png(6, 5));
    PcmSound sound;
    sound.samples.assign(100, 7);
    dir.Write("in.wav", EncodeWav(sound));
    const struct {
        const char* arguments;
        const char* line;
    } cases[] = {
        {"picture in.png out.mmm", "kamorin-pack: wrote the 6 x 5 picture file out.mmm\n"},
        {"unpack out.mmm back.png", "kamorin-pack: wrote the 6 x 5 PNG back.png\n"},
        {"sound in.wav OUT.WWW", "kamorin-pack: wrote the sound file OUT.WWW (100 bytes of 16-bit mono at 22050 samples a second)\n"},
        {"unpack OUT.WWW back.wav", "kamorin-pack: wrote the WAV file back.wav (100 bytes of 16-bit mono at 22050 samples a second)\n"},
        {"puzzle in.png here", "kamorin-pack: wrote the puzzle picture here/16_02_puzzle10.mmm and its thumbnail here/16_02_puzzle180.mmm\n"},
    };
    for (const auto& c : cases) {
        Ran run = RunPacker(dir, c.arguments);
        EXPECT_EQ(run.code, 0) << c.arguments << ": " << run.err;
        EXPECT_EQ(run.out, c.line) << c.arguments;
        EXPECT_EQ(run.err, "") << c.arguments;
    }
    Ran failed = RunPacker(dir, "picture missing.png out2.mmm");
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.out, "");
}

// Without a folder the puzzle goes into the player's folder, made when it is missing; an explicit
// folder still wins.
TEST(PackerProgram, PuzzleWritesIntoThePlayersFolderByDefault) {
    TempDir dir;
    dir.Write("in.png", Png(40, 50));
    const struct {
        std::string environment;
        std::string folder;
    } cases[] = {
        {"XDG_DATA_HOME='" + dir.File("xdg") + "'", dir.File("xdg/kamorin")},
        {"env -u XDG_DATA_HOME HOME='" + dir.File("home") + "'", dir.File("home/.local/share/kamorin")},
    };
    for (const auto& c : cases) {
        Ran run = RunPacker(dir, "puzzle in.png", c.environment);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find(c.folder + "/" + kPuzzlePictureName), std::string::npos) << run.out;
        EXPECT_TRUE(std::filesystem::is_regular_file(c.folder + "/" + kPuzzlePictureName)) << c.folder;
        EXPECT_TRUE(std::filesystem::is_regular_file(c.folder + "/" + kPuzzleThumbnailName)) << c.folder;
    }
    Ran explicitFolder = RunPacker(dir, "puzzle in.png mine", "XDG_DATA_HOME='" + dir.File("xdg2") + "'");
    EXPECT_EQ(explicitFolder.code, 0) << explicitFolder.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.File(std::string("mine/") + kPuzzlePictureName)));
    EXPECT_FALSE(std::filesystem::exists(dir.File("xdg2")));
    Ran nowhere = RunPacker(dir, "puzzle in.png", "env -u XDG_DATA_HOME -u HOME");
    EXPECT_EQ(nowhere.code, 2);
    EXPECT_NE(nowhere.err.find("name the FOLDER"), std::string::npos) << nowhere.err;
}

// A FIFO as input would block the open until some writer came; it is refused unopened. (The
// timeout only turns a blocked run into a failure instead of a hung test.)
TEST(PackerProgram, AFifoInputIsRefusedWithoutBlocking) {
    TempDir dir;
    ASSERT_EQ(std::system(("mkfifo '" + dir.File("pipe.png") + "'").c_str()), 0);
    for (const char* command : {"picture", "puzzle", "sound", "unpack"}) {
        Ran run = RunPacker(dir, std::string(command) + " pipe.png out", "timeout 120");
        EXPECT_EQ(run.code, 1) << command;
        EXPECT_NE(run.err.find("pipe.png: it is a FIFO"), std::string::npos) << command << ": " << run.err;
    }
}

// unpack takes the game's picture and sound files by name or by content and says of anything
// else that it is not one of the game's files.
TEST(PackerProgram, UnpackRefusesFilesThatAreNotTheGames) {
    TempDir dir;
    dir.Write("photo.png", Png(3, 3));
    dir.Write("photo.mmm", Png(3, 3));  // a PNG under a game name is still a PNG
    dir.Write("junk.bin", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    PcmSound sound;
    sound.samples.assign(10, 1);
    dir.Write("tune.wav", EncodeWav(sound));
    RgbImage image{2, 2, std::vector<uint8_t>(12, 40)};
    std::vector<uint8_t> picture;
    std::string error;
    ASSERT_TRUE(EncodePictureFile(image, &picture, &error));
    dir.Write("picture.dat", picture);
    dir.Write("sound.dat", EncodeSoundFile(sound));
    const struct {
        const char* input;
        int code;
        const char* says;
    } cases[] = {
        {"photo.png", 1, "photo.png: not one of the game's files: it is a PNG file"},
        {"photo.mmm", 1, "photo.mmm: not one of the game's files: it is a PNG file"},
        {"tune.wav", 1, "tune.wav: not one of the game's files: it is a WAV file, which `kamorin-pack sound`"},
        {"junk.bin", 1, "junk.bin: not one of the game's files: neither a 24-bit picture file nor a sound file"},
        {"picture.dat", 0, "wrote the 2 x 2 PNG"},
        {"sound.dat", 0, "wrote the WAV file"},
    };
    for (const auto& c : cases) {
        Ran run = RunPacker(dir, std::string("unpack ") + c.input + " out.any");
        EXPECT_EQ(run.code, c.code) << c.input;
        EXPECT_NE((run.err + run.out).find(c.says), std::string::npos) << c.input << ": " << run.err << run.out;
        std::filesystem::remove(dir.File("out.any"));
    }
}

}  // namespace
