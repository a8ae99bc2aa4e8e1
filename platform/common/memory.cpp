// The allocator's free memory handed back to the system.
#include <malloc.h>

#include "platform/platform.h"

namespace platform {

void ReturnFreeMemory() { malloc_trim(0); }

}  // namespace platform
