#include "platform/os/OsTimer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Ticks {
    std::vector<uint32_t> ids;
    uint32_t killOnTick = 0;  // a timer to kill from inside the procedure
};

void record(void* context, uint32_t timerId, uint32_t)
{
    auto* ticks = static_cast<Ticks*>(context);
    ticks->ids.push_back(timerId);
    if (ticks->killOnTick)
        os::killTimer(ticks->killOnTick);
}

}  // namespace

TEST(OsTimer, TicksArriveOnlyOnTheThreadThatStartedTheTimer)
{
    Ticks ticks;
    const uint32_t timer = os::setTimer(50, &record, &ticks);
    ASSERT_NE(timer, 0u);
    int deliveredElsewhere = -1;
    std::thread other([&] { deliveredElsewhere = os::dispatchTimersNow(); });
    other.join();
    EXPECT_EQ(deliveredElsewhere, 0);
    EXPECT_TRUE(ticks.ids.empty());
    EXPECT_EQ(os::dispatchTimersNow(), 1);
    EXPECT_EQ(ticks.ids, std::vector<uint32_t>{timer});
    EXPECT_TRUE(os::killTimer(timer));
}

TEST(OsTimer, OnlyDueTimersRunInTheMessageLoopStep)
{
    Ticks ticks;
    const uint32_t timer = os::setTimer(60000, &record, &ticks);
    EXPECT_EQ(os::dispatchTimers(), 0) << "a minute has not passed";
    EXPECT_TRUE(ticks.ids.empty());
    os::killTimer(timer);
}

TEST(OsTimer, KilledTimerGetsNoFurtherTick)
{
    Ticks first, second;
    const uint32_t a = os::setTimer(50, &record, &first);
    const uint32_t b = os::setTimer(50, &record, &second);
    EXPECT_NE(a, b);
    // Whichever runs first kills the other before its turn in the same dispatch.
    first.killOnTick = b;
    second.killOnTick = a;
    EXPECT_EQ(os::dispatchTimersNow(), 1);
    EXPECT_EQ(first.ids.size() + second.ids.size(), 1u);
    EXPECT_EQ(os::timerInterval(a) + os::timerInterval(b), 50u);
    EXPECT_FALSE(os::killTimer(a) && os::killTimer(b));
    EXPECT_EQ(os::timerInterval(a) + os::timerInterval(b), 0u);
}

TEST(OsTimer, IntervalsBelowTenMillisecondsAreRaised)
{
    Ticks ticks;
    const uint32_t timer = os::setTimer(0, &record, &ticks);
    EXPECT_EQ(os::timerInterval(timer), 10u);
    os::killTimer(timer);
    EXPECT_EQ(os::setTimer(50, nullptr, nullptr), 0u);
}
