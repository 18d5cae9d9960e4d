// The voice limit's status text rewritten by ticks on another thread while the GUI thread draws
// it a thousand times and the audio thread starts and ends voices: the text is only copied under
// its lock, and the redraw it asks for runs on the GUI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "editor/TopBarFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/osc/COscVoiceLimitControl.h"
#include "source/engine/CQuorvel.h"
#include "support/DisplayCanvas.h"
#include "support/engine/MidiRecords.h"

TEST(COscVoiceLimitControlThread, TheTickRewritesTheTextWhileItIsDrawn)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 200, 40), nullptr, nullptr);
        auto* limit = new Merra::COscVoiceLimitControl(Merra::CRect(0, 0, 120, 22), &frame, &core, 0);
        frame.addView(limit);
        std::atomic<bool> audioDone{false};
        std::thread audio([&] {
            enginetest::HostBlocks host(256);
            for (int b = 0; b < 120; ++b) {
                const uint8_t key = uint8_t(48 + b % 24);
                Ostra::MidiList notes({enginetest::midi(0, b % 2 ? 0x80 : 0x90, key, 100)});
                core.processMidi(notes);
                host.process(core, 256);
            }
            audioDone = true;
        });
        std::atomic<bool> drawsDone{false};
        std::thread ticker([&] {
            while (!drawsDone || !audioDone)
                limit->onTimer(Merra::COscVoiceLimitControl::kIntervalMs);
        });
        displaytest::AggCanvas canvas(200, 40);
        for (int i = 0; i < 1000; ++i) {
            limit->draw(canvas.context());
            if (i % 50 == 0)
                system.pump();
        }
        drawsDone = true;
        audio.join();
        ticker.join();
        system.pump();
        char text[Merra::COscVoiceLimitControl::kTextSize];
        limit->getStatusText(text);
        EXPECT_EQ(std::string(text).substr(std::string(text).find('/')), "/32");
        EXPECT_EQ(system.offThreadCalls(), 0);
    }
}
