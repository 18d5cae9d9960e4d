/*
 * Tests an oscillator's per-voice state: what a note on resets or starts, what a note off ends,
 * and how a voice's table row and table position come out of parameters and modulation.
 * OscillatorVoiceRig supplies the oscillators, holds normalized parameter values and records the
 * notices and parameter changes sent. Some tests start voices through the rig and render blocks;
 * others write the oscillator's fields directly and call one step alone, such as noteOnVoice or
 * setupVoiceTableRow. Voice indices are pool positions, so a test that starts a voice reads its
 * index from poolPosition.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/voices/voice_t.h"
#include "source/modmatrix/ModRecords.h"
#include "support/engine/OscillatorVoiceRig.h"
#include "support/engine/SampleZones.h"

namespace {

using enginetest::OscillatorVoiceRig;

// Frames per sub-block of the sync envelope; expected values such as 688 * kBlock count in it.
constexpr int32_t kBlock = 64;

// rig.params takes normalized values, so a plain value such as 1000 for row 22 has to pass through
// that row's own range first.
float normalizedOf(int32_t row, float plain) { return OscillatorParameterTable[row].toNormalized(plain); }

// Matches the whole text, so a notice that merely contains it is not counted.
int32_t countNotices(const OscillatorVoiceRig& rig, const std::string& text)
{
    int32_t count = 0;
    for (const std::string& notice : rig.notices)
        count += notice == text ? 1 : 0;
    return count;
}

// Scans the active list, since a voice's place in it need not be its index. The qualified call
// takes CBasicModule's own count, whatever a derived class declares under that name.
bool isActiveOn(COscillator& osc, int32_t voice)
{
    for (int32_t i = 0; i < osc.CBasicModule::getNumActiveVoices(); ++i)
        if (osc.getActiveVoice(i) == voice)
            return true;
    return false;
}

// As the matrix writes a voice's modulation of a row: the values, then the target's change
// callback.
void writeModulation(COscillator& osc, int32_t row, int32_t v, float a, float b)
{
    ParamModRecord& record = osc.paramMods[row];
    record.valuesA[v] = a;
    record.valuesB[v] = b;
    mod_target_t target{};
    // The callback is static and is handed neither the oscillator nor the voice, so this record is
    // what ties the target to the row.
    target.userData = &record;
    target.perVoice = 1;
    COscillator::applyTargetToVoices(&target);
}

class OscillatorVoiceStart : public ::testing::Test {
protected:
    void SetUp() override { rig.prepare(0); }

    // One sub-block of the sync envelope alone, as the matrix's per-block source call runs it.
    void stepSyncEnvelopes()
    {
        // The counter has to move first: the envelope steps once per counter value, and a call
        // with an unchanged counter leaves it where it is.
        ++*rig.engine().core().getSubBlockCounter();
        COscillator::syncEnvelopeSource(kBlock, &osc);
    }

    // Declared before osc, whose initializer calls into the rig; members are constructed in
    // declaration order.
    OscillatorVoiceRig rig;
    COscillator& osc = rig.oscillator(0);
};

TEST_F(OscillatorVoiceStart, FixedStartPhaseReachesEverySlotOfTheActiveGroups)
{
    osc.fixedStartPhase = 1;
    osc.startPhase = 0.25f;
    const int32_t v = 5;
    // Group 0's flag is left as it is and the group is still expected to be reset; group 3 is the
    // inactive one.
    for (int32_t g = 1; g < COscillator::kGroups; ++g)
        osc.voices[v].groups[g].active = g != 3;
    // A phase unlike the start phase in one slot of group 3 shows whether the reset touched that
    // group.
    osc.slotWavePlayer(v, 3, 2).setPhase(0.75);
    osc.noteOnVoice(v);
    for (int32_t g = 0; g < COscillator::kGroups; ++g)
        for (int32_t s = 0; s < COscillator::kSlotsPerGroup; ++s) {
            SCOPED_TRACE(std::to_string(g) + "/" + std::to_string(s));
            const WavePlayerState* state = osc.slotWavePlayer(v, g, s).state;
            if (g == 3) {
                EXPECT_EQ(s == 2 ? 0.75 : 0.0, state->phase) << "an inactive group is not reset";
                continue;
            }
            EXPECT_DOUBLE_EQ(state->phase, 0.25);
            EXPECT_DOUBLE_EQ(state->modulator.phase, 0.25);
            // The vibrato phases are spread over the slots in steps of 8/7: 0 for slot 0, about
            // 1.143 for slot 1, about 2.286 for slot 2.
            EXPECT_NEAR(state->vibrato.phase, s * 8.0 / 7.0, 1e-6);
            EXPECT_EQ(state->loadedTableKey, -1);
        }
}

TEST_F(OscillatorVoiceStart, SamplePlayerSlotsGetVibratoEighthsAndOffsetsOnlyForUnison)
{
    const auto sample = enginetest::makeSampleZone(enginetest::ZoneSpec(std::vector<float>(4000, 0.5f)));
    // A fixed seed makes the random start offsets repeatable.
    CStackLayerPlayer::seedRandomOffsets(1234);
    osc.setGeneratorMode(1);
    osc.unisonCount = 1;
    for (int32_t s = 0; s < COscillator::kSlotsPerGroup; ++s) {
        CStackLayerPlayer& layer = osc.slotLayerPlayer(2, 0, s);
        layer.setSlotSample(0, sample->zones.front());
        // At amount 1 an offset may reach the sample's whole length, hence the upper bound of 4000
        // below.
        layer.setRandomOffsetAmount(1.0f);
    }
    osc.noteOnVoice(2);
    for (int32_t s = 0; s < COscillator::kSlotsPerGroup; ++s) {
        const StackPlayerState& state = *osc.slotLayerPlayer(2, 0, s).state;
        EXPECT_EQ(state.layers[0].active, 1) << "started";
        EXPECT_EQ(state.positionsSet, 0);
        EXPECT_EQ(state.layers[0].randomOffset, 0) << "no unison, no offset";
        EXPECT_DOUBLE_EQ(state.vibrato.phase, s / 8.0);
    }
    osc.unisonCount = 3;
    osc.noteOnVoice(2);
    int32_t offsets = 0;
    for (int32_t s = 0; s < COscillator::kSlotsPerGroup; ++s) {
        const int32_t offset = osc.slotLayerPlayer(2, 0, s).state->layers[0].randomOffset;
        EXPECT_GE(offset, 0);
        EXPECT_LE(offset, 4000);
        // A single draw may come out as 0, so only the number of slots with an offset is checked,
        // not each slot.
        offsets += offset > 0 ? 1 : 0;
    }
    EXPECT_GT(offsets, 0) << "unison draws start offsets";
    // The zone belongs to the local sample, which is destroyed before the rig, so the players have
    // to let go of it here.
    for (int32_t s = 0; s < COscillator::kSlotsPerGroup; ++s)
        osc.slotLayerPlayer(2, 0, s).setSlotSample(0, nullptr);
    osc.generatorMode = 0;
}

// Dirties one value of each kind first, so that a skipped reset would leave it behind: an A value
// on row 20, a B value on row 131, a noise filter state and a DC blocker state.
TEST_F(OscillatorVoiceStart, NoteOnResetsTheVoicesModulationAndNoise)
{
    const int32_t v = 7;
    writeModulation(osc, 20, v, 0.5f, 0.0f);
    writeModulation(osc, 131, v, 0.0f, -0.25f);
    osc.voices[v].noiseFilterStates[2] = 0.3f;
    osc.voices[v].dcBlockerState[1] = 0.7f;
    osc.perVoiceNoise = 1;
    osc.noteOnVoice(v);
    EXPECT_EQ(osc.paramMods[20].valuesA[v], 0.0f);
    EXPECT_EQ(osc.paramMods[131].valuesB[v], 0.0f);
    EXPECT_EQ(osc.voices[v].noiseFilterStates[2], 0.0f);
    EXPECT_EQ(osc.voices[v].dcBlockerState[1], 0.0f);
    // noiseState is a pointer. With perVoiceNoise set it refers to the voice's own words, which
    // the note on puts at fixed start values; with it clear it refers to the shared state.
    EXPECT_EQ(osc.voices[v].noiseState, osc.voiceNoiseStates[v]);
    EXPECT_EQ(osc.voiceNoiseStates[v][0], 0xF5B6925Eu);
    EXPECT_EQ(osc.voiceNoiseStates[v][1], 0x3D9910EDu);
    EXPECT_EQ(osc.newestVoice, v);
    osc.perVoiceNoise = 0;
    osc.noteOnVoice(v);
    EXPECT_EQ(osc.voices[v].noiseState, osc.sharedNoiseState);
}

// Positions run from -1 at the low note through 0 at the center to 1 at the high one and are
// limited to that range. Key 72 lies halfway in notes, 12 / 24 = 0.5, but only a third of the way
// in frequency: taking key 60 as 1, it is (2 - 1) / (4 - 1).
TEST_F(OscillatorVoiceStart, KeytrackPositionsSpanTheKeytrackNotes)
{
    rig.keytrackLow = 36;
    rig.keytrackCenter = 60;
    rig.keytrackHigh = 84;
    struct Case {
        float frequency;
        float byFrequency;
        float byNote;
    };
    const Case cases[] = {
        {enginetest::keyFrequency(60), 0.0f, 0.0f},
        {enginetest::keyFrequency(84), 1.0f, 1.0f},
        {enginetest::keyFrequency(36), -1.0f, -1.0f},
        {enginetest::keyFrequency(72), 0.33333f, 0.5f},
        {10000.0f, 1.0f, 1.0f},
        {0.0f, -1.0f, -1.0f},  // below 1 Hz counts as 1 Hz: no logarithm of 0
        {0.5f, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        // Written before the note on, which takes both positions from the voice's frequency.
        osc.voices[4].frequency = c.frequency;
        osc.noteOnVoice(4);
        EXPECT_NEAR(osc.pitchTrackLinValues[4], c.byFrequency, 1e-3);
        EXPECT_NEAR(osc.pitchTrackLogValues[4], c.byNote, 1e-3);
    }
    // With all three notes equal the span to divide by is 0, so the position has to be 0 even at
    // 880 Hz.
    rig.keytrackLow = rig.keytrackCenter = rig.keytrackHigh = 60;
    osc.voices[4].frequency = 880.0f;
    osc.noteOnVoice(4);
    EXPECT_EQ(osc.pitchTrackLinValues[4], 0.0f) << "no width, no position";
}

// The render takes the key-track positions again only when their inputs moved; what a block
// leaves must still be what its inputs give, also after the positions were reset or written in
// between.
TEST_F(OscillatorVoiceStart, RenderedKeytrackPositionsFollowTheirInputsAndOutliveResets)
{
    rig.keytrackLow = 36;
    rig.keytrackCenter = 60;
    rig.keytrackHigh = 84;
    voice_t* voice = rig.startVoice(0, 72);
    ASSERT_NE(voice, nullptr);
    const int32_t v = voice->poolPosition;
    rig.renderBlock();
    EXPECT_NEAR(osc.pitchTrackLogValues[v], 0.5f, 1e-3);
    const float lin = osc.pitchTrackLinValues[v];
    EXPECT_GT(lin, 0.2f);
    rig.renderBlock();
    EXPECT_EQ(osc.pitchTrackLinValues[v], lin);

    // Other key-track notes, the same frequency.
    rig.keytrackHigh = 96;
    rig.renderBlock();
    // In notes this is 12 / (96 - 60). In frequency the position falls from 1/3 to (2 - 1) / (8 -
    // 1), about 0.143.
    EXPECT_NEAR(osc.pitchTrackLogValues[v], 1.0f / 3.0f, 1e-3);
    EXPECT_LT(osc.pitchTrackLinValues[v], lin);
    const float wider = osc.pitchTrackLinValues[v];

    // Reset or overwritten between blocks: the next block gives them again.
    osc.resetVoiceStates();
    // Asserted so that the values after the next block can only come from that block.
    ASSERT_EQ(osc.pitchTrackLogValues[v], 0.0f);
    rig.renderBlock();
    EXPECT_NEAR(osc.pitchTrackLogValues[v], 1.0f / 3.0f, 1e-3);
    EXPECT_EQ(osc.pitchTrackLinValues[v], wider);
    osc.pitchTrackLinValues[v] = 0.9f;
    rig.renderBlock();
    EXPECT_EQ(osc.pitchTrackLinValues[v], wider);

    // Another frequency.
    voice->baseFrequency = enginetest::keyFrequency(48);
    rig.renderBlock();
    // Below the center the lower span counts: (48 - 60) / (60 - 36) = -0.5.
    EXPECT_NEAR(osc.pitchTrackLogValues[v], -0.5f, 1e-3);
}

TEST_F(OscillatorVoiceStart, SequencerTriggerOnTheFirstHeldVoice)
{
    CEnvelopeSequencer& sequencer = *osc.envSequencer;
    sequencer.setTriggerMode(CEnvelopeSequencer::kTriggerFirst);
    // A restart puts a voice back at the top of its sequence.
    for (CEnvelopeSequencer::SeqVoice& record : sequencer.voices) {
        // A phase and a flag that a restart would not leave tell an untouched record from a
        // restarted one.
        record.phase = 0.5;
        record.finished = true;
    }
    // The 12 is the note's frame offset; it has to come back as the sequencer's countdown and as
    // the voice's triggerOffset.
    voice_t* voice = rig.startVoice(0, 60, 12);
    const int32_t v = voice->poolPosition;
    EXPECT_EQ(osc.heldNotes, 1);
    EXPECT_EQ(sequencer.voices[v].phase, 0.0);
    EXPECT_FALSE(sequencer.voices[v].finished);
    EXPECT_EQ(sequencer.voices[v].countdown, 12);
    EXPECT_EQ(sequencer.voices[CEnvelopeSequencer::kSharedVoice].countdown, 12) << "the shared voice restarts too";
    EXPECT_EQ(sequencer.voices[CEnvelopeSequencer::kSharedVoice].phase, 0.0);
    EXPECT_EQ(sequencer.lastVoice, v);
    EXPECT_EQ(osc.voices[v].triggerOffset, 12);
    voice_t* second = rig.startVoice(0, 64);
    EXPECT_EQ(osc.heldNotes, 2);
    EXPECT_EQ(sequencer.voices[second->poolPosition].phase, 0.5) << "only the first held voice restarts it";
    // lastVoice moves on to the second voice although that voice's record was not restarted.
    EXPECT_EQ(sequencer.lastVoice, second->poolPosition);
}

TEST_F(OscillatorVoiceStart, SourceVoicesStartAndEndWithTheirTarget)
{
    rig.prepare(1);
    COscillator& source = rig.oscillator(1);
    // Linked before the voice starts, so that the note on reaches the source as well.
    ASSERT_TRUE(osc.setModulatorSource(&source));
    voice_t* voice = rig.startVoice(0, 60);
    const int32_t v = voice->poolPosition;
    EXPECT_TRUE(isActiveOn(source, v));
    EXPECT_EQ(source.newestVoice, v);
    for (int32_t g = 0; g < COscillator::kGroups; ++g) {
        // Groups 0 to 3 read the modulation from osc's own modBuffer, not from a buffer of the
        // source.
        const float* input = osc.slotWavePlayer(v, g, 0).state->fmSource;
        EXPECT_EQ(input, g < 4 ? osc.modBuffer : nullptr) << "group 4 takes no oscillator FM, " << g;
    }
    rig.releaseVoice(voice);
    EXPECT_FALSE(isActiveOn(osc, v));
    EXPECT_FALSE(isActiveOn(source, v));
}

// Two voices are held, so the first release has to leave the recording running and the second has
// to stop it.
TEST_F(OscillatorVoiceStart, NoteOffEndsTheVoiceAndTheRecording)
{
    voice_t* first = rig.startVoice(0, 60);
    voice_t* second = rig.startVoice(0, 62);
    rig.renderBlock();
    EXPECT_EQ(osc.voices[first->poolPosition].voiceActive, 1);
    osc.recording = 1;
    osc.envSequencer->outputs[first->poolPosition] = 0.7f;
    rig.releaseVoice(first);
    EXPECT_EQ(osc.voices[first->poolPosition].voiceActive, 0);
    EXPECT_EQ(osc.envSequencer->outputs[first->poolPosition], 0.0f) << "the sequencer's source value is cleared";
    EXPECT_EQ(osc.recording, 1) << "a voice still sounds";
    rig.releaseVoice(second);
    EXPECT_EQ(osc.recording, 0);
    EXPECT_EQ(countNotices(rig, "Notify:StopEnvelopeRecorder"), 1);
    // Comparing the whole list shows that parameter 139 is reported once and no other parameter
    // with it.
    EXPECT_EQ(rig.changedParameters, std::vector<int32_t>{139});
    // A repeated note off finds recording already at 0 and sends no second notice.
    osc.noteOff(first->poolPosition);
    EXPECT_EQ(countNotices(rig, "Notify:StopEnvelopeRecorder"), 1) << "exactly once";
    osc.noteOff(80);  // outside the voices: only the active list is touched
}

TEST_F(OscillatorVoiceStart, GranularReleaseCountsHeldNotesDownAndReleasesTheVoicesEnvelope)
{
    CGranularEnvelope& granular = *osc.granularEnvelope;
    granular.envelope.setMode(libFX::CNPointEnvelope::kModeSustain);  // one that takes a release
    voice_t* voice = rig.startVoice(0, 60);
    const int32_t v = voice->poolPosition;
    ASSERT_TRUE(granular.getSlot(v).active) << "a voice start starts its slot (VOICE mode)";
    const libFX::NPointVoiceState* state = granular.envelope.getVoiceState(v);
    // Set by hand, so that the first release below takes the count from 1 to 0 and the second one
    // tries to go lower.
    osc.heldNotes = 1;
    osc.onGranularEnvelopeRelease(v, 7);
    EXPECT_EQ(state->releaseCountdown, 7) << "released after the note's frame offset";
    osc.onGranularEnvelopeRelease(v, 0);
    EXPECT_EQ(osc.heldNotes, 0) << "never below 0";
}

// Row 20 is the amount and row 22 the length in milliseconds, so 1000 gives 44100 frames.
// syncEnvValues holds the plain output, while the voice's syncEnvValue holds it times the amount:
// 1.0 x 0.5 in the first block.
TEST_F(OscillatorVoiceStart, SyncEnvelopeOfOneSecondRuns44100Frames)
{
    rig.params(0)[20] = normalizedOf(20, 0.5f);
    rig.params(0)[22] = normalizedOf(22, 1000.0f);
    voice_t* voice = rig.startVoice(0, 60);
    const int32_t v = voice->poolPosition;
    rig.renderBlock();
    OscVoice& state = osc.voices[v];
    EXPECT_EQ(state.syncEnvTotalFrames, 44100);
    EXPECT_EQ(osc.syncEnvValues[v], 1.0f) << "the first block";
    EXPECT_FLOAT_EQ(state.syncEnvValue, 0.5f);
    for (int32_t block = 1; block < 100; ++block)
        stepSyncEnvelopes();
    const int32_t remaining = state.syncEnvRemainingFrames;
    // The counter has not moved since the last step, so neither the source call nor the direct
    // step may take frames off.
    COscillator::syncEnvelopeSource(kBlock, &osc);
    osc.stepSyncEnvelope(v, kBlock);
    EXPECT_EQ(state.syncEnvRemainingFrames, remaining) << "one step per block whoever calls";
    // The rendered block was number 0. After this loop 688 steps have followed it, so the output
    // belongs to 44100 - 688 * 64 = 68 frames left, about 0.0015.
    for (int32_t block = 100; block < 689; ++block)
        stepSyncEnvelopes();
    // Linear at curve 0: the output is the share of the length still to run.
    EXPECT_NEAR(osc.syncEnvValues[v], (44100.0f - 688 * kBlock) / 44100.0f, 1e-4);
    stepSyncEnvelopes();  // block 689 starts with 4 frames left
    EXPECT_GT(osc.syncEnvValues[v], 0.0f);
    // The previous block used up the last 4 frames, so this one finds nothing left to run.
    stepSyncEnvelopes();
    EXPECT_EQ(osc.syncEnvValues[v], 0.0f) << "ended after 44,100 frames";
    EXPECT_EQ(state.syncEnvPreviousValue, 0.0f);
}

TEST_F(OscillatorVoiceStart, SyncEnvelopeCurveAndZeroAmount)
{
    // At amount 0 the envelope is not run at all, and the remaining count stays at its idle value
    // of -1.
    rig.params(0)[20] = normalizedOf(20, 0.0f);
    voice_t* silent = rig.startVoice(0, 60);
    for (int32_t b = 0; b < 20; ++b)
        rig.renderBlock();
    EXPECT_EQ(osc.syncEnvValues[silent->poolPosition], 0.0f);
    EXPECT_EQ(osc.voices[silent->poolPosition].syncEnvRemainingFrames, -1);

    rig.params(0)[20] = normalizedOf(20, 1.0f);
    rig.params(0)[21] = normalizedOf(21, 10.0f);
    rig.params(0)[22] = normalizedOf(22, 50.0f);
    voice_t* curved = rig.startVoice(0, 64);
    rig.renderBlock();
    rig.renderBlock();
    const OscVoice& state = osc.voices[curved->poolPosition];
    // The count has already been lowered for the next block, so one block is added back to get the
    // share x behind the current output. The curve keeps 0 at 0 and 1 at 1 and lifts what lies
    // between: x = 0.5 gives 5.5 / 6, about 0.917.
    const float x = float(state.syncEnvRemainingFrames + kBlock) / float(state.syncEnvTotalFrames);
    EXPECT_NEAR(osc.syncEnvValues[curved->poolPosition], 11.0f * x / (1.0f + 10.0f * x), 1e-5);
}

// linkModulatorFromGui answers whether a source may be picked; setModulatorSource makes the link.
// A source modulates one oscillator at a time and no chain may lead back to its start, so the test
// builds 2 -> 1 -> 0 link by link and asks at each stage.
TEST(OscillatorModulatorLink, PanelOffersOnlySourcesThatCloseNoLoop)
{
    OscillatorVoiceRig rig;
    COscillator* o[7];
    for (int32_t i = 0; i < 7; ++i) {
        o[i] = &rig.oscillator(i);
        o[i]->setServices(&rig);
    }
    EXPECT_FALSE(o[0]->linkModulatorFromGui(o[0])) << "itself";
    EXPECT_TRUE(o[0]->linkModulatorFromGui(o[1])) << "a free oscillator";

    ASSERT_TRUE(o[0]->setModulatorSource(o[1]));  // 1 -> 0
    EXPECT_TRUE(o[0]->linkModulatorFromGui(o[1])) << "already its source";
    EXPECT_FALSE(o[1]->linkModulatorFromGui(o[0])) << "0 is modulated by 1";
    EXPECT_FALSE(o[2]->linkModulatorFromGui(o[1])) << "1 already modulates another";

    ASSERT_TRUE(o[1]->setModulatorSource(o[2]));  // 2 -> 1 -> 0
    EXPECT_FALSE(o[2]->linkModulatorFromGui(o[0])) << "0 -> 2 would close 2 -> 1 -> 0 -> 2";
    // The setter refuses the loop by itself, whatever the panel asked before, and leaves the
    // oscillator without a source.
    EXPECT_FALSE(o[2]->setModulatorSource(o[0]));
    EXPECT_EQ(o[2]->modSource, nullptr);
    EXPECT_FALSE(o[3]->linkModulatorFromGui(o[2])) << "2 modulates 1 already";

    // A source that names no target any more (as a stored sound may leave it) is dropped.
    o[5]->modSource = o[4];
    o[4]->modTarget = -1;
    // Taken as a base, since the links made above have sent notices of their own.
    const int32_t before = countNotices(rig, "Notify:OSCExternalFMChanged");
    EXPECT_TRUE(o[6]->linkModulatorFromGui(o[5]));
    EXPECT_EQ(o[5]->modSource, nullptr);
    EXPECT_EQ(countNotices(rig, "Notify:OSCExternalFMChanged"), before + 1);
    // The rig also acts as the oscillators' services, so it is detached while it still exists.
    for (COscillator* osc : o)
        osc->setServices(nullptr);
}

// modTarget holds the index of the oscillator that a source modulates, or -1 for none, and has to
// agree with modSource at the other end.
TEST(OscillatorModulatorLink, LinkingMovesTargetsAndNotifies)
{
    OscillatorVoiceRig rig;
    COscillator& a = rig.oscillator(0);
    COscillator& b = rig.oscillator(1);
    COscillator& c = rig.oscillator(2);
    a.setServices(&rig);
    ASSERT_TRUE(a.setModulatorSource(&b));
    EXPECT_EQ(b.modTarget, 0);
    ASSERT_TRUE(a.setModulatorSource(&c));
    EXPECT_EQ(b.modTarget, -1) << "the old source is free again";
    EXPECT_EQ(c.modTarget, 0);
    ASSERT_TRUE(a.setModulatorSource(nullptr));
    EXPECT_EQ(a.modSource, nullptr);
    // One notice per change: replacing b by c counts once, not as an unlink and a link.
    EXPECT_EQ(countNotices(rig, "Notify:OSCExternalFMChanged"), 3);
    a.modLinkCounters[0] = 5;
    ASSERT_TRUE(a.setModulatorSource(&b));
    a.unlinkModulator();
    EXPECT_EQ(b.modTarget, -1);
    EXPECT_EQ(a.modSourceLink, -1);
    EXPECT_EQ(a.modLinkCounters[0], 0);
    // Oscillator 3 does not have b as its source, so the notification below has to drop this
    // target.
    b.modTarget = 3;
    b.setServices(&rig);
    b.notifyExternalFMChanged();
    EXPECT_EQ(b.modTarget, -1);
    // The link, the unlink and the notification since the last count add two notices between them,
    // not three.
    EXPECT_EQ(countNotices(rig, "Notify:OSCExternalFMChanged"), 5);
    a.setServices(nullptr);
    b.setServices(nullptr);
}

}  // namespace

namespace {

class OscillatorVoiceTableRow : public ::testing::Test {
protected:
    void SetUp() override { rig.prepare(0); }

    OscillatorVoiceRig rig;
    COscillator& osc = rig.oscillator(0);
};

// The sync amount moves with the voice's sync envelope: scaled down by a falling one, raised
// (up to 2) by a rising one.
TEST_F(OscillatorVoiceTableRow, SyncTakesTheSyncEnvelope)
{
    rig.params(0)[18] = normalizedOf(18, 0.8f);
    struct Case {
        float envelope;
        float sync;
    };
    // A positive envelope is added: 0.8 + 0.5 = 1.3, and 0.8 + 1.5 = 2.3 stops at 2. A negative
    // one scales: 0.8 x (1 - 0.5) = 0.4, and -1 leaves 0.
    const Case cases[] = {{0.0f, 0.8f}, {0.5f, 1.3f}, {1.5f, 2.0f}, {-0.5f, 0.4f}, {-1.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.envelope);
        // The row is set up only while the voice is not marked as started.
        osc.voices[9].started = 0;
        osc.voices[9].syncEnvValue = c.envelope;
        osc.setupVoiceTableRow(9, true);
        EXPECT_NEAR(osc.manipulator.getRow(9).sync, c.sync, 1e-6);
    }
    osc.voices[9].started = 1;
    // An envelope of 0 would give 0.8 if the row were set up again; instead it keeps the 0 of the
    // last case.
    osc.voices[9].syncEnvValue = 0.0f;
    osc.setupVoiceTableRow(9, true);
    EXPECT_NEAR(osc.manipulator.getRow(9).sync, 0.0f, 1e-6) << "a started voice's row is left alone";
}

TEST_F(OscillatorVoiceTableRow, ModulatedValuesReachTheRow)
{
    rig.params(0)[23] = normalizedOf(23, 0.5f);
    writeModulation(osc, 23, 4, 0.5f, 0.0f);   // halfway up from 0.5
    writeModulation(osc, 24, 4, 0.0f, 0.25f);  // an offset
    osc.voices[4].started = 0;
    osc.setupVoiceTableRow(4, false);
    EXPECT_NEAR(osc.manipulator.getRow(4).lpf, 0.75f, 1e-6);
    EXPECT_NEAR(osc.manipulator.getRow(4).hpf, 0.25f, 1e-6);
    EXPECT_NEAR(osc.modulatedParamValue(22, 4), 1750.0f, 1e-3) << "the initial length";
    writeModulation(osc, 22, 4, -1.0f, 0.0f);
    // An A value of -1 goes all the way down to the low end of row 22's range.
    EXPECT_NEAR(osc.modulatedParamValue(22, 4), 50.0f, 1e-3);
}

// With true, the position comes from row 131 and its modulation: 0.4 + 0.5 x (1 - 0.4) = 0.7, and
// 0.4 x (1 - 0.5) = 0.2 for a negative sum. With false, it is the voice's own tablePosition. The
// flag pointer may be null.
TEST_F(OscillatorVoiceTableRow, DisplayPositionAndItsResetFlag)
{
    rig.params(0)[131] = 0.4f;
    osc.paramMods[131].valuesA[6] = 0.5f;
    EXPECT_NEAR(osc.getDisplayPosition(6, true, nullptr), 0.7f, 1e-6);
    osc.paramMods[131].valuesB[6] = -1.0f;
    EXPECT_NEAR(osc.getDisplayPosition(6, true, nullptr), 0.2f, 1e-6) << "A + B = -0.5 pulls toward 0";
    osc.voices[6].tablePosition = 0.3f;
    osc.displayResetFlags[6] = 1.0f;
    uint8_t reset = 0;
    EXPECT_FLOAT_EQ(osc.getDisplayPosition(6, false, &reset), 0.3f);
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(osc.getDisplayPosition(6, false, &reset), 0.3f);
    EXPECT_EQ(reset, 0) << "taken once";
}

TEST_F(OscillatorVoiceTableRow, TablePositionFollowsTheOffsetAndTheSequencer)
{
    rig.params(0)[131] = 0.5f;
    rig.params(0)[121] = 0.0f;
    osc.envSequencer->setParameter(9, 0.0f);  // no step strengths
    osc.updateVoiceTablePosition(2);
    EXPECT_FLOAT_EQ(osc.voices[2].tablePosition, 0.5f);
    // The position is kept in two places, the voice and the table processor, and both have to
    // follow.
    EXPECT_FLOAT_EQ(osc.tableProcessor->voicePositions[2], 0.5f);
    rig.params(0)[121] = 1.0f;  // full strength
    osc.envSequencerValues[2] = 0.5f;
    osc.updateVoiceTablePosition(2);
    EXPECT_FLOAT_EQ(osc.voices[2].tablePosition, 0.75f) << "half the way up from 0.5";
    // A value this low means that there is no level: the processor gets -1, and the voice's
    // position becomes 0 rather than the offset of 0.5.
    osc.envSequencerValues[2] = -200.0f;
    osc.updateVoiceTablePosition(2);
    EXPECT_FLOAT_EQ(osc.tableProcessor->voicePositions[2], -1.0f) << "no sequencer level";
    EXPECT_FLOAT_EQ(osc.voices[2].tablePosition, 0.0f);

    osc.envSequencerValues[2] = 0.5f;
    osc.envSequencer->setParameter(9, 1.0f);
    osc.envSequencer->resetSteps();
    osc.updateVoiceTablePosition(2);
    EXPECT_FLOAT_EQ(osc.voices[2].tablePosition, 0.75f) << "full step strengths change nothing at full strength";
    // Clearing the strengths of step 0 alone is enough to take the sequencer's share away.
    for (float& strength : osc.envSequencer->steps[0].strength)
        strength = 0.0f;
    osc.updateVoiceTablePosition(2);
    EXPECT_FLOAT_EQ(osc.voices[2].tablePosition, 0.5f) << "a step at strength 0 holds the table at its offset";
}

}  // namespace
