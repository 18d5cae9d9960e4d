// Right clicks on the arpeggiator pattern display delete and bring back events, and the arrow keys
// shift and transpose the pattern, while the audio thread plays it: the render never reads an
// event being taken out or freed, nor the step state a command rewrites (thread and address
// sanitizers), and every press still records its undo step.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iterator>
#include <chrono>
#include <thread>
#include <vector>

#include "editor/arp/ArpDisplayFixtures.h"
#include "framework/CKeyCode.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/engine/routing/RouteTable.h"
#include "support/engine/PatternArpeggiatorRig.h"

namespace arpdisplaythreadtest {

class ArpDisplayBesideRender : public arpdisplaytest::ArpDisplayInWindow {
protected:
    // The first arpeggiator routed to oscillator 1, playing a held key over an 8-step pattern
    // with events on every `spacing`-th step.
    void holdPatternNote(int32_t spacing)
    {
        route_t* route = findRouteEntry(kRouteArpeggiator, engine.presets().oscRouteTable[0]);
        ASSERT_NE(route, nullptr);
        route->index = 0;
        route->flag.on = 1;
        engine.dispatcher().rebuildRoutingTable();
        setParameter(Merra::CPatternArpDisplay::kParamPatternLength, 8);
        for (int32_t step = 0; step < 8; step += spacing)
            add({float(step), 1, step % 5, 0});
        display->refresh();
        engine.dispatcher().noteOn(60, 0.8f, 0, 0);
    }
    // The audio thread: renders 32-frame blocks under the processing lock, a pause between,
    // taking the posted pattern edits at each block's start as a host's block does, at least
    // 16, until stopRendering and no edit waits.
    void startRendering()
    {
        audio = std::thread([this] {
            std::vector<float> buffers[CModuleDispatcher::kNumChannels];
            float* pointers[CModuleDispatcher::kNumChannels] = {};
            for (size_t c = 0; c < std::size(buffers); ++c) {
                buffers[c].assign(32, 0.0f);
                pointers[c] = buffers[c].data();
            }
            while (!done.load() || blocks.load() < 16 || sequence().hasPostedEdit()) {
                {
                    Core::Threads::ScopedLock guard(core().getProcessingLock());
                    engine.dispatcher().takePostedArpEdits();
                    engine.dispatcher().renderBlock(pointers, 32);
                    ++blocks;
                }
                // A host waits for its next block between two: back to back, the render would
                // take the lock again before a waiting shift or transpose ever got it.
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    }
    void stopRendering()
    {
        done = true;
        audio.join();
        engine.dispatcher().noteOff(60, 0, 0);
    }

    std::atomic<bool> done{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio;
};

TEST_F(ArpDisplayBesideRender, DeletesAndRestoresByTheMouseRaceWithNothingTheRenderReads)
{
    enginetest::ArpTraceCapture trace;
    holdPatternNote(1);
    ASSERT_FALSE(HasFatalFailure());
    startRendering();
    display->computeLayout();
    const int32_t presses = 160;
    for (int32_t i = 0; i < presses; ++i) {
        // Steps 0..7 erased in turn, then brought back from the step memory.
        Merra::CPoint at(std::floor(display->gridRect.left + (i % 8) * display->stepPitch + display->stepWidth / 2),
                         std::floor(display->gridRect.bottom - 3));
        display->localToFrame(at);
        const int x = int(at.x), y = int(at.y);
        window.send(gui::RawInput::kButtonPress, x, y, 0, 3);
        window.send(gui::RawInput::kButtonRelease, x, y, gui::kXButton3Mask, 3);
        if (i % 16 == 7) {
            // The round's last edit goes in with a block.
            while (sequence().hasPostedEdit())
                std::this_thread::yield();
            Core::Threads::ScopedLock guard(core().getProcessingLock());
            EXPECT_TRUE(sequence().getEvents(0).empty()) << "a round of erasing ends with none";
        }
    }
    stopRendering();

    EXPECT_GE(blocks.load(), 16);
    EXPECT_GT(engine.undo().getStepCount(), 0);
    // 160 presses: twenty rounds over the eight steps, erasing and restoring in turn, end restored.
    ASSERT_EQ(sequence().getEvents(0).size(), 8u);
    for (int32_t step = 0; step < 8; ++step) {
        const ArpPatternEvent* e = sequence().findEventAt(0, float(step), true);
        ASSERT_NE(e, nullptr) << step;
        EXPECT_EQ(e->arp_note, step % 5) << "the step memory brought back step " << step;
    }
}

TEST_F(ArpDisplayBesideRender, ArrowKeysShiftAndTransposeBesideThePlayingPattern)
{
    holdPatternNote(2);
    ASSERT_FALSE(HasFatalFailure());
    startRendering();
    // Left, right, up, down in turn: every pair undoes itself.
    const uint8_t keys[] = {11, 13, 12, 14};
    for (int32_t i = 0; i < 200; ++i) {
        Merra::CKeyCode key;
        key.virtualKey = keys[i % 4];
        display->onKeyDown(key);
    }
    stopRendering();
    EXPECT_GE(blocks.load(), 16);
    ASSERT_EQ(sequence().getEvents(0).size(), 4u) << "shifts and transposes keep every event";
    for (int32_t step = 0; step < 8; step += 2)
        EXPECT_NE(sequence().findEventAt(0, float(step), true), nullptr) << step;
}

}  // namespace arpdisplaythreadtest
