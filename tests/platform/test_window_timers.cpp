// Window timers and titles: a timer's message comes once it is due on the counter, never twice
// in the queue, and not after the timer is stopped or its window gone; a title reads back as set.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

constexpr int64_t kMillisecond = 10'000;  // the headless counter's frequency is 10 MHz

int32_t QueuedTimers() {
    int32_t count = 0;
    for (const platform::Message& message : platform::headless::PendingMessages()) count += message.message == WM_TIMER;
    return count;
}

intptr_t Quiet(platform::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

class WindowTimerTest : public ::testing::Test {
protected:
    platform::Window* window = nullptr;
    void SetUp() override {
        platform::headless::Reset();
        platform::RegisterWindowClass("timer test", 0, Quiet);
        window = platform::CreateWindow(0, "timer test", "before", 0, 0, 0, 10, 10);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        platform::DestroyWindow(window);
        platform::headless::PendingMessages().clear();
    }
    // Looks at the queue the way the message loop does, leaving what it finds.
    void Look() {
        platform::Message message;
        if (platform::PeekMessage(&message)) platform::headless::PendingMessages().push_front(message);
    }
};

TEST_F(WindowTimerTest, ATimerPostsWhenDueAndOnceWhileItsMessageWaits) {
    ASSERT_TRUE(platform::SetTimer(window, 250));
    platform::headless::AdvanceCounter(200 * kMillisecond);
    Look();
    EXPECT_EQ(QueuedTimers(), 0);
    platform::headless::AdvanceCounter(60 * kMillisecond);
    Look();
    EXPECT_EQ(QueuedTimers(), 1);
    platform::headless::AdvanceCounter(1000 * kMillisecond);  // held up for four periods
    Look();
    EXPECT_EQ(QueuedTimers(), 1);
    platform::headless::PendingMessages().clear();
    platform::headless::AdvanceCounter(260 * kMillisecond);
    Look();
    EXPECT_EQ(QueuedTimers(), 1);
    EXPECT_EQ(platform::headless::PendingMessages().front().window, window);
}

TEST_F(WindowTimerTest, AStoppedTimerOrAGoneWindowPostsNothing) {
    ASSERT_TRUE(platform::SetTimer(window, 10));
    EXPECT_TRUE(platform::KillTimer(window));
    EXPECT_FALSE(platform::KillTimer(window));
    platform::headless::AdvanceCounter(100 * kMillisecond);
    Look();
    EXPECT_EQ(QueuedTimers(), 0);
    ASSERT_TRUE(platform::SetTimer(window, 10));
    platform::DestroyWindow(window);
    EXPECT_FALSE(platform::SetTimer(window, 10));
    platform::headless::AdvanceCounter(100 * kMillisecond);
    Look();
    EXPECT_EQ(QueuedTimers(), 0);
}

TEST_F(WindowTimerTest, GetMessageWithOnlyATimerPendingStillEnds) {
    // Headless: nothing else can arrive, so the loop's wait returns rather than spinning.
    ASSERT_TRUE(platform::SetTimer(window, 1000));
    platform::Message message;
    EXPECT_EQ(platform::GetMessage(&message, window), -1);
    platform::headless::AdvanceCounter(1000 * kMillisecond);
    EXPECT_EQ(platform::GetMessage(&message, window), 1);
    EXPECT_EQ(message.message, WM_TIMER);
}

TEST_F(WindowTimerTest, ATitleReadsBackAsSetUntilTheWindowGoes) {
    EXPECT_EQ(platform::GetWindowTitle(window), "before");
    EXPECT_TRUE(platform::SetWindowTitle(window, "Kamorin - Moves: 3"));
    EXPECT_EQ(platform::GetWindowTitle(window), "Kamorin - Moves: 3");
    EXPECT_FALSE(platform::SetWindowTitle(window, nullptr));
    platform::DestroyWindow(window);
    EXPECT_FALSE(platform::SetWindowTitle(window, "after"));
    EXPECT_EQ(platform::GetWindowTitle(window), "");
}

}  // namespace
