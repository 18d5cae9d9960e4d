// An oscillator's scope ticking on another thread while the audio thread renders a held note and
// the GUI thread paints it under the frame lock: the tick waits for no lock, reads the voice's
// values only while the engine is not rendering and rebuilds the wave only under the frame lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "CORE/Lock.h"
#include "editor/TopBarFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/osc/COscScopeDisplay.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/engine/wavetable/CBasicWaveForm.h"
#include "support/DisplayCanvas.h"
#include "support/engine/MidiRecords.h"

TEST(COscScopeDisplayThread, TicksBesideTheAudioThreadAndThePaintingStayOutOfEachOthersWay)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setEditorOpen(true);
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 420, 160), nullptr, nullptr);
        auto* scope = new COscScopeDisplay(Merra::CRect(0, 0, 400, 140), &frame, &core, 0);
        frame.addView(scope);
        // The FM mode that renders the cycle here, with some FM.
        Ostra::IPluginParameter* fmAmount = core.getModuleParameter(3, 0, 31);
        fmAmount->setNormalized(0.3, 4);
        // A moving spectral variation: the tick reads the voice's while the audio thread moves it.
        COscillator* osc = core.getOscillator(0);
        auto setVariation = [&](double strength, double speed) {
            // As the parameter application stores them: while the engine is not rendering.
            Core::Threads::ScopedLock engine(core.getProcessingLock());
            osc->variationStrength = strength;
            osc->variationSpeed = speed;
        };
        setVariation(0.5, 0.01);

        Ostra::MidiList notes({enginetest::midi(0, 0x90, 60, 110)});
        core.processMidi(notes);
        std::atomic<bool> audioDone{false};
        std::thread audio([&] {
            enginetest::HostBlocks host(256);
            for (int b = 0; b < 200; ++b)
                host.process(core, 256);
            audioDone = true;
        });
        std::atomic<int> ticks{0};
        std::atomic<bool> ticksDone{false};
        // Ticking goes on a while after the last block, when the engine's lock is free.
        std::thread ticker([&] {
            for (int i = 0, after = 0; after < 100; ++i) {
                scope->onTimer(15);
                ++ticks;
                after += audioDone ? 1 : 0;
                if (i % 8 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            ticksDone = true;
        });
        displaytest::AggCanvas canvas(420, 160);
        int paints = 0;
        while (!audioDone || !ticksDone) {
            {
                Merra::CFrameLock lock(&frame);
                scope->draw(canvas.context());
            }
            if (++paints % 10 == 0)
                scope->updateFromParameter(fmAmount);
            system.pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        audio.join();
        ticker.join();
        EXPECT_GT(scope->getRenderCount(), 1) << "the ticks rebuilt the wave";
        EXPECT_GT(paints, 0);
        EXPECT_EQ(system.offThreadCalls(), 0);
        fmAmount->setNormalized(0.0, 4);
        setVariation(0.0, 0.0);
        // As the editor does before its frame goes: the timer thread's ticks stop first.
        scope->notify(nullptr, Notify::EditorWillBeClosed);
    }
}

// The scope copies the oscillator's cycle on the timer thread while the GUI thread picks other
// basic shapes, which free and rewrite that cycle: the copy never reads a freed or half-written
// cycle, and once the picking stops the copy is the last shape's.
TEST(COscScopeDisplayThread, TicksBesideShapeChangesCopyOnlyAWholeCycle)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setEditorOpen(true);
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 420, 160), nullptr, nullptr);
        auto* scope = new COscScopeDisplay(Merra::CRect(0, 0, 400, 140), &frame, &core, 0);
        frame.addView(scope);
        COscillator* osc = core.getOscillator(0);
        const int32_t shapes = getNumBasicShapes();
        ASSERT_GT(shapes, 2);
        std::atomic<bool> picking{true};
        std::thread ticker([&] {
            while (picking)
                scope->updateWave();
        });
        for (int32_t i = 0; i < 60; ++i)
            osc->setBasicShape(1 + i % (shapes - 1));
        picking = false;
        ticker.join();
        // Later ticks bring the copy up to date with the shape picked last.
        scope->updateWave();
        const CBasicWaveForm* copy = scope->getDisplaySource();
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->length, osc->presetWave.length);
        EXPECT_TRUE(std::equal(copy->buffer, copy->buffer + copy->length, osc->presetWave.buffer));
        EXPECT_EQ(system.offThreadCalls(), 0);
        scope->notify(nullptr, Notify::EditorWillBeClosed);
    }
}
