// The puzzle import under failures and kills at every file-system call: strace makes the Nth
// call of one kind fail with EIO (or kills the packer there), for every N the import reaches,
// and the folder must then hold the old pair or the new one, never one of each; a reported
// failure must leave the old pair; and what was left beside the pair goes at the next recovery.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/image_io.h"
#include "tools/puzzle_maker.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

using Folder = std::map<std::string, std::string>;  // name -> bytes

Folder ReadFolder(const std::string& path) {
    Folder folder;
    for (const auto& entry : fs::directory_iterator(path)) {
        std::ifstream in(entry.path(), std::ios::binary);
        folder[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return folder;
}

std::string Names(const Folder& folder) {
    std::string names;
    for (const auto& [name, bytes] : folder) names += name + " ";
    return names;
}

// Only the pair's two names, whatever else is there.
Folder PairOf(const Folder& folder) {
    Folder pair;
    for (const char* name : {kPuzzlePictureName, kPuzzleThumbnailName}) {
        auto found = folder.find(name);
        if (found != folder.end()) pair.insert(*found);
    }
    return pair;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

RgbImage Stripes(int32_t width, int32_t height, int shift) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) image.rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = static_cast<uint8_t>((x + y) << (shift + c));
    return image;
}

bool ToolThere(const char* command) { return std::system((std::string(command) + " >/dev/null 2>&1").c_str()) == 0; }

struct Injection {
    const char* syscall;
    const char* action;  // strace's inject action
    bool kill;
};

// Every kind of call an import makes on files and folders, the dynamic loader's included.
const char* const kSyscalls[] = {"openat", "read", "write", "close", "fsync", "rename", "unlink",
                                 "newfstatat", "mkdir", "lseek", "getdents64", "fstat"};

class PuzzleCrash : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ToolThere("strace -V")) << "strace is needed (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(fs::exists("kamorin-pack")) << "run from the build folder";
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(EncodePng(Stripes(160, 200, 0), &png, &error)) << error;
        work_.Write("old.png", png);
        ASSERT_TRUE(EncodePng(Stripes(240, 250, 1), &png, &error)) << error;
        work_.Write("new.png", png);
        ASSERT_TRUE(MakePuzzleFiles(work_.File("old.png"), work_.File("old"), &error)) << error;
        ASSERT_TRUE(MakePuzzleFiles(work_.File("new.png"), work_.File("new"), &error)) << error;
        oldPair_ = ReadFolder(work_.File("old"));
        newPair_ = ReadFolder(work_.File("new"));
        ASSERT_EQ(oldPair_.size(), 2u) << Names(oldPair_);
        ASSERT_NE(oldPair_, newPair_);
    }

    // What one run of the packer said it did: wrote the pair, refused or failed, or nothing (it
    // was killed, or died at its start or its end when the injection hit the C++ runtime or a
    // sanitizer's own calls).
    enum class Said { kWrote, kFailed, kNothing };

    // Runs one import of new.png into `folder` under strace with the injection at call `when`;
    // false when the run got past its last call of that kind without the injection.
    bool RunInjected(const std::string& folder, const Injection& injection, int when, Said* said) {
        const std::string log = work_.File("strace.log"), out = work_.File("out"), err = work_.File("err");
        std::ostringstream command;
        command << "ASAN_OPTIONS=detect_leaks=0 strace -f -o " << log << " -e trace=" << injection.syscall
                << " -e inject=" << injection.syscall << ":" << injection.action << ":when=" << when
                << " ./kamorin-pack puzzle " << work_.File("new.png") << " " << folder << " >" << out << " 2>" << err;
        const int result = std::system(command.str().c_str());
        const std::string trace = Slurp(log);
        const bool killed = trace.find("killed by SIGKILL") != std::string::npos;
        if (killed) {
            *said = Said::kNothing;
        } else if (Slurp(out).find("kamorin-pack: wrote the puzzle picture") != std::string::npos) {
            *said = Said::kWrote;
        } else if (WIFEXITED(result) && WEXITSTATUS(result) != 0 && Slurp(err).find("kamorin-pack: ") == 0) {
            *said = Said::kFailed;
        } else {
            *said = Said::kNothing;
        }
        return trace.find("INJECTED") != std::string::npos || killed;
    }

    TempDir work_;
    Folder oldPair_, newPair_;
};

TEST_F(PuzzleCrash, EveryCallFailedOrKilledLeavesOnePairAndAFailureChangesNothing) {
    const Injection injections[] = {
        {nullptr, "error=EIO", false},
        {nullptr, "signal=KILL", true},
    };
    int points = 0;
    std::map<std::string, int> perCall;
    int saidWrote = 0, saidFailed = 0, saidNothing = 0;
    for (bool withOldPair : {true, false}) {
        const Folder before = withOldPair ? oldPair_ : Folder{};
        for (const Injection& kind : injections) {
            for (const char* syscall : kSyscalls) {
                Injection injection{syscall, kind.action, kind.kill};
                for (int when = 1;; ++when) {
                    SCOPED_TRACE(std::string(syscall) + " " + kind.action + " at call " + std::to_string(when) +
                                 (withOldPair ? ", over an old pair" : ", into an empty folder"));
                    const std::string folder = work_.File("player");
                    fs::remove_all(folder);
                    fs::create_directories(folder);
                    for (const auto& [name, bytes] : before) {
                        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
                    }
                    Said said = Said::kNothing;
                    if (!RunInjected(folder, injection, when, &said)) {
                        ASSERT_EQ(static_cast<int>(said), static_cast<int>(Said::kWrote));
                        EXPECT_EQ(ReadFolder(folder), newPair_) << Names(ReadFolder(folder));
                        break;
                    }
                    ++points;
                    ++perCall[std::string(syscall) + (kind.kill ? " kill" : " EIO")];
                    ++(said == Said::kWrote ? saidWrote : said == Said::kFailed ? saidFailed : saidNothing);
                    // What the packer said is what happened, before any recovery.
                    if (said != Said::kNothing) {
                        EXPECT_EQ(PairOf(ReadFolder(folder)), said == Said::kWrote ? newPair_ : before)
                            << (said == Said::kWrote ? "said it wrote" : "said it failed");
                    }
                    std::string error;
                    ASSERT_TRUE(RecoverPuzzleFiles(folder, &error)) << error;
                    const Folder recovered = ReadFolder(folder);
                    if (said == Said::kNothing) {
                        EXPECT_TRUE(recovered == before || recovered == newPair_) << Names(recovered);
                    } else {
                        EXPECT_EQ(recovered, said == Said::kWrote ? newPair_ : before) << Names(recovered);
                    }
                }
            }
        }
    }
    std::printf("[ injection points ] %d:", points);
    for (const auto& [call, count] : perCall) std::printf(" %s %d,", call.c_str(), count);
    std::printf(" said it wrote %d, said it failed %d, killed or said nothing %d\n", saidWrote, saidFailed, saidNothing);
}

}  // namespace
