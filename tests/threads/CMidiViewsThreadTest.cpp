// MIDI arriving on another thread while the GUI thread runs the editor's idle passes and paints:
// the learn display and the monitor only take a posted record on the MIDI side, without
// allocating, and the GUI thread shows the newest one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "CORE/Lock.h"
#include "framework/MidiRecord.h"
#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/views/CMidiControlerDisplay.h"
#include "source/editor/views/CMidiMonitor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/chords/CChord.h"
#include "support/AllocationCounter.h"
#include "support/DisplayCanvas.h"
#include "support/ScratchConfig.h"

namespace {

// Event i of the stream: notes, controllers, bends, pressure and note-offs in turn.
Ostra::MidiRecord midiViewsThreadEvent(int32_t i)
{
    Ostra::MidiRecord record;
    switch (i % 5) {
    case 0:
        record.bytes[0] = 0x90, record.bytes[1] = uint8_t(i % 128), record.bytes[2] = uint8_t(1 + i % 127);
        break;
    case 1:
        record.bytes[0] = 0xB0, record.bytes[1] = uint8_t(i % 120), record.bytes[2] = uint8_t(i % 128);
        break;
    case 2:
        record.bytes[0] = 0xE0, record.bytes[1] = uint8_t(i % 128), record.bytes[2] = uint8_t(i % 128);
        break;
    case 3:
        record.bytes[0] = 0xD0, record.bytes[1] = uint8_t(i % 128);
        break;
    default:
        record.bytes[0] = 0x80, record.bytes[1] = uint8_t(i % 128);
        break;
    }
    Ostra::MidiRecord* position = &record;
    Ostra::decodeMidiEvent(&position);
    return record;
}

}  // namespace

TEST(CMidiViewsThread, TenThousandEventsBesideTheGuiAllocateNothingAndTheNewestShows)
{
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{"main.midilearn.pos=(0,0),(184,40)\nmain.statusdisplay.pos=(0,40),(180,40)\n"};
    auto core = std::make_unique<CQuorvel>(nullptr);
    CQuorvelEditor* editor = core->getQuorvelEditor();
    int parent = 0;
    editor->open(&parent);
    Merra::CFrame* frame = editor->getFrame();
    auto* display = new Merra::CMidiControlerDisplay("main.midilearn", frame, core.get());
    frame->addView(display);
    Merra::CMidiMonitor* monitor = CreateMidiMonitor(frame, core.get());
    editor->setMidiMonitor(monitor);
    ASSERT_EQ(display->getViewSize().getWidth(), 184);

    constexpr int32_t kEvents = 10000;
    const int32_t notes[3] = {60, 64, 67};
    const CChord chord(3, 3, notes, "Cmaj", "C", 1, nullptr);
    std::atomic<bool> done{false};
    // Relaxed, so that pacing the stream orders nothing between the two threads for the sanitizer.
    std::atomic<int32_t> guiPasses{0};
    long allocations = -1;
    std::thread midi([&] {
        testsupport::AllocationCounter counter(testsupport::AllocationCounter::Threads::kThisOne);
        for (int32_t i = 0; i < kEvents; ++i) {
            // A loaded machine can run the whole stream before the GUI thread's first pass: every
            // thousand events wait for another pass, so that the two always run side by side.
            if (i % 1000 == 0) {
                const int32_t seen = guiPasses.load(std::memory_order_relaxed);
                while (guiPasses.load(std::memory_order_relaxed) == seen)
                    std::this_thread::yield();
            }
            const Ostra::MidiRecord record = midiViewsThreadEvent(i);
            // As the core calls its listeners and its chord display.
            Core::Threads::ScopedLock guard(core->getProcessingLock());
            display->onMidiEvent(record);
            monitor->onMidiEvent(record);
            if (i % 100 == 99)
                editor->showDetectedChord(&chord);
        }
        allocations = counter.count();
        done.store(true);
    });
    displaytest::AggCanvas canvas(200, 80);
    while (!done.load()) {
        editor->idle();
        frame->setDirty(true);
        frame->draw(canvas.context());
        guiPasses.fetch_add(1, std::memory_order_relaxed);
    }
    midi.join();
    editor->idle();
    EXPECT_EQ(allocations, 0);

    // The last controller was event 9996, the last shown event 9998 (9999 is a note-off), the
    // last chord at 9999 came after it.
    char controller[16];
    std::snprintf(controller, sizeof(controller), "CC%d", 9996 % 120);
    EXPECT_EQ(display->text, controller);
    char text[64];
    ASSERT_TRUE(Merra::CMidiMonitor::describeEvent(midiViewsThreadEvent(9998), text, sizeof(text)));
    EXPECT_EQ(monitor->getEventText(), text);
    EXPECT_STREQ(monitor->getNameSuffix(), " (Cmaj)");
    editor->close();
    EXPECT_EQ(editor->getMidiMonitor(), nullptr);
}
