#include "source/engine/arpeggiator/CPatternArpeggiator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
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

}  // namespace
