#include "source/engine/arpeggiator/CArpNoteEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "source/engine/arpeggiator/CArpModeState.h"
#include "support/engine/PatternArpeggiatorRig.h"

using enginetest::PatternArpeggiatorRig;

namespace {

// An editor thread presses and releases keys while the audio thread, in its processing lock,
// runs the arpeggiator's blocks and the note order walks the held keys. Every key ends released,
// and the note order only ever sees keys that were pressed.
TEST(CArpNoteEngineThreads, EditorKeysWhileTheAudioThreadProcesses)
{
    for (int32_t mode : {int32_t(CArpModeState::kUp), int32_t(CArpModeState::kPoly)}) {
        SCOPED_TRACE(mode);
        PatternArpeggiatorRig rig;
        rig.arp->getModeState().setMode(mode);
        std::atomic<bool> done{false};
        std::atomic<int32_t> strayNotes{0};
        std::atomic<int32_t> blocks{0};

        std::thread audio([&] {
            while (!done.load()) {
                Core::Threads::ScopedLock guard(&rig.coreLock);
                rig.arp->process(64);
                blocks.fetch_add(1);
                // Poly answers only the octave transposition.
                if (mode != CArpModeState::kPoly && rig.arp->getNumHeldNotes() > 0) {
                    const int32_t note = rig.arp->computeNoteNumber(0, nullptr);
                    if (note < 48 || note > 59)
                        strayNotes.fetch_add(1);
                }
            }
        });
        // Until the audio thread has run a good number of blocks between the keys.
        for (int32_t round = 0; round < 300 || (blocks.load() < 300 && round < 200000); ++round) {
            const int32_t note = 48 + round % 12;
            rig.press(note, 0.5f, round % 64);
            if (round % 3 == 0)
                rig.release(48 + (round + 5) % 12, round % 50);
        }
        for (int32_t note = 48; note < 60; ++note)
            rig.release(note, 0);
        done.store(true);
        audio.join();
        rig.run(128);
        EXPECT_EQ(rig.arp->getNumHeldNotes(), 0);
        EXPECT_EQ(rig.arp->getNoteEngine().getWaitingEventCount(), 0);
        EXPECT_EQ(strayNotes.load(), 0);
    }
}

}  // namespace
