// The drum sequencer fires a thousand events on the playing thread while the GUI thread paints the
// trigger keyboard and the grid and mutes and unmutes slots: the trigger callback only leaves
// its flags, the paints start the flashes, and the grid reads the play position only between
// blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "editor/TopBarFixtures.h"
#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/drumseq/CDrumKitSeqeuncerMidiView.h"
#include "source/editor/drumseq/CDrumKitSequencerView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "support/DisplayCanvas.h"
#include "support/engine/EngineTestHarness.h"

TEST(CDrumKitSeqeuncerMidiViewThread, AThousandTriggersBesideThePaintsStayOutOfEachOthersWay)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CDrumKitSequencer* sequencer = core.getDrumKitSequencer();
    std::vector<DrumSeqEvent*> events;
    for (int32_t slot = 0; slot < 12; ++slot)
        events.push_back(sequencer->addEvent(0.25 * slot, slot, 1.0f));
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 800, 320), nullptr, nullptr);
        auto* grid = new Merra::CDrumKitSequencerView(Merra::CRect(0, 0, 734, 316), &frame, &core);
        frame.addView(grid);
        auto* keys = new Merra::CDrumKitSeqeuncerMidiView(Merra::CRect(740, 16, 780, 256), &core);
        frame.addView(keys);
        ASSERT_TRUE(sequencer->onKeyDown(60, 1.0f));

        std::atomic<int> fired{0};
        std::atomic<int> paints{0};
        std::thread playing([&] {
            // The triggers start once the GUI thread paints, so the two run side by side.
            while (paints.load() == 0)
                std::this_thread::yield();
            for (int i = 0; i < 1000; ++i) {
                {
                    Core::Threads::ScopedLock guard(core.getProcessingLock());
                    sequencer->fireEvent(events[size_t(i % 12)]);
                    sequencer->process(32);
                }
                ++fired;
                if (i % 10 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        displaytest::AggCanvas canvas(800, 320);
        int flashing = 0;
        const auto paint = [&] {
            Merra::CFrameLock lock(&frame);
            grid->draw(canvas.context());
            keys->draw(canvas.context());
            flashing += keys->isFlashRunning() ? 1 : 0;
            const int n = ++paints;
            if (n % 25 == 0) {
                core.setSoloMute(4, n % 12, (n / 25) % 2, -1);
                frame.notify(nullptr, Notify::SoloMuteChanged);
            }
        };
        do {
            paint();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        } while (fired.load() < 1000);
        playing.join();
        // The last triggers' flags wait for this paint.
        core.setSoloMute(4, -1, 0, -1);
        frame.notify(nullptr, Notify::SoloMuteChanged);
        paint();
        sequencer->onKeyUp(60);
        EXPECT_EQ(fired.load(), 1000);
        EXPECT_GT(paints.load(), 1);
        EXPECT_GT(flashing, 0) << "the paints started the flashes the triggers left";
        frame.removeView(keys, true);
        frame.removeView(grid, true);
    }
}
