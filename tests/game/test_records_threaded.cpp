// The records file: its text read back as written, a new best only where it is one, a file that
// cannot be used kept aside (never replaced) and told of once, and games writing at the same time
// losing none of their results (each writer on a thread of its own).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "game/records.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class RecordsTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    std::string folder;
    void SetUp() override {
        folder = dir.File("state/kamorin");
        ForgetRecordNotices();
    }
    RecordBook Book() {
        RecordBook book;
        EXPECT_TRUE(ParseRecords(Read(RecordsPath(folder)), &book)) << Read(RecordsPath(folder));
        return book;
    }
};

TEST(RecordTextTest, ATextIsReadBackAsWrittenAndAnythingElseIsRefused) {
    RecordBook book;
    book.entries = {{0, 0x0123456789ABCDEFull, 40, 75}, {2, 1, 0, 0}, {0, 2, 7, 3600}};
    const std::string text = FormatRecords(book);
    EXPECT_EQ(text,
              "kamorin-records 1\n"
              "1 0123456789abcdef 40 75\n"
              "3 0000000000000001 0 0\n"
              "1 0000000000000002 7 3600\n");
    RecordBook read;
    ASSERT_TRUE(ParseRecords(text, &read));
    ASSERT_EQ(read.entries.size(), 3u);
    EXPECT_EQ(read.entries[0].checksum, 0x0123456789ABCDEFull);
    EXPECT_EQ(read.entries[2].fastestSeconds, 3600);
    EXPECT_TRUE(ParseRecords("kamorin-records 1\n", &read));
    EXPECT_TRUE(read.entries.empty());

    const char* refused[] = {
        "",                                                  // empty
        "kamorin-records 2\n",                               // another version
        "\x89PNG\r\n\x1a\n",                                 // some other file
        "kamorin-records 1\n1 00000000000000ab 4\n",         // a field short
        "kamorin-records 1\n1 00000000000000ab 4 5 6\n",     // one too many
        "kamorin-records 1\n4 00000000000000ab 4 5\n",       // no such slot
        "kamorin-records 1\n0 00000000000000ab 4 5\n",
        "kamorin-records 1\n1 00000000000000ab -4 5\n",      // a count below zero
        "kamorin-records 1\n1 0000000000000zab 4 5\n",
        "kamorin-records 1\n1 ab 4 5\n1 ab 3 2\n",           // the same picture twice
        "kamorin-records 1\n1 00000000000000ab 4 5",         // cut off: still whole lines
    };
    for (size_t i = 0; i + 1 < std::size(refused); ++i) {
        EXPECT_FALSE(ParseRecords(refused[i], &read)) << i;
        EXPECT_TRUE(read.entries.empty()) << i;
    }
    EXPECT_TRUE(ParseRecords(refused[std::size(refused) - 1], &read)) << "a last line without its newline";
}

TEST_F(RecordsTest, AMissingFileIsReadAsEmptyAndWhereTheRecordsStartIsToldOnce) {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(RecordResult(folder, 0, 1, 10, 10).saved);
    std::filesystem::remove(RecordsPath(folder));
    EXPECT_TRUE(RecordResult(folder, 0, 1, 20, 20).newBestMoves) << "a missing file holds no records";
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "kamorin: no records yet; they start in " + RecordsPath(folder) + "\n");
}

TEST_F(RecordsTest, ANewBestOnlyWhereItIsOneAndEachPictureItsOwn) {
    struct Game {
        int32_t slot;
        uint64_t checksum;
        int32_t moves;
        int64_t seconds;
        bool bestMoves, bestTime;
    };
    const Game games[] = {
        {1, 0xA, 50, 90, true, true},    // the first on this picture
        {1, 0xA, 60, 100, false, false},  // worse on both
        {1, 0xA, 50, 90, false, false},   // equal is no new best
        {1, 0xA, 45, 120, true, false},
        {1, 0xA, 70, 30, false, true},
        {1, 0xB, 80, 200, true, true},  // a new picture in the slot starts afresh
        {0, 0xA, 99, 999, true, true},  // the same picture in another slot too
    };
    for (const Game& g : games) {
        const RecordOutcome outcome = RecordResult(folder, g.slot, g.checksum, g.moves, g.seconds);
        EXPECT_EQ(outcome.newBestMoves, g.bestMoves) << g.moves << " moves, " << g.seconds << " s";
        EXPECT_EQ(outcome.newBestTime, g.bestTime) << g.moves << " moves, " << g.seconds << " s";
        EXPECT_TRUE(outcome.saved);
    }
    const RecordBook book = Book();
    ASSERT_EQ(book.entries.size(), 3u);
    EXPECT_EQ(book.entries[0].fewestMoves, 45);
    EXPECT_EQ(book.entries[0].fastestSeconds, 30);
    EXPECT_EQ(book.entries[1].checksum, 0xBu);
    EXPECT_EQ(book.entries[2].slot, 0);
    // Written at once: no temporary file is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "records" || name == "records.lock") << name;
    }
}

