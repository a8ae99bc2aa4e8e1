// Memory given back to the system: the allocator's free memory, and pages of buffers whose
// contents are no longer needed.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/platform.h"

namespace platform {

void ReturnFreeMemory() { malloc_trim(0); }

void DiscardPages(void* start, size_t bytes) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (start == nullptr || bytes == 0) return;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(start);
    const uintptr_t first = (begin + page - 1) / page * page;
    const uintptr_t end = (begin + bytes) / page * page;
    // The pages stay mapped and read as zero when touched again; a refusal leaves them as they were.
    if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

}  // namespace platform
