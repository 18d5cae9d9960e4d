// The pattern strip's pastes and clears while the audio thread plays the pattern: the render
// never reads a list being changed or an event being freed (thread and address sanitizers), and
// afterwards the notes played are the list's.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "editor/arp/ArpDisplayFixtures.h"
#include "source/editor/arp/CArpPatternControl.h"

namespace arppatterncontrolthreadtest {

class ArpStripBesideRender : public arpdisplaytest::ArpDisplayInWindow {
public:
    void choose(Merra::CArpPatternControl& strip, int32_t tag)
    {
        Merra::CMenuItem item("x");
        item.setTag(tag);
        strip.onMenuSelect(&item);
    }
};

TEST_F(ArpStripBesideRender, PastesRaceWithNothingAndThePatternPlaysAsListed)
{
    auto* strip = new Merra::CArpPatternControl("center.arp.display.pattern_control", frame.get(), &core(), 0, display);
    panel->addView(strip);
    Merra::clearArpPatternClipboard();
    arpdisplaytest::routeOscillatorThroughArp(core());
    setParameter(Merra::CPatternArpDisplay::kParamPatternLength, 8);
    const int32_t notes[] = {0, 2, 4, 5};
    for (int32_t step = 0; step < 4; ++step)
        add({float(step), 1, notes[step], 0});
    choose(*strip, Merra::CArpPatternControl::kTagCopyFirstHalf);
    engine.dispatcher().noteOn(60, 0.8f, 0, 0);

    std::atomic<bool> done{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio([&] {
        while (!done.load() || blocks.load() < 16 || sequence().hasPostedEdit()) {
            arpdisplaytest::renderGeneratorStarts(core(), 32);
            ++blocks;
        }
    });
    for (int32_t round = 0; round < 60; ++round) {
        choose(*strip, Merra::CArpPatternControl::kTagPasteSecondHalf);
        choose(*strip, Merra::CArpPatternControl::kTagPasteFirstHalf);
        if (round % 10 == 9) {
            choose(*strip, Merra::CArpPatternControl::kTagClear);
            choose(*strip, Merra::CArpPatternControl::kTagPaste);
        }
    }
    choose(*strip, Merra::CArpPatternControl::kTagPasteSecondHalf);
    choose(*strip, Merra::CArpPatternControl::kTagPasteFirstHalf);
    done = true;
    audio.join();
    EXPECT_GE(blocks.load(), 16);

    // Both halves hold the copied four, in the list's order.
    std::vector<int32_t> listed;
    {
        Core::Threads::ScopedLock guard(core().getProcessingLock());
        const auto& list = sequence().getEvents(0);
        for (size_t i = 0; i < list.size(); ++i) {
            listed.push_back(list[i]->note);
            // The list's own order: by note, then position.
            if (i > 0) {
                EXPECT_LE(std::make_pair(list[i - 1]->note, list[i - 1]->ppq), std::make_pair(list[i]->note, list[i]->ppq));
            }
        }
    }
    std::vector<int32_t> expected = {0, 2, 4, 5, 0, 2, 4, 5};
    std::vector<int32_t> sortedListed = listed;
    std::sort(sortedListed.begin(), sortedListed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedListed, expected);

    // One round of eight steps plays each listed note once.
    std::vector<int32_t> keys = arpdisplaytest::renderGeneratorStarts(core(), int64_t(3 * 8 * 5512.5));
    engine.dispatcher().noteOff(60, 0, 0);
    ASSERT_GE(keys.size(), 16u);
    // The second round: the first may still hold the restart the last edit asked for.
    keys = std::vector<int32_t>(keys.begin() + 8, keys.begin() + 16);
    for (int32_t& key : keys)
        key -= 60;
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, expected);
    Merra::clearArpPatternClipboard();
}

}  // namespace arppatterncontrolthreadtest
