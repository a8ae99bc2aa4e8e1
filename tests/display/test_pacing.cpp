// Frame pacing on the headless clock, which moves only when read, slept or waited on: the frame
// lengths from the refresh rate, the deadlines and sleep lengths of the wait, the history of frame
// ends with its smoothing and the 60-frames-per-second cap, and the frame step's queue.
#include <vector>

#include "engine/display/pacing.h"
#include "engine/render/draw_queue.h"
#include "tests/display/display_fixture.h"

using namespace display_test;
namespace headless = platform::headless;

namespace {

std::vector<int64_t> gPumpCounters;  // the counter at each pump, for the tests that watch the spin
void RecordPump() { gPumpCounters.push_back(headless::Counter()); }

struct PacingTest : public DisplayFixture {
    // The clock at `frequency` ticks per second, each read moving it one tick, the display at `rate`.
    void StartClock(int64_t frequency, uint32_t rate) {
        headless::SetCounterFrequency(frequency);
        headless::SetCounterStep(1);
        headless::SetRefreshRate(rate);
        headless::SetCounter(1'000'000);
        DDInitTimer(context.get());
        CreateDisplayObject(32);
    }
};

}  // namespace

struct StartCase {
    uint32_t rate;
    bool message;
    int64_t ticksPerRefresh;  // at 10,000,000 ticks per second
};

TEST_F(PacingTest, FirstFrameTakesTheRefreshRateWithinItsLimits) {
    const StartCase cases[] = {
        {75, false, 133333}, {60, false, 166666}, {59, true, 166666}, {0, true, 166666},
        {480, false, 20833}, {481, false, 166666}, {4294967295u, false, 166666},
    };
    StartClock(10'000'000, 60);
    for (const auto& c : cases) {
        headless::SetRefreshRate(c.rate);
        Boxes().clear();
        for (auto& entry : context->frameTimes) entry = 77;
        headless::SetCounter(5000);
        DDStartPacing(context.get());
        EXPECT_EQ(context->ticks60Hz, 166666) << c.rate;
        EXPECT_EQ(context->ticksPerRefresh, c.ticksPerRefresh) << c.rate;
        EXPECT_EQ(context->lastFrameTime, 5000) << c.rate;
        for (int64_t entry : context->frameTimes) EXPECT_EQ(entry, 0) << c.rate;
        if (c.message) {
            ASSERT_EQ(Boxes().size(), 1u) << c.rate;
            EXPECT_EQ(Boxes()[0].text, kTextRefreshRate);
            EXPECT_EQ(Boxes()[0].title, "");
        } else {
            EXPECT_TRUE(Boxes().empty()) << c.rate;
        }
    }
}

TEST_F(PacingTest, PacingStartsOnTheFirstFrameStepOnly) {
    headless::SetRefreshRate(0);
    BuildDisplay(32);
    EXPECT_EQ(DDRenderFrame(context.get(), 1), 1);
    EXPECT_EQ(testing_support::MessageTexts(), std::vector<std::string>{kTextRefreshRate});
    EXPECT_EQ(context->ticksPerRefresh, 10'000'000 / 60);
    EXPECT_NE(context->lastFrameTime, 0);
    EXPECT_EQ(DDRenderFrame(context.get(), 1), 1);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(headless::VerticalBlankWaits(), 2);
}

TEST_F(PacingTest, UnreadableDisplayModeShowsTheMessageAndDoesNotHoldTheFrame) {
    BuildDisplay(32);
    headless::SetCounter(50'000'000);  // five seconds into the run
    Faults().displayMode = true;
    DDStartPacing(context.get());
    EXPECT_EQ(context->lastFrameTime, 0);
    EXPECT_EQ(context->ticksPerRefresh, 10'000'000 / 60);
    EXPECT_EQ(testing_support::MessageTexts(), std::vector<std::string>{kTextRefreshRate});

    // The wait then measures from 0: it sleeps 1 ms, spins no further and meets one blank.
    context->lastFrameTime = DDWaitFrame(context.get(), 1, context->ticks60Hz, context->ticksPerRefresh,
                                         context->counterFrequency, 0, 0.25);
    EXPECT_EQ(headless::Sleeps(), std::vector<uint32_t>{1});
    EXPECT_EQ(headless::VerticalBlankWaits(), 1);
    EXPECT_NE(context->lastFrameTime, 0);
}

