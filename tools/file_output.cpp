// Whole-file reads and writes for the tools. Only regular files are read; a write goes through a
// short temporary name in the same folder and a rename, and never replaces a link, a folder, a
// device or the input itself.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "tools/pack.h"

namespace fs = std::filesystem;

namespace {

// What stands at `path` when it is not a regular file, as the end of a sentence; empty for a
// regular file or nothing at all. Links are looked at, not followed.
std::string NotARegularFile(const fs::file_status& status) {
    switch (status.type()) {
        case fs::file_type::regular:
        case fs::file_type::not_found: return {};
        case fs::file_type::directory: return "is a folder";
        case fs::file_type::symlink: return "is a symbolic link";
        case fs::file_type::fifo: return "is a FIFO";
        case fs::file_type::character:
        case fs::file_type::block: return "is a device";
        case fs::file_type::socket: return "is a socket";
        default: return "is not a regular file";
    }
}

// A name of fixed length in `folder`, whatever the length of the output's own name, so that
// every legal output name can be written.
fs::path TemporaryName(const fs::path& folder, std::mt19937_64& random) {
    char name[32];
    std::snprintf(name, sizeof name, ".kamorin-pack-%012llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return folder / name;
}

}  // namespace

bool CheckOutputPath(const std::string& output, const std::string& input, std::string* error) {
    std::error_code failure;
    fs::file_status status = fs::symlink_status(output, failure);
    if (failure && failure != std::errc::no_such_file_or_directory) {
        *error = "cannot write " + output + ": " + failure.message();
        return false;
    }
    std::string what = NotARegularFile(status);
    if (!what.empty()) {
        *error = "will not write " + output + ": it " + what + "; the packer writes only regular files";
        return false;
    }
    if (!input.empty() && status.type() == fs::file_type::regular && fs::equivalent(output, input, failure)) {
        *error = "will not write " + output + ": it is the input file";
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::function<bool(const ByteSink&)>& produce,
                         std::string* error) {
    if (!CheckOutputPath(path, "", error)) return false;
    fs::path target(path);
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::mt19937_64 random(std::random_device{}());
    fs::path temporary;
    FILE* out = nullptr;
    for (int attempt = 0; attempt < 16 && out == nullptr; ++attempt) {
        temporary = TemporaryName(folder, random);
        out = std::fopen(temporary.c_str(), "wbx");  // exclusive: never a file that is already there
        if (out == nullptr && errno != EEXIST) break;
    }
    if (out == nullptr) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    int writeErrno = 0;
    const ByteSink put = [&](const uint8_t* bytes, size_t size) {
        if (size == 0 || std::fwrite(bytes, 1, size, out) == size) return true;
        writeErrno = errno;
        return false;
    };
    bool written = produce(put);
    if (std::fclose(out) != 0 && written) {
        written = false;
        writeErrno = errno;
    }
    std::error_code failure;
    if (!written) {
        *error = "cannot write " + path + ": " + std::strerror(writeErrno != 0 ? writeErrno : EIO);
    } else if (!CheckOutputPath(path, "", error)) {  // something took the name meanwhile
        written = false;
    } else {
        fs::rename(temporary, target, failure);
        if (failure) {
            *error = "cannot write " + path + ": " + failure.message();
            written = false;
        }
    }
    if (!written) fs::remove(temporary, failure);
    return written;
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    return WriteFileAtomically(path, [&](const ByteSink& put) { return put(bytes.data(), bytes.size()); }, error);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    std::error_code failure;
    fs::file_status status = fs::status(path, failure);  // a link to a regular file is read
    if (failure) {
        *error = "cannot read " + path + ": " + failure.message();
        return false;
    }
    std::string what = NotARegularFile(status);
    if (!what.empty()) {
        *error = "cannot read " + path + ": it " + what + ", not a file";
        return false;
    }
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes->clear();
    bool failed = false;
    try {
        const uintmax_t size = fs::file_size(path, failure);
        if (!failure) bytes->reserve(static_cast<size_t>(size));
        uint8_t block[1 << 16];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, in)) > 0) bytes->insert(bytes->end(), block, block + got);
        failed = std::ferror(in) != 0;
        if (failed) *error = "cannot read " + path + ": " + std::strerror(errno);
    } catch (const std::bad_alloc&) {
        failed = true;
        *error = "cannot read " + path + ": not enough memory for a file this large";
    }
    std::fclose(in);
    return !failed;
}
