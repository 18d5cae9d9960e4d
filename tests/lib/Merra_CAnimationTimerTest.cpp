// The animation timer's progress against a stepped tick: plain, delayed, looping and finished.
#include "lib/Merra_CAnimationTimer.h"

#include <gtest/gtest.h>

#include "CORE/TickCount.h"
#include "support/FakeGuiTick.h"

using Merra::CAnimationTimer;

namespace {

// The timer reads its time through the installed source, so each test starts at tick 5000 and
// moves only when it says so. TearDown replaces the source again, so the fake reader does not stay
// installed for later tests.
class CAnimationTimerTest : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::fakeTick = 5000;
        Merra::installTickCountSource(&guitest::readFakeTick);
    }
    void TearDown() override { Merra::installTickCountSource(nullptr); }
    // The time is absolute, counted from started, so two calls do not add up: at(timer, 100) and
    // then at(timer, 120) are 20 ms apart. On a looping timer the getProgress call can itself
    // restart the run, so the order of calls matters.
    float at(CAnimationTimer& timer, uint32_t msSinceStart)
    {
        guitest::fakeTick = started + msSinceStart;
        return timer.getProgress();
    }
    uint32_t started = 5000;
};

TEST_F(CAnimationTimerTest, ProgressRunsOverTheDurationAfterTheDelay)
{
    const struct {
        const char* name;
        int32_t delay;
        uint32_t ms;
        float progress;
        bool finished;
    } rows[] = {
        {"start", 0, 0, 0.0f, false},
        {"half way", 0, 50, 0.5f, false},
        {"the end", 0, 100, 1.0f, false},
        {"past the end", 0, 150, 1.0f, true},
        {"within the delay", 20, 10, 0.0f, false},
        {"the delay just passed", 20, 20, 0.0f, false},
        {"half way after the delay", 20, 70, 0.5f, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The row before moved the tick forward; it has to be back at 5000 before start() takes it
        // as the beginning.
        guitest::fakeTick = started;
        CAnimationTimer timer;
        timer.delay = row.delay;
        EXPECT_EQ(timer.start(), started);
        EXPECT_FALSE(timer.isFinished());
        EXPECT_FLOAT_EQ(at(timer, row.ms), row.progress);
        EXPECT_EQ(timer.isFinished(), row.finished);
    }
}

TEST_F(CAnimationTimerTest, ALoopRestartsPastTheEndAndFinishEndsAtOnce)
{
    CAnimationTimer timer;
    timer.loop = true;
    timer.start();
    EXPECT_FLOAT_EQ(at(timer, 100), 1.0f);  // at the end, not past it: no restart
    EXPECT_FLOAT_EQ(at(timer, 120), 1.0f);  // past it: this call still reports the end...
    // 30 ms into the second run of 100 ms: (150 - 120) / 100 = 0.3.
    EXPECT_FLOAT_EQ(at(timer, 150), 0.3f);  // ...and the animation began again at 120
    EXPECT_FALSE(timer.isFinished());

    CAnimationTimer copy;
    copy.assign(timer);
    EXPECT_TRUE(copy.loop);
    EXPECT_EQ(copy.start_, timer.start_);

    CAnimationTimer once;
    once.start();
    once.finish();
    EXPECT_TRUE(once.isFinished());
    once.init();
    // init() brings back the defaults, a duration of 100 and a start of 0, and not just the
    // running state.
    EXPECT_EQ(once.duration, 100);
    EXPECT_EQ(once.start_, 0);
}

}  // namespace
