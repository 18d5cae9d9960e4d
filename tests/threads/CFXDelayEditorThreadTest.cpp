#include "source/editor/fx/CFXDelayEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "CORE/TickCount.h"
#include "framework/MidiRecord.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/FadeResetButton.h"
#include "source/fx/effects/CFXDelay.h"
#include "support/DisplayCanvas.h"
#include "support/TestSupport.h"

namespace {

// A clock that stands still: a flash once started never ends, whatever the machine's speed.
uint32_t delayEditorThreadTick() { return 5000; }

// The audio thread renders the delay in 1 ms blocks with a note-on after each, while the GUI
// thread runs idle passes and paints and hides and shows the editor. Under the thread sanitizer
// the two share only the flash's tick, its pending flag and the editor's shown flag.
TEST(CFXDelayEditorThreads, NotesAtOneKilohertzBesidePaintsShareOnlyTheFlashFlags)
{
    gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
    gui::activeWindowSystem().pump();  // this thread becomes the GUI thread
    Merra::installTickCountSource(delayEditorThreadTick);
    {
        auto* delay = new CFXDelay;
        delay->setSampleRate(44100.0f);
        delay->setBlockSize(44);
        delay->getProperty(CFXDelay::kResetOnMidiId)->setValue(1.0f);
        delay->createEditor();
        auto* editor = dynamic_cast<Merra::CFXDelayEditor*>(delay->getEditor());
        ASSERT_NE(editor, nullptr);
        Merra::CFrame frame(Merra::CRect(0, 0, 572, 320));
        auto* area = new Merra::CViewContainer(Merra::CRect(0, 0, 572, 320));
        frame.addView(area);
        delay->attachEditorContext(area);
        ASSERT_TRUE(editor->isShownForNotes());

        std::atomic<bool> done{false};
        std::thread audio([&] {
            std::vector<float> left = testsupport::sine(440.0, 44100.0, 44);
            std::vector<float> right = left;
            std::vector<float> outLeft(44), outRight(44);
            float* inputs[2] = {left.data(), right.data()};
            float* outputs[2] = {outLeft.data(), outRight.data()};
            FXTransport transport;
            Ostra::MidiRecord note;
            note.kind = Ostra::MidiRecord::kNoteOn;
            note.note = 60;
            note.velocity = 1.0f;
            for (int block = 0; block < 1000; ++block) {
                delay->process(inputs, outputs, &transport, 44);
                delay->onMidiEvent(&note);
            }
            done = true;
        });
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 572, 320);
        for (int pass = 0; !done.load(); ++pass) {
            editor->notify(nullptr, Notify::kOnEditorIdle);
            frame.draw(canvas->context());
            if (pass % 8 == 7)
                editor->setVisible(!editor->isVisible());
        }
        audio.join();
        editor->setVisible(true);
        ASSERT_TRUE(editor->isShownForNotes());
        Ostra::MidiRecord note;
        note.kind = Ostra::MidiRecord::kNoteOn;
        delay->onMidiEvent(&note);
        EXPECT_TRUE(editor->isFlashPending());
        editor->notify(nullptr, Notify::kOnEditorIdle);
        EXPECT_FALSE(editor->isFlashPending());
        EXPECT_TRUE(editor->getFeedbackResetButton()->isFlashing());

        delay->detachEditor();
        delay->forget();
    }
    Merra::installTickCountSource(nullptr);
    gui::installWindowSystem(nullptr);
}

}  // namespace
