// Frame pacing: the frame step (queued draws, conversion into the back surface, the wait), the
// frame lengths from the display's refresh rate, and the wait that sleeps, spins and then meets
// the vertical blank, keeping a run of frames at no more than 60 per second on average.
#include "engine/display/pacing.h"

#include <cstring>

#include "engine/render/draw_queue.h"
#include "engine/render/kernels.h"
#include "engine/texts.h"

namespace {

constexpr double kSpinMargin = 0.22;  // fraction of a 60 Hz frame spun before the deadline
constexpr double kSleepMargin = 0.25;  // fraction of a 60 Hz frame left unslept

// Milliseconds of `ticks` at `frequency`, as a 32-bit count. The product is formed in 128 bits so
// that a counter far from its last reading cannot overflow it; the clamp makes any large value
// harmless either way.
int32_t TicksToMilliseconds(int64_t ticks, int64_t frequency) {
    if (frequency == 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>((static_cast<__int128>(ticks) * 1000) / frequency));
}

// Sleeps the clamped number of milliseconds with a pump on either side.
void PumpedSleep(int32_t milliseconds) {
    DDPumpMessages();
    platform::Sleep(static_cast<uint32_t>(DDClampSleep(milliseconds)));
    DDPumpMessages();
}

// Pumps until more than `target` ticks have passed since `start`; at least one pass.
void SpinUntil(int64_t start, int64_t target) {
    int64_t passed;
    do {
        DDPumpMessages();
        passed = DDGetCounter() - start;
    } while (passed <= target);
}

}  // namespace

int64_t DDGetCounter() { return platform::QueryPerformanceCounter(); }

int32_t DDClampSleep(int32_t milliseconds) {
    if (milliseconds > 32) return 12;
    if (milliseconds < 1) return 1;
    return milliseconds;
}

int32_t DDRenderFrame(DDContext* context, int32_t periods) {
    if (context->lastFrameTime == 0) DDStartPacing(context);
    const int32_t count = context->commandCount < DD_QUEUE_SIZE ? context->commandCount : DD_QUEUE_SIZE;
    for (int32_t i = 0; i < count; ++i) DDExecuteCommand(&context->commands[i]);
    DDWorkToBack(context);
    context->commandCount = 0;
    context->lastFrameTime = DDWaitFrame(context, periods, context->ticks60Hz, context->ticksPerRefresh,
                                         context->counterFrequency, context->lastFrameTime, kSleepMargin);
    return 1;
}

// Kept out of line, like the vertical-blank wait below, so that each stays one function that a
// probe of the start-up can find in any build.
__attribute__((noinline)) void DDStartPacing(DDContext* context) {
    context->lastFrameTime = DDGetCounter();
    const uint64_t frequency = static_cast<uint64_t>(context->counterFrequency);
    context->ticks60Hz = static_cast<int64_t>(frequency / 60);
    context->ticksPerRefresh = context->ticks60Hz;
    std::memset(context->frameTimes, 0, sizeof context->frameTimes);

    uint32_t rate = 0;
    platform::DisplayMode mode{};
    if (platform::GetDisplayMode(context->directDraw, &mode) == DD_OK) {
        rate = mode.refreshRate;
    } else {
        context->lastFrameTime = 0;
    }
    if (rate < 60) {
        DDMessage(kTextRefreshRate);
        rate = 60;
    } else if (rate > 480) {
        rate = 60;
    }
    context->ticksPerRefresh = static_cast<int64_t>(frequency / rate);
}

int64_t DDWaitFrame(DDContext* context, int32_t periods, int64_t ticks60Hz, int64_t ticksPerRefresh,
                    int64_t frequency, int64_t lastFrameTime, double sleepMargin) {
    const int64_t frameTicks = static_cast<int64_t>(periods) * ticksPerRefresh;
    const int64_t sleepTarget = frameTicks - static_cast<int64_t>(static_cast<double>(ticks60Hz) * sleepMargin);
    const int64_t spinTarget = frameTicks - static_cast<int64_t>(static_cast<double>(ticks60Hz) * kSpinMargin);

    const int64_t elapsed = DDGetCounter() - lastFrameTime;
    PumpedSleep(TicksToMilliseconds(sleepTarget - elapsed, frequency));

    SpinUntil(lastFrameTime, spinTarget);

    DDWaitVBlank(context);
    int64_t ended = DDGetCounter();
    context->lastFrameTime = ended;

    int64_t* history = context->frameTimes;
    std::memmove(history + 1, history, sizeof(int64_t) * (DD_FRAME_HISTORY - 1));
    history[0] = ended;

    const int32_t oldest = DD_FRAME_HISTORY - 1;
    if (history[oldest] != 0) {
        const int64_t base = history[oldest];
        const int64_t span = history[0] - base;
        for (int32_t k = 0; k <= oldest; ++k) history[k] = base + (static_cast<int64_t>(oldest - k) * span) / oldest;
    }

    for (;;) {
        const int64_t start = DDGetCounter();
        if (history[oldest] == 0 || history[0] - history[oldest] > frequency / 2) break;
        PumpedSleep(TicksToMilliseconds(sleepTarget, frequency));
        SpinUntil(start, spinTarget);
        DDWaitVBlank(context);
        ended = DDGetCounter();
        context->lastFrameTime = ended;
        history[0] = ended;
    }
    return DDGetCounter();
}

__attribute__((noinline)) int32_t DDWaitVBlank(DDContext* context) {
    platform::WaitForVerticalBlank(context->directDraw, DDWAITVB_BLOCKBEGIN);
    return 1;
}
