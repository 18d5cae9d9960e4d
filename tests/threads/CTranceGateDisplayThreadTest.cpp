// Drags on the trance-gate step display rewrite the gate's step table while the audio thread
// renders the gate: the render only ever sees whole edits (thread sanitizer), its gains stay
// finite and in range, and every press still records its undo step.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "editor/trancegate/TranceGateDisplayFixtures.h"
#include "platform/gui/window/InputTranslator.h"

namespace tgdisplaythreadtest {

using TranceGateDisplayBesideRender = tgdisplaytest::TGDisplayInWindow;

TEST_F(TranceGateDisplayBesideRender, DragsRewriteTheTableWhileTheGateRenders)
{
    setParameter(CTranceGateModule::kEnabled, 1);
    setParameter(CTranceGateModule::kLength, 8);
    setParameter(CTranceGateModule::kSpeed, 0);
    {
        Core::Threads::ScopedLock guard(core().getProcessingLock());
        gate().restartAtStep(0, false);
    }
    std::atomic<bool> done{false};
    std::atomic<int32_t> blocks{0};
    std::atomic<bool> outOfRange{false};
    std::thread audio([&] {
        while (!done.load() || blocks.load() < 16) {
            Core::Threads::ScopedLock guard(core().getProcessingLock());
            gate().process(CTranceGateModule::kBlockFrames);
            for (int32_t i = 0; i < CTranceGateModule::kBlockFrames; ++i) {
                const float l = gate().getGainLeft()[i], r = gate().getGainRight()[i];
                if (!std::isfinite(l) || !std::isfinite(r) || l < -1e-4f || l > 1.0001f || r < -1e-4f || r > 1.0001f)
                    outOfRange = true;
            }
            ++blocks;
        }
    });
    const int32_t presses = 60;
    int32_t recorded = 0;
    for (int32_t i = 0; i < presses; ++i) {
        const int32_t from = i % 8, to = (i * 3) % 8;
        engine.undo().clear();
        if (i % 3 == 0) {
            // A ramp from one step to another.
            input(gui::RawInput::kButtonPress, columnPoint(from, 0.1), gui::kXMod1Mask, 1);
            input(gui::RawInput::kMotion, columnPoint(to, 0.9), gui::kXButton1Mask | gui::kXMod1Mask, 0);
            input(gui::RawInput::kButtonRelease, columnPoint(to, 0.9), gui::kXButton1Mask | gui::kXMod1Mask, 1);
        } else {
            // A toggle drag over the row, either way.
            input(gui::RawInput::kButtonPress, columnPoint(from, 0.5), 0, 3);
            input(gui::RawInput::kMotion, columnPoint(to, 0.5), gui::kXButton3Mask, 0);
            input(gui::RawInput::kButtonRelease, columnPoint(to, 0.5), gui::kXButton3Mask, 3);
        }
        recorded += undoSteps();
    }
    done = true;
    audio.join();

    EXPECT_GE(blocks.load(), 16);
    EXPECT_FALSE(outOfRange.load());
    EXPECT_EQ(recorded, presses) << "one step per press";
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tableStep(i).on, display->getStep(i).step.on);
        EXPECT_EQ(tableStep(i).level, display->getStep(i).step.level);
    }
}

TEST_F(TranceGateDisplayBesideRender, AnEditWaitsForARenderThatHoldsTheProcessingLock)
{
    setParameter(CTranceGateModule::kLength, 8);
    ASSERT_TRUE(tableStep(2).on);
    std::atomic<bool> held{false};
    std::atomic<bool> changedWhileHeld{false};
    std::thread render([&] {
        Core::Threads::ScopedLock guard(core().getProcessingLock());
        held = true;
        // Long enough for the click below to reach its write-back.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        changedWhileHeld = !tableStep(2).on;
    });
    while (!held.load())
        std::this_thread::yield();
    click(columnPoint(2, 0.5), 3);
    render.join();
    EXPECT_FALSE(changedWhileHeld.load()) << "the table changed under a render's lock";
    EXPECT_FALSE(tableStep(2).on) << "and changes once the render is done";
}

}  // namespace tgdisplaythreadtest
