/*
 * Follows oscillators from construction through prepareVoices() and releaseVoicePlayers(), then
 * tests what a sounding oscillator does with voices, modulation, tempo and decimators. Each test
 * gets its own engine, where oscillator 0 is on and the others are off until a test prepares them.
 * Preparing writes the voice records, allocates the voice memory and binds the slot players to it;
 * releasing frees that memory but keeps the players and their layer settings. Several tests count
 * written pages, because fresh zeroed memory takes no physical pages of its own until something
 * writes to it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <unistd.h>

#include "source/engine/oscillator/COscillator.h"
#include "source/engine/voices/voice_t.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/modmatrix/ModRecords.h"
#include "support/PageWriteCounter.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/SampleZones.h"

namespace {


using enginetest::EngineTestHarness;

// 80 voices with 5 groups of 7 slots give the 2,800 slot players that the layout check below
// relies on.
constexpr int32_t kVoices = COscillator::kNumVoices;
constexpr int32_t kGroups = COscillator::kGroups;
constexpr int32_t kSlots = COscillator::kSlotsPerGroup;

// Compares raw bytes, so padding and unused fields count too, and a float of -0.0 fails.
bool allZero(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Every slot player of every voice bound to its own block of the voice memory.
void expectBoundToVoiceMemory(COscillator& osc)
{
    ASSERT_NE(osc.voiceMemory, nullptr);
    for (int32_t v = 0; v < kVoices; v += 13)
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t s = 0; s < kSlots; ++s) {
                // Settings of all 2,800 slot players first (320 bytes each), then their buffers.
                const size_t index = size_t(g * kSlots + s) * kVoices + size_t(v);
                // The voice is the fastest index, so the settings of one group and slot lie side
                // by side for all 80 voices. Voice 13, group 1, slot 2 has index (1 x 7 + 2) x 80
                // + 13 = 733: its settings start at byte 234,560 and its buffers at 896,000 +
                // 18,061,120 = 18,957,120. A change to the size of either struct changes these
                // strides.
                WavePlayerState* block = reinterpret_cast<WavePlayerState*>(osc.voiceMemory + index * 320);
                auto* buffers = reinterpret_cast<WavePlayerBuffers*>(osc.voiceMemory + 2800 * 320 + index * 24640);
                CWavePlayer& player = osc.slotWavePlayer(v, g, s);
                ASSERT_EQ(player.state, block) << v << " " << g << " " << s;
                ASSERT_EQ(block->sampleRate, 44100.0f);
                ASSERT_EQ(block->buffers, buffers);
                ASSERT_EQ(block->current, &buffers->slots[0]);
                // All 35 slots of a voice follow the vibrato value of its slot player 0, 0, so a
                // voice has one vibrato.
                ASSERT_EQ(block->vibratoSource, osc.slotWavePlayer(v, 0, 0).getVibratoValueSlot());
            }
}

class COscillatorTest : public ::testing::Test {
protected:
    EngineTestHarness engine;
};

TEST_F(COscillatorTest, EightOscillatorsBuildWithHalfPitchTables)
{
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        COscillator& osc = engine.oscillator(i);
        EXPECT_STREQ(osc.getName(), ("OSC " + std::to_string(i + 1)).c_str());
        EXPECT_EQ(osc.getModuleType(), 4);
        EXPECT_EQ(osc.getIndex(), i);
        EXPECT_NEAR(osc.tablePitchFactor, 0.5f, 1e-6);
        EXPECT_EQ(osc.manipulator.source, &osc.presetWave);
        EXPECT_EQ(osc.presetWave.shapeIndex, 0);
        EXPECT_EQ(osc.tablesDirty, 1);
        EXPECT_EQ(osc.voiceMemory != nullptr, i == 0) << "only the first oscillator sounds at once";
    }
    // Oscillator 3 is off, so the factor can change without a voice record being written; the
    // checks on voices[17] depend on that.
    COscillator& osc = engine.oscillator(3);
    for (int32_t shape = 0; shape < getNumBasicShapes(); ++shape) {
        osc.presetWave.setPreset(shape);
        osc.refreshTablePitchFactor();
        EXPECT_NEAR(osc.tablePitchFactor, 0.5f, 1e-6) << "shape " << shape;
    }
    // The field is set directly, which leaves the old factor in place until the refresh. The
    // change from 0.5 to 1.0 is what marks the voices.
    osc.generatorMode = 1;
    osc.refreshTablePitchFactor();
    EXPECT_EQ(osc.tablePitchFactor, 1.0f);
    EXPECT_EQ(osc.voices[17].flags, 0u) << "an oscillator that is off keeps its marks aside";
    osc.prepareVoices();
    EXPECT_EQ(osc.voices[17].flags & 3u, 3u) << "a new factor marks every voice dirty";
    EXPECT_EQ(osc.voices[79].flags & 3u, 3u);
}

// An oscillator that is off writes no voice record (80 of about 2.5 KB); its first activation
// writes them as construction would have, with the variation seeds drawn at construction.
TEST_F(COscillatorTest, ActivationLeavesTheVoiceRecordsReady)
{
    COscillator& osc = engine.oscillator(2);
    const float* const* shared = engine.dispatcher().getCustomShapeTables();
    EXPECT_FALSE(osc.voiceRecordsBuilt());
    EXPECT_TRUE(allZero(osc.voices, sizeof(osc.voices))) << "the records of an oscillator that is off";
    EXPECT_FALSE(osc.voiceWavePlayers[5].isBound());
    // Taken before the records exist, to show that prepareVoices uses these seeds and does not
    // draw new ones.
    int64_t seeds[kVoices];
    for (int32_t v = 0; v < kVoices; ++v)
        seeds[v] = osc.getVoiceVariationSeed(v);
    EXPECT_NE(seeds[0], seeds[1]);
    EXPECT_NE(seeds[1], seeds[79]);
    EXPECT_NE(engine.oscillator(3).getVoiceVariationSeed(0), seeds[0]) << "each oscillator draws its own";
    EXPECT_EQ(osc.getVoiceVariationTime(40), 120.0);
    // The records are still unwritten here, so the value has to be kept elsewhere and put into
    // voice 40 by prepareVoices, while voice 41 keeps the default 120.
    osc.setVoiceVariationTime(40, 9.5);
    osc.prepareVoices();
    EXPECT_TRUE(osc.voiceRecordsBuilt());
    for (int32_t v = 0; v < kVoices; ++v)
        ASSERT_EQ(osc.voices[v].variationSeed, seeds[v]) << "voice " << v;
    EXPECT_EQ(osc.voices[40].variationTime, 9.5) << "a time set while off";
    EXPECT_EQ(osc.voices[41].variationTime, 120.0);
    // Entry i is 2^((i - 36) / 12): entry 36 is no shift, entry 72 three octaves up and entry 0
    // three octaves down.
    EXPECT_EQ(osc.semitoneRatios[36], 1.0f);
    EXPECT_EQ(osc.semitoneRatios[72], 8.0f);
    EXPECT_EQ(osc.semitoneRatios[0], 0.125f);
    EXPECT_EQ(osc.sharedNoiseState[0], 0x71EB8E9Cu);
    EXPECT_EQ(osc.voiceNoiseStates[79][1], 0x3549366Bu);
    EXPECT_EQ(osc.voiceRenderedAt[0], ~uint64_t(0));
    EXPECT_EQ(osc.modTarget, -1);
    EXPECT_EQ(osc.modSource, nullptr);
    EXPECT_EQ(osc.shapeSpectrum.getCapacity(), 127u);
    EXPECT_EQ(osc.shapeSpectrum.getEntry(0).wave[512], basicWaveTables().basicSineTable[512]) << "the sine row";
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(osc.manipulator.customShapeData[i], shared[i]);
    for (int32_t row : {0, 79})
        EXPECT_NE(osc.manipulator.getRow(row).dirtyFlags & CTableManipulator::kRenderFlag, 0u) << "row " << row;
    for (int32_t v : {0, 41, 79}) {
        SCOPED_TRACE(v);
        OscVoice& voice = osc.voices[v];
        // Group 0 has no chord entry and holds -1; groups 1 to 4 use entries 0 to 3, one below
        // their own number.
        const int32_t expectedChord[kGroups] = {-1, 0, 1, 2, 3};
        for (int32_t g = 0; g < kGroups; ++g) {
            EXPECT_EQ(voice.groups[g].chordIndex, expectedChord[g]);
            for (int32_t s = 0; s < kSlots; ++s) {
                // Slot s shares unisonPairs[s] over all five groups, and every slot of the voice
                // shares one layer player. A change made through one slot's pointer therefore
                // reaches the others.
                EXPECT_EQ(voice.groups[g].slots[s].unisonPair, voice.unisonPairs[s]);
                EXPECT_EQ(voice.groups[g].slots[s].wavePlayer, &osc.slotWavePlayer(v, g, s));
                EXPECT_EQ(voice.groups[g].slots[s].layerPlayer, &osc.voiceLayerSettings[v]);
            }
        }
        EXPECT_EQ(voice.unisonPairCount, 1);
        // The voice player's state lives inside the record, so it does not depend on the voice
        // memory and outlives its release. A record moved elsewhere would leave this pointer
        // behind.
        EXPECT_EQ(voice.voicePlayer->state, &voice.playerState);
        EXPECT_EQ(voice.playerState.sampleRate, 44100.0f);
        EXPECT_EQ(voice.voicePlayer->customShapes[2], shared[2]);
        // A smoothed parameter points at three floats: a base value that the voices of oscillator
        // 2 share, and this voice's entry in each of the two modulation arrays.
        EXPECT_EQ(voice.gain.base, &engine.presets().oscParams[2][1]);
        EXPECT_EQ(voice.gain.modA, &osc.paramMods[1].valuesA[v]);
        EXPECT_EQ(voice.groups[3].pan.modB, &osc.paramMods[63].valuesB[v]);
        EXPECT_EQ(voice.groups[3].pan.minimum, -1.0f);
        EXPECT_EQ(voice.gain.minimum, -96.0f);
        EXPECT_EQ(voice.subOscVolume.maximum, 2.0f);
        EXPECT_EQ(voice.groups[2].volume.step, 0.01f);
        EXPECT_EQ(voice.groups[0].pan.step, 0.007f);
    }
}

TEST_F(COscillatorTest, PreparingBindsEverySlotPlayerOnce)
{
    COscillator& osc = engine.oscillator(1);
    ASSERT_EQ(osc.voiceMemory, nullptr);
    EXPECT_FALSE(osc.manipulator.rowsPrepared()) << "an inactive oscillator keeps no table rows";
    EXPECT_EQ(osc.layerPlayers, nullptr) << "nor layer players";
    EXPECT_EQ(osc.slotWavePlayers, nullptr) << "nor slot wave players";
    osc.prepareVoices();
    expectBoundToVoiceMemory(osc);
    const float* const* shared = engine.dispatcher().getCustomShapeTables();
    for (int32_t v = 0; v < kVoices; v += 13)
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t s = 0; s < kSlots; ++s) {
                CWavePlayer& player = osc.slotWavePlayer(v, g, s);
                ASSERT_EQ(osc.voices[v].groups[g].slots[s].wavePlayer, &player);
                EXPECT_EQ(player.customShapes[0], shared[0]);
                EXPECT_EQ(player.state->sampleRate, 44100.0f);
                // With the table generator, slotLayerPlayer gives the voice's single settings
                // player for any group and slot, so the 35 passes for a voice look at the same
                // object.
                CStackLayerPlayer& layer = osc.slotLayerPlayer(v, g, s);
                ASSERT_EQ(osc.voices[v].groups[g].slots[s].layerPlayer, &layer);
                EXPECT_EQ(layer.customShapes[1], shared[1]);
                EXPECT_EQ(layer.state, &layer.playerState);
                EXPECT_EQ(layer.getLayerRootKey(3), 60) << "as constructed";
                EXPECT_EQ(layer.playerState.layers[2].level, 1.0f);
                EXPECT_FALSE(layer.hasActiveLayer());
            }
    ASSERT_NE(osc.outLeft, nullptr);
    EXPECT_TRUE(testsupport::isSilent(osc.outLeft, COscillator::kRenderBufferFloats, 0.0f));
    EXPECT_EQ(osc.outRightCopy, osc.outRight);
    EXPECT_EQ(osc.voices[5].playerState.vibratoSource, osc.slotWavePlayer(5, 0, 0).getVibratoValueSlot());
    EXPECT_EQ(osc.slotLayerPlayer(5, 3, 2).getSharedBuffer(), osc.slotLayerPlayer(5, 0, 0).getSharedState());

    EXPECT_TRUE(osc.manipulator.rowsPrepared()) << "the table rows come with the voice memory";

    EXPECT_EQ(osc.layerPlayers, nullptr) << "the table generator makes one settings player per voice only";
    // The saved address and the phase of 0.5 tell a kept block from a new one, whose phase would
    // start at 0.
    uint8_t* memory = osc.voiceMemory;
    const CStackLayerPlayer* layers = osc.voiceLayerSettings.get();
    ASSERT_NE(layers, nullptr);
    osc.slotWavePlayer(9, 1, 1).state->phase = 0.5;
    osc.prepareVoices();
    EXPECT_EQ(osc.voiceMemory, memory) << "a second prepare keeps the memory";
    EXPECT_EQ(osc.slotWavePlayer(9, 1, 1).state->phase, 0.5);
    // The pan is stored in the layer settings, outside the voice memory. The release frees the
    // wave players' state, but this value has to be there after the next preparation.
    osc.slotLayerPlayer(9, 1, 1).setLayerPan(2, 0.25f);
    osc.releaseVoicePlayers();
    osc.prepareVoices();
    EXPECT_EQ(osc.voiceLayerSettings.get(), layers) << "layer settings outlive a deactivation";
    EXPECT_EQ(osc.voices[9].groups[1].slots[1].wavePlayer, &osc.slotWavePlayer(9, 1, 1)) << "slot players too";
    EXPECT_EQ(osc.slotLayerPlayer(9, 1, 1).playerState.layers[2].pan, 0.25f) << "with their settings";
}

TEST_F(COscillatorTest, ReleaseThenPrepareGivesZeroedBoundMemory)
{
    COscillator& osc = engine.oscillator(1);
    osc.prepareVoices();
    // Play into a few blocks so the next memory would show leftovers.
    for (int32_t v : {0, 40, 79}) {
        // Group 4, slot 6 is the last slot of a voice. With voice 79 it has index 34 x 80 + 79 =
        // 2,799, the last block in the memory.
        CWavePlayer& player = osc.slotWavePlayer(v, 4, 6);
        player.reset();
        player.setFrequency(440.0f);
        std::vector<float> table(2049, 0.25f);
        player.loadWave(table.data(), false);
        for (int32_t i = 0; i < 64; ++i)
            player.stepFull();
    }
    // The allocator may hand the same region out again, so the played samples would show up in the
    // next memory unless it is cleared or freshly mapped.
    osc.releaseVoicePlayers();
    EXPECT_EQ(osc.voiceMemory, nullptr);
    EXPECT_FALSE(osc.slotWavePlayer(40, 4, 6).isBound());

    osc.prepareVoices();
    expectBoundToVoiceMemory(osc);
    for (int32_t v : {0, 40, 79}) {
        const WavePlayerState* state = osc.slotWavePlayer(v, 4, 6).state;
        const WavePlayerBuffers& buffers = *state->buffers;
        EXPECT_TRUE(allZero(buffers.workBuffer, sizeof(buffers.workBuffer)));
        EXPECT_TRUE(allZero(buffers.slots[0].samples, sizeof(buffers.slots[0].samples)));
        EXPECT_TRUE(allZero(buffers.slots[1].samples, sizeof(buffers.slots[1].samples)));
        EXPECT_EQ(state->phase, 0.0);
        EXPECT_EQ(state->frequency, 0.0f);
        EXPECT_FALSE(state->pendingFirstLoad);
    }
}

// After a release the slot players hold no state and the voice players follow their own
// vibrato; ASan stops the run on any read of the freed memory.
TEST_F(COscillatorTest, PlayerCallsAfterReleaseAreClean)
{
    COscillator& osc = engine.oscillator(1);
    osc.prepareVoices();
    osc.releaseVoicePlayers();
    std::vector<float> table(2049, 0.5f);
    for (int32_t v = 0; v < kVoices; v += 7)
        for (int32_t g = 0; g < kGroups; ++g)
            for (int32_t s = 0; s < kSlots; ++s) {
                CWavePlayer& player = osc.slotWavePlayer(v, g, s);
                player.reset();
                player.setFrequency(100.0f);
                player.setVibrato(5.0f, 0.5f);
                player.setVibratoSource(osc.slotWavePlayer(v, 0, 0).getVibratoValueSlot());
                player.loadWave(table.data(), false);
                player.applyPendingFade();
                EXPECT_EQ(player.getRenderVariant(), 0);
            }
    // The voice player's state is in the record and stays usable. While prepared, its vibrato
    // source was slot player 0, 0, so the release has to point it back at its own value, or the
    // steps below would read freed memory.
    CWavePlayer& sub = *osc.voices[3].voicePlayer;
    EXPECT_EQ(sub.state->vibratoSource, &sub.state->vibratoValue);
    sub.reset();
    sub.setFrequency(100.0f);
    sub.setVibrato(5.0f, 0.5f);
    sub.loadWave(table.data(), false);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_TRUE(std::isfinite(sub.stepFull()));
    osc.releaseVoicePlayers();
    EXPECT_EQ(osc.voiceMemory, nullptr);
}

// The address sanitizer's count of live heap bytes; absent in a build without it.
extern "C" __attribute__((weak)) size_t __sanitizer_get_current_allocated_bytes();

TEST_F(COscillatorTest, PreparingOneOscillatorCommitsLittleMemory)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    // The weak symbol has a null address when the sanitizer is not linked in, so it has to be
    // tested before the first call.
    if (!__sanitizer_get_current_allocated_bytes)
        GTEST_SKIP() << "heap bytes are counted by the address sanitizer only";
    COscillator& osc = engine.oscillator(2);
    const size_t heapBefore = __sanitizer_get_current_allocated_bytes();
    long pagesWritten = 0;
    {
        // The counter runs only around prepareVoices and is destroyed before the heap is read
        // again, which keeps it out of the heap difference.
        testsupport::PageWriteCounter counter;
        osc.prepareVoices();
        pagesWritten = counter.pagesWritten();
    }
    // Heap blocks are built by their constructors, so they count whole.
    const double heapMb = double(__sanitizer_get_current_allocated_bytes() - heapBefore) / 1e6;
    const double grownMb = double(pagesWritten) * 4096 / 1e6 + heapMb;
    std::printf("%.1f MB written in fresh pages and %.1f MB of heap blocks for 70 MB of voice memory\n",
                grownMb - heapMb, heapMb);
    // About 6 MB: the layer players, the table rows and the packed settings of the slot
    // players; a layout with each player's settings on its own page adds 11 MB more.
    EXPECT_LT(grownMb, 15.0);
    expectBoundToVoiceMemory(osc);
}

// A note start resets all seven unison slots of a group; the ones that never sound must not
// commit their buffers (about 24 KB each) for it.
TEST_F(COscillatorTest, ResettingFreshSlotPlayersCommitsNoBuffers)
{
    COscillator& osc = engine.oscillator(3);
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    // Prepared before the counter starts, so only the resets are counted.
    osc.prepareVoices();
    long pagesWritten = 0;
    {
        testsupport::PageWriteCounter counter;
        counter.watch(osc.voiceMemory, COscillator::kVoiceMemoryBytes);
        // 80 voices with 7 slots make 560 resets. The settings of group 4 are adjacent, 560 x 320
        // = 179,200 bytes or about 44 pages, so the 4 MB limit lies far above what the settings
        // need.
        for (int32_t v = 0; v < kVoices; ++v)
            for (int32_t s = 0; s < kSlots; ++s)
                osc.slotWavePlayer(v, 4, s).reset();
        pagesWritten = counter.pagesWritten();
    }
    EXPECT_LT(double(pagesWritten) * 4096 / 1e6, 4.0)
        << pagesWritten << " pages written; 560 resets would write about 13 MB of their buffers";
    const WavePlayerState* state = osc.slotWavePlayer(17, 4, 5).state;
    // The reset leaves its traces in the settings: a mark for the first load and a table key of
    // -1. The work buffer still reads as zero.
    EXPECT_TRUE(state->pendingFirstLoad);
    EXPECT_EQ(state->loadedTableKey, -1);
    EXPECT_TRUE(allZero(state->buffers->workBuffer, sizeof(state->buffers->workBuffer)));
}

// Seven of the eight oscillators are off in the init sound. What reaches them meanwhile neither
// writes nor reads their voice records (a kernel that commits read faults would make them
// resident): a reset ends all 80 voices of every oscillator, a new table pitch marks every voice
// for a rebuild, an editor asks for a voice's variation.
TEST_F(COscillatorTest, AnOscillatorThatIsOffTouchesNoVoiceRecord)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    COscillator& osc = engine.oscillator(5);
    ASSERT_EQ(osc.voiceMemory, nullptr);
    long pagesWritten = 0;
    long pagesOnlyRead = 0;
    {
        testsupport::PageWriteCounter counter(testsupport::PageWriteCounter::Watch::readsAndWrites);
        counter.watch(osc.voices, sizeof(osc.voices));
        engine.dispatcher().reset();
        osc.generatorMode = 1;
        // The factor goes from 0.5 to 1.0 here, a change that has to be remembered for 80 voices
        // without writing to their records.
        osc.refreshTablePitchFactor();
        osc.generatorMode = 0;
        (void)osc.getVoiceVariationSeed(33);
        (void)osc.getVoiceVariationTime(33);
        pagesWritten = counter.pagesWritten();
        pagesOnlyRead = counter.pagesOnlyRead();
    }
    EXPECT_EQ(pagesWritten, 0) << "the 80 records span about 50 pages";
    EXPECT_EQ(pagesOnlyRead, 0);
    EXPECT_FALSE(osc.voiceRecordsBuilt());
    osc.prepareVoices();
    EXPECT_EQ(osc.voices[33].flags & 3u, 3u) << "the marks made while off";
    EXPECT_EQ(osc.voices[33].voiceActive, 0);
}

// A stack sample handed to an oscillator that is off goes to every voice at its last note, as
// the written records hold it (key 60 at full velocity).
TEST_F(COscillatorTest, AStackSampleForAnOscillatorThatIsOffWritesTheRecordsFirst)
{
    COscillator& osc = engine.oscillator(6);
    // The test owns the sample, which is destroyed at the end of the body, while the engine lives
    // until the fixture goes. The call with nullptr at the end takes the oscillator off the sample
    // first.
    const std::unique_ptr<CMultiSample> sample = enginetest::makeSampleZone(
        enginetest::ZoneSpec(std::vector<float>(4096, 0.5f)).looping(0, 4096).root(69));
    osc.setStackSample(0, sample.get());
    EXPECT_TRUE(osc.voiceRecordsBuilt());
    EXPECT_EQ(osc.voices[12].noteKey, 60);
    EXPECT_EQ(osc.voices[12].noteVelocity, 1.0f);
    EXPECT_NE(osc.voices[12].voicePlayer, nullptr);
    osc.setStackSample(0, nullptr);
}

TEST_F(COscillatorTest, ActivationPreparesAndDeactivationReleases)
{
    COscillator& osc = engine.oscillator(4);
    // Starts from off, so the keeper's call is a change of state.
    osc.setActive(false);
    engine.keeper().setModuleActive(&osc, true);
    EXPECT_NE(osc.voiceMemory, nullptr);
    COscillator& source = engine.oscillator(5);
    // The link has two ends, a pointer in the receiver and an index in the source. Both are set by
    // hand here, and deactivating oscillator 4 has to undo both, with -1 for no target.
    osc.modSource = &source;
    source.modTarget = 4;
    engine.keeper().setModuleActive(&osc, false);
    EXPECT_EQ(osc.voiceMemory, nullptr);
    EXPECT_EQ(osc.modSource, nullptr);
    EXPECT_EQ(source.modTarget, -1) << "the link is cut on both sides";
}

TEST_F(COscillatorTest, ActiveVoiceCountsAndTheNewestVoice)
{
    COscillator& osc = engine.oscillator(0);
    EXPECT_EQ(osc.getNewestVoiceOrNone(), -1);
    // Added out of numerical order: the newest is 11, the last one added, not 30, the highest.
    for (int32_t v : {4, 9, 2, 30, 11})
        osc.addActiveVoice(v);
    EXPECT_EQ(osc.getNumActiveVoices(), 5);
    EXPECT_EQ(osc.getNewestVoiceOrNone(), 11);
    osc.pairedVoices = 1;
    // 5 voices in pairs give 5 / 2 = 2, rounded down.
    EXPECT_EQ(osc.getNumActiveVoices(), 2) << "each note takes two voices";
    EXPECT_EQ(osc.getNewestVoiceOrNone(), 11);
}

TEST_F(COscillatorTest, VoiceChannelsCountChordNotesTimesUnisonPairs)
{
    COscillator& osc = engine.oscillator(0);
    EXPECT_EQ(osc.countVoiceChannels(nullptr), 0);
    voice_t voice;
    voice.poolPosition = 12;
    EXPECT_EQ(osc.countVoiceChannels(&voice), 1);
    const ChorderLayer* layer = reinterpret_cast<const ChorderLayer*>(&voice);
    // Three entries are set, so the count is (1 + 3) x 2 = 8. The pointer is the voice's own
    // address and no real layer.
    voice.chorderLayers[0] = voice.chorderLayers[1] = voice.chorderLayers[2] = layer;
    osc.voices[12].unisonPairCount = 2;
    EXPECT_EQ(osc.countVoiceChannels(&voice), 8);
}

TEST_F(COscillatorTest, VoiceBuffersTakeOneDecimatorPairPerSlot)
{
    COscillator& osc = engine.oscillator(0);
    voice_t record;
    // Bound while the table generator plays, the layer players take it when they are made.
    osc.setVoiceBuffers(7, &record);
    osc.setGeneratorMode(1);
    ASSERT_NE(osc.layerPlayers, nullptr);
    // 35 slots with a left and a right decimator make 70 different addresses. A repeated one fails
    // at its insert.
    std::set<const void*> seen;
    for (int32_t g = 0; g < kGroups; ++g)
        for (int32_t s = 0; s < kSlots; ++s) {
            // The 7 here is the number of slots per group, not the voice number, so the last slot
            // has element 7 x 4 + 6 = 34.
            const int32_t element = 7 * g + s;
            EXPECT_EQ(osc.slotWavePlayer(7, g, s).downsampler, &record.downsamplerBank1[element]);
            EXPECT_EQ(osc.slotLayerPlayer(7, g, s).decimatorLeft, &record.downsamplerBank1[element]);
            EXPECT_EQ(osc.slotLayerPlayer(7, g, s).decimatorRight, &record.downsamplerBank2[element]);
            EXPECT_TRUE(seen.insert(osc.slotLayerPlayer(7, g, s).decimatorLeft).second);
            EXPECT_TRUE(seen.insert(osc.slotLayerPlayer(7, g, s).decimatorRight).second);
        }
    EXPECT_EQ(seen.size(), 70u) << "no two slots share a decimator";
    EXPECT_EQ(osc.slotWavePlayer(8, 0, 0).downsampler, nullptr) << "other voices are untouched";
    // The record is local to this test, so the players must drop their pointers to it before it is
    // destroyed.
    osc.setVoiceBuffers(7, nullptr);
    EXPECT_EQ(osc.slotWavePlayer(7, 4, 6).downsampler, nullptr);
    EXPECT_EQ(osc.slotLayerPlayer(7, 4, 6).decimatorRight, nullptr);
    osc.setGeneratorMode(0);
}

TEST_F(COscillatorTest, SmoothedParametersGlideSnapAndModulate)
{
    float base = 0.5f;
    float a = 0.0f;
    float b = 0.0f;
    SmoothedModParam p;
    p.unbind();
    EXPECT_EQ(p.value(), 0.0f);
    // The range is 0 to 2 and the glide step 0.01. Binding takes the base at once, so 0.5 gives 0
    // + 0.5 x 2 = 1.0 with no advance.
    p.bind(&base, &a, &b, 0.0f, 2.0f, 0.01f);
    EXPECT_EQ(p.value(), 1.0f);
    base = 1.0f;
    p.advance();
    // One step covers 1 % of the distance: 0.5 + 0.01 x (1.0 - 0.5) = 0.505.
    EXPECT_NEAR(p.current, 0.505f, 1e-6);
    // The distance after n steps is 0.5 x 0.99^n, which falls below 1e-5 after about 1,080 steps.
    // 2,000 leave room, and the snap makes the comparison exact.
    for (int32_t i = 0; i < 2000; ++i)
        p.advance();
    EXPECT_EQ(p.current, 1.0f) << "snapped once within 1e-5";

    struct Case {
        float current;
        float a;
        float b;
        float expected;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 0.0f, 1.5f},   // toward the top: 0.5 + 0.5 x 0.5 = 0.75
        {0.5f, -0.5f, 0.0f, 0.5f},  // toward the bottom: 0.5 - 0.25
        {0.5f, 0.0f, 0.25f, 1.5f},  // offset
        {0.9f, 0.0f, 0.5f, 2.0f},   // clamped at the top
        {0.1f, 0.0f, -0.5f, 0.0f},  // clamped at the bottom
    };
    for (const Case& c : cases) {
        p.current = c.current;
        a = c.a;
        b = c.b;
        EXPECT_NEAR(p.value(), c.expected, 1e-6) << c.current << " " << c.a << " " << c.b;
    }
    p.current = 0.2f;
    p.resetWithoutGlide();
    // The last case left b at -0.5. current still becomes the plain base of 1.0, because
    // modulation is added only in value().
    EXPECT_EQ(p.current, 1.0f);
}

TEST_F(COscillatorTest, GlobalTargetsSpreadOverEveryVoiceAndReachTheChangedVoices)
{
    COscillator& osc = engine.oscillator(1);
    osc.prepareVoices();
    voice_t* played = engine.startNote(1, 60, 32);
    voice_t* elsewhere = engine.startNote(0, 64, 32);
    ASSERT_NE(played, nullptr);
    ASSERT_NE(elsewhere, nullptr);
    ParamModRecord& record = osc.paramMods[5];
    // The braces zero the other fields. With perVoice at 0, entry 0 of each array holds the one
    // value for all voices.
    mod_target_t target{};
    target.userData = &record;
    target.perVoice = 0;
    record.valuesA[0] = 0.3f;
    record.valuesB[0] = -0.1f;
    COscillator::applyTargetToVoices(&target);
    for (int32_t v = 0; v < kVoices; ++v) {
        ASSERT_EQ(record.valuesA[v], 0.3f);
        ASSERT_EQ(record.valuesB[v], -0.1f);
    }
    // The applied value reaches the voice that plays oscillator 1. The voice of oscillator 0 keeps
    // 0.0 there, although its entry in valuesA was filled with 0.3 as well.
    EXPECT_EQ(record.appliedA[played->poolPosition], 0.3f);
    EXPECT_EQ(record.appliedB[played->poolPosition], -0.1f);
    EXPECT_EQ(record.appliedA[elsewhere->poolPosition], 0.0f) << "another oscillator's voice";
    EXPECT_EQ(osc.applyingModulation, 0);
}

TEST_F(COscillatorTest, TempoReachesTheSequencerAndStretchesASyncedGranularEnvelope)
{
    COscillator& osc = engine.oscillator(0);
    EXPECT_EQ(osc.getTempo(), 120.0f);
    CGranularEnvelope& granular = *osc.granularEnvelope;
    // Four beats at 120 BPM last 4 x 500 = 2,000 ms; at 60 BPM they last 4,000.
    const double fourBeats = granular.envelope.getPoint(0)->timeMs;
    ASSERT_NEAR(fourBeats, 2000.0, 1e-6);
    granular.getParameterValues()[CModEnvelope::kSync] = 0.5f;  // "Quarter"
    // The parameter was written straight into the array, so the voices have to be told of it
    // before the tempo changes.
    granular.invalidateAllVoices(1);
    osc.setModulatorsTempo(60.0f);
    EXPECT_EQ(osc.envSequencer->getTempo(), 60.0f);
    EXPECT_NEAR(granular.envelope.getPoint(0)->timeMs, 2.0 * fourBeats, 1e-6) << "half the tempo, twice the time";
    granular.getParameterValues()[CModEnvelope::kSync] = 0.0f;  // "Off"
    granular.invalidateAllVoices(1);
    osc.setModulatorsTempo(120.0f);
    // With sync off the point stays at 4,000 ms although the tempo has doubled, but the envelope
    // still stores the new tempo.
    EXPECT_NEAR(granular.envelope.getPoint(0)->timeMs, 2.0 * fourBeats, 1e-6) << "unsynced times stay";
    EXPECT_EQ(granular.getEnvelopeTempo(), 120.0f);
}

TEST_F(COscillatorTest, VariationTimeAdvancesBySpeed)
{
    COscillator& osc = engine.oscillator(0);
    EXPECT_EQ(osc.getVoiceVariationTime(3), 120.0);
    osc.variationSpeed = 0.25;
    osc.advanceVariationTime();
    osc.advanceVariationTime();
    EXPECT_EQ(osc.variationTime, 120.5);
    osc.setVoiceVariationTime(3, 7.0);
    EXPECT_EQ(osc.getVoiceVariationTime(3), 7.0);
}

TEST_F(COscillatorTest, SlotPlayersDecimateThroughTheVoiceRecord)
{
    COscillator& osc = engine.oscillator(0);
    voice_t* record = engine.startNote(0, 60, 32);
    ASSERT_NE(record, nullptr);
    // The record's pool position is also the index of the oscillator's voice.
    const int32_t v = record->poolPosition;
    osc.setVoiceBuffers(v, record);
    CWavePlayer& player = osc.slotWavePlayer(v, 4, 6);
    player.setOversampling(1);
    player.reset();
    player.setFrequency(440.0f);
    // A constant table makes the output the step response of the decimator: it begins at 0.2139
    // and settles at 1.0. A decimator with old samples in it would begin elsewhere.
    std::vector<float> dc(2049, 1.0f);
    player.loadWave(dc.data(), false);
    EXPECT_NEAR(player.stepPlainOversampled(), 0.2139, 1e-4) << "the record's decimator starts cleared";
    float last = 0.0f;
    for (int32_t i = 0; i < 300; ++i)
        last = player.stepPlainOversampled();
    EXPECT_NEAR(last, 1.0f, 1e-6);
    // The input memory of element 34 holds the table's constant value. Element 27 = 7 x 3 + 6, the
    // same slot one group lower, has seen no input.
    EXPECT_EQ(record->downsamplerBank1[34].getStage(0).pathA.sections[0].x0, 1.0) << "element 7 x 4 + 6";
    EXPECT_EQ(record->downsamplerBank1[27].getStage(0).pathA.sections[0].x0, 0.0);
}

}  // namespace
