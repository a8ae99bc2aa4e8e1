// The player's state files: the state folder, whole-file reads, replacing a file at once, a
// rename that never replaces, and a lock file shared between programs.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/platform.h"

namespace platform {

struct FileLock {
    int fd = -1;
};

namespace {

std::string Reason(const std::string& path, int error) { return path + ": " + std::strerror(error); }

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Makes `folder` and the folders above it that are missing, private to the player.
bool MakeFolders(const std::string& folder, std::string* error) {
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        *error = folder + ": is not a folder";
        return false;
    }
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent, error)) return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = Reason(folder, errno);
        return false;
    }
    return true;
}

bool WriteAll(int fd, const std::string& contents) {
    size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A folder name without its trailing slashes, ready for "/" and a name ("/" gives "").
std::string WithoutTrailingSlashes(std::string folder) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

std::string PlayerStateFolder() {
    // A relative or empty XDG_STATE_HOME is to be ignored; HOME is used only when absolute.
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    if (stateHome != nullptr && stateHome[0] == '/') return WithoutTrailingSlashes(stateHome) + "/kamorin";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return WithoutTrailingSlashes(home) + "/.local/state/kamorin";
    return {};
}

int32_t ReadWholeFile(const std::string& path, std::string* contents, std::string* error) {
    contents->clear();
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return 0;
        *error = Reason(path, errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = path + ": is not a regular file";
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *error = Reason(path, errno);
        return -1;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = Reason(path, errno);
            ::close(fd);
            return -1;
        }
        if (n == 0) break;
        contents->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return 1;
}

bool ReplaceFileContents(const std::string& path, const std::string& contents, std::string* error) {
    const std::string folder = FolderOf(path);
    if (!MakeFolders(folder, error)) return false;
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, "/.kamorin-%012llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        temporary = folder + name;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *error = Reason(temporary, errno);
        return false;
    }
    const bool written = WriteAll(fd, contents) && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        *error = Reason(temporary, written ? errno : writeError);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = Reason(path, errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

bool RenameFileNoReplace(const std::string& from, const std::string& to, std::string* error) {
    // A hard link fails when `to` exists, and then the old name goes; a file system without
    // links gets a rename after a check, which only another program in that instant could beat.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) {
        *error = Reason(to, EEXIST);
        return false;
    }
    struct stat info;
    if (::lstat(to.c_str(), &info) == 0) {
        *error = Reason(to, EEXIST);
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        *error = Reason(from, errno);
        return false;
    }
    return true;
}

FileLock* LockFile(const std::string& path, std::string* error) {
    if (!MakeFolders(FolderOf(path), error)) return nullptr;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = Reason(path, errno);
        return nullptr;
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        *error = Reason(path, errno);
        ::close(fd);
        return nullptr;
    }
    return new FileLock{fd};
}

void UnlockFile(FileLock* lock) {
    if (lock == nullptr) return;
    ::flock(lock->fd, LOCK_UN);
    ::close(lock->fd);
    delete lock;
}

}  // namespace platform
