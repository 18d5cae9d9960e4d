// The mixer pages' meter timer from another thread, 600 ticks, while the audio thread renders a
// held note and the GUI thread first holds the frame lock and then pumps the event loop: a tick
// waits for no lock and changes no view; the meters move only on the GUI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/CoreProcessTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/GUI_Mixer/CMixerPageController.h"
#include "source/editor/GUI_Mixer/CMixerPages.h"
#include "source/editor/GUI_Mixer/CSingleMixerContainer.h"
#include "source/editor/GUI_Mixer/CVUBar.h"
#include "source/editor/GUI_Mixer/CVUSliderCombi.h"
#include "source/engine/CQuorvel.h"
#include "source/skin/SkinOpening.h"
#include "support/engine/MidiRecords.h"

TEST(CMixerPageMeterThread, TicksRacingTheAudioThreadWaitForNoLockAndLeaveTheViewsToTheGuiThread)
{
    skinmodeltest::InstalledModel skin{""};
    Merra::ISkinFileContainer* factory = Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true);
    ASSERT_NE(factory, nullptr);
    skin.model.loadSkin(factory);
    factory->release();
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setEditorOpen(true);
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 800, 400), nullptr, nullptr);
        Merra::CMixerPageController* page = CreateMixerGUIModule(&frame, Merra::CRect(), &core);
        frame.addView(page);
        Merra::CGeneratorMixerContainer* oscillators = page->getOscillatorPage();
        Merra::CVUBar* bar = oscillators->getChannelStrips()[0]->getFader()->getLeftBar();
        system.pump();

        Ostra::MidiList notes({enginetest::midi(0, 0x90, 60, 110)});
        core.processMidi(notes);
        std::atomic<bool> audioDone{false};
        std::thread audio([&] {
            enginetest::HostBlocks host(256);
            for (int b = 0; b < 300; ++b)
                host.process(core, 256);
            audioDone = true;
        });
        std::atomic<int> ticks{0};
        std::thread ticker([&] {
            for (int i = 0; i < 600; ++i) {
                oscillators->onTimer(5);
                ++ticks;
                if (i % 8 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
        {
            // The GUI thread paints under the frame lock: the ticks go on without it.
            Merra::CFrameLock lock(&frame);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (ticks < 300 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_GE(ticks.load(), 300) << "a tick waited for the frame lock";
            EXPECT_EQ(bar->getLevel(), 0.0f) << "no tick changed a meter by itself";
        }
        while (!audioDone || ticks < 600) {
            system.pump();
            frame.setDirty(true);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        audio.join();
        ticker.join();
        oscillators->onTimer(5);
        system.pump();
        EXPECT_GT(bar->getLevel(), 0.0f) << "the held note reached the meter";
        EXPECT_EQ(system.offThreadCalls(), 0);
    }
    // Ticks posted after the last pump find the page gone.
    system.pump();
}
