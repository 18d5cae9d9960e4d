// Views come and go beside the render: readers of every readout made, copied and dropped on
// another thread while the render publishes, with each read whole and never older than what the
// thread read before while it held its reader.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "engine/CoreProcessTestSupport.h"
#include "framework/MidiRecord.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/DisplayReadouts.h"
#include "support/SideThreadRounds.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/MidiRecords.h"

TEST(ReadoutReadersThread, ReadersComeAndGoBesideTheRender)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    DisplayReadouts& readouts = core.getDisplayReadouts();
    // No release follows, so the key stays held through the whole render.
    Ostra::MidiList keys{enginetest::midi(0, 0x90, 60, 100)};
    core.processMidi(keys);

    constexpr int32_t kBlocks = 1500;
    std::atomic<bool> rendered{false};
    std::atomic<int32_t> voiceReads{0};
    std::thread audio([&] {
        enginetest::HostBlocks host(256);
        // The loop weighs both the block count and voiceReads, which the reading thread raises, so
        // a reader that starts late does not find the render already over.
        for (int32_t b = 0; testsupport::roundsGoOnBeside(b, kBlocks, voiceReads); ++b)
            host.process(core, 256);
        rendered = true;
    });

    int64_t levelReads = 0, olderReads = 0;
    for (int32_t round = 0; !rendered.load(); ++round) {
        const int32_t oscillator = round % DisplayReadouts::kOscillators;
        // These readers live for one round and are dropped at its end, so oscillator 0, the levels
        // and the drum kit lose and regain their readers each round, while the sequencer and
        // granular readouts take the oscillators in turn.
        const ReadoutReader voices = readouts.watchOscillator(0);
        // The copy has to be given up as well as the original: a share left behind would keep
        // oscillatorRead(0) true at the end.
        const ReadoutReader copy = voices;
        const ReadoutReader levels = readouts.watchEnvelopeLevels();
        const ReadoutReader steps = readouts.watchEnvelopeSequencer(oscillator);
        const ReadoutReader grains = readouts.watchGranular(oscillator);
        const ReadoutReader cursors = readouts.watchDrumKit();
        // Starts from 0 again each round, as the order is checked only while one reader is held;
        // the first read of a round never counts as older.
        uint64_t lastBlock = 0;
        for (int32_t look = 0; look < 50; ++look) {
            OscillatorDisplayValues published;
            if (readouts.readOscillator(0, published)) {
                ++voiceReads;
                olderReads += published.blockCount < lastBlock ? 1 : 0;
                lastBlock = published.blockCount;
            }
            DisplayReadouts::EnvelopeLevels lights;
            levelReads += readouts.readEnvelopeLevels(lights) ? 1 : 0;
            EnvelopeSequencerDisplayValues marks;
            // The results of this read and the two below are not checked; they are made so that
            // these readouts too are read while the render runs.
            readouts.readEnvelopeSequencer(oscillator, marks);
            auto grainList = std::make_unique<GranularDisplayValues>();
            readouts.readGranular(oscillator, *grainList);
            DrumKitDisplayValues play;
            readouts.readDrumKit(play);
            std::this_thread::yield();
        }
    }
    audio.join();

    EXPECT_GT(voiceReads.load(), 0) << "the threads met";
    EXPECT_GT(levelReads, 0);
    EXPECT_EQ(olderReads, 0) << "a reader went back to an older block";
    // The readers were locals of the loop body, so each has been destroyed by now.
    EXPECT_FALSE(readouts.oscillatorRead(0)) << "every reader gone";
    EXPECT_FALSE(readouts.envelopeLevelsRead());
    EXPECT_FALSE(readouts.drumKitRead());
}
