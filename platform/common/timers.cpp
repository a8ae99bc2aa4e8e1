// Window timers on the performance counter, shared by both backends: each window has at most one,
// and its WM_TIMER is queued when the message queue is looked at after the timer is due.
#include <map>

#include "platform/common/backend.h"

namespace platform {
namespace {

struct Timer {
    int64_t periodTicks = 1;
    int64_t dueAt = 0;  // counter value
};

std::map<Window*, Timer>& Timers() {
    static std::map<Window*, Timer> timers;
    return timers;
}

int64_t PeriodTicks(uint32_t milliseconds) {
    const int64_t frequency = QueryPerformanceFrequency();
    const int64_t ticks = frequency > 0 ? frequency * static_cast<int64_t>(milliseconds) / 1000 : 0;
    return ticks > 0 ? ticks : 1;
}

bool TimerMessageQueued(Window* window) {
    for (const Message& message : detail::Queue()) {
        if (message.window == window && message.message == WM_TIMER) return true;
    }
    return false;
}

}  // namespace

bool SetTimer(Window* window, uint32_t milliseconds) {
    if (window == nullptr || window->destroyed) return false;
    Timer& timer = Timers()[window];
    timer.periodTicks = PeriodTicks(milliseconds == 0 ? 1 : milliseconds);
    timer.dueAt = QueryPerformanceCounter() + timer.periodTicks;
    return true;
}

bool KillTimer(Window* window) { return Timers().erase(window) != 0; }

namespace detail {

void PostDueTimers() {
    auto& timers = Timers();
    if (timers.empty()) return;
    const int64_t now = QueryPerformanceCounter();
    for (auto it = timers.begin(); it != timers.end();) {
        Window* window = it->first;
        if (window->destroyed) {
            it = timers.erase(it);
            continue;
        }
        Timer& timer = it->second;
        if (now >= timer.dueAt) {
            if (!TimerMessageQueued(window)) PostMessage(window, WM_TIMER, 0, 0);
            // The next one a whole period from now: a program that was held up gets one message,
            // not one for each period it missed.
            timer.dueAt = now + timer.periodTicks;
        }
        ++it;
    }
}

int32_t MillisecondsToNextTimer() {
    auto& timers = Timers();
    if (timers.empty()) return -1;
    const int64_t now = QueryPerformanceCounter(), frequency = QueryPerformanceFrequency();
    int64_t nearest = -1;
    for (const auto& [window, timer] : timers) {
        if (window->destroyed) continue;
        const int64_t left = timer.dueAt > now ? timer.dueAt - now : 0;
        if (nearest < 0 || left < nearest) nearest = left;
    }
    if (nearest < 0) return -1;
    if (nearest == 0 || frequency <= 0) return 0;
    const int64_t milliseconds = (nearest * 1000 + frequency - 1) / frequency;  // rounded up: due on waking
    return milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(milliseconds);
}

}  // namespace detail
}  // namespace platform
