// The page views that follow one oscillator switch to another on the GUI thread while their
// ticks run on another thread, as the GUI timer runs them: the granular envelope editor, the
// granular sample view and the wavetable envelope page. Each tick reads the oscillator's index,
// its pointer and what is bound to it under the frame lock, so the switch changes them under it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CORE/Lock.h"
#include "editor/TopBarFixtures.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/granular/CGranularEnvelopeContainer.h"
#include "source/editor/granular/CGranularSampleZoomView.h"
#include "source/editor/wtenv/CWavetableEnvelopeContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "support/DisplayCanvas.h"
#include "support/SideThreadRounds.h"
#include "support/engine/EngineTestHarness.h"

TEST(OscillatorSwitchesBesideTheTicks, ThePageViewsChangeOscillatorUnderTheFrameLockTheirTicksTake)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    // A voice on both oscillators, with their envelope sequencers on, so that each tick goes
    // past its early outs to the envelope, the step view and the grains.
    {
        Core::Threads::ScopedLock held(core.getProcessingLock());
        for (int32_t o = 0; o < 2; ++o) {
            COscillator* oscillator = core.getOscillator(o);
            oscillator->setGeneratorMode(2);
            oscillator->envSequencer->setParameter(10, 1.0f);
            oscillator->envSequencer->setParameter(9, 1.0f);
            oscillator->addActiveVoice(0);
        }
    }
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 800, 660), nullptr, nullptr);
        auto* granularEnvelope = new Merra::CGranularEnvelopeContainer(Merra::CRect(0, 0, 628, 138), &frame, &core, 0);
        auto* grains = new Merra::CGranularSampleZoomView(Merra::CRect(4, 150, 420, 300), &frame, &core);
        auto* wavetableEnvelope =
            new Merra::CWavetableEnvelopeContainer(Merra::CRect(0, 320, 762, 640), &frame, &core, 0);
        frame.addView(granularEnvelope);
        frame.addView(grains);
        frame.addView(wavetableEnvelope);

        std::atomic<int32_t> ticks{0};
        std::atomic<bool> switchesDone{false};
        std::thread ticker([&] {
            while (!switchesDone) {
                granularEnvelope->onTimer(Merra::CGranularEnvelopeContainer::kTimerIntervalMs);
                grains->onTimer(Merra::CGranularSampleZoomView::kRefreshMs);
                wavetableEnvelope->onTimer(Merra::CWavetableEnvelopeContainer::kTimerMs);
                ticks.fetch_add(1, std::memory_order_relaxed);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        displaytest::AggCanvas canvas(800, 660);
        int32_t round = 0;
        for (; testsupport::roundsGoOnBeside(round, 24, ticks); ++round) {
            const int32_t oscillator = (round + 1) % 2;
            granularEnvelope->setOscillator(oscillator);
            grains->setOscillator(oscillator);
            wavetableEnvelope->setOscillator(oscillator);
            {
                Merra::CFrameLock lock(&frame);
                frame.setDirty(true);
                frame.draw(canvas.context());
            }
            if (round % 10 == 0)
                system.pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        switchesDone = true;
        ticker.join();

        EXPECT_GT(ticks.load(), 0) << "the ticks ran beside the switches";
        const int32_t last = round % 2;
        EXPECT_EQ(granularEnvelope->getOscIndex(), last);
        EXPECT_EQ(grains->getOscillatorIndex(), last);
        EXPECT_EQ(wavetableEnvelope->getOscillatorIndex(), last);
        system.pump();
        EXPECT_EQ(system.offThreadCalls(), 0);
        grains->notify(nullptr, Notify::EditorWillBeClosed);
    }
}
