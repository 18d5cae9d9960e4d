// The pattern display's shift and transpose and the pattern strip's pastes and clears while the
// host renders at its block pace: none of them holds the processing lock, so no block finds the
// engine held and fades, the audio thread waits for no lock and allocates nothing, and the
// arpeggiator plays every command from the next block.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <thread>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "editor/arp/ArpDisplayFixtures.h"
#include "framework/CKeyCode.h"
#include "source/editor/arp/CArpPatternControl.h"
#include "support/engine/RenderStallWatch.h"
#include "support/AllocationCounter.h"
#include "support/engine/HostTrafficRig.h"
#include "support/locks/CountingLock.h"

namespace arppatterncommandsthreadtest {

constexpr int32_t kBlock = 256;
constexpr int32_t kBlocksPerSecond = 44100 / kBlock;
constexpr int32_t kCountedBlocks = 2 * kBlocksPerSecond;

struct RenderMeasures {
    int32_t blocks = 0;
    int32_t fadedBlocks = 0;
    // Blocks after a stall of this thread, and faded blocks no hold taken while the host looked
    // stopped explains.
    int32_t lateBlocks = 0;
    int32_t unexplainedFades = 0;
    int64_t lockWaits = -1;
    int64_t holdsElsewhere = -1;
    long allocations = -1;
};

class ArpCommandsBesideTheRender : public arpdisplaytest::ArpDisplayInWindow {
public:
    void SetUp() override
    {
        ArpDisplayInWindow::SetUp();
        core().setSampleRate(44100.0);
        core().setBlockSize(kBlock);
        strip = new Merra::CArpPatternControl("center.arp.display.pattern_control", frame.get(), &core(), 0, display);
        panel->addView(strip);
    }
    void choose(int32_t tag)
    {
        Merra::CMenuItem item("x");
        item.setTag(tag);
        strip->onMenuSelect(&item);
    }
    void press(uint8_t virtualKey)
    {
        Merra::CKeyCode key;
        key.virtualKey = virtualKey;
        display->onKeyDown(key);
    }
    // The audio thread: the host's blocks at its pace (it sleeps between them), a few uncounted
    // first so that the engine sees the host rendering.
    void renderAtBlockPace(RenderMeasures& m, std::atomic<bool>& counting)
    {
        using Clock = std::chrono::steady_clock;
        const auto blockTime = std::chrono::microseconds(1000000 * kBlock / 44100);
        for (int32_t b = 0; b < 8; ++b)
            host.render(core());
        const testsupport::LockWaitCounter waits;
        const testsupport::LockTakeCounter holds(core().getProcessingLock());
        {
            testsupport::AllocationCounter allocations(testsupport::AllocationCounter::Threads::kThisOne);
            testsupport::RenderStallWatch stalls;
            counting = true;
            auto due = Clock::now();
            for (int32_t b = 0; b < kCountedBlocks; ++b) {
                std::this_thread::sleep_until(due);
                due += blockTime;
                stalls.blockStarts();
                const uint64_t before = *core().getSubBlockCounter();
                host.render(core());
                stalls.blockEnded(*core().getSubBlockCounter() == before);
            }
            m.allocations = allocations.count();
            m.blocks = stalls.blocks();
            m.fadedBlocks = stalls.fadedBlocks();
            m.lateBlocks = stalls.lateBlocks();
            m.unexplainedFades = stalls.unexplainedFades();
        }
        m.holdsElsewhere = holds.count();
        m.lockWaits = waits.count();
    }
    // The render on its own thread while this one, the GUI thread, runs its pass until it ends.
    // The passes start once the counters run: before the host's first block the engine rightly
    // lets the GUI take it, and a take begun then would be met uncounted by a counted block.
    template <typename GuiPass>
    void renderBeside(RenderMeasures& m, GuiPass pass)
    {
        std::atomic<bool> counting{false};
        std::atomic<bool> rendered{false};
        std::thread audio([&] {
            renderAtBlockPace(m, counting);
            rendered = true;
        });
        while (!counting.load() && !rendered.load())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        while (!rendered.load())
            pass();
        audio.join();
    }
    void expectUndisturbed(const RenderMeasures& m, const char* holder)
    {
        EXPECT_EQ(m.blocks, kCountedBlocks);
        if (m.lateBlocks == 0)
            EXPECT_EQ(m.holdsElsewhere, 0) << holder << " held the engine while the host rendered";
        else
            std::cout << m.lateBlocks << " blocks came late after a stall of the audio thread, " << m.holdsElsewhere
                      << " holds by " << holder << "\n";
        EXPECT_EQ(m.unexplainedFades, 0) << "blocks that found the engine held by " << holder;
        EXPECT_EQ(m.lockWaits, 0) << "lock waits on the audio thread";
        EXPECT_EQ(m.allocations, 0) << "operator new on the audio thread";
    }
    // Each pattern's events as the arpeggiator holds them are the display's copies: the same
    // ids at the same places with the same notes.
    void expectThePatternIsTheDisplays()
    {
        display->followSequence();
        const std::vector<ArpPatternEvent*>& shown = *display->shownList();
        const CArpSequence::EventList& held = sequence().getEvents(0);
        ASSERT_EQ(held.size(), shown.size());
        for (size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(held[i]->id, shown[i]->id) << i;
            EXPECT_EQ(held[i]->ppq, shown[i]->ppq) << i;
            EXPECT_EQ(held[i]->note, shown[i]->note) << i;
        }
    }

