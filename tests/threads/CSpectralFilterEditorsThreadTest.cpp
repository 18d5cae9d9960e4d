// Strokes in the spectral filter views on the GUI thread while the audio thread renders a held
// note and the dispatcher's worker renders the voices' rows again: the writes hold the engine's
// locks, the views' reads of the voice spectrum never make the engine wait, and the last stroke's
// filter is what the oscillator keeps.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "editor/TopBarFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/spectral/CSpectralHarmonicEditor.h"
#include "source/editor/spectral/CWaveTable_SpectralEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "support/DisplayCanvas.h"
#include "support/SideThreadRounds.h"
#include "support/engine/MidiRecords.h"

TEST(CSpectralFilterEditorsThread, StrokesBesideARenderingNoteAndTheWorker)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setEditorOpen(true);
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 800, 260), nullptr, nullptr);
        auto* free = new Merra::CWaveTable_SpectralEditor(Merra::CRect(0, 0, 780, 240), &frame, &core, 0);
        auto* harmonic = new Merra::CSpectralHarmonicEditor(Merra::CRect(0, 0, 780, 240), &frame, &core);
        frame.addView(free);
        frame.addView(harmonic);

        Ostra::MidiList notes({enginetest::midi(0, 0x90, 60, 110)});
        core.processMidi(notes);
        std::atomic<bool> audioDone{false};
        std::atomic<int32_t> strokes{0};
        std::thread audio([&] {
            enginetest::HostBlocks host(256);
            for (int b = 0; testsupport::roundsGoOnBeside(b, 150, strokes); ++b)
                host.process(core, 256);
            audioDone = true;
        });
        displaytest::AggCanvas canvas(800, 260);
        const Merra::CRect& display = free->getDisplayRect();
        while (!audioDone) {
            const double x = display.left + double(strokes * 37 % int(display.getWidth()));
            Merra::CPoint a(x, display.top + 20 + strokes % 90), b(x + 60, display.bottom - 30);
            free->onMouseDown(a, Merra::kLButton);
            free->onMouseMoved(b, Merra::kLButton);
            free->onMouseUp(b, Merra::kLButton);
            Merra::CPoint c(harmonic->getDisplayRect().left + 5 + strokes % 400, display.top + 40);
            harmonic->onMouseDown(c, Merra::kLButton);
            harmonic->onMouseUp(c, Merra::kLButton);
            {
                Merra::CFrameLock lock(&frame);
                free->draw(canvas.context());
                harmonic->draw(canvas.context());
            }
            free->notify(nullptr, Notify::kOnEditorIdle);
            harmonic->notify(nullptr, Notify::kOnEditorIdle);
            ++strokes;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        audio.join();
        EXPECT_GT(strokes.load(), 0);
        float gains[2048];
        core.getOscillator(0)->manipulator.readSpectrum(gains);
        for (int32_t n = 1024; n < 2048; ++n)
            ASSERT_EQ(gains[n], 0.0f) << "the harmonic view's last write: " << n;
        EXPECT_EQ(gains[0], gains[1]);
    }
}
