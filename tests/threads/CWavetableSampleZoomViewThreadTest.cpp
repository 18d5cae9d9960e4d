// The resampler sample view's tick on another thread, the control overlay's three switches on
// the GUI thread and resampler notes rendering on the audio thread: the tick only tries the
// frame lock and the engine's lock, and the switches change the processor between two blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_ActionButton.h"
#include "editor/TopBarFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/resampler/CControlOverlay.h"
#include "source/editor/resampler/CWavetableSampleOverlay.h"
#include "source/editor/resampler/CWavetableSampleZoomView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/files/WavWriter.h"
#include "support/DisplayCanvas.h"
#include "support/TestSupport.h"
#include "support/engine/MidiRecords.h"

TEST(CWavetableSampleZoomViewThread, TheTickAndTheSwitchesRunBesidePlayingResamplerNotes)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setEditorOpen(true);
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("resampler-thread");
    COscillator* oscillator = core.getOscillator(0);
    oscillator->setWaveSourceKind(2);
    {
        std::vector<float> left(44100), right(44100);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.5f * float(std::sin(6.283185307 * double(i) / 300.0));
        float* channels[2] = {left.data(), right.data()};
        const std::string wav = (folder / "source.wav").string();
        Core::writeWavStereo16(wav.c_str(), channels, 44100, 44100.0f, nullptr, 0);
        ASSERT_TRUE(oscillator->tableProcessor->loadResamplerFile(wav.c_str()));
    }
    {
        const Merra::CSkinFile::freeform_layout_t& layout = Merra::getSkinFile()->freeformLayout;
        Merra::CFrame frame(Merra::CRect(0, 0, 480, 340), nullptr, nullptr);
        auto* overlay = new Merra::CWavetableSampleOverlay(layout.overlay_pos, &frame, &core);
        frame.addView(overlay);
        auto* control = new Merra::CControlOverlay(layout.controller_pos, &frame, &core);
        frame.addView(control);
        overlay->setControlOverlay(control);
        overlay->setVisible(true);
        Merra::CWavetableSampleZoomView* view = overlay->getSampleView();

        Ostra::MidiList notes;
        for (uint8_t key = 48; key < 72; ++key)
            notes.push_back(enginetest::midi(0, 0x90, key, 100));
        core.processMidi(notes);
        std::atomic<bool> audioDone{false};
        std::thread audio([&] {
            enginetest::HostBlocks host(256);
            // A block that meets a button's hold of the processing lock goes out silent without
            // rendering: 120 blocks through the engine.
            for (int b = 0; b < 120;) {
                host.process(core, 256);
                b += core.getFramesThisCall() > 0 ? 1 : 0;
            }
            audioDone = true;
        });
        std::atomic<bool> ticksDone{false};
        std::thread ticker([&] {
            for (int i = 0, after = 0; after < 50; ++i) {
                view->onTimer(Merra::CWavetableSampleZoomView::kRefreshMs);
                after += audioDone ? 1 : 0;
                if (i % 8 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            ticksDone = true;
        });
        displaytest::AggCanvas canvas(480, 340);
        Merra::Merra_ActionButton* buttons[] = {control->getNormalizeButton(), control->getReverseButton(),
                                                control->getResampleButton()};
        int paints = 0;
        bool sawPosition = false;
        while (!audioDone || !ticksDone) {
            Merra::Merra_ActionButton* button = buttons[paints % 3];
            button->setValue(button->getValue() > 0.5f ? 0.0f : 1.0f);
            control->valueChanged(button);
            {
                Merra::CFrameLock lock(&frame);
                view->draw(canvas.context());
                sawPosition = sawPosition || view->getPlayPosition() >= 0.0f;
            }
            ++paints;
            system.pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        audio.join();
        ticker.join();
        EXPECT_GT(paints, 0);
        EXPECT_TRUE(sawPosition) << "the tick read the newest voice's position";
        EXPECT_EQ(system.offThreadCalls(), 0);
        view->notify(nullptr, Notify::EditorWillBeClosed);
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
