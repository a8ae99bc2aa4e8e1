// Plain read-only file access by name, the same for both backends.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace platform {

intptr_t OpenFileRead(const char* name) {
    if (name == nullptr || name[0] == '\0') return HFILE_ERROR;
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    // Descriptor 0 never names one of our files; keep it out of the way of "0 = failure".
    if (fd == 0) {
        int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        fd = moved;
    }
    return fd < 0 ? HFILE_ERROR : static_cast<intptr_t>(fd);
}

int32_t ReadFile(intptr_t file, void* buffer, uint32_t count) {
    if (file <= 0 || (buffer == nullptr && count > 0)) return -1;
    if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;  // the result is a signed count
    uint32_t done = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(static_cast<int>(file), bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? static_cast<int32_t>(done) : -1;
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    return static_cast<int32_t>(done);
}

void CloseFile(intptr_t file) {
    if (file > 0) ::close(static_cast<int>(file));
}

}  // namespace platform
