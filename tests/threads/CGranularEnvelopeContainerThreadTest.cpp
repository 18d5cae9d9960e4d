// The granular envelope editor's marker tick on another thread while the GUI thread draws the
// editor and starts and ends voice 0 under the engine's lock: the tick only tries the frame lock
// and the engine's lock, and moves the marker under the frame lock the drawing holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CORE/Lock.h"
#include "editor/TopBarFixtures.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/granular/CGranularEnvelopeContainer.h"
#include "source/editor/granular/CGranularEnvelopeDisplay.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "support/DisplayCanvas.h"
#include "support/engine/EngineTestHarness.h"

TEST(CGranularEnvelopeContainerThread, TheMarkerTickRunsBesideTheDrawing)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    COscillator* oscillator = core.getOscillator(0);
    oscillator->setGeneratorMode(2);
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 640, 160), nullptr, nullptr);
        auto* container =
            new Merra::CGranularEnvelopeContainer(Merra::CRect(0, 0, 628, 138), &frame, &core, 0);
        frame.addView(container);
        Merra::CGranularEnvelopeDisplay* display = container->getDisplay();
        ASSERT_NE(display, nullptr);
        std::atomic<bool> drawsDone{false};
        // Ticks far more often than the timer's, with a nap between them that leaves the
        // drawing thread its core.
        std::thread ticker([&] {
            while (!drawsDone) {
                container->onTimer(Merra::CGranularEnvelopeContainer::kTimerIntervalMs);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        displaytest::AggCanvas canvas(640, 160);
        Core::Threads::Lock* engineLock = core.getProcessingLock();
        // A tick that moved the marker outside the frame lock met a drawing within the first
        // ten draws.
        for (int i = 0; i < 100; ++i) {
            if (i % 10 == 0) {
                Core::Threads::lock(*engineLock);
                if (i % 20 == 0)
                    oscillator->addActiveVoice(0);
                else
                    oscillator->clearActiveVoices();
                Core::Threads::unlock(*engineLock);
                Merra::CFrameLock hold(&frame);
                display->setPlayPosition(1, 0.5f);
            }
            frame.setDirty(true);
            frame.draw(canvas.context());
            if (i % 50 == 0)
                system.pump();
        }
        drawsDone = true;
        ticker.join();

        // With no voice left, the next tick takes the marker away.
        Core::Threads::lock(*engineLock);
        oscillator->clearActiveVoices();
        Core::Threads::unlock(*engineLock);
        {
            Merra::CFrameLock hold(&frame);
            display->setPlayPosition(1, 0.5f);
        }
        container->onTimer(Merra::CGranularEnvelopeContainer::kTimerIntervalMs);
        // The container's own timer ticks on meanwhile; it writes the marker under the frame lock.
        int32_t shownIndex = 0;
        {
            Merra::CFrameLock hold(&frame);
            shownIndex = display->playIndex;
        }
        EXPECT_EQ(shownIndex, -1);
        system.pump();
        EXPECT_EQ(system.offThreadCalls(), 0);
    }
}
