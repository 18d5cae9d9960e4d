#include "CORE/Ticks.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Ticks, SinceAFreshStoreIsNearZero)
{
    uint64_t slot = 0;
    uint64_t* address = Core::store_tick_count(slot);
    EXPECT_EQ(address, &slot);
    EXPECT_LE(Core::ticks_since(slot), 5u);
}

TEST(Ticks, SlotHoldsTheTickZeroExtendedAndCountsForward)
{
    uint64_t slot = 0;
    const uint64_t stored = Core::read_tick_count(slot);
    EXPECT_EQ(stored, slot);
    EXPECT_LE(stored, 0xFFFFFFFFu);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_GE(Core::ticks_since(slot), 2u);  // one tick of slack for the millisecond rounding
}

TEST(Ticks, SlotFromAfterAWrapGivesAVeryLargeDifference)
{
    // A slot stored just before a wrap reads back as the 64-bit difference, not a small one.
    const uint64_t slot = 0xFFFFFFFFu + uint64_t{1};
    EXPECT_GT(Core::ticks_since(slot), uint64_t{0xFFFFFFFF00000000});
}
