// The next/previous-preset steps on their way to the GUI thread: counted, delivered at the next
// pump of the loop once per step, never after a revoke, and nothing made without a window
// system.
#include "source/editor/PresetStepPoster.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "support/AllocationCounter.h"

TEST(PresetStepPoster, StepsArriveAtTheNextPumpOnceEachAndNeverAfterARevoke)
{
    // The default again: made on first use, which a post must not be.
    gui::installWindowSystem(nullptr);
    std::vector<PresetStepPoster::Step> heard;
    PresetStepPoster poster([&heard](PresetStepPoster::Step step) { heard.push_back(step); });
    poster.post(PresetStepPoster::kNext);
    EXPECT_EQ(gui::existingWindowSystem(), nullptr) << "a post opens no display";
    EXPECT_EQ(poster.pending(PresetStepPoster::kNext), 0) << "nobody could hear it: dropped";

    auto owned = std::make_unique<gui::FakeWindowSystem>();
    gui::FakeWindowSystem* system = owned.get();
    gui::installWindowSystem(std::move(owned));
    poster.post(PresetStepPoster::kNext);
    poster.post(PresetStepPoster::kPrevious);
    poster.post(PresetStepPoster::kNext);
    EXPECT_TRUE(heard.empty()) << "posted, not delivered";
    EXPECT_EQ(poster.pending(PresetStepPoster::kNext), 2);
    system->pump();
    EXPECT_EQ(heard, (std::vector<PresetStepPoster::Step>{PresetStepPoster::kNext, PresetStepPoster::kNext,
                                                          PresetStepPoster::kPrevious}));
    EXPECT_EQ(poster.pending(PresetStepPoster::kNext), 0);
    system->pump();
    EXPECT_EQ(heard.size(), 3u) << "each step once";

    long allocations = 0;
    {
        // What a MIDI controller on the audio thread does: no memory taken.
        testsupport::AllocationCounter counter;
        poster.post(PresetStepPoster::kPrevious);
        poster.post(PresetStepPoster::kPrevious);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    system->pump();
    EXPECT_EQ(heard.size(), 5u) << "a step after a delivery posts again";

    poster.post(PresetStepPoster::kNext);
    poster.revoke();
    system->pump();
    EXPECT_EQ(heard.size(), 5u) << "revoked: nothing more";
    gui::installWindowSystem(nullptr);
}
