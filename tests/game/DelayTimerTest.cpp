#include "source/game/engine/DelayTimer.h"

#include <gtest/gtest.h>

#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::DelayTimer;

struct DelayCase {
    int64_t duration;
    int64_t after;
    bool running;
};

TEST(DelayTimerTest, RunsStrictlyLessThanItsDurationAfterStart)
{
    const DelayCase cases[] = {
        {600, 0, true}, {600, 599, true}, {600, 600, false}, {600, 5000, false}, {0, 0, false}, {1, 0, true},
    };
    for (const DelayCase& row : cases) {
        gametest::TestWallClock clock(5'000'000);
        DelayTimer timer;
        timer.setDuration(row.duration);
        timer.start();
        clock.advance(row.after);
        EXPECT_EQ(timer.isRunning(), row.running) << row.duration << " ms timer after " << row.after;
        EXPECT_EQ(timer.elapsed, row.after);
    }
}

TEST(DelayTimerTest, NeverStartedIsNotRunningOnTheSystemClock)
{
    DelayTimer timer;
    EXPECT_EQ(timer.startTime, 0);
    EXPECT_EQ(timer.duration, 0);
    timer.setDuration(600);
    EXPECT_FALSE(timer.isRunning());
    // Milliseconds since 1970: far beyond any duration the screens use.
    EXPECT_GT(timer.elapsed, int64_t(1'500'000'000'000));
}

TEST(DelayTimerTest, StartingAgainRestartsAndAClockStepShortensTheRun)
{
    gametest::TestWallClock clock(10'000);
    DelayTimer timer;
    timer.setDuration(600);
    timer.start();
    clock.advance(500);
    timer.start();
    clock.advance(500);
    EXPECT_TRUE(timer.isRunning());
    // The system clock set forward during a run.
    clock.advance(60'000);
    EXPECT_FALSE(timer.isRunning());
}

}  // namespace
