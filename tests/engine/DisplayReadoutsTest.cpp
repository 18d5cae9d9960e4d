// The render's readouts for the editor's displays are filled only while a view reads them: a
// block with no reader leaves them as they were, a reader gets the voices of the next block (at
// once while no block renders), and a reader that comes later never takes what was published
// before it came for the present.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/CoreProcessTestSupport.h"
#include "CORE/Lock.h"
#include "framework/MidiRecord.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/DisplayReadouts.h"
#include "source/engine/oscillator/COscillator.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/MidiRecords.h"

namespace {

// The host is built with this size and each process call asks for it, so one counted block is one
// full call of 256 frames.
constexpr int32_t kReadoutBlock = 256;
constexpr int32_t kReadOscillator = 0;

// Each test gets a fresh engine and host, so no sounding note, reader or published record carries
// over from one test to the next.
class DisplayReadoutsInTheRender : public testing::Test {
protected:
    // The tests dereference this oscillator without a check of their own. A fatal failure in SetUp
    // makes gtest skip the test body, so they never run with a null pointer.
    void SetUp() override { ASSERT_NE(core().getOscillator(kReadOscillator), nullptr); }

    CQuorvel& core() { return engine.core(); }
    DisplayReadouts& readouts() { return core().getDisplayReadouts(); }
    // Both statuses act on note 60: key(0x90, 100) starts it and key(0x80, 0) releases that same
    // note.
    void key(int32_t status, int32_t velocity)
    {
        Ostra::MidiList keys{enginetest::midi(0, status, 60, velocity)};
        core().processMidi(keys);
    }
    void blocks(int32_t count)
    {
        for (int32_t b = 0; b < count; ++b)
            host.process(core(), kReadoutBlock);
    }
    // A reader made while the engine is held, as it is beside a block: the values come with the
    // next block, not from the reader's own thread.
    template <typename Watch>
    ReadoutReader watchWhileTheEngineIsHeld(Watch watch)
    {
        // The lock spans only the watch call and is given back before the tests render again.
        // While it is held the watch cannot fill the values at once, which the tests confirm with
        // a read that fails straight afterwards.
        Core::Threads::lock(*core().getProcessingLock());
        ReadoutReader reader = watch(readouts());
        Core::Threads::unlock(*core().getProcessingLock());
        return reader;
    }
    // Until the released note has died away, within a few seconds.
    void blocksUntilSilent()
    {
        // The cap of 2000 blocks (512000 frames) ends the loop even if a voice never dies; the
        // assertion below then reports it instead of the test hanging.
        for (int32_t b = 0; b < 2000 && core().getActiveVoiceCount() > 0; ++b)
            blocks(1);
        ASSERT_EQ(core().getActiveVoiceCount(), 0);
    }

    enginetest::EngineTestHarness engine;
    enginetest::HostBlocks host{kReadoutBlock};
};

}  // namespace

TEST_F(DisplayReadoutsInTheRender, WithoutAReaderABlockPublishesNothing)
{
    key(0x90, 100);
    blocks(4);
    // With a voice sounding, the failed reads below can only come from the missing reader, not
    // from an engine that has nothing to show.
    ASSERT_GT(core().getActiveVoiceCount(), 0) << "a note sounds";
    OscillatorDisplayValues voices;
    DisplayReadouts::EnvelopeLevels levels;
    EnvelopeSequencerDisplayValues steps;
    DrumKitDisplayValues cursors;
    EXPECT_FALSE(readouts().readOscillator(kReadOscillator, voices));
    EXPECT_FALSE(readouts().readEnvelopeLevels(levels));
    EXPECT_FALSE(readouts().readEnvelopeSequencer(kReadOscillator, steps));
    EXPECT_FALSE(readouts().readDrumKit(cursors));
}

