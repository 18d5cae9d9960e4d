/*
 * Runs CEnvelopeSequencer block by block and checks its rates, step positions, ends, trigger
 * modes, step levels and stored state against numbers worked out by hand. Timing tests use
 * SequencerRig, which steps a block counter that the sequencer reads through a pointer and then
 * asks for one voice or the whole block. Parameters are set by numeric kind, and some tests write
 * voices and steps directly instead of running up to a position. State tests go through a
 * key-value store, with helpers that hold integers and floats as four little-endian bytes. Sample
 * counts assume 44,100 frames a second.
 */
#include "source/engine/wavetable/CEnvelopeSequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace {

using Seq = CEnvelopeSequencer;
constexpr int32_t kSequencerBlock = 64;

// A sequencer on its own block counter, as the dispatcher drives one: one counter step per
// sub-block, then the calls of that block.
struct SequencerRig {
    // Declared before seq because members are built in declaration order and seq is handed this
    // address. The sequencer reads the counter through that pointer, so it has to live as long as
    // seq does.
    uint64_t counter = 1;
    Seq seq{&counter, nullptr, 0};

    SequencerRig()
    {
        // Steps, tempo and sync mode are put in a known state here, so a test only has to set what
        // it is about.
        seq.resetSteps();
        seq.setTempo(120.0f);
        seq.setParameter(1, 0.0f);  // free speed
    }
    float tick(int32_t voice, int32_t frames = kSequencerBlock)
    {
        // The counter moves before the call. With an unchanged counter the voice counts as already
        // run for this block and its phase stays where it is.
        ++counter;
        return seq.tickVoice(voice, frames);
    }
    std::vector<float> ticks(int32_t voice, int32_t blocks, int32_t frames = kSequencerBlock)
    {
        std::vector<float> out;
        for (int32_t b = 0; b < blocks; ++b)
            out.push_back(tick(voice, frames));
        return out;
    }
    void processBlock(int32_t frames = kSequencerBlock)
    {
        // One counter step covers all of process, so a tickVoice that follows directly still
        // belongs to the same block and reads what was just rendered.
        ++counter;
        seq.process(frames);
    }
};

// The shape is the default straight rise from -1 to +1 across its table, so the value read at a
// local position p is close to 2p - 1; the output maps -1..1 onto 0..1.
float riseAt(double p) { return static_cast<float>(2.0 * p - 1.0); }

// ---- Speed -----------------------------------------------------------------------------------

