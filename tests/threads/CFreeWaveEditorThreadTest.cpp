// The freeform wave editor with its split line and its display on the GUI thread while freeform
// notes render on the audio thread: every wave write, invalidation and row render lands between
// two blocks and two of the table worker's steps, and the display's copies take the
// processor's lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "editor/TopBarFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/freeform/CFilterSectionController.h"
#include "source/editor/freeform/CFreeWaveEditor.h"
#include "source/editor/freeform/CFreeformWaveDisplay.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "support/DisplayCanvas.h"
#include "support/engine/MidiRecords.h"

TEST(CFreeWaveEditorThread, StrokesRowRendersAndPaintsRunBesidePlayingFreeformNotes)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setEditorOpen(true);
    COscillator* oscillator = core.getOscillator(0);
    oscillator->setWaveSourceKind(1);
    CWaveTableProcessor* processor = oscillator->tableProcessor.get();
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 600, 300), nullptr, nullptr);
        const Merra::CRect area(10, 10, 522, 212);
        auto* display = new Merra::CFreeformWaveDisplay(area, &frame, &core);
        frame.addView(display);
        auto* editor = new Merra::CFreeWaveEditor(area, &frame, &core);
        frame.addView(editor);
        auto* split = new Merra::CFilterSectionController(Merra::CRect(10, 220, 522, 236), &frame, &core);
        frame.addView(split);
        editor->setProcessor(processor);
        editor->setSplitController(split);

        Ostra::MidiList notes;
        for (uint8_t key = 48; key < 60; ++key)
            notes.push_back(enginetest::midi(0, 0x90, key, 100));
        core.processMidi(notes);
        std::atomic<bool> audioDone{false};
        double energy = 0.0;
        std::thread audio([&] {
            enginetest::HostBlocks host(256);
            for (int b = 0; b < 150; ++b) {
                host.process(core, 256);
                for (float v : host.channel(0))
                    energy += double(v) * double(v);
            }
            audioDone = true;
        });
        displaytest::AggCanvas canvas(600, 300);
        int strokes = 0;
        while (!audioDone) {
            Merra::CFrameLock lock(&frame);
            Merra::CPoint from(11 + (strokes * 37) % 500, 40 + (strokes * 13) % 150);
            Merra::CPoint to(11 + (strokes * 91) % 500, 200 - (strokes * 7) % 150);
            const Merra::CButtonState button = strokes % 3 == 2 ? Merra::kRButton : Merra::kLButton;
            editor->onMouseDown(from, button);
            editor->onMouseMoved(to, button);
            editor->onMouseUp(to, button);
            display->notify(nullptr, Notify::kOnEditorIdle);
            display->draw(canvas.context());
            editor->draw(canvas.context());
            ++strokes;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        audio.join();
        EXPECT_GT(strokes, 0);
        EXPECT_GT(energy, 0.0) << "the notes sounded";
        EXPECT_EQ(system.offThreadCalls(), 0);
    }
}