TEST_F(DisplayReadoutsInTheRender, AReaderGetsTheVoicesOfTheNextBlockAndOnlyOfItsOwnReadout)
{
    key(0x90, 100);
    blocks(2);
    // The four readers stay in named locals because a readout is published only while a reader
    // lives; a discarded temporary would be gone before the next block.
    const ReadoutReader voiceReader =
        watchWhileTheEngineIsHeld([](DisplayReadouts& r) { return r.watchOscillator(kReadOscillator); });
    const ReadoutReader levelReader = watchWhileTheEngineIsHeld([](DisplayReadouts& r) { return r.watchEnvelopeLevels(); });
    const ReadoutReader stepReader =
        watchWhileTheEngineIsHeld([](DisplayReadouts& r) { return r.watchEnvelopeSequencer(kReadOscillator); });
    const ReadoutReader cursorReader = watchWhileTheEngineIsHeld([](DisplayReadouts& r) { return r.watchDrumKit(); });
    OscillatorDisplayValues voices;
    EXPECT_FALSE(readouts().readOscillator(kReadOscillator, voices)) << "nothing before the next block";

    blocks(1);
    COscillator& oscillator = *core().getOscillator(kReadOscillator);
    ASSERT_TRUE(readouts().readOscillator(kReadOscillator, voices));
    // Checked before the comparison with the oscillator, which two zeros would also satisfy.
    EXPECT_GT(voices.activeVoices, 0);
    // No block runs between the publication and these getters, so the engine's direct answers
    // still describe the block that was published.
    EXPECT_EQ(voices.activeVoices, oscillator.getNumActiveVoices());
    EXPECT_EQ(voices.newestVoice, oscillator.getNewestVoiceOrNone());
    DisplayReadouts::EnvelopeLevels levels;
    ASSERT_TRUE(readouts().readEnvelopeLevels(levels));
    EXPECT_EQ(levels.countedVoices, core().getActiveVoiceCount());
    EXPECT_FLOAT_EQ(levels.amplifier[0], core().queryModuleDisplayValue(0, 0));
    EnvelopeSequencerDisplayValues steps;
    EXPECT_TRUE(readouts().readEnvelopeSequencer(kReadOscillator, steps));
    DrumKitDisplayValues cursors;
    EXPECT_TRUE(readouts().readDrumKit(cursors));

    // Another oscillator's readout is left alone.
    EXPECT_FALSE(readouts().readOscillator(kReadOscillator + 1, voices));
    EXPECT_FALSE(readouts().readEnvelopeSequencer(kReadOscillator + 1, steps));
}

TEST_F(DisplayReadoutsInTheRender, AReaderThatComesLaterReadsNothingOfTheTimeBeforeIt)
{
    key(0x90, 100);
    OscillatorDisplayValues voices;
    {
        // The inner scope ends this reader before the key is released, so the last record it
        // caused has a voice in it.
        const ReadoutReader first = readouts().watchOscillator(kReadOscillator);
        blocks(2);
        ASSERT_TRUE(readouts().readOscillator(kReadOscillator, voices));
        ASSERT_GT(voices.activeVoices, 0);
    }
    // Nobody reads while the note ends: the record still holds the sounding voice.
    key(0x80, 0);
    blocksUntilSilent();

    const ReadoutReader later =
        watchWhileTheEngineIsHeld([](DisplayReadouts& r) { return r.watchOscillator(kReadOscillator); });
    // Because the engine was held during the watch, no immediate fill took place; a successful
    // read here would have to hand out the old record.
    EXPECT_FALSE(readouts().readOscillator(kReadOscillator, voices)) << "the sounding voice is the past";
    blocks(1);
    ASSERT_TRUE(readouts().readOscillator(kReadOscillator, voices));
    // The same variable held a count above zero after the first read. Now the new block reports no
    // voices, and -1 stands for no newest voice.
    EXPECT_EQ(voices.activeVoices, 0);
    EXPECT_EQ(voices.newestVoice, -1);
}