TEST_F(PacingTest, SleepIsClampedToOneThroughThirtyTwoAndTwelveAbove) {
    const std::pair<int32_t, int32_t> clamp[] = {{32, 32}, {33, 12}, {1, 1}, {0, 1}, {-1, 1}, {12, 12},
                                                 {31, 31}, {INT32_MAX, 12}, {INT32_MIN, 1}};
    for (auto [in, out] : clamp) EXPECT_EQ(DDClampSleep(in), out) << in;

    // Through the wait: with no margins and a refresh period of 1 ms, n periods leave n ms to sleep.
    StartClock(1'000'000, 60);
    const std::pair<int32_t, uint32_t> waits[] = {{32, 32}, {33, 12}, {5, 5}, {0, 1}, {-4, 1}};
    for (auto [periods, slept] : waits) {
        headless::Sleeps().clear();
        const int64_t now = headless::Counter();
        DDWaitFrame(context.get(), periods, 0, 1000, 1'000'000, now, 0.25);
        ASSERT_FALSE(headless::Sleeps().empty());
        EXPECT_EQ(headless::Sleeps()[0], slept) << periods;
        EXPECT_EQ(headless::Sleeps().size(), 1u) << periods;
    }
}

TEST_F(PacingTest, DeadlinesForTheNtscCounterAt60Hz) {
    StartClock(3'579'545, 60);
    DDStartPacing(context.get());
    ASSERT_EQ(context->ticks60Hz, 59659);
    ASSERT_EQ(context->ticksPerRefresh, 59659);

    // The sleep target M = 44,745: with 26,847 ticks gone, 17,898 remain (5.0001 ms); one tick
    // more gone leaves 4.9998 ms.
    for (auto [elapsed, slept] : {std::pair<int64_t, uint32_t>{26847, 5}, {26848, 4}, {0, 12}}) {
        headless::Sleeps().clear();
        const int64_t now = headless::Counter();
        DDWaitFrame(context.get(), 1, 59659, 59659, 3'579'545, now - elapsed, 0.25);
        ASSERT_FALSE(headless::Sleeps().empty());
        EXPECT_EQ(headless::Sleeps()[0], slept) << elapsed;
    }

    // The spin target B = 46,535: the spin's last pass reads the first count past it.
    gPumpCounters.clear();
    DDSetPumpHook(RecordPump);
    const int64_t last = headless::Counter();
    DDWaitFrame(context.get(), 1, 59659, 59659, 3'579'545, last, 0.25);
    ASSERT_FALSE(gPumpCounters.empty());
    EXPECT_EQ(gPumpCounters.back() - last, 46536);
}

