// The wavetable envelope page's 5 ms tick on another thread while the audio thread plays notes
// and the GUI thread lays the page out (a running split slide) and paints it under the frame
// lock: the tick waits for no lock, reads the voice only while the engine is not rendering and
// touches the views only under the frame lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "editor/TopBarFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/wtenv/CEnvelopeSequencerView.h"
#include "source/editor/wtenv/CWTEnvelopeShapeEditor.h"
#include "source/editor/wtenv/CWavetableEnvelopeContainer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "support/DisplayCanvas.h"
#include "support/engine/MidiRecords.h"

TEST(CWavetableEnvelopeContainerThread, TheTickBesideTheAudioThreadAndTheLayoutStaysOutOfTheirWay)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CEnvelopeSequencer* sequencer = core.getOscillator(0)->envSequencer.get();
    // The page opens with the sequencer off, so that switching it on starts the split's slide.
    sequencer->setParameter(10, 0.0f);
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 800, 360), nullptr, nullptr);
        auto* page = new Merra::CWavetableEnvelopeContainer(Merra::CRect(0, 0, 762, 320), &frame, &core, 0);
        frame.addView(page);
        sequencer->setParameter(10, 1.0f);
        sequencer->setParameter(9, 1.0f);
        page->setOscillator(0);
        ASSERT_TRUE(page->isLayoutRunning());

        std::atomic<bool> audioDone{false};
        std::thread audio([&] {
            enginetest::HostBlocks host(256);
            for (int b = 0; b < 160; ++b) {
                if (b % 20 == 0) {
                    Ostra::MidiList notes({enginetest::midi(0, (b / 20) % 2 ? 0x80 : 0x90, 60, 100)});
                    core.processMidi(notes);
                }
                host.process(core, 256);
            }
            audioDone = true;
        });
        std::atomic<int> ticks{0};
        std::atomic<bool> ticksDone{false};
        std::thread ticker([&] {
            for (int i = 0, after = 0; after < 50; ++i) {
                page->onTimer(Merra::CWavetableEnvelopeContainer::kTimerMs);
                ++ticks;
                after += audioDone ? 1 : 0;
                if (i % 8 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            ticksDone = true;
        });
        displaytest::AggCanvas canvas(800, 360);
        int paints = 0;
        while (!audioDone || !ticksDone) {
            {
                Merra::CFrameLock lock(&frame);
                page->drawRect(canvas.context(), page->getViewSize());
            }
            ++paints;
            system.pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        audio.join();
        ticker.join();
        EXPECT_GT(ticks.load(), 50);
        EXPECT_GT(paints, 0);
        EXPECT_EQ(system.offThreadCalls(), 0);
        // Removing the page unregisters its timer before the frame goes.
        frame.removeView(page, true);
    }
}
