// The program's cache folder and whole-file reads and replacing writes for the files kept there.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {
namespace {

std::string WithoutTrailingSlashes(std::string folder) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

// Makes every folder of the path up to its last slash; true when they all exist afterwards.
bool MakeFoldersFor(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

std::string CacheFolder() {
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome != nullptr && cacheHome[0] == '/') return WithoutTrailingSlashes(cacheHome) + "/kamorin";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return WithoutTrailingSlashes(home) + "/.cache/kamorin";
    return {};
}

bool ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>* out) {
    out->clear();
    // Not waiting on a FIFO or a device that happens to have the name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info{};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= maxBytes;
    if (ok) {
        out->resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (ok && done < out->size()) {
            const ssize_t got = ::read(fd, out->data() + done, out->size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) ok = false;  // shorter than it said: changed under us
            else done += static_cast<size_t>(got);
        }
    }
    ::close(fd);
    if (!ok) out->clear();
    return ok;
}

bool ReplaceFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (path.empty() || path[0] != '/' || !MakeFoldersFor(path)) return false;
    // A name of its own: another run of the game may be writing the same file.
    const std::string part = path + ".part" + std::to_string(std::random_device{}());
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(part.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(part.c_str());
    return ok;
}

}  // namespace platform