TEST_F(DisplayReadoutsInTheRender, EveryReaderAndCopyKeepsTheReadoutGoingUntilTheLastGoes)
{
    key(0x90, 100);
    OscillatorDisplayValues voices;
    // Held through unique_ptr so that the test can end each reader at a chosen point. Three
    // readers share the oscillator in the end: this one, its copy and the moved one.
    auto first = std::make_unique<ReadoutReader>(readouts().watchOscillator(kReadOscillator));
    auto copy = std::make_unique<ReadoutReader>(*first);
    ReadoutReader moved = readouts().watchOscillator(kReadOscillator);
    ReadoutReader movedTo = std::move(moved);
    // A move hands the hold over instead of adding one: the source holds nothing, and the count
    // stays at three, not four.
    EXPECT_FALSE(moved.holds());
    EXPECT_TRUE(movedTo.holds());
    // Renders one block and returns the published counter, which rises only when a block
    // publishes. It uses EXPECT because gtest's fatal assertions cannot stand in a function that
    // returns a value.
    const auto blockCountAfterABlock = [&] {
        blocks(1);
        OscillatorDisplayValues read;
        EXPECT_TRUE(readouts().readOscillator(kReadOscillator, read));
        return read.blockCount;
    };
    const uint64_t withThree = blockCountAfterABlock();
    first.reset();
    const uint64_t withTwo = blockCountAfterABlock();
    EXPECT_GT(withTwo, withThree) << "the copy still reads";
    copy.reset();
    const uint64_t withOne = blockCountAfterABlock();
    EXPECT_GT(withOne, withTwo) << "the moved reader still reads";
    EXPECT_TRUE(readouts().oscillatorRead(kReadOscillator));

    // Assigning an empty reader lets go of what movedTo held. That was the last of the three, so
    // the oscillator now counts as unread.
    movedTo = ReadoutReader();
    EXPECT_FALSE(readouts().oscillatorRead(kReadOscillator));
    blocks(1);
    ASSERT_TRUE(readouts().readOscillator(kReadOscillator, voices)) << "the last publication stays for its readers";
    // One more block has been rendered since withOne was taken, yet the counter is the same. The
    // read itself needs no living reader, only an earlier publication, which the test without a
    // reader never had.
    EXPECT_EQ(voices.blockCount, withOne) << "no reader: no publication";
}

TEST_F(DisplayReadoutsInTheRender, WhileNoBlockRendersAFirstReaderGetsTheValuesAtOnce)
{
    // The precondition for the immediate fill: no process call has been made and the lock is free,
    // so the watch itself supplies the values and the read succeeds without a block.
    ASSERT_FALSE(core().isHostRendering()) << "no block yet";
    const ReadoutReader voiceReader = readouts().watchOscillator(kReadOscillator);
    OscillatorDisplayValues voices;
    ASSERT_TRUE(readouts().readOscillator(kReadOscillator, voices));
    EXPECT_EQ(voices.activeVoices, 0);
    EXPECT_EQ(voices.newestVoice, -1);
    const ReadoutReader levelReader = readouts().watchEnvelopeLevels();
    DisplayReadouts::EnvelopeLevels levels;
    ASSERT_TRUE(readouts().readEnvelopeLevels(levels));
    EXPECT_EQ(levels.countedVoices, 0);
    EXPECT_FALSE(readouts().readOscillator(kReadOscillator + 1, voices)) << "only what is read";
}

TEST(DisplayReadouts, AReaderOfAnOscillatorOutOfRangeHoldsNothing)
{
    auto readouts = std::make_unique<DisplayReadouts>();
    // The two nearest indexes outside the valid range 0 to kOscillators - 1. Both must give an
    // empty reader and an unread answer.
    for (const int32_t index : {-1, DisplayReadouts::kOscillators}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(readouts->watchOscillator(index).holds());
        EXPECT_FALSE(readouts->watchEnvelopeSequencer(index).holds());
        EXPECT_FALSE(readouts->watchGranular(index).holds());
        EXPECT_FALSE(readouts->oscillatorRead(index));
    }
    // Kept in a local so that the hold lasts through the checks below; only granular slot 2 may
    // show as read.
    const ReadoutReader reader = readouts->watchGranular(2);
    EXPECT_TRUE(readouts->granularRead(2));
    EXPECT_FALSE(readouts->granularRead(1));
    EXPECT_FALSE(readouts->oscillatorRead(2)) << "each kind counts its own readers";
}
