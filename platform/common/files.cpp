// Plain read-only file access by name, the same for both backends, and the folders a data file
// is looked up in.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/common/backend.h"

namespace platform {
namespace {

// A folder name without its trailing slashes, ready for "/" and a name ("/" gives "").
std::string WithoutTrailingSlashes(std::string folder) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

// The folder part of a path ("/a/b/c" gives "/a/b", "/c" gives "/"); empty without a slash.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Opens one path for reading when it names a regular file; anything else (a FIFO, a device, a
// folder) counts as a failed open. An ordinary open of a FIFO with no writer waits for one, and
// a device's open may act on the device, so the type is checked before the open; the open itself
// does not wait, and the type is checked again on the descriptor in case the name changed.
intptr_t OpenOne(const char* path) {
    struct stat info;
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return HFILE_ERROR;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return HFILE_ERROR;
    int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return HFILE_ERROR;
    }
    // Descriptor 0 never names one of our files; keep it out of the way of "0 = failure".
    if (fd == 0) {
        int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        fd = moved;
    }
    return fd < 0 ? HFILE_ERROR : static_cast<intptr_t>(fd);
}

// Reads go through a small buffer per open file: pictures are read row by row, a few hundred
// bytes at a time, and a call to the system for each row took longer than the rest of the load.
constexpr size_t kReadAheadBytes = 16 * 1024;

struct ReadAhead {
    std::vector<unsigned char> bytes;
    size_t start = 0, end = 0;  // the bytes read from the file and not yet handed out
};

std::unordered_map<intptr_t, ReadAhead>& ReadAheads() {
    static std::unordered_map<intptr_t, ReadAhead> buffers;
    return buffers;
}

// Up to `count` bytes straight from the file; -1 on an error before any byte came.
ssize_t ReadSome(intptr_t file, unsigned char* bytes, size_t count) {
    for (;;) {
        ssize_t n = ::read(static_cast<int>(file), bytes, count);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

}  // namespace

std::string PlayerDataFolder() {
    // A relative or empty XDG_DATA_HOME is to be ignored; HOME is used only when absolute, so the
    // folder never depends on the current directory.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return WithoutTrailingSlashes(dataHome) + "/kamorin";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return WithoutTrailingSlashes(home) + "/.local/share/kamorin";
    return {};
}

bool SyncToDisk(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return result == 0;
}

namespace detail {

std::string RunningExecutablePath() {
    char buffer[4096];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::vector<std::string> InstalledDataFolders(const std::string& executablePath) {
    std::string folder = FolderOf(executablePath);
    if (folder.empty()) return {};
    std::vector<std::string> folders;
    // An installed game lives in <prefix>/games or <prefix>/bin, its data in <prefix>/share/games.
    std::string prefix = FolderOf(folder);
    if (!prefix.empty()) folders.push_back((prefix == "/" ? "" : prefix) + "/share/games/kamorin");
    // The build tree keeps the data it makes in a folder beside the programs.
    folders.push_back((folder == "/" ? "" : folder) + "/data");
    return folders;
}

std::vector<std::string> InstalledLocaleFolders(const std::string& executablePath) {
    std::string folder = FolderOf(executablePath);
    if (folder.empty()) return {};
    std::vector<std::string> folders;
    std::string prefix = FolderOf(folder);
    if (!prefix.empty()) folders.push_back((prefix == "/" ? "" : prefix) + "/share/locale");
    folders.push_back((folder == "/" ? "" : folder) + "/locale");
    return folders;
}

}  // namespace detail

namespace {

intptr_t OpenAnywhere(const char* name) {
    // The current directory first, so a game started in its data folder reads what lies there.
    intptr_t file = OpenOne(name);
    if (file != HFILE_ERROR || name[0] == '/') return file;
    std::vector<std::string> folders;
    std::string player = PlayerDataFolder();
    if (!player.empty()) folders.push_back(player);
    for (std::string& folder : detail::InstalledDataFolders(detail::ExecutablePath())) folders.push_back(folder);
    for (const std::string& folder : folders) {
        file = OpenOne((folder + "/" + name).c_str());
        if (file != HFILE_ERROR) return file;
    }
    return HFILE_ERROR;
}

}  // namespace

intptr_t OpenFileRead(const char* name) {
    if (name == nullptr || name[0] == '\0') return HFILE_ERROR;
    intptr_t file = OpenAnywhere(name);
    // A descriptor comes back after a close: nothing read through an earlier one may remain.
    if (file != HFILE_ERROR) ReadAheads().erase(file);
    return file;
}

int32_t ReadFile(intptr_t file, void* buffer, uint32_t count) {
    if (file <= 0 || (buffer == nullptr && count > 0)) return -1;
    if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;  // the result is a signed count
    uint32_t done = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    ReadAhead& ahead = ReadAheads()[file];
    while (done < count) {
        if (ahead.start < ahead.end) {
            const size_t take = std::min<size_t>(ahead.end - ahead.start, count - done);
            std::memcpy(bytes + done, ahead.bytes.data() + ahead.start, take);
            ahead.start += take;
            done += static_cast<uint32_t>(take);
            continue;
        }
        // A large read goes straight into the caller's memory; a small one fills the buffer.
        const bool direct = count - done >= kReadAheadBytes;
        if (!direct && ahead.bytes.empty()) ahead.bytes.resize(kReadAheadBytes);
        ssize_t n = direct ? ReadSome(file, bytes + done, count - done) : ReadSome(file, ahead.bytes.data(), kReadAheadBytes);
        if (n < 0) return done > 0 ? static_cast<int32_t>(done) : -1;
        if (n == 0) break;
        if (direct) {
            done += static_cast<uint32_t>(n);
        } else {
            ahead.start = 0;
            ahead.end = static_cast<size_t>(n);
        }
    }
    return static_cast<int32_t>(done);
}

void CloseFile(intptr_t file) {
    if (file <= 0) return;
    ReadAheads().erase(file);
    ::close(static_cast<int>(file));
}

}  // namespace platform
