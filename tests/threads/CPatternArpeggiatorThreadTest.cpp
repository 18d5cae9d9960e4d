#include "source/engine/arpeggiator/CPatternArpeggiator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "support/SideThreadRounds.h"
#include "support/engine/PatternArpeggiatorRig.h"

using enginetest::PatternArpeggiatorRig;

namespace {

constexpr int32_t kEnabledParam = 9;
constexpr int32_t kPatternLengthParam = 3;

// The editor removes a module, which copies the next arpeggiator into this one, while this one
// plays on the audio thread: the copy lands between two blocks, nothing races (thread
// sanitizer), and afterwards the arpeggiator holds what the source holds.
TEST(CPatternArpeggiatorThreads, ACopyLandsBetweenBlocksWhileTheArpeggiatorPlays)
{
    PatternArpeggiatorRig source(1);
    source.setPlain(kEnabledParam, 1.0f);
    source.setPlain(kPatternLengthParam, 12.0f);
    for (int32_t step = 0; step < 12; ++step)
        source.arp->getPattern().addEvent(step % 2, step, 0.5, step % 5, 0.8f);
    source.arp->presetName() = "Copied";

    PatternArpeggiatorRig target(0);
    target.setPlain(kEnabledParam, 1.0f);
    target.arp->getPattern().addEvent(0, 0.0, 1.0, 7, 1.0f);
    target.press(60);
    target.press(64);

    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int32_t n = 0; n < 200; ++n)
            target.arp->copyFrom(source.arp.get());
        done = true;
    });
    int32_t blocks = 0;
    while (!done.load() || blocks < 8) {
        target.run(64);
        ++blocks;
    }
    editor.join();

    EXPECT_EQ(target.arp->presetName(), "Copied");
    EXPECT_EQ(target.arp->getPattern().getEvents(0).size(), source.arp->getPattern().getEvents(0).size());
    EXPECT_EQ(target.arp->getPattern().getEvents(1).size(), source.arp->getPattern().getEvents(1).size());
    EXPECT_EQ(target.arp->getPatternLength(), source.arp->getPatternLength());
    for (int32_t i = 0; i < kNumArpParams; ++i)
        EXPECT_NEAR(target.arp->getParamValues()[i], source.arp->getParamValues()[i], 1e-6) << "parameter " << i;
}

// A save reads the events of the step grid while the editor adds events and clears the pattern
// (freeing its events) and the arpeggiator plays: the save reads no freed event (address
// sanitizer) and races with nothing (thread sanitizer), and every saved step holds an event the
// editor made or none.
TEST(CPatternArpeggiatorThreads, ASaveBesideEditsReadsOnlyLiveEvents)
{
    PatternArpeggiatorRig rig(0);
    rig.setPlain(kEnabledParam, 1.0f);
    rig.setPlain(kPatternLengthParam, 16.0f);
    rig.press(60);
    std::atomic<bool> done{false};
    std::atomic<int32_t> saves{0};
    std::thread editor([&] {
        for (int32_t n = 0; testsupport::roundsGoOnBeside(n, 3000, saves); ++n) {
            rig.arp->getPattern().addEvent(0, n % 16, 0.5, 3, 0.5f);
            if (n % 40 == 39)
                rig.arp->getPattern().clearEvents(0);
        }
        done = true;
    });
    std::thread audio([&] {
        while (!done.load())
            rig.run(64);
    });
    // The step records of the chunk: a used flag, then note, octave, velocity and length.
    constexpr size_t kHead = 96;
    constexpr size_t kRecord = 20;
    int32_t strangers = 0;
    while (!done.load()) {
        const std::vector<uint8_t> saved = rig.arp->writePresetData();
        ASSERT_GT(saved.size(), kHead + 16 * kRecord);
        for (size_t step = 0; step < 16; ++step) {
            int32_t used = 0;
            float velocity = 0.0f;
            std::memcpy(&used, saved.data() + kHead + step * kRecord, 4);
            std::memcpy(&velocity, saved.data() + kHead + step * kRecord + 12, 4);
            strangers += used == 0 || velocity == 0.5f ? 0 : 1;
        }
        ++saves;
    }
    editor.join();
    audio.join();
    EXPECT_GT(saves.load(), 0);
    EXPECT_EQ(strangers, 0);
}

}  // namespace