TEST(CEnvelopeSequencer, SamplesPerPositionFollowTheSpeedAndSync)
{
    struct Row {
        const char* name;
        int32_t syncMode;
        float tempo;
        float speed;
        double samples;
    };
    // Free rows divide 44,100 by 20 times the speed cubed: at 0.5 that is 2.5 positions a second,
    // or 17,640 samples. Sync rows multiply bars by the length of a bar, which is 2 s at 120 BPM
    // and 2.4 s at 100, then by 2/3 for triplets or 1.5 for dotted. Sync mode 7 gives one second a
    // position.
    const Row rows[] = {
        {"free, full speed: 20 positions a second", 0, 120.0f, 1.0f, 2205.0},
        {"free, half speed", 0, 120.0f, 0.5f, 17640.0},
        {"sync normal 2 bars at 120 BPM", 1, 120.0f, 0.5f, 176400.0},
        {"sync normal default speed: 1/2 bar", 1, 120.0f, 0.7272f, 44100.0},
        {"sync normal 32 bars at 100 BPM", 1, 100.0f, 0.0f, 32 * 2.4 * 44100.0},
        {"sync triplet 1/16", 2, 120.0f, 1.0f, 0.0625 * 2.0 / 3.0 * 2.0 * 44100.0},
        {"sync dotted 1 bar", 3, 120.0f, 0.6f, 1.5 * 2.0 * 44100.0},
        {"unknown sync mode", 7, 120.0f, 0.3f, 44100.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uint64_t counter = 1;
        Seq seq(&counter, nullptr, 0);
        seq.setTempo(row.tempo);
        seq.setParameter(1, float(row.syncMode));
        // The tolerance is relative because the rows run from 2,205 to about 3.4 million samples;
        // one absolute limit would be too loose for the first or too tight for the last.
        EXPECT_NEAR(seq.samplesPerPosition(row.speed), row.samples, row.samples * 1e-6);
    }
}

TEST(CEnvelopeSequencer, TheRunningPhaseMovesAtTheVoiceRate)
{
    struct Row {
        const char* name;
        int32_t syncMode;
        float speed;
        double positionsPerSample;
    };
    // At free speed 1 the phase after 640 samples is 640 / 2205, about 0.29, so no row comes near
    // the end of a position and no wrap enters the product.
    const Row rows[] = {
        {"free speed 0 stands", 0, 0.0f, 0.0},
        {"free speed 1", 0, 1.0f, 1.0 / 2205.0},
        {"sync 2 bars at 120 BPM", 1, 0.5f, 1.0 / 176400.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SequencerRig rig;
        rig.seq.setParameter(5, 16.0f);
        rig.seq.setParameter(1, float(row.syncMode));
        // The middle argument is a flag: 0 makes the voice take the speed, any other value leaves
        // the old one in place.
        rig.seq.setVoiceSpeed(2, 0, row.speed);
        // A trigger value is the frame offset at which the voice starts; 0 lets it run from the
        // first frame of the next block.
        rig.seq.setVoiceTriggerValue(2, 0);
        rig.seq.resetVoice(2);
        rig.ticks(2, 10);
        // The first block starts the voice at once: 10 blocks of running time.
        EXPECT_NEAR(rig.seq.voices[2].phase, 640.0 * row.positionsPerSample, 1e-9);
        // The shared voice has no speed call of its own here: it takes the rate of the voice set
        // last.
        EXPECT_EQ(rig.seq.voices[Seq::kSharedVoice].rate, rig.seq.voices[2].rate) << "the shared voice follows";
    }
}

TEST(CEnvelopeSequencer, TempoChangesRecomputeRatesAndBadTemposAreIgnored)
{
    SequencerRig rig;
    rig.seq.setParameter(1, 1.0f);
    // Voice 79 stands for the top of the voice range, so a recompute loop that ends one voice
    // early shows up here.
    rig.seq.setVoiceSpeed(79, 0, 0.5f);
    rig.seq.setTempo(60.0f);
    // The rate is in positions per sample, so its inverse is the step length: 2 bars of 4 s each
    // at 60 BPM are 8 x 44,100 = 352,800 samples.
    EXPECT_NEAR(1.0 / rig.seq.voices[79].rate, 352800.0, 1e-3);
    EXPECT_EQ(rig.seq.voices[Seq::kSharedVoice].rate, rig.seq.voices[79].rate);
    // A rejected tempo must leave both the stored tempo and the rates derived from it. Zero, a
    // negative value, NaN and infinity are tried because none of them gives a usable bar length.
    for (float bad : {0.0f, -120.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        rig.seq.setTempo(bad);
        EXPECT_EQ(rig.seq.getTempo(), 60.0f) << bad;
        EXPECT_NEAR(1.0 / rig.seq.voices[79].rate, 352800.0, 1e-3) << bad;
    }
    rig.seq.setVoiceSpeed(79, 1, 1.0f);
    EXPECT_EQ(rig.seq.voices[79].speed, 0.5f) << "a non-zero flag leaves the speed";
}

// Every voice start sends the sync-mode row again; whatever came before it, each voice's rate,
// the shared voice's too, is then the rate of its own speed under the mode and tempo.
TEST(CEnvelopeSequencer, TheSyncModeRowLeavesEveryRateThatOfItsSpeed)
{
    struct Row {
        const char* name;
        // A plain function pointer is enough since the lambdas below capture nothing; one with a
        // capture would not convert.
        void (*before)(Seq&);
    };
    const Row rows[] = {
        {"the same mode again", [](Seq&) {}},
        {"a tempo change while the shared voice's speed is another voice's",
         [](Seq& s) {
             // Setting voice 3 also gives the shared voice the speed 0.25, so the tempo change has
             // to recompute the shared rate from that speed and not from the last voice's.
             s.setVoiceSpeed(3, 0, 0.25f);
             s.setTempo(90.0f);
         }},
        {"a tempo change while the shared voice's speed is the last voice's",
         [](Seq& s) {
             s.setVoiceSpeed(79, 0, 0.4f);
             s.setTempo(75.0f);
         }},
        {"voice speeds set one by one",
         [](Seq& s) {
             s.setVoiceSpeed(0, 0, 0.9f);
             s.setVoiceSpeed(1, 0, 0.9f);
             s.setVoiceSpeed(40, 0, 0.1f);
         }},
    };
    for (const Row& row : rows) {
        for (int32_t mode : {0, 1, 3}) {
            SCOPED_TRACE(std::string(row.name) + ", sync mode " + std::to_string(mode));
            SequencerRig rig;
            // One voice gets its own speed before the mode is chosen, so the loop below meets
            // different speeds even in the row that changes nothing.
            rig.seq.setVoiceSpeed(5, 0, 0.6f);
            rig.seq.setParameter(1, float(mode));
            row.before(rig.seq);
            // The mode does not change at this second call, yet the call must still leave correct
            // rates. An early return for an equal mode holds only if the tempo and speed setters
            // have kept the rates up to date.
            rig.seq.setParameter(1, float(mode));
            for (int32_t v = 0; v < Seq::kVoices; ++v) {
                const Seq::SeqVoice& voice = rig.seq.voices[v];
                // Compared exactly, not within a tolerance: the stored rate must come from the
                // same double arithmetic as samplesPerPosition, however the sequencer got there.
                EXPECT_EQ(voice.rate, 1.0 / rig.seq.samplesPerPosition(voice.speed)) << "voice " << v;
            }
        }
    }
}

// The kinds that setParameter takes in these tests: 1 sync mode, 2 smoothing, 3 envelope mode, 4
// sequencer mode, 5 length, 7 output range, 8 enable, 9 step levels, 10 sequencer on.
TEST(CEnvelopeSequencer, SettingsTakeTheirKinds)
{
    SequencerRig rig;
    Seq& s = rig.seq;
    s.setParameter(5, 0.0f);
    EXPECT_EQ(s.sequenceLength, 1) << "at least one position";
    s.setParameter(5, 40.0f);
    EXPECT_EQ(s.sequenceLength, 16) << "at most the 16 steps";
    // 2.99 + 0.02 = 3.01 truncates to 3, where plain truncation would give 2. The small addition
    // absorbs values that arrive just below a whole number.
    s.setParameter(5, 2.99f);
    EXPECT_EQ(s.sequenceLength, 3) << "trunc(x + 0.02)";
    // NaN falls to the lower limit. Converting it to an integer unchecked would be undefined
    // behaviour.
    s.setParameter(5, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(s.sequenceLength, 1);
    // The value picks the half of the range that is used: -1 gives 0.5 x - 0.5, which maps a shape
    // value from -1..1 onto -1..0 instead of the default 0..1.
    s.setParameter(7, -1.0f);
    EXPECT_FLOAT_EQ(s.outputOffset, -0.5f);
    EXPECT_FLOAT_EQ(s.outputScale, 0.5f);
    s.setParameter(2, 0.3f);
    EXPECT_FLOAT_EQ(s.smoothAmount, 0.3f);
    EXPECT_FLOAT_EQ(s.shape.getSmoothing(), 0.3f) << "the shape keeps the smoothing value";
    // The voice is put in backward motion by hand; choosing a sequencer mode must turn it forward
    // again, or it would enter the new mode running the wrong way.
    s.voices[4].direction = -1.0f;
    s.setParameter(4, 1.0f);
    EXPECT_EQ(s.sequencerMode, Seq::kPingPong);
    EXPECT_EQ(s.voices[4].direction, 1.0f);
    // Switches arrive as floats. 0.4 reads as off and 0.6 as on, so the threshold lies between
    // them.
    s.setParameter(8, 0.4f);
    EXPECT_FALSE(s.enabled);
    s.setParameter(10, 0.6f);
    EXPECT_TRUE(s.sequencerOn);
}

// ---- Steps and positions ---------------------------------------------------------------------

TEST(CEnvelopeSequencer, ANegativeMultiCoversTheNextPosition)
{
    struct Row {
        const char* name;
        int32_t step;
        double phase;
        int32_t playedStep;
        float stepPosition;
    };
    const Row rows[] = {
        {"position 3 plays step 3 at half weight", 3, 3.5, 3, 0.25f},
        {"position 4 plays step 3 too, its second half", 3, 4.5, 3, 0.75f},
        {"the position after is its own step again", 3, 5.5, 5, 0.5f},
        {"on position 15 it covers position 15 only", 15, 15.5, 15, 0.25f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SequencerRig rig;
        Seq& s = rig.seq;
        s.setParameter(5, 16.0f);
        s.steps[row.step].multi = -2;
        // The covered neighbour gets a mode that reads 1000, so position 4 would stand out at once
        // if it played its own step. The bound keeps the row for step 15 from writing past the
        // last step.
        if (row.step + 1 < Seq::kNumSteps)
            s.steps[row.step + 1].mode = Seq::kStepFull;
        // Countdown and phase are written directly to place a running voice in the middle of the
        // sequence. The expected numbers use row.phase as it stands, without adding the 64 frames
        // of the tick.
        s.voices[1].countdown = -1;
        s.voices[1].phase = row.phase;
        rig.tick(1);
        EXPECT_EQ(s.voices[1].stepIndex, row.playedStep);
        EXPECT_NEAR(s.voices[1].stepPosition, row.stepPosition, 1e-6);
        // The two-position step plays the shape once over both positions.
        const double local = row.playedStep == row.step ? (row.phase - row.step) * 0.5 : row.phase - row.playedStep;
        EXPECT_NEAR(s.voices[1].smoothedValue, riseAt(local), 0.01);
    }
}

TEST(CEnvelopeSequencer, StepModesShapeTheRead)
{
    struct Row {
        const char* name;
        int32_t mode;
        int32_t multi;
        double position;
        float value;
    };
    // Worked positions: two repeats turn 0.75 into 1.5 and wrap to 0.5; retrigger wraps 0.75 at
    // the half to 0.25; ping-pong mirrors it at the half, 1 - 0.75 = 0.25; backward reads 1 - 0.25
    // = 0.75. The last four rows are fixed levels on which the position has no effect.
    const Row rows[] = {
        {"forward", Seq::kStepNormal, 1, 0.25, riseAt(0.25)},
        {"two repeats", Seq::kStepNormal, 2, 0.75, riseAt(0.5)},
        {"multi 0 plays half the shape", Seq::kStepNormal, 0, 0.5, riseAt(0.25)},
        {"retrigger reads the first half at the normal rate", Seq::kStepRetrigger, 2, 0.75, riseAt(0.25)},
        {"ping-pong folds the second half", Seq::kStepPingPong, 1, 0.75, riseAt(0.25)},
        {"backward", Seq::kStepReverse, 1, 0.25, riseAt(0.75)},
        {"flip negates", Seq::kStepFlip, 1, 0.25, -riseAt(0.25)},
        {"silence", Seq::kStepSilence, 1, 0.3, -1000.0f},
        {"first", Seq::kStepFirst, 1, 0.3, -1.0f},
        {"middle", Seq::kStepMiddle, 1, 0.3, 0.0f},
        {"full", Seq::kStepFull, 1, 0.3, 1000.0f},
    };
    SequencerRig rig;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(rig.seq.evalShapeAt(row.position, row.multi, row.mode), row.value, 0.01);
    }
    // In one-shot mode the same call that wrapped to the middle above, 0.75 x 2 = 1.5, stops at
    // the end of the shape.
    rig.seq.setParameter(3, float(Seq::kOneShot));
    EXPECT_NEAR(rig.seq.evalShapeAt(0.75, 2, Seq::kStepNormal), riseAt(0.999), 0.01) << "one-shot stops at its end";
    Seq::SeqVoice record{};
    // The optional last argument receives the position actually read, after the mode is applied:
    // 0.75 and not the 0.25 passed in.
    rig.seq.evalShapeAt(0.25, 1, Seq::kStepReverse, &record);
    EXPECT_FLOAT_EQ(record.stepPhase, 0.75f);
}

TEST(CEnvelopeSequencer, AnyPositionReadsInsideTheTable)
{
    SequencerRig rig;
    // These values break careless index arithmetic: 1e300, infinity and NaN do not fit any integer
    // type, and 1.0 sits exactly on the end of the shape.
    const double positions[] = {-3.5, -0.0, 1.0, 16.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()};
    for (int32_t mode = 0; mode < Seq::kNumStepModes; ++mode)
        for (int32_t multi : {-5, 0, 1, 7, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()})
            for (double position : positions) {
                const float v = rig.seq.evalShapeAt(position, multi, mode);
                EXPECT_TRUE(std::isfinite(v)) << mode << " " << multi << " " << position;
            }
}

// ---- Modes -----------------------------------------------------------------------------------

TEST(CEnvelopeSequencer, OneShotHolds)
{
    struct Row {
        const char* name;
        bool sequencerOn;
        int32_t length;
    };
    const Row rows[] = {
        {"envelope one-shot, sequencer off", false, 1},
        {"sequencer one-shot", true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SequencerRig rig;
        Seq& s = rig.seq;
        s.setParameter(10, row.sequencerOn ? 1.0f : 0.0f);
        // Which mode counts depends on the switch: with the sequencer on, kind 4 decides the end
        // behaviour, otherwise kind 3.
        s.setParameter(row.sequencerOn ? 4 : 3, float(Seq::kOneShot));
        s.setParameter(5, float(row.length));
        s.setVoiceSpeed(0, 0, 1.0f);  // 2,205 samples a position
        // For one position 2205 / 64 gives 34 blocks, and 4 more make 38 blocks or 2,432 samples,
        // which is past the end. Two positions take 72 blocks.
        const int32_t blocks = 2205 * row.length / kSequencerBlock + 4;
        std::vector<float> out = rig.ticks(0, blocks);
        // Fatal on failure, since a voice that is still moving would make the hold checks below
        // meaningless.
        ASSERT_TRUE(s.voices[0].finished);
        const std::vector<float> after = rig.ticks(0, 20);
        for (float value : after)
            EXPECT_NEAR(value, after.front(), 1e-6) << "held";
        // With the default output mapping 0.5 (2p - 1) + 0.5 is simply p, so an output can be read
        // as the position in the shape: above 0.95 means the last twentieth.
        EXPECT_GT(after.front(), 0.95f) << "the end of the rise";
        EXPECT_LT(out[2], 0.5f) << "it rose first";
    }
}

TEST(CEnvelopeSequencer, PingPongReversesWithoutAHold)
{
    SequencerRig rig;
    Seq& s = rig.seq;
    s.setParameter(4, float(Seq::kPingPong));
    s.setParameter(5, 2.0f);
    s.setVoiceSpeed(0, 0, 1.0f);
    double highest = 0.0;
    bool reversed = false;
    bool returned = false;
    // 200 blocks are 12,800 samples or about 5.8 positions. A full trip over two positions and
    // back takes 4, so both turning points fall inside the loop.
    for (int32_t b = 0; b < 200; ++b) {
        rig.tick(0);
        highest = std::max(highest, s.voices[0].phase);
        reversed |= s.voices[0].direction < 0.0f;
        // Counted only after a reversal, because the direction is positive from the start. This
        // line has to follow the one that sets reversed.
        returned |= reversed && s.voices[0].direction > 0.0f;
        EXPECT_GE(s.voices[0].phase, 0.0);
        EXPECT_LE(s.voices[0].phase, 2.0);
    }
    EXPECT_TRUE(reversed) << "at the end";
    EXPECT_TRUE(returned) << "and again at the start";
    // The phase is sampled once a block and moves 64 / 2205, about 0.03, in between, so the
    // highest value seen may stop short of 2.
    EXPECT_GT(highest, 1.9);
    const float a = rig.tick(0);
    const float b = rig.ticks(0, 8).back();
    EXPECT_NE(a, b) << "it keeps moving";
}

TEST(CEnvelopeSequencer, AnOffsetPastTheBlockWaitsOnTheStartValue)
{
    SequencerRig rig;
    Seq& s = rig.seq;
    s.setVoiceSpeed(5, 0, 1.0f);
    s.setVoiceStartPosition(5, 0.5f);
    s.resetVoice(5);
    // Offset 100 lies beyond the first 64-frame block: that block only waits, and the voice starts
    // at frame 36 of the second one, which leaves 28 frames to run.
    s.setVoiceTriggerValue(5, 100);
    const float waiting = s.getWaitingVoiceValue(5);
    // A start position is scaled by 0.99 before it is read, so 0.5 becomes 0.495 and even a start
    // position of 1 stays inside the shape.
    EXPECT_NEAR(waiting, 0.5f * riseAt(0.495) + 0.5f, 0.01) << "the start offset's value";
    EXPECT_FLOAT_EQ(rig.tick(5), waiting);
    // The start position is kept apart from the phase. The phase counts from 0 even though the
    // voice reads from the middle of the shape.
    EXPECT_EQ(s.voices[5].phase, 0.0);
    EXPECT_FALSE(s.voices[5].started);
    EXPECT_NEAR(rig.tick(5), waiting, 0.01) << "it starts from that value without a jump";
    EXPECT_TRUE(s.voices[5].started);
    EXPECT_NEAR(s.voices[5].phase, 28.0 / 2205.0, 1e-9) << "running since frame 100";
}

TEST(CEnvelopeSequencer, TriggerModeLastFollowsTheLastStartedVoice)
{
    SequencerRig rig;
    Seq& s = rig.seq;
    s.setTriggerMode(Seq::kTriggerLast);
    s.setVoiceSpeed(3, 0, 1.0f);
    s.setVoiceStartPosition(3, 0.8f);
    s.resetVoice(3);
    s.setVoiceTriggerValue(3, 0);
    // The shared voice is started last on purpose: the voice to follow must still be 3.
    s.setVoiceTriggerValue(Seq::kSharedVoice, 0);
    EXPECT_EQ(s.lastVoice, 3) << "the shared voice never becomes the last";
    rig.processBlock();
    const float shown = s.voices[3].lastOutput;
    // 0.8 x 0.99 = 0.792 is both the position and, under the default mapping, the output. The
    // tolerance is narrower than one block of movement, about 0.03.
    EXPECT_NEAR(shown, 0.5f * riseAt(0.8 * 0.99) + 0.5f, 0.02);
    // Called without a counter step, so voice 7 must return the value voice 3 already has for this
    // block and must not advance anything.
    EXPECT_FLOAT_EQ(s.tickVoice(7, kSequencerBlock), shown) << "voice 7 shows voice 3";
    EXPECT_EQ(s.getDisplayVoice(), 3);
    s.setTriggerMode(Seq::kTriggerFirst);
    EXPECT_EQ(s.getDisplayVoice(), Seq::kSharedVoice);
}

TEST(CEnvelopeSequencer, TriggerModeFirstRunsTheSharedVoice)
{
    SequencerRig rig;
    Seq& s = rig.seq;
    s.setTriggerMode(Seq::kTriggerFirst);
    // Setting voice 0 is enough to give the shared voice its speed, as the rate test for the
    // shared voice relies on too.
    s.setVoiceSpeed(0, 0, 1.0f);
    // The argument is a frame offset, not a voice number: 10 of the 640 frames rendered pass
    // before the start, so the phase covers 630.
    s.startVoice(10);
    for (int32_t b = 0; b < 10; ++b)
        rig.processBlock();
    EXPECT_NEAR(s.voices[Seq::kSharedVoice].phase, (640.0 - 10.0) / 2205.0, 1e-9);
    const float out = s.tickVoice(12, kSequencerBlock);
    EXPECT_FLOAT_EQ(out, s.voices[Seq::kSharedVoice].lastOutput);
    EXPECT_FLOAT_EQ(s.getWaitingVoiceValue(12), out) << "a waiting voice shows the running shared one";
}

TEST(CEnvelopeSequencer, ValuesChangeOnlyAtTheVoicesOwn64FrameMarks)
{
    SequencerRig rig;
    Seq& s = rig.seq;
    s.setVoiceSpeed(9, 0, 1.0f);
    s.resetVoice(9);
    // Starting at frame 20 puts the voice's own marks at frame 20 of each later block, so marks
    // tied to block starts would give other values.
    s.setVoiceTriggerValue(9, 20);
    const double rate = s.voices[9].rate;
    const float first = rig.tick(9);
    EXPECT_NEAR(first, 0.5f * riseAt(0.0) + 0.5f, 2e-3) << "44 frames run, no mark reached";
    for (int32_t b = 1; b < 6; ++b) {
        SCOPED_TRACE(b);
        const float out = rig.tick(9);
        // Latched when the voice's running time reaches 64 b (frame 20 of the block), with the
        // value of the advance that got there, which started at 64 b - 20; not the block's
        // later value.
        const auto shownAt = [&](double running) { return 0.5f * s.evalShapeAt(running * rate, 1, 0) + 0.5f; };
        // In the first pass the value is the one at 64 - 20 = 44 frames of running time, which is
        // 44 / 2205 or about 0.02.
        EXPECT_NEAR(out, shownAt(64.0 * b - 20.0), 1e-6);
        // Shows that the check above can tell the two apart: 20 frames are worth about 0.009 of
        // output, three times this limit.
        EXPECT_GT(std::fabs(out - shownAt(64.0 * b)), 3e-3);
    }
    // Asked again in the same block, nothing moves.
    const double phase = s.voices[9].phase;
    s.tickVoice(9, kSequencerBlock);
    s.tickVoice(9, kSequencerBlock);
    EXPECT_EQ(s.voices[9].phase, phase);
}

TEST(CEnvelopeSequencer, StrengthCurvesFollowTheSegmentFormula)
{
    struct Row {
        const char* name;
        float curve;
        float level;  // at a quarter of the step, strengths 0 to 1
    };
    // y = (1 - c) t / (1 - c t) below 0, else 1 - (1 + c)(1 - t) / (c (1 - t) + 1), c = 10 curve.
    const Row rows[] = {
        {"straight", 0.0f, 0.25f},
        {"curve 1", 1.0f, 1.0f - 11.0f * 0.75f / 8.5f},
        {"curve -1", -1.0f, 11.0f * 0.25f / 3.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SequencerRig rig;
        Seq& s = rig.seq;
        s.steps[0].strength[0] = 0.0f;
        s.steps[0].strength[2] = 1.0f;
        s.steps[0].curve[0] = row.curve;
        // getVoiceLevel works from the step and phase recorded in the voice, so both are written
        // here and no block has to run.
        s.voices[2].stepIndex = 0;
        s.voices[2].lastPhase = 0.25f;
        EXPECT_NEAR(s.getVoiceLevel(2, 0.5f), row.level, 1e-5);
    }
    SequencerRig rig;
    Seq& s = rig.seq;
    // The middle point splits the step in two segments, 0 to 1 and then 1 to 0.5. Phase 0.75 is
    // halfway through the second one: (1 + 0.5) / 2 = 0.75.
    s.steps[0].midEnabled = true;
    s.steps[0].midTime = 0.5f;
    s.steps[0].strength[0] = 0.0f;
    s.steps[0].strength[1] = 1.0f;
    s.steps[0].strength[2] = 0.5f;
    s.voices[2].lastPhase = 0.75f;
    EXPECT_NEAR(s.getVoiceLevel(2, 0.5f), 0.75f, 1e-5) << "halfway down the second segment";
    EXPECT_NEAR(s.getVoiceLevel(2, 1.0f), 0.5f, 1e-5) << "full strength bounds the levels to 0..0.5";
    // With step levels off the result is 1, which changes nothing when used as a factor.
    s.setParameter(9, 0.0f);
    EXPECT_EQ(s.getVoiceLevel(2, 0.5f), 1.0f);
    EXPECT_FALSE(s.hasStepLevels());
}

TEST(CEnvelopeSequencer, DisabledOutputsFollowTheStepMode)
{
    SequencerRig rig;
    Seq& s = rig.seq;
    s.setParameter(8, 0.0f);
    // Disabled means 0 for a normal step, but silence and full still come through with their fixed
    // levels, so disabling does not simply mute the output.
    EXPECT_EQ(rig.tick(0), 0.0f);
    s.steps[0].mode = Seq::kStepSilence;
    EXPECT_EQ(rig.tick(0), -1000.0f);
    s.steps[0].mode = Seq::kStepFull;
    EXPECT_EQ(rig.tick(0), 1000.0f);
}

// ---- State -----------------------------------------------------------------------------------

int32_t storedInt(Core::CDataStore& store, const char* key)
{
    const Core::CDataStore::Entry* entry = store.find_entry_in(store.get_folder(), key, 4);
    // The fallback is a number that no test expects, so a missing key fails the comparison instead
    // of passing as 0.
    return entry ? static_cast<int32_t>(Core::read_le32(entry->data())) : -12345;
}

float storedFloat(Core::CDataStore& store, const char* key)
{
    const int32_t bits = storedInt(store, key);
    float value;
    // Floats are stored as their bit pattern, and memcpy moves the bits without breaking aliasing
    // rules. The fallback for a missing key is a NaN pattern, which equals no expected float.
    std::memcpy(&value, &bits, 4);
    return value;
}

void putInt(Core::CDataStore& store, const char* key, int32_t value)
{
    uint8_t bytes[4];
    Core::write_le32(bytes, static_cast<uint32_t>(value));
    store.set_data(key, bytes, 4);
}

void putFloat(Core::CDataStore& store, const char* key, float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    putInt(store, key, bits);
}

std::vector<uint8_t> savedBytes(Core::CDataStore& store)
{
    void* data = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&data, &length);
    const auto* p = static_cast<const uint8_t*>(data);
    // Returns its own copy, so the bytes can be compared after the store has moved on or gone.
    return std::vector<uint8_t>(p, p + length);
}

// Moves settings away from their defaults so that a field lost on the way to the store and back
// changes the result. The values are repeated as literals in the tests that read them.
void makeUnusual(Seq& s)
{
    s.setTriggerMode(Seq::kTriggerGlobalFirst);
    s.setParameter(3, 1.0f);
    s.setParameter(4, 2.0f);
    s.setParameter(5, 7.0f);
    s.setParameter(9, 0.0f);
    // Filled by position: multi, mode, middle switch, the three strengths, middle time, the two
    // curves. Reordering the members of the step type would silently change this line or stop it
    // compiling.
    s.steps[2] = {-2, Seq::kStepFull, true, {0.1f, 0.2f, 0.3f}, 0.4f, {-0.5f, 0.25f}};
    s.steps[15].mode = Seq::kStepRetrigger;
    s.steps[15].multi = 4;
    libFX::NPoint point;
    point.timeMs = 0.5;
    point.level = 0.25f;
    s.shape.insertPoint(0, point);
    // Rebuilds the table after the new point is in, because later checks compare shapes entry by
    // entry through that table.
    s.shape.updateShapeTable();
}

TEST(CEnvelopeSequencerState, TheGroupHoldsVersionLimitsAndCodes)
{
    SequencerRig rig;
    makeUnusual(rig.seq);
    Core::CDataStore store;
    store.set_folder("osc/OSC0/freeform/wt_envelope");
    rig.seq.writeState(&store);
    EXPECT_EQ(storedInt(store, "env_sequencer_version"), 1);
    // The two limits written match what the sequencer uses: 20 positions a second at full free
    // speed, and a curve of 1 acting as 10 in the strength formula.
    EXPECT_EQ(storedInt(store, "max_hz"), 20);
    EXPECT_EQ(storedFloat(store, "max_curve"), 10.0f);
    // Modes are stored as four-character codes with the first character in the highest byte, so
    // renumbering an enum does not change saved data.
    EXPECT_EQ(storedInt(store, "trigger_mode"), 0x67626C66) << "'gblf'";
    EXPECT_EQ(storedInt(store, "envelope_mode"), 0x70706E67) << "'ppng'";
    EXPECT_EQ(storedInt(store, "sequencer_mode"), 0x6F6E6573) << "'ones'";
    EXPECT_EQ(storedInt(store, "sequence_length"), 7);
    EXPECT_EQ(storedInt(store, "strength_env_state"), 0);
    EXPECT_EQ(storedInt(store, "sequencer_state"), 1);
    EXPECT_EQ(storedInt(store, "step_0_mode"), 0x6E6F726D) << "'norm'";
    EXPECT_EQ(storedInt(store, "step_2_mode"), 0x66756C6C) << "'full'";
    EXPECT_EQ(storedInt(store, "step_2_multi"), -2);
    EXPECT_EQ(storedInt(store, "step_2_mid_enabled"), 1);
    EXPECT_EQ(storedFloat(store, "step_2_strength_1"), 0.2f);
    EXPECT_EQ(storedFloat(store, "step_2_curve_0"), -0.5f);
    EXPECT_EQ(storedInt(store, "num_points"), 2) << "the shape's n-point block";
}

TEST(CEnvelopeSequencerState, SaveLoadSaveGivesTheSameBytes)
{
    SequencerRig first;
    makeUnusual(first.seq);
    Core::CDataStore a;
    a.set_folder("osc/OSC0/freeform/wt_envelope");
    first.seq.writeState(&a);
    const std::vector<uint8_t> bytes = savedBytes(a);

    SequencerRig second;
    Core::CDataStore b;
    b.load_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    b.set_folder("osc/OSC0/freeform/wt_envelope");
    // The second argument asks for the trigger mode as well. The third rig below passes false and
    // keeps its default.
    second.seq.readState(&b, true);
    EXPECT_EQ(second.seq.triggerMode, Seq::kTriggerGlobalFirst);
    EXPECT_EQ(second.seq.steps[2].multi, -2);
    EXPECT_FALSE(second.seq.strengthEnvOn);
    EXPECT_EQ(second.seq.sequenceLength, 1) << "the length comes back with its parameter";
    // The length is written to the store but not taken on reading. Without this call the second
    // save would hold 1 instead of 7 and the byte comparison would fail.
    second.seq.setParameter(5, 7.0f);

    Core::CDataStore c;
    c.set_folder("osc/OSC0/freeform/wt_envelope");
    second.seq.writeState(&c);
    // Comparing whole buffers also covers the order of entries and keys that no single check
    // names.
    EXPECT_EQ(savedBytes(c), bytes);
    for (int32_t i = 0; i < Seq::kTableSize; ++i)
        ASSERT_EQ(second.seq.shape.getShapeValue(i), first.seq.shape.getShapeValue(i)) << i;

    SequencerRig third;
    b.set_folder("osc/OSC0/freeform/wt_envelope");
    third.seq.readState(&b, false);
    EXPECT_EQ(third.seq.triggerMode, Seq::kTriggerVoice) << "the trigger mode only when asked";
    EXPECT_EQ(third.seq.envelopeMode, Seq::kPingPong);
}

TEST(CEnvelopeSequencerState, UnknownCodesReadZeroAndFullReadsEight)
{
    SequencerRig rig;
    // Set to something other than 0 first, so that the 0 found after reading proves the unknown
    // code was handled and not skipped.
    rig.seq.setTriggerMode(2);
    Core::CDataStore store;
    store.set_folder("wt");
    putInt(store, "env_sequencer_version", 1);
    putInt(store, "trigger_mode", 0x41424344);
    putInt(store, "envelope_mode", 0x6F6E6573);  // 'ones'
    putInt(store, "sequencer_mode", -7);
    putInt(store, "step_0_mode", 0x66756C6C);  // 'full'
    putInt(store, "step_1_mode", 0x12345678);
    putInt(store, "step_2_mode", 8);
    rig.seq.readState(&store, true);
    EXPECT_EQ(rig.seq.triggerMode, 0);
    EXPECT_EQ(rig.seq.envelopeMode, Seq::kOneShot);
    EXPECT_EQ(rig.seq.sequencerMode, 0);
    EXPECT_EQ(rig.seq.steps[0].mode, Seq::kStepFull);
    EXPECT_EQ(rig.seq.steps[1].mode, 0);
    EXPECT_EQ(rig.seq.steps[2].mode, 0) << "a mode number is no code";
    EXPECT_EQ(rig.seq.steps[3].multi, 1) << "missing steps take the reader's defaults";
    EXPECT_EQ(rig.seq.steps[3].strength[1], 0.5f);
    EXPECT_GT(rig.seq.shape.numPoints, 0) << "no stored shape: the default rise";
}

TEST(CEnvelopeSequencerState, NonFiniteValuesAndAFinalTwoPositionStepAreSafe)
{
    SequencerRig rig;
    Seq& s = rig.seq;
    Core::CDataStore store;
    store.set_folder("wt");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    putInt(store, "env_sequencer_version", 1);
    putInt(store, "step_15_multi", -1);
    // A valid entry among broken ones: it must be taken while its NaN and infinite neighbours fall
    // back one by one.
    putFloat(store, "step_15_mid_time", nan);
    putInt(store, "step_15_mid_enabled", 1);
    putFloat(store, "step_15_strength_0", nan);
    putFloat(store, "step_15_curve_0", std::numeric_limits<float>::infinity());
    putFloat(store, "step_15_curve_1", -nan);
    s.readState(&store, true);
    EXPECT_EQ(s.steps[15].multi, -1);
    EXPECT_EQ(s.steps[15].midTime, 0.5f) << "the default stays";
    EXPECT_EQ(s.steps[15].strength[0], 0.5f);
    EXPECT_EQ(s.steps[15].curve[0], 0.0f);

    // Reading leaves the length alone, so it is set to 16 here; with a shorter sequence the loop
    // would never reach step 15.
    s.setParameter(5, 16.0f);
    s.setParameter(1, 0.0f);
    s.setVoiceSpeed(0, 0, 1.0f);
    // 700 blocks are 44,800 samples or about 20 positions, which passes step 15 and wraps to the
    // start.
    for (int32_t b = 0; b < 700; ++b) {
        const float out = rig.tick(0);
        ASSERT_TRUE(std::isfinite(out)) << b;
        ASSERT_TRUE(std::isfinite(s.getVoiceLevel(0, 0.5f))) << b;
        // A step that spans two positions at the very end would reach for position 16, so the
        // index is checked against the number of steps.
        ASSERT_LT(s.voices[0].stepIndex, 16);
    }
    // The next 700 blocks carry the voice past position 16 from wherever the loop left it, so the
    // last tick reads the held end.
    s.setParameter(4, float(Seq::kOneShot));
    rig.ticks(0, 700);
    EXPECT_TRUE(std::isfinite(rig.tick(0))) << "the hold reads the last step";
}

TEST(CEnvelopeSequencerState, TheEnvelopePresetCarriesTheParametersEvenForAnotherVersion)
{
    float cells[3] = {0.25f, 0.5f, 0.75f};
    const int32_t rows[3] = {127, 128, 130};
    std::unique_ptr<CQuorvelParam> params[3];
    Ostra::IPluginParameter* list[3];
    for (int32_t i = 0; i < 3; ++i) {
        // Each parameter works directly on its cell, so the cells can be cleared and inspected
        // without going through the parameter. The list below borrows these objects; params owns
        // them.
        params[i] = std::make_unique<CQuorvelParam>(&OscillatorParameterTable[rows[i]], 3, 0, rows[i], nullptr,
                                                    nullptr, false, &cells[i]);
        list[i] = params[i].get();
    }
    SequencerRig rig;
    makeUnusual(rig.seq);
    Core::CDataStore store;
    store.set_folder("preset");
    // Saving adds its own version under the same key, and the lookup meets this earlier entry
    // first, so the preset reads as version 2.
    putInt(store, "env_sequencer_version", 2);  // read before the writer's own entry
    rig.seq.saveState(&store, list, 3);
    EXPECT_EQ(storedInt(store, "num_param"), 3);

    const std::vector<float> saved(cells, cells + 3);
    // Cleared so that the values found after loading can only have come from the store.
    cells[0] = cells[1] = cells[2] = 0.0f;
    SequencerRig other;
    other.seq.loadState(&store, list, 3);
    EXPECT_EQ(other.seq.steps[2].multi, 1) << "version 2 is not read";
    EXPECT_EQ(other.seq.envelopeMode, Seq::kLoop);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(cells[i], saved[size_t(i)], 1e-5) << rows[i];
}

TEST(CEnvelopeSequencer, TextsAndHelpers)
{
    EXPECT_STREQ(getEnvSequencerTriggerText(3), "GLBL. FIRST");
    // Out-of-range numbers are treated differently by the lists: trigger texts and tempo entries
    // turn empty, while mode texts stay on the first or last name.
    EXPECT_STREQ(getEnvSequencerTriggerText(4), "");
    EXPECT_STREQ(getEnvSequencerModeText(-3), "LOOP");
    EXPECT_STREQ(getEnvSequencerModeText(9), "ONESHOT");
    EXPECT_EQ(getNumEnvSequencerSteps(), 11);
    EXPECT_EQ(getNumEnvSequencerSyncRates(), 11) << "one sync rate per speed position";
    EXPECT_FLOAT_EQ(envSpeedCurve(0.5f), 2.5f);
    float a = 0.0f;
    float b = 0.0f;
    // The return value is the low end of the range and a the high end: 1 gives 0 to 1 and -1 gives
    // -1 to 0, the same halves that the output range parameter selects.
    EXPECT_FLOAT_EQ(bipolarToPair(1.0f, &a, &b), 0.0f);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(bipolarToPair(-1.0f, &a, &b), -1.0f);
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_EQ(getEnvSequencerTempoList().size(), 33u);
    EXPECT_STREQ(getEnvSequencerTempoEntry(11).label, "32T Bars");
    EXPECT_EQ(getEnvSequencerTempoEntry(33).factor, 0.0);
    EXPECT_STREQ(getEnvSequencerTempoEntry(-1).label, "");
}

}  // namespace
