#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/vst3/OutgoingMidiQueue.h"

namespace {

Ostra::MidiRecord tagged(int32_t writer, int32_t sequence)
{
    Ostra::MidiRecord record;
    record.frameOffset = sequence;
    record.channel = static_cast<uint8_t>(writer);
    return record;
}

TEST(OutgoingMidiQueueTest, RecordsComeOutInOrderRoundAfterRound)
{
    OutgoingMidiQueue queue;
    Ostra::MidiRecord record;
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_FALSE(queue.pop(record));
    int32_t next = 0;
    // More records than the capacity, in batches that do not divide it: the cells wrap around.
    for (int round = 0; round < 7; ++round) {
        const int32_t batch = 1000 + 37 * round;
        for (int32_t i = 0; i < batch; ++i)
            ASSERT_TRUE(queue.push(tagged(0, next + i)));
        for (int32_t i = 0; i < batch; ++i) {
            ASSERT_TRUE(queue.pop(record));
            ASSERT_EQ(record.frameOffset, next + i);
        }
        next += batch;
        EXPECT_TRUE(queue.isEmpty());
    }
}

TEST(OutgoingMidiQueueTest, AFullQueueRefusesUntilDrained)
{
    OutgoingMidiQueue queue;
    for (size_t i = 0; i < OutgoingMidiQueue::kCapacity; ++i)
        ASSERT_TRUE(queue.push(tagged(0, int32_t(i))));
    EXPECT_FALSE(queue.push(tagged(0, -1)));
    Ostra::MidiRecord record;
    ASSERT_TRUE(queue.pop(record));
    EXPECT_EQ(record.frameOffset, 0);
    EXPECT_TRUE(queue.push(tagged(0, 9999)));
    EXPECT_FALSE(queue.push(tagged(0, -1)));
}

// Two writers (the audio thread's core and the editor) and one reader: nothing is lost or
// doubled, and each writer's records keep their order.
TEST(OutgoingMidiQueueTest, TwoWritersAndAReaderNeverLoseOrReorderARecord)
{
    constexpr int32_t kPerWriter = 20000;
    OutgoingMidiQueue queue;
    auto write = [&queue](int32_t writer) {
        for (int32_t i = 0; i < kPerWriter; ++i)
            while (!queue.push(tagged(writer, i)))
                std::this_thread::yield();
    };
    std::thread first(write, 1);
    std::thread second(write, 2);
    // Everything is drained before anything is judged, so that the writers always finish.
    std::vector<int32_t> expected = {0, 0, 0};
    int32_t received = 0;
    int32_t misplaced = 0;
    Ostra::MidiRecord record;
    while (received < 2 * kPerWriter) {
        if (!queue.pop(record)) {
            std::this_thread::yield();
            continue;
        }
        ++received;
        if ((record.channel != 1 && record.channel != 2) || record.frameOffset != expected[record.channel]) {
            ++misplaced;
            continue;
        }
        ++expected[record.channel];
    }
    first.join();
    second.join();
    EXPECT_EQ(misplaced, 0);
    EXPECT_FALSE(queue.pop(record));
    EXPECT_EQ(expected[1], kPerWriter);
    EXPECT_EQ(expected[2], kPerWriter);
}

}  // namespace
