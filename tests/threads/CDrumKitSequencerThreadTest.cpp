#include "source/engine/drumkit/CDrumKitSequencer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/CQuorvel.h"
#include "support/TestSupport.h"
#include "support/engine/DrumKitSamples.h"
#include "support/engine/DrumKitThreadRig.h"

// The editor loads stored patterns (undo steps, sequence files) and imports MIDI files while the
// host plays the pattern: the audio thread always walks a whole list, sees the clock's settings
// change only between blocks, and the output stays finite.
namespace {

TEST(CDrumKitSequencerThreads, LoadsAndImportsWhileThePatternPlays)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("drum-seq-threads");
    const std::string midiPath = (folder / "beat.mid").string();

    Core::CDataStore straight(0);
    Core::CDataStore triplet(0);
    {
        CDrumKitSequencer source;
        for (int32_t i = 0; i < 16; ++i)
            source.addEvent(0.25 * i, i % 3, 1.0f);
        source.setShuffle(0.3f);  // reaches the core's global shuffle at each load
        source.saveState(&straight);
        ASSERT_EQ(source.exportToMidiFile(midiPath.c_str()).code, 0);
        source.resetToDefaults();
        source.setParameterValue(CDrumKitSequencer::kSpeed, 6.0f / 7.0f);
        source.setParameterValue(CDrumKitSequencer::kLength, 3.0f / 15.0f);
        for (int32_t i = 0; i < 9; ++i)
            source.addEvent(i / 3.0, 0, 0.5f)->flam = 3;
        source.saveState(&triplet);
    }

    enginetest::DrumKitThreadRig rig;
    CQuorvel& core = rig.core();
    for (int32_t s = 0; s < 3; ++s)
        rig.kit().setSlotSample(s, enginetest::constantDrumSample(0.2f, 2000));
    core.setDrumKitRouteFlag(true);
    CDrumKitSequencer& sequencer = *core.getDrumKitSequencer();

    std::atomic<bool> done{false};
    std::atomic<int32_t> loads{0};
    std::atomic<int32_t> rendered{0};
    std::thread editor([&] {
        for (int32_t n = 0; !done.load(); ++n) {
            // An editor loads between played blocks, not back to back: on a slow machine loads
            // in a row would keep the engine loading through every block, and nothing could sound.
            const int32_t due = rendered.load() + 4;
            while (!done.load() && rendered.load() < due)
                std::this_thread::yield();
            switch (n % 3) {
            case 0: sequencer.loadState(&straight, 0, 0); break;
            case 1: sequencer.loadState(&triplet, 0, 0); break;
            default: (void)sequencer.importFromMidiFile(midiPath.c_str()); break;
            }
            ++loads;
        }
    });

    // At least a few loads, however late the editor thread starts.
    for (int32_t block = 0; block < 300 || (loads.load() < 3 && block < 3000); ++block) {
        // An import lets go of the trigger key; it goes down again at once.
        rig.render({enginetest::midi(0, 0x90, 36, 100)});
        ++rendered;
    }
    done = true;
    editor.join();

    EXPECT_EQ(rig.notFinite, 0);
    EXPECT_GT(loads.load(), 0);
    EXPECT_GT(rig.soundingBlocks, 0);
    const int32_t n = sequencer.getNumEvents();
    EXPECT_TRUE(n == 16 || n == 9) << n;
    std::filesystem::remove_all(folder);
}

}  // namespace
