#include "platform/os/OsProcessClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(OsProcessClock, CountsMillisecondsFromTheProcessStart)
{
    const uint32_t first = os::processClockMs();
    // A test process is young: far less than an hour since its start.
    EXPECT_LT(first, 3600u * 1000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    const uint32_t second = os::processClockMs();
    EXPECT_GE(second - first, 3u);  // one millisecond of slack for the rounding
    EXPECT_LT(second - first, 1000u);
}
