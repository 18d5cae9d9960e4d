// The freeform wave editor with its split line and its display, and the page that holds them,
// on the GUI thread while freeform and resampled notes render on the audio thread: every wave
// write, invalidation and row render lands between two blocks and two of the table worker's
// steps, and the display's copies take the processor's lock.
#include <gtest/gtest.h>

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
#include "Controls/Merra_CustomOptionMenu.h"
#include "source/editor/freeform/CFilterSectionController.h"
#include "source/editor/freeform/COscFreeformEditorContainer.h"
#include "source/editor/freeform/CFreeWaveEditor.h"
#include "source/editor/freeform/CFreeformWaveDisplay.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "support/DisplayCanvas.h"
#include "source/files/WavWriter.h"
#include "support/SideThreadRounds.h"
#include "support/TestSupport.h"
#include "support/engine/MidiRecords.h"

// Two threads drive each other: this one strokes and paints until audioDone is set, while the
// audio thread's loop is handed the stroke count and so can wait for strokes to be made. The flag
// and the count are the only test variables both threads touch while they run.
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
        // The frame and the views added to it go at the end of this block, while the engine they
        // were given a pointer to is still alive.
        Merra::CFrame frame(Merra::CRect(0, 0, 600, 300), nullptr, nullptr);
        const Merra::CRect area(10, 10, 522, 212);
        auto* display = new Merra::CFreeformWaveDisplay(area, &frame, &core);
        frame.addView(display);
        auto* editor = new Merra::CFreeWaveEditor(area, &frame, &core);
        frame.addView(editor);
        auto* split = new Merra::CFilterSectionController(Merra::CRect(10, 220, 522, 236), &frame, &core);
        frame.addView(split);
        // The editor gets its processor and split line before the first mouse event and before the
        // audio thread starts, so the wiring itself races with nothing.
        editor->setProcessor(processor);
        editor->setSplitController(split);

        Ostra::MidiList notes;
        for (uint8_t key = 48; key < 60; ++key)
            notes.push_back(enginetest::midi(0, 0x90, key, 100));
        // The twelve notes, keys 48 to 59, are handed over before the audio thread exists, so no
        // block renders beside this call.
        core.processMidi(notes);
        std::atomic<bool> audioDone{false};
        // A plain double is enough: only the audio thread writes it, and this thread reads it
        // after the join.
        double energy = 0.0;
        std::atomic<int32_t> strokes{0};
        std::thread audio([&] {
            enginetest::HostBlocks host(256);
            for (int b = 0; testsupport::roundsGoOnBeside(b, 150, strokes); ++b) {
                host.process(core, 256);
                // Squares cannot cancel each other, so the sum stays zero only for silence. A
                // sample that is not a number also fails the check at the end, because no
                // comparison with it is true.
                for (float v : host.channel(0))
                    energy += double(v) * double(v);
            }
            audioDone = true;
        });
        displaytest::AggCanvas canvas(600, 300);
        while (!audioDone) {
            // The lock lives for one round, so strokes, paints and the pause at the end all run
            // under it, and it is free only between rounds.
            Merra::CFrameLock lock(&frame);
            // The remainders spread the strokes while keeping them inside the editor's area: x
            // runs from 11 to 510, and y from 40 to 189 here and from 51 to 200 at the end point.
            // Stroke 3 goes from (122, 79) to (284, 179).
            Merra::CPoint from(11 + (strokes * 37) % 500, 40 + (strokes * 13) % 150);
            Merra::CPoint to(11 + (strokes * 91) % 500, 200 - (strokes * 7) % 150);
            // Every third stroke uses the right button: counts 2, 5, 8 and so on.
            const Merra::CButtonState button = strokes % 3 == 2 ? Merra::kRButton : Merra::kLButton;
            editor->onMouseDown(from, button);
            editor->onMouseMoved(to, button);
            editor->onMouseUp(to, button);
            display->notify(nullptr, Notify::kOnEditorIdle);
            display->draw(canvas.context());
            editor->draw(canvas.context());
            // Counted after the paints, so the audio thread sees only finished rounds.
            ++strokes;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        audio.join();
        // Guards against an empty pass, in which the audio ended before a single stroke was made.
        EXPECT_GT(strokes.load(), 0);
        EXPECT_GT(energy, 0.0) << "the notes sounded";
        EXPECT_EQ(system.offThreadCalls(), 0);
    }
}

