#include "source/fx/ModulatedUnitStorage.h"

#include <gtest/gtest.h>

using namespace ModulatedUnitStorage;

TEST(ModulatedUnitStorage, RightChannelSlicesAre23Longer)
{
    EXPECT_EQ(combLength(0, 0), 1116);
    EXPECT_EQ(combLength(7, 1), 1617 + 23);
    EXPECT_EQ(allpassLength(0, 1), 556 + 23);
    EXPECT_EQ(allpassLength(3, 0), 225);
    // Both channels' slices laid end to end fill the engine's storage.
    EXPECT_EQ(channelLength(0), 11024 + 1563);
    EXPECT_EQ(channelLength(1), channelLength(0) + 12 * 23);
}
