#include "CORE/TickCount.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/os/OsThread.h"

namespace {

uint32_t fixedTick() { return 0xFFFFFFF0u; }

}  // namespace

TEST(TickCount, FollowsTheSystemTick)
{
    const uint32_t before = os::tickCount();
    const uint32_t tick = Merra::getTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const uint32_t later = Merra::getTickCount();
    EXPECT_LE(uint32_t(tick - before), 2u);
    EXPECT_GE(uint32_t(later - tick), 2u);  // one tick of slack for the millisecond rounding
}

TEST(TickCount, AnInstalledSourceReplacesTheTickUntilRemoved)
{
    Merra::installTickCountSource(&fixedTick);
    EXPECT_EQ(Merra::getTickCount(), 0xFFFFFFF0u);
    Merra::installTickCountSource(nullptr);
    EXPECT_LE(uint32_t(Merra::getTickCount() - os::tickCount()) + 1u, 2u);
}