    enginetest::TrafficBlocks host{kBlock};
    Merra::CArpPatternControl* strip = nullptr;
};

TEST_F(ArpCommandsBesideTheRender, ShiftTransposePasteAndClearNeverMakeABlockFindTheEngineHeld)
{
    arpdisplaytest::routeOscillatorThroughArp(core());
    ASSERT_FALSE(HasFatalFailure());
    setParameter(Merra::CPatternArpDisplay::kParamPatternLength, 8);
    for (int32_t step = 0; step < 8; step += 2)
        add({float(step), 1, step % 5, 0});
    display->refresh();
    choose(Merra::CArpPatternControl::kTagCopyFirstHalf);
    engine.dispatcher().noteOn(60, 0.8f, 0, 0);

    // Left, right, up: a pass moves the pattern one step on and a semitone up, and pastes its
    // first half over the second; every tenth pass clears it and pastes it back whole.
    RenderMeasures m;
    int32_t passes = 0;
    bool lastPasteWhole = false;
    renderBeside(m, [&] {
        press(13);
        press(11);
        press(13);
        press(12);
        choose(Merra::CArpPatternControl::kTagPasteSecondHalf);
        lastPasteWhole = passes % 10 == 9;
        if (lastPasteWhole) {
            choose(Merra::CArpPatternControl::kTagClear);
            choose(Merra::CArpPatternControl::kTagPaste);
        }
        ++passes;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    std::cout << "with " << passes << " passes of shifts, transposes and pastes, the audio thread: " << m.fadedBlocks
              << " of " << m.blocks << " blocks faded, " << m.holdsElsewhere
              << " holds of the processing lock elsewhere, " << m.lockWaits << " lock waits, " << m.allocations
              << " allocations\n";
    EXPECT_GT(passes, 20);
    expectUndisturbed(m, "a shift, transpose or paste");

    // The last commands reach the arpeggiator with the next block.
    host.render(core());
    expectThePatternIsTheDisplays();
    EXPECT_FALSE(sequence().hasPostedEdit());
    // The last paste: the copied first half over the second, or, whole, the first half alone.
    const ArpPatternEvent* fourth = sequence().findEventAt(0, 4.0f, false);
    const ArpPatternEvent* sixth = sequence().findEventAt(0, 6.0f, false);
    if (lastPasteWhole) {
        EXPECT_EQ(fourth, nullptr);
        EXPECT_EQ(sixth, nullptr);
    } else {
        ASSERT_NE(fourth, nullptr);
        ASSERT_NE(sixth, nullptr);
        EXPECT_EQ(fourth->note, 0);
        EXPECT_EQ(sixth->note, 2);
    }
    engine.dispatcher().noteOff(60, 0, 0);
}

}  // namespace arppatterncommandsthreadtest
