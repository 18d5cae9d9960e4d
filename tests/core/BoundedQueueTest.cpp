#include "CORE/BoundedQueue.h"

#include <gtest/gtest.h>

namespace {

// The ring in turn empty, partly filled, full and drained, with the consumer's look beside every
// pop: it sees an item exactly when the pop finds one, also after the counters have wrapped.
TEST(BoundedQueue, TheConsumersLookSeesAnItemExactlyWhenPopFindsOne)
{
    Core::BoundedQueue<int, 4> queue;
    int item = -1;
    EXPECT_FALSE(queue.hasItem());
    EXPECT_FALSE(queue.pop(item));

    int next = 0;
    int expected = 0;
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(queue.push(next++));
        EXPECT_FALSE(queue.push(99)) << "a full ring takes nothing more";
        for (int k = 0; k < 4; ++k) {
            ASSERT_TRUE(queue.hasItem());
            ASSERT_TRUE(queue.pop(item));
            EXPECT_EQ(item, expected++);
        }
        EXPECT_FALSE(queue.hasItem());
        EXPECT_FALSE(queue.pop(item));
    }
    ASSERT_TRUE(queue.push(7));
    EXPECT_TRUE(queue.hasItem());
    ASSERT_TRUE(queue.pop(item));
    EXPECT_EQ(item, 7);
    EXPECT_FALSE(queue.hasItem());
}

}  // namespace
