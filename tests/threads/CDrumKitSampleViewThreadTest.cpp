// A drum slot's waveform ticking on another thread while the audio thread plays the slot and the
// GUI thread paints it under the frame lock and re-reads its sample: the tick waits for no lock,
// reads the play position only while the engine is not rendering and marks the view dirty.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "editor/TopBarFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/drumkit/CDrumKitSlotView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "support/DisplayCanvas.h"

TEST(CDrumKitSampleViewThread, TicksBesideTheAudioThreadAndThePaintingStayOutOfEachOthersWay)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setEditorOpen(true);
    CDrumKitModule* kit = core.getDrumKitModule();
    std::vector<float> wave(44100);
    // A square wave with a period of 100 frames: 441 Hz at the record's rate, one second long.
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = (i % 100) < 50 ? 0.4f : -0.4f;
    DrumKitSlot record;
    record.left = new float[wave.size()];
    record.right = new float[wave.size()];
    std::copy(wave.begin(), wave.end(), record.left);
    std::copy(wave.begin(), wave.end(), record.right);
    record.length = int32_t(wave.size());
    record.sampleRate = 44100.0f;
    kit->setSlotSample(1, record);
    {
        // The frame lives in an inner scope, so it is destroyed before the engine whose core the
        // view points to.
        Merra::CFrame frame(Merra::CRect(0, 0, 320, 40), nullptr, nullptr);
        auto* view = new Merra::CDrumKitSampleView(Merra::CRect(0, 0, 300, 24), &core, 1);
        frame.addView(view);
        view->notify(nullptr, Notify::DrumSamplesChanged);
        // Starts slot 1, the slot the view shows, so there is a play position to follow. The
        // assertion comes before the threads exist, because returning with an unjoined std::thread
        // would terminate the program.
        ASSERT_NE(core.previewDrumSlot(1), nullptr);

        std::atomic<bool> audioDone{false};
        std::thread audio([&] {
            enginetest::HostBlocks host(256);
            for (int b = 0; b < 120; ++b)
                host.process(core, 256);
            audioDone = true;
        });
        std::atomic<bool> ticksDone{false};
        std::atomic<int> moved{0};
        std::thread ticker([&] {
            float last = -1.0f;
            // Only ticks made after the audio thread has finished count here, so ticking covers
            // the whole run of blocks and then 50 more ticks with nothing rendering.
            for (int after = 0; after < 50;) {
                view->onTimer(15);
                const float now = view->getPlayPosition();
                // With last starting at -1, the first tick already counts as a move if it reads
                // any other position. That is why the final check asks for more than one.
                moved += now != last ? 1 : 0;
                last = now;
                after += audioDone ? 1 : 0;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            ticksDone = true;
        });
        displaytest::AggCanvas canvas(320, 40);
        int paints = 0;
        // Painting goes on until both threads have set their flags, so the joins below have next
        // to nothing left to wait for.
        while (!audioDone || !ticksDone) {
            {
                Merra::CFrameLock lock(&frame);
                view->draw(canvas.context());
                // Every 20th paint also sends a notification, still under the frame lock, so it
                // can fall beside a tick but not beside another paint.
                if (++paints % 20 == 0)
                    view->notify(nullptr, Notify::SoloMuteChanged);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        audio.join();
        ticker.join();
        EXPECT_GT(moved.load(), 1) << "the ticks followed the preview";
        EXPECT_GT(paints, 0);
        // The view goes only after both joins, since the ticker uses the bare pointer until it
        // ends.
        frame.removeView(view, true);
    }
}
