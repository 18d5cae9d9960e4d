// The granular sample view's grain snapshot taken on another thread while the audio thread
// renders 64 granular notes and the GUI thread paints under the frame lock: the tick copies the
// grains' values under locks it only tries, and the draw reads only the copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "editor/TopBarFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/granular/CGranularSampleZoomView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/files/WavWriter.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/DisplayCanvas.h"
#include "support/TestSupport.h"
#include "support/engine/MidiRecords.h"

// The ends are chained: the audio thread finishes its blocks, the ticker then makes its last
// ticks, and only then does the painting loop stop. Grains are therefore copied and painted during
// the whole render.
TEST(CGranularSampleZoomViewThread, GrainsAreCopiedBesideSixtyFourGranularVoicesAndThePainting)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setEditorOpen(true);
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("granular-thread");
    {
        std::vector<float> left(44100), right(44100);
        // One second of a sine with 100 samples to the cycle, 441 Hz, the same in both channels.
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.5f * float(std::sin(6.283185307 * double(i) / 100.0));
        float* channels[2] = {left.data(), right.data()};
        const std::string wav = (folder / "grains.wav").string();
        Core::writeWavStereo16(wav.c_str(), channels, 44100, 44100.0f, nullptr, 0);
        ASSERT_EQ(core.getPresetHolder()->loadOscillatorSample(0, wav.c_str(), 0, -1, -1, 3).code, 0);
        core.getOscillator(0)->setGeneratorMode(2);
    }
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 440, 170), nullptr, nullptr);
        auto* view = new Merra::CGranularSampleZoomView(Merra::CRect(4, 2, 420, 152), &frame, &core);
        frame.addView(view);
        // Read once the sample is loaded and before the other threads start.
        view->readSample();

        Ostra::MidiList records;
        // Keys 30 to 93 make the 64 notes.
        for (uint8_t key = 30; key < 94; ++key)
            records.push_back(enginetest::midi(0, 0x90, key, 100));
        Ostra::MidiList notes = records;
        core.processMidi(notes);
        std::atomic<bool> audioDone{false};
        std::thread audio([&] {
            enginetest::HostBlocks host(256);
            for (int b = 0; b < 120; ++b)
                host.process(core, 256);
            audioDone = true;
        });
        std::atomic<bool> ticksDone{false};
        std::thread ticker([&] {
            // The counter stands still while audio renders and then grows by one a tick, so about
            // 50 ticks follow the last block, however long the render took.
            for (int i = 0, after = 0; after < 50; ++i) {
                view->onTimer(15);
                after += audioDone ? 1 : 0;
                if (i % 8 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            ticksDone = true;
        });
        displaytest::AggCanvas canvas(440, 170);
        int paints = 0;
        int mostGrains = 0;
        // The second flag is set only after the ticker has seen the first, so it decides when the
        // loop ends.
        while (!audioDone || !ticksDone) {
            {
                // The lock covers only the draw and the count. Pumping and sleeping happen outside
                // it, because the tick merely tries the frame lock and would keep missing it if it
                // were held through the pause.
                Merra::CFrameLock lock(&frame);
                view->draw(canvas.context());
                // The highest count over all paints is kept, since a single paint may come before
                // any grains were copied.
                mostGrains = std::max(mostGrains, view->getGrainCount());
            }
            ++paints;
            system.pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        audio.join();
        ticker.join();
        EXPECT_GT(paints, 0);
        EXPECT_GT(mostGrains, 0) << "the newest voice's grains were copied";
        EXPECT_LE(mostGrains, Merra::CGranularSampleZoomView::kMaxGrains);
        EXPECT_EQ(system.offThreadCalls(), 0);
        // Sent after both threads have joined and while the frame still holds the view, so no tick
        // from the test's ticker runs beside it.
        view->notify(nullptr, Notify::EditorWillBeClosed);
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