// The whole page on the GUI thread beside resampled notes: increment choices, custom windows,
// index modes and normalising write the processor and invalidate the tables while voices read
// them, and the page paints with its views.
TEST(CFreeWaveEditorThread, ThePagesTableWritesAndPaintsRunBesidePlayingResampledNotes)
{
    skinmodeltest::InstalledModel skin{""};
    topbartest::loadBuiltFactorySkin(skin);
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setEditorOpen(true);
    COscillator* oscillator = core.getOscillator(0);
    oscillator->setWaveSourceKind(2);
    CWaveTableProcessor* processor = oscillator->tableProcessor.get();
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("freeform-page-thread");
    std::vector<float> left(22050);
    // Half a second of a sine at half level, 300 samples to the cycle, which is 147 Hz at 44,100.
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = 0.5f * float(std::sin(6.283185307 * double(i) / 300.0));
    std::vector<float> right = left;
    float* channels[2] = {left.data(), right.data()};
    const std::string wav = (folder / "source.wav").string();
    Core::writeWavStereo16(wav.c_str(), channels, int32_t(left.size()), 44100.0f, nullptr, 0);
    // Loaded before the page is built and the notes start. A failed load ends the test here, since
    // the rest needs a table to play.
    ASSERT_TRUE(processor->loadResamplerFile(wav.c_str()));
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 800, 400), nullptr, nullptr);
        auto* page = new Merra::COscFreeformEditorContainer(&frame, &core);
        {
            // The page's timers start as it builds; the GUI thread changes views under the
            // frame's lock, which the timers take.
            Merra::CFrameLock lock(&frame);
            frame.addView(page);
            page->buildViews();
            page->setVisible(true);
        }
        Merra::CControl* normalize = nullptr;
        // Elements may have no control, so the pointer is tested before its tag. The loop does not
        // stop at a match; the assertion below keeps a null pointer out of the rounds.
        for (const Merra::COscFreeformEditorContainer::Element& element : page->getElements())
            if (element.control && element.control->getTag() == Merra::COscFreeformEditorContainer::kNormalizeTag)
                normalize = element.control;
        ASSERT_NE(normalize, nullptr);

        Ostra::MidiList notes;
        for (uint8_t key = 48; key < 56; ++key)
            notes.push_back(enginetest::midi(0, 0x90, key, 100));
        core.processMidi(notes);
        std::atomic<bool> audioDone{false};
        double energy = 0.0;
        std::atomic<int32_t> rounds{0};
        std::thread audio([&] {
            enginetest::HostBlocks host(256);
            for (int b = 0; testsupport::roundsGoOnBeside(b, 150, rounds); ++b) {
                host.process(core, 256);
                for (float v : host.channel(0))
                    energy += double(v) * double(v);
            }
            audioDone = true;
        });
        displaytest::AggCanvas canvas(800, 400);
        const int32_t keys[] = {36, 24, 12, -512, -1024, -1};
        // The choices depend on the round number alone. The key repeats every 6 rounds and the
        // increment mode every 5, so the same combination returns after 30.
        while (!audioDone) {
            Merra::CFrameLock lock(&frame);
            page->chooseIncrement(keys[rounds % 6]);
            // Custom values run from 200 to 3199: round 0 enters 200, round 1 enters 237, round 2
            // enters 274. The temporary string lasts until the call returns.
            page->enterCustomIncrement(std::to_string(200 + (rounds * 37) % 3000).c_str());
            // Setting the menu and telling the page are separate steps here: the value must be in
            // place before valueChanged is called with the control. Index mode and normalising
            // both follow the round's parity, so they switch together.
            page->getIndexModeMenu()->setCurrent(rounds % 2);
            page->valueChanged(page->getIndexModeMenu());
            page->getIncrementModeMenu()->setCurrent(rounds % 5);
            page->valueChanged(page->getIncrementModeMenu());
            normalize->setValue(float(rounds % 2));
            page->valueChanged(normalize);
            page->drawRect(canvas.context(), page->getViewSize());
            ++rounds;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        audio.join();
        EXPECT_GT(rounds.load(), 0);
        EXPECT_GT(energy, 0.0) << "the notes sounded";
        EXPECT_EQ(system.offThreadCalls(), 0);
    }
    std::error_code error;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(folder, error);
}
