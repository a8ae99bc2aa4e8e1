// Time on SDL builds: the monotonic clock in nanoseconds, sleeps and the time of day.
#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {

int64_t QueryPerformanceCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t QueryPerformanceFrequency() { return 1'000'000'000; }

void Sleep(uint32_t milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // A sleep long enough first readies the window's surface for the first copy, within the time
    // asleep: the sleep still ends when it would have.
    if (milliseconds >= 8) sdl::PrepareFirstWindowSurface();
    std::this_thread::sleep_until(end);
}

int64_t TimeSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace platform
