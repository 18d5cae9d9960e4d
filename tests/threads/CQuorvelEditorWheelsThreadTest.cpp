// Wheel values arriving with MIDI on another thread while the GUI thread runs the editor's idle
// passes: the MIDI side only stores, the idle pass hands the values to the wheel views.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "Controls/Merra_CKnob.h"
#include "framework/MidiRecord.h"
#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "support/ScratchConfig.h"
#include "support/SideThreadRounds.h"

TEST(CQuorvelEditorWheelsThread, ValuesStoredOnTheMidiThreadShowAtTheNextIdlePass)
{
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    auto core = std::make_unique<CQuorvel>(nullptr);
    CQuorvelEditor* editor = core->getQuorvelEditor();
    int parent = 0;
    editor->open(&parent);
    auto* modulation = new Merra::CKnob(Merra::CRect(0, 0, 20, 20), nullptr, editor, 0x6D6F6457, nullptr, nullptr);
    auto* pitch = new Merra::CKnob(Merra::CRect(20, 0, 40, 20), nullptr, editor, 0x70697457, nullptr, nullptr);
    editor->getFrame()->addView(modulation);
    editor->getFrame()->addView(pitch);
    editor->pages.modWheel = modulation;
    editor->pages.pitchWheel = pitch;

    constexpr int32_t kEvents = 2000;
    std::atomic<bool> done{false};
    std::atomic<int32_t> passes{0};
    std::thread midi([&] {
        for (int32_t i = 0; i <= kEvents; ++i) {
            Ostra::MidiRecord wheel;
            wheel.kind = Ostra::MidiRecord::kController;
            wheel.bytes[0] = 0xB0;
            wheel.bytes[1] = 1;
            wheel.valueB.controllerNumber = 1;
            wheel.valueA.valueFloat = float(i) / float(kEvents);
            core->injectMidiEvent(wheel);
            Ostra::MidiRecord bend;
            bend.kind = Ostra::MidiRecord::kPitchBend;
            bend.bytes[0] = 0xE0;
            bend.valueA.valueFloat = -float(i) / float(kEvents);
            core->injectMidiEvent(bend);
        }
        testsupport::awaitCountBeside(passes);
        done.store(true);
    });
    while (!done.load()) {
        editor->idle();
        ++passes;
    }
    midi.join();
    editor->idle();
    EXPECT_GT(passes.load(), 0);
    EXPECT_FLOAT_EQ(modulation->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(pitch->getValue(), 0.0f) << "a bend of -1 is the wheel's bottom";
    editor->close();
    EXPECT_EQ(editor->pages.modWheel, nullptr) << "the views went with the window";
}