TEST_F(RecordsTest, AFileThatCannotBeUsedIsKeptAsideAndToldOfOnce) {
    std::filesystem::create_directories(folder);
    const std::string damaged = "kamorin-records 1\n2 00000000000000aa 10 oops\n";
    Write(RecordsPath(folder), damaged);
    Write(DamagedRecordsPath(folder), "an older damaged file\n");
    ::testing::internal::CaptureStderr();
    const RecordOutcome first = RecordResult(folder, 1, 0xAA, 30, 40);
    const RecordOutcome second = RecordResult(folder, 1, 0xAA, 20, 50);
    Write(RecordsPath(folder), "foreign\n");
    const RecordOutcome third = RecordResult(folder, 1, 0xAA, 25, 60);
    const std::string told = ::testing::internal::GetCapturedStderr();
    // Read as empty: the damaged file's 10 moves count for nothing.
    EXPECT_TRUE(first.newBestMoves && first.newBestTime && first.saved);
    EXPECT_TRUE(second.newBestMoves && !second.newBestTime);
    EXPECT_TRUE(third.newBestMoves && third.newBestTime);
    // Neither damaged file was replaced: the earlier .bad stays, each later one goes beside it.
    EXPECT_EQ(Read(DamagedRecordsPath(folder)), "an older damaged file\n");
    EXPECT_EQ(Read(DamagedRecordsPath(folder) + ".2"), damaged);
    EXPECT_EQ(Read(DamagedRecordsPath(folder) + ".3"), "foreign\n");
    // Told once, naming the file and where it was kept.
    EXPECT_NE(told.find(RecordsPath(folder)), std::string::npos) << told;
    EXPECT_NE(told.find("records.bad.2"), std::string::npos) << told;
    EXPECT_EQ(told.find("records.bad.3"), std::string::npos) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_EQ(Book().entries.size(), 1u);
}

TEST_F(RecordsTest, AFileInTheWayThatCannotBeMovedIsNeverReplaced) {
    // Every name it could be kept under is taken: it stays where it is, and nothing goes over it.
    std::filesystem::create_directories(folder);
    Write(DamagedRecordsPath(folder), "kept\n");
    for (int n = 2; n <= 100; ++n) Write(DamagedRecordsPath(folder) + "." + std::to_string(n), "kept\n");
    Write(RecordsPath(folder), "damaged\n");
    ::testing::internal::CaptureStderr();
    const RecordOutcome outcome = RecordResult(folder, 1, 0xAA, 30, 40);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(Read(RecordsPath(folder)), "damaged\n");
    EXPECT_EQ(Read(DamagedRecordsPath(folder) + ".100"), "kept\n");
    EXPECT_NE(told.find("records could not be saved"), std::string::npos) << told;
}

TEST_F(RecordsTest, TwoGamesWritingAtOnceLoseNeitherResult) {
    // Each writer is another game finishing over and over: its own slot and picture, each result
    // better than its last, so every one is written. Every last result must be in the file.
    constexpr int32_t kWriters = 6, kGames = 40;
    std::vector<std::thread> writers;
    for (int32_t w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w] {
            for (int32_t g = 0; g < kGames; ++g) {
                RecordResult(folder, w % 3, 0x100 + static_cast<uint64_t>(w), 1000 - g, 1000 - g);
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    const RecordBook book = Book();
    ASSERT_EQ(book.entries.size(), static_cast<size_t>(kWriters));
    for (const RecordEntry& entry : book.entries) {
        EXPECT_EQ(entry.fewestMoves, 1000 - (kGames - 1)) << entry.checksum;
        EXPECT_EQ(entry.fastestSeconds, 1000 - (kGames - 1)) << entry.checksum;
    }
}

TEST_F(RecordsTest, NoFolderTellsOnceAndSavesNothing) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(RecordResult("", 1, 1, 1, 1).saved);
    EXPECT_FALSE(RecordResult("", 1, 1, 1, 1).saved);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
}

}  // namespace
