// Replacing two files as one step, with a record that says how to undo an unfinished step.
//
// The step: write .A.new and .B.new and sync them; write the record .A.step, naming which of A
// and B exist, sync it and the folder; move A and B aside to .A.old and .B.old; move the new
// files to A and B; sync the folder; remove the record (the step is done) and sync the folder;
// remove the old files. Undoing, while the record is there: each old file named in the record
// that stands at .X.old goes back to X, and X that did not exist before is removed; the new
// files and then the record go. Before the record is whole and synced nothing has moved, so a
// record without its last line is a step that never began.
#include "tools/file_pair.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr char kRecordEnd[] = "end\n";

fs::path Beside(const FilePair& pair, const std::string& name, const char* suffix) {
    return fs::path(pair.folder) / ("." + name + suffix);
}
fs::path Target(const FilePair& pair, int i) { return fs::path(pair.folder) / pair.names[i]; }
fs::path Record(const FilePair& pair) { return Beside(pair, pair.names[0], ".step"); }

std::string Why(const fs::path& path, const char* doing, int number) {
    return std::string("cannot ") + doing + " " + path.string() + ": " + std::strerror(number != 0 ? number : EIO);
}

bool Sync(const fs::path& path, std::string* error) {
    if (platform::SyncToDisk(path.string())) return true;
    *error = Why(path, "sync", errno);
    return false;
}

// A new file of exactly these bytes, on the disk when this returns true. Never an existing name.
bool WriteDurably(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
    FILE* out = std::fopen(path.c_str(), "wbx");
    if (out == nullptr) {
        *error = Why(path, "write", errno);
        return false;
    }
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    int number = written ? 0 : errno;
    if (std::fclose(out) != 0 && written) {
        written = false;
        number = errno;
    }
    if (!written) {
        *error = Why(path, "write", number);
        return false;
    }
    return Sync(path, error);
}

// Removes `path` when it is there; false only when it is there and cannot be removed.
bool RemoveIfThere(const fs::path& path, std::string* error) {
    std::error_code failure;
    fs::remove(path, failure);
    if (failure && failure != std::errc::no_such_file_or_directory && failure != std::errc::not_a_directory) {
        *error = "cannot remove " + path.string() + ": " + failure.message();
        return false;
    }
    return true;
}

bool Exists(const fs::path& path, bool* there, std::string* error) {
    std::error_code failure;
    const fs::file_status status = fs::symlink_status(path, failure);
    if (failure && failure != std::errc::no_such_file_or_directory && failure != std::errc::not_a_directory) {
        *error = "cannot look at " + path.string() + ": " + failure.message();
        return false;
    }
    *there = status.type() != fs::file_type::not_found && status.type() != fs::file_type::none;
    return true;
}

bool Move(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code failure;
    fs::rename(from, to, failure);
    if (failure) {
        *error = "cannot rename " + from.string() + " to " + to.string() + ": " + failure.message();
        return false;
    }
    return true;
}

// Which of the pair's old files the record names, or false when the record is not whole (the
// step never began). A record that cannot be read is treated as naming both: then nothing that
// is there is removed.
bool ReadRecord(const fs::path& path, bool kept[2], const FilePair& pair) {
    kept[0] = kept[1] = true;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return true;
    char text[512];
    const size_t size = std::fread(text, 1, sizeof text - 1, in);
    std::fclose(in);
    text[size] = 0;
    const std::string record(text, size);
    const size_t endLine = record.rfind(kRecordEnd);
    if (endLine == std::string::npos || endLine + sizeof kRecordEnd - 1 != record.size()) return false;
    for (int i = 0; i < 2; ++i) kept[i] = record.find("kept " + pair.names[i] + "\n") != std::string::npos;
    return true;
}

// Removes what a finished or never-begun step left beside the pair.
bool RemoveLeftovers(const FilePair& pair, std::string* error) {
    bool removed = true;
    for (const std::string& name : pair.names) {
        removed = RemoveIfThere(Beside(pair, name, ".new"), error) && removed;
        removed = RemoveIfThere(Beside(pair, name, ".old"), error) && removed;
    }
    return removed;
}

}  // namespace

bool RecoverFilePair(const FilePair& pair, std::string* error) {
    const fs::path record = Record(pair);
    bool recordThere = false;
    if (!Exists(record, &recordThere, error)) return false;
    if (!recordThere) return RemoveLeftovers(pair, error);
    bool kept[2];
    if (ReadRecord(record, kept, pair)) {
        for (int i = 0; i < 2; ++i) {
            const fs::path old = Beside(pair, pair.names[i], ".old");
            bool oldThere = false;
            if (!Exists(old, &oldThere, error)) return false;
            if (kept[i] && oldThere) {
                if (!Move(old, Target(pair, i), error)) return false;
            } else if (!kept[i]) {
                if (!RemoveIfThere(Target(pair, i), error)) return false;
            }
        }
        if (!Sync(pair.folder, error)) return false;
    }
    for (const std::string& name : pair.names) {
        if (!RemoveIfThere(Beside(pair, name, ".new"), error)) return false;
    }
    // The old pair is back on the disk before the record that could bring it back goes.
    if (!RemoveIfThere(record, error)) return false;
    return Sync(pair.folder, error);
}

bool ReplaceFilePair(const FilePair& pair, const std::vector<uint8_t> contents[2], std::string* error) {
    if (!RecoverFilePair(pair, error)) return false;
    std::string ignored;
    // Before the record exists, giving up means removing only the new files.
    auto giveUp = [&]() {
        for (const std::string& name : pair.names) RemoveIfThere(Beside(pair, name, ".new"), &ignored);
        RemoveIfThere(Record(pair), &ignored);
        return false;
    };
    for (int i = 0; i < 2; ++i) {
        if (!WriteDurably(Beside(pair, pair.names[i], ".new"), contents[i], error)) return giveUp();
    }
    bool there[2];
    std::string record;
    for (int i = 0; i < 2; ++i) {
        if (!Exists(Target(pair, i), &there[i], error)) return giveUp();
        if (there[i]) record += "kept " + pair.names[i] + "\n";
    }
    record += kRecordEnd;
    if (!WriteDurably(Record(pair), std::vector<uint8_t>(record.begin(), record.end()), error) ||
        !Sync(pair.folder, error)) {
        // The record may be on the disk: undo as a later run would.
        RecoverFilePair(pair, &ignored);
        return giveUp();
    }
    bool moved = true;
    for (int i = 0; i < 2 && moved; ++i) {
        if (there[i]) moved = Move(Target(pair, i), Beside(pair, pair.names[i], ".old"), error);
    }
    for (int i = 0; i < 2 && moved; ++i) moved = Move(Beside(pair, pair.names[i], ".new"), Target(pair, i), error);
    // The new names are on the disk before the record goes; once it has gone, the step is done.
    if (!moved || !Sync(pair.folder, error) || !RemoveIfThere(Record(pair), error)) {
        RecoverFilePair(pair, &ignored);
        return false;
    }
    // The record's removal reaching the disk and the old files going are tidying: the new pair is
    // in place whatever happens to them, and a later run removes what is left.
    platform::SyncToDisk(pair.folder);
    RemoveLeftovers(pair, &ignored);
    return true;
}
