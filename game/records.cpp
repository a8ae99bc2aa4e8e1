// The player's records file: its text, its merge under a lock, and the checksum that ties a
// record to its picture.
#include "game/records.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "assets/picture_file.h"
#include "game/game_text.h"
#include "platform/platform.h"

namespace {

// ParseRecords compares the first line with this exactly, so changing it makes existing files
// count as unusable and get moved aside.
constexpr char kHeader[] = "kamorin-records 1";
constexpr int32_t kSlots = 3;

// Each notice is given once a run.
bool gToldStarting = false;
bool gToldUnusable = false;
bool gToldNotSaved = false;

// The result points into the book's own entries, so use it before adding another entry.
RecordEntry* Find(RecordBook* book, int32_t slot, uint64_t checksum) {
    for (RecordEntry& entry : book->entries) {
        if (entry.slot == slot && entry.checksum == checksum) return &entry;
    }
    return nullptr;
}

void TellNotSaved(const std::string& why) {
    if (gToldNotSaved) return;
    gToldNotSaved = true;
    std::fprintf(stderr, GameText("kamorin: the records could not be saved: %s\n"), why.c_str());
}

// The file as it stands, read as empty when it cannot be used; such a file is moved aside first.
// False when it stands in the way and cannot be moved: then nothing may be written over it.
bool ReadUsableRecords(const std::string& folder, RecordBook* book) {
    *book = RecordBook{};
    const std::string path = RecordsPath(folder);
    std::string text, why;
    // 0 is taken as no file yet and 1 as text read; any other result goes on to the move below
    // with the reason in why.
    const int32_t read = platform::ReadWholeFile(path, &text, &why);
    if (read == 0) {
        // No records yet: said once, when the first of them is about to be written.
        if (!gToldStarting) {
            gToldStarting = true;
            std::fprintf(stderr, GameText("kamorin: no records yet; they start in %s\n"), path.c_str());
        }
        return true;
    }
    if (read == 1 && ParseRecords(text, book)) return true;
    if (read == 1) why = path + ": " + GameText("not a records file, or a damaged one");
    // Kept beside the new one: records.bad, or the first records.bad.N that is free.
    std::string aside = DamagedRecordsPath(folder), moveWhy;
    bool moved = false;
    // Tries records.bad, then records.bad.2 up to records.bad.100. The rename does not replace, so
    // files set aside earlier are kept.
    for (int32_t n = 1; n <= 100 && !moved; ++n) {
        if (n > 1) aside = DamagedRecordsPath(folder) + "." + std::to_string(n);
        moved = platform::RenameFileNoReplace(path, aside, &moveWhy);
    }
    if (!gToldUnusable) {
        gToldUnusable = true;
        if (moved) {
            std::fprintf(stderr, GameText("kamorin: %s; it is kept as %s and the records start afresh\n"), why.c_str(),
                         aside.c_str());
        } else {
            std::fprintf(stderr, GameText("kamorin: %s; it cannot be moved aside (%s), so it is left as it is\n"),
                         why.c_str(), moveWhy.c_str());
        }
    }
    // When this is false the book is still empty, so the caller can compare a result but must not
    // write.
    return moved;
}

}  // namespace

bool ParseRecords(const std::string& text, RecordBook* book) {
    *book = RecordBook{};
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader) return false;
    // Filled apart from *book, so a bad line further down leaves the caller an empty book and not
    // half of one.
    RecordBook read;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        RecordEntry entry{};
        int slot = 0, used = 0;
        uint64_t checksum = 0;
        int moves = 0;
        long long seconds = 0;
        // %n is not counted in the result, hence 4, and the length test rejects anything after the
        // seconds. "2 00000000000000ff 87 125" gives slot 1 in memory, checksum 0xff, 87 moves and
        // 125 seconds.
        if (std::sscanf(line.c_str(), "%d %16" SCNx64 " %d %lld%n", &slot, &checksum, &moves, &seconds, &used) != 4 ||
            static_cast<size_t>(used) != line.size() || slot < 1 || slot > kSlots || moves < 0 || seconds < 0) {
            return false;
        }
        entry.slot = slot - 1;
        entry.checksum = checksum;
        entry.fewestMoves = moves;
        entry.fastestSeconds = seconds;
        // A slot and checksum may appear once only; a second such line makes the whole file
        // unusable.
        if (Find(&read, entry.slot, entry.checksum) != nullptr) return false;
        read.entries.push_back(entry);
    }
    *book = std::move(read);
    return true;
}

