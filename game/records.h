// The player's records: per puzzle slot and picture the fewest moves and the fastest time, kept
// in a small text file in the player's state folder that several games may write at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One slot's records on one picture (the checksum of its puzzle file).
struct RecordEntry {
    int32_t slot;  // 0..2
    uint64_t checksum;
    int32_t fewestMoves;
    int64_t fastestSeconds;
};
struct RecordBook {
    std::vector<RecordEntry> entries;
};

// Reads the text of a records file; false (and `book` empty) for a text that is not one.
bool ParseRecords(const std::string& text, RecordBook* book);
std::string FormatRecords(const RecordBook& book);

// What a finished game did to the records.
struct RecordOutcome {
    bool newBestMoves;
    bool newBestTime;
    bool saved;  // the records file holds the result (or already held a better one)
};
// Enters a finished game into the records file `folder`/records: under the folder's lock the
// file is read again, the result merged and, when it betters anything, the file replaced at
// once. A missing file is read as empty and the player told once where the records start; a
// file that cannot be used is read as empty, moved aside as records.bad (never replacing an
// earlier one) and the player told once on the error stream.
RecordOutcome RecordResult(const std::string& folder, int32_t slot, uint64_t checksum, int32_t moves, int64_t seconds);

// The records file's name in `folder`, and the name a damaged one is kept under.
std::string RecordsPath(const std::string& folder);
std::string DamagedRecordsPath(const std::string& folder);

// A checksum of the picture file the game opens for `pictureName` (looked up as every data file
// is); 0 when it cannot be read.
uint64_t PictureChecksum(const char* pictureName);

// For tests: the error-stream notices are given again.
void ForgetRecordNotices();