TEST_F(PacingTest, HistoryIsLeftAloneUntilItHolds31FrameEnds) {
    StartClock(1'000'000, 60);
    DDStartPacing(context.get());
    std::vector<int64_t> ends;
    for (int32_t k = 0; k < 30; ++k) {
        headless::AdvanceCounter(30'000 + (k * 7919) % 5000);  // idle time of its own per frame
        DDWaitFrame(context.get(), 1, context->ticks60Hz, context->ticksPerRefresh, context->counterFrequency,
                    context->lastFrameTime, 0.25);
        ends.push_back(context->lastFrameTime);
        EXPECT_EQ(context->frameTimes[0], context->lastFrameTime);
    }
    for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(context->frameTimes[i], ends[29 - i]) << i;
    EXPECT_EQ(context->frameTimes[30], 0);
    EXPECT_EQ(headless::VerticalBlankWaits(), 30);  // one blank per frame: no cap pass

    // The 31st end fills the history: its entries are spaced evenly between newest and oldest.
    headless::AdvanceCounter(31'234);
    DDWaitFrame(context.get(), 1, context->ticks60Hz, context->ticksPerRefresh, context->counterFrequency,
                context->lastFrameTime, 0.25);
    const int64_t newest = context->lastFrameTime, oldest = ends[0];
    EXPECT_EQ(context->frameTimes[0], newest);
    EXPECT_EQ(context->frameTimes[30], oldest);
    const int64_t span = newest - oldest;
    ASSERT_GT(span, 500'000);
    for (int32_t k = 0; k <= 30; ++k) EXPECT_EQ(context->frameTimes[k], oldest + ((30 - k) * span) / 30) << k;
    EXPECT_EQ(headless::VerticalBlankWaits(), 31);
}

TEST_F(PacingTest, CapWaitsOneMoreBlankWhen30IntervalsSpanExactlyHalfASecond) {
    const int64_t f = 1'000'000;
    struct Outcome {
        int32_t blanks;
        std::vector<uint32_t> sleeps;
        int64_t newest, oldest, last;
    };
    // Every run starts from the same clock and history except for the entry that becomes the oldest.
    auto run = [&](int64_t oldestEntry) {
        DDRelease(context.get());
        headless::Reset();
        StartClock(f, 60);
        DDStartPacing(context.get());
        for (int32_t i = 0; i < 31; ++i) context->frameTimes[i] = 900'000 - i * 1000;
        context->frameTimes[29] = oldestEntry;
        headless::SetCounter(1'000'000);
        DDWaitFrame(context.get(), 1, context->ticks60Hz, context->ticksPerRefresh, f, 990'000, 0.25);
        return Outcome{headless::VerticalBlankWaits(), headless::Sleeps(), context->frameTimes[0],
                       context->frameTimes[30], context->lastFrameTime};
    };
    const Outcome probe = run(1);  // a span of nearly a second: no cap
    ASSERT_EQ(probe.blanks, 1);
    const int64_t end = probe.newest;

    const Outcome exact = run(end - f / 2);
    EXPECT_EQ(exact.blanks, 2);
    ASSERT_EQ(exact.sleeps.size(), 2u);
    EXPECT_EQ(exact.sleeps[1], 12u);  // M = 16,666 - 4,166 = 12,500 ticks: 12 ms
    EXPECT_EQ(exact.oldest, end - f / 2);
    EXPECT_GT(exact.newest, end);  // the newest entry moved on to the extra blank, unshifted
    EXPECT_EQ(exact.last, exact.newest);

    const Outcome longer = run(end - f / 2 - 1);
    EXPECT_EQ(longer.blanks, 1);
    EXPECT_EQ(longer.newest, end);
    EXPECT_EQ(longer.sleeps.size(), 1u);

    // Far shorter than half a second (a fast display): passes until the span is over it.
    const Outcome fast = run(end - 100'000);
    EXPECT_GT(fast.blanks, 2);
    EXPECT_GT(fast.newest - fast.oldest, f / 2);
}

TEST_F(PacingTest, QueuedDrawsRunInOrderBeforeTheConversionAndTheQueueEmpties) {
    BuildDisplay(32);
    DDSurface* work = &context->work;
    std::fill(work->alphaPixels, work->alphaPixels + 640 * 720, 0u);
    DDRect first{0, 0, 10, 10}, second{5, 5, 15, 15};
    ASSERT_EQ(DDQueueFill(work, 1, 0x00FF0000, &first, 256), 1);
    ASSERT_EQ(DDQueueFill(work, 1, 0x000000FF, &second, 256), 1);
    ASSERT_EQ(context->commandCount, 2);
    ASSERT_EQ(work->alphaPixels[7 * 640 + 7], 0u);  // nothing drawn before the frame step

    EXPECT_EQ(DDRenderFrame(context.get(), 1), 1);
    EXPECT_EQ(context->commandCount, 0);
    const uint32_t firstOnly = work->alphaPixels[2 * 640 + 2];
    const uint32_t secondOnly = work->alphaPixels[12 * 640 + 12];
    EXPECT_NE(firstOnly, secondOnly);
    EXPECT_EQ(work->alphaPixels[7 * 640 + 7], secondOnly);  // the later fill lies on top
    const auto* back = static_cast<const uint32_t*>(context->back.lockedPixels);
    ASSERT_NE(back, nullptr);  // the conversion leaves the back surface locked for the present
    for (int32_t at : {2 * 640 + 2, 7 * 640 + 7, 12 * 640 + 12, 20 * 640 + 20}) EXPECT_EQ(back[at], work->alphaPixels[at]);
}