std::string FormatRecords(const RecordBook& book) {
    std::string text = std::string(kHeader) + "\n";
    for (const RecordEntry& entry : book.entries) {
        char line[96];
        // Slots are written from 1 and the checksum as 16 padded hex digits, as ParseRecords reads
        // them. The longest possible line is well under 96 characters.
        std::snprintf(line, sizeof line, "%d %016" PRIx64 " %d %lld\n", entry.slot + 1, entry.checksum,
                      entry.fewestMoves, static_cast<long long>(entry.fastestSeconds));
        text += line;
    }
    return text;
}

std::string RecordsPath(const std::string& folder) { return folder + "/records"; }
std::string DamagedRecordsPath(const std::string& folder) { return folder + "/records.bad"; }

// The lock is held from the read to the write, so two running games cannot overwrite each other's
// results. New bests are reported even when saving fails, but not when the folder or lock is
// missing, as nothing was compared then.
RecordOutcome RecordResult(const std::string& folder, int32_t slot, uint64_t checksum, int32_t moves, int64_t seconds) {
    RecordOutcome outcome{false, false, false};
    if (folder.empty()) {
        TellNotSaved(GameText("there is no folder for them: neither XDG_STATE_HOME nor HOME is set"));
        return outcome;
    }
    std::string why;
    platform::FileLock* lock = platform::LockFile(folder + "/records.lock", &why);
    if (lock == nullptr) {
        TellNotSaved(why);
        return outcome;
    }
    RecordBook book;
    const bool writable = ReadUsableRecords(folder, &book);
    RecordEntry* entry = Find(&book, slot, checksum);
    if (entry == nullptr) {
        // The first result for this picture in this slot is best in both; so is one compared with
        // a book that came back empty.
        book.entries.push_back(RecordEntry{slot, checksum, moves, seconds});
        outcome.newBestMoves = outcome.newBestTime = true;
    } else {
        // Moves and time are kept apart and may come from different games: 80 moves in 130 seconds
        // against a record of 87 and 125 leaves 80 and 125. A tie is no new best.
        outcome.newBestMoves = moves < entry->fewestMoves;
        outcome.newBestTime = seconds < entry->fastestSeconds;
        if (outcome.newBestMoves) entry->fewestMoves = moves;
        if (outcome.newBestTime) entry->fastestSeconds = seconds;
    }
    if (!outcome.newBestMoves && !outcome.newBestTime) {
        // Nothing has changed, so the file is not rewritten and already holds the better values.
        outcome.saved = true;
    } else if (!writable) {
        TellNotSaved(RecordsPath(folder) + ": " + GameText("it is in the way"));
    } else if (platform::ReplaceFileContents(RecordsPath(folder), FormatRecords(book), &why)) {
        outcome.saved = true;
    } else {
        TellNotSaved(why);
    }
    platform::UnlockFile(lock);
    return outcome;
}

// Hashes the file's bytes as stored, so any change to the file gives it records of its own. 0
// means the picture could not be found, opened or read.
uint64_t PictureChecksum(const char* pictureName) {
    char name[512];
    DDMapPictureName(pictureName, name);
    if (name[0] == '\0') return 0;
    const intptr_t file = platform::OpenFileRead(name);
    if (file == platform::HFILE_ERROR) return 0;
    // FNV-1a, 64 bits.
    uint64_t hash = 0xCBF29CE484222325ull;
    unsigned char buffer[65536];
    int32_t n;
    while ((n = platform::ReadFile(file, buffer, sizeof buffer)) > 0) {
        // The product wraps at 64 bits, as the hash intends. Changing this step or its constants
        // would cut saved records off from their pictures.
        for (int32_t i = 0; i < n; ++i) hash = (hash ^ buffer[i]) * 0x100000001B3ull;
    }
    platform::CloseFile(file);
    // After a read error the hash covers only part of the file, so it is discarded.
    return n < 0 ? 0 : hash;
}

// Lets each notice be given once more; the records file itself is not touched.
void ForgetRecordNotices() {
    gToldStarting = false;
    gToldUnusable = false;
    gToldNotSaved = false;
}
