/*
 * Exercises the amplifier and filter envelopes through one small rig that holds what an envelope
 * reads from outside: its normalized parameter values and a render counter. A test writes
 * parameters, posts note-ons and note-offs with sample offsets, then renders and checks the
 * returned levels or the voice's stage. The envelope is handed pointers to the values and the
 * counter, so a written value needs a notification, and the counter has to move on before a voice
 * is rendered. Expected lengths assume 44.1 samples per millisecond. The later tests cover
 * modulation, saved state, matrix registration, and the agreement of block rendering with single
 * samples and of interleaved voices with lone ones.
 */
#include "source/engine/envelopes/CAnalogEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "VoiceModuleTestSupport.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/StoredValue.h"
#include "support/engine/EngineTestHarness.h"

using enginetest::envelopeLevels;
using enginetest::samplesUntilStage;
using Stage = CAnalogEnvelopeBase::Stage;

namespace {

// An envelope of either class on its own block of values and counter.
struct EnvelopeRig {
    // The values are filled before the envelope is built on them, so it starts from its class's
    // initial settings. Index 0 belongs to an amplifier envelope and 4 to a filter envelope, the
    // same numbering the registration test finds in the module set.
    explicit EnvelopeRig(bool amplifier)
    {
        // The static tables are used here because there is no envelope yet to ask for its
        // descriptors.
        const param_descriptor_t* table =
            amplifier ? CAnalogEnvelope::descriptorTable() : CFilterEnvelope::descriptorTable();
        for (int32_t k = 0; k < CAnalogEnvelopeBase::kNumParams; ++k)
            values[k] = table[k].toNormalized(table[k].initialValue);
        if (amplifier)
            envelope = std::make_unique<CAnalogEnvelope>(0, &counter, values);
        else
            envelope = std::make_unique<CFilterEnvelope>(4, &counter, values);
    }

    // Sets a parameter by its plain value.
    void set(int32_t k, float plain)
    {
        // onParameterChanged receives only the index, so the new value must already be in the
        // array when it is called. Writing values[k] alone would not tell the envelope that
        // anything changed.
        values[k] = envelope->getDescriptors()[k].toNormalized(plain);
        envelope->onParameterChanged(k);
    }

    // Gives one level per sample, so l[i] is the output at sample i after the call. Successive
    // calls carry on from where the voice stood, which lets a test render a little, release the
    // note and render again.
    std::vector<float> levels(int32_t samples, int32_t voice = 0)
    {
        return envelopeLevels(*envelope, counter, voice, samples);
    }

    // Counts render passes, not samples: a pass may cover 64 samples or one, and all voices of an
    // envelope rendered in the same pass share one increment.
    uint64_t counter = 0;
    float values[CAnalogEnvelopeBase::kNumParams] = {};
    // Declared after the counter and the values it points to, so it is destroyed before them.
    // Those pointers also mean that a rig must stay where it was constructed.
    std::unique_ptr<CAnalogEnvelopeBase> envelope;
};

}  // namespace

// The table spans 100 dB over 4096 entries, with the bottom entry at exactly 0. A level of 0.5 is
// -6.02 dB, position 0.9398, and 0.9398 * 4095 = 3848.5 lands on entry 3848, which holds 0.49936.
// That small step away from 0.5 returns in the sustain test.
TEST(CAnalogEnvelope, LevelTableAndShapes)
{
    const float* table = levelTable();
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_FLOAT_EQ(table[4095], 1.0f);
    EXPECT_NEAR(table[3848], 0.49936f, 1e-5);
    EXPECT_EQ(decibelPosition(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(decibelPosition(1.0f), 1.0f);
    // 0.1 is -20 dB, and 1 - 20/100 = 0.8.
    EXPECT_NEAR(decibelPosition(0.1f), 0.8f, 1e-6);
    EXPECT_EQ(levelAtPosition(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Whatever the curvature, the ends stay at 0 and 1, so a bent stage still starts and finishes
    // on its exact levels. The list includes 0, the straight line, and large values of both signs.
    for (float k : {-23.0f, -1.0f, 0.0f, 2.0f, 23.0f}) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(curveShape(0.0f, k), 0.0f);
        EXPECT_FLOAT_EQ(curveShape(1.0f, k), 1.0f);
    }
    // Curvature 0 returns its input, a positive one bows above the line and a negative one below
    // it. decayShape takes the opposite sign, so 2 there matches -2 here.
    EXPECT_FLOAT_EQ(curveShape(0.25f, 0.0f), 0.25f);
    EXPECT_GT(curveShape(0.25f, 2.0f), 0.25f);
    EXPECT_LT(curveShape(0.25f, -2.0f), 0.25f);
    EXPECT_FLOAT_EQ(decayShape(0.25f, 2.0f), curveShape(0.25f, -2.0f));
}

TEST(CAnalogEnvelope, StartOfBothClasses)
{
    for (bool amplifier : {true, false}) {
        SCOPED_TRACE(amplifier ? "amplifier" : "filter");
        {
            SCOPED_TRACE("attack 0 and hold 0: 1, 1, then the decay");
            EnvelopeRig rig(amplifier);
            rig.set(CAnalogEnvelopeBase::kSustain, 0.0f);
            rig.set(CAnalogEnvelopeBase::kDecay, 100.0f);
            rig.envelope->noteOn(0, 0);
            const std::vector<float> l = rig.levels(4);
            // Attack and hold keep their initial 0 ms, yet each still takes one sample at full
            // level. The decay therefore first shows in the third sample.
            EXPECT_EQ(l[0], 1.0f);
            EXPECT_EQ(l[1], 1.0f);
            EXPECT_LT(l[2], 1.0f);
            EXPECT_LT(l[3], l[2]);
        }
        {
            SCOPED_TRACE("a note-on at offset 10 gives ten zeros");
            EnvelopeRig rig(amplifier);
            rig.envelope->noteOn(0, 10);
            const std::vector<float> l = rig.levels(12);
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(l[i], 0.0f) << i;
            EXPECT_EQ(l[10], 1.0f);

            EnvelopeRig buffered(amplifier);
            buffered.envelope->noteOn(1, 10);
            // The two fill values tell the outputs apart: the first buffer is overwritten with the
            // level, so its 5 must vanish, while the second is multiplied by it, so its 0.5 must
            // remain as a factor.
            std::vector<float> first(64, 5.0f);
            std::vector<float> second(64, 0.5f);
            float* pair[2] = {first.data(), second.data()};
            // levels() is given the counter to work with; a direct processVoice call needs it
            // raised by hand.
            ++buffered.counter;
            buffered.envelope->processVoice(1, pair, 64, true);
            const float end = buffered.envelope->getLevel(1, true);
            for (int i = 0; i < 10; ++i) {
                EXPECT_EQ(first[i], 0.0f) << i;
                EXPECT_EQ(second[i], 0.0f) << i;
            }
            // From the note's offset on, the block carries one constant level, the one reached at
            // its end, rather than a ramp. Samples before the offset are silent in both buffers.
            for (int i = 10; i < 64; ++i) {
                EXPECT_EQ(first[i], end) << i;
                EXPECT_FLOAT_EQ(second[i], 0.5f * end) << i;
            }
        }
    }
}

// Every decay gets 882 samples, 20 ms, on top of its set time. So 0 ms still takes 882 samples and
// 100 ms takes 4410 + 882 = 5292.
TEST(CAnalogEnvelope, DecayAndReleaseLastTheirTimesPlusTheFloor)
{
    struct Row {
        const char* name;
        bool amplifier;
        float decayMs;
    };
    const Row rows[] = {{"amplifier 0 ms", true, 0.0f},
                        {"filter 0 ms", false, 0.0f},
                        {"amplifier 100 ms", true, 100.0f},
                        {"filter 100 ms", false, 100.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EnvelopeRig rig(row.amplifier);
        rig.set(CAnalogEnvelopeBase::kDecay, row.decayMs);
        rig.set(CAnalogEnvelopeBase::kSustain, 0.5f);
        rig.envelope->noteOn(0, 0);
        // This also uses up the attack and hold samples, so the count below starts at the
        // beginning of the decay.
        ASSERT_EQ(samplesUntilStage(*rig.envelope, rig.counter, 0, Stage::kStageDecay, 10), 2);
        // The rate is 1/n per sample; float rounding of its sum may add one step.
        const float expected = 44.1f * row.decayMs + 882.0f;
        const int32_t steps = samplesUntilStage(*rig.envelope, rig.counter, 0, Stage::kStageSustain, 20000);
        EXPECT_NEAR(steps, expected, 1.0f);
    }
}

TEST(CAnalogEnvelope, SustainLevels)
{
    EnvelopeRig amp(true);
    amp.set(CAnalogEnvelopeBase::kDecay, 0.0f);
    amp.set(CAnalogEnvelopeBase::kSustain, 0.5f);
    amp.envelope->noteOn(0, 0);
    std::vector<float> l = amp.levels(1000);
    // The amplifier's sustain passes through the decibel table, so 0.5 comes out as entry 3848.
    // The filter below holds 0.5 itself.
    EXPECT_NEAR(l.back(), 0.49936f, 1e-5);
    EXPECT_EQ(amp.envelope->getVoice(0).stage, Stage::kStageSustain);

    EnvelopeRig filter(false);
    filter.set(CAnalogEnvelopeBase::kDecay, 0.0f);
    filter.set(CAnalogEnvelopeBase::kSustain, 0.5f);
    filter.envelope->noteOn(0, 0);
    l = filter.levels(1000);
    EXPECT_FLOAT_EQ(l.back(), 0.5f);

    // Under -80 dB the amplifier voice goes idle on reaching its sustain; the filter holds.
    EnvelopeRig quiet(true);
    quiet.set(CAnalogEnvelopeBase::kDecay, 0.0f);
    // 5e-5 is about -86 dB.
    quiet.set(CAnalogEnvelopeBase::kSustain, 5e-5f);
    quiet.envelope->noteOn(0, 0);
    // Two samples for attack and hold, 882 for the shortest decay, and one more before the idle
    // stage shows.
    EXPECT_EQ(samplesUntilStage(*quiet.envelope, quiet.counter, 0, Stage::kStageIdle, 2000), 2 + 882 + 1);
    EXPECT_TRUE(quiet.envelope->isIdle(0));

    EnvelopeRig quietFilter(false);
    quietFilter.set(CAnalogEnvelopeBase::kDecay, 0.0f);
    quietFilter.set(CAnalogEnvelopeBase::kSustain, 5e-5f);
    quietFilter.envelope->noteOn(0, 0);
    quietFilter.levels(5000);
    EXPECT_EQ(quietFilter.envelope->getVoice(0).stage, Stage::kStageSustain);
}

TEST(CAnalogEnvelope, AmplifierReleaseIsLinearInDecibels)
{
    EnvelopeRig rig(true);
    rig.set(CAnalogEnvelopeBase::kRelease, 1000.0f);
    rig.set(CAnalogEnvelopeBase::kReleaseCurve, 0.0f);
    rig.envelope->noteOn(0, 0);
    // Ten samples leave the level close to 1, which the -25 dB check relies on: the release falls
    // from wherever the voice stands.
    rig.levels(10);
    rig.envelope->noteOff(0, 0);
    const float length = 44100.0f + 882.0f;
    std::vector<float> l = rig.levels(static_cast<int32_t>(length));
    // -100 dB across the release: the level at a quarter is -25 dB.
    EXPECT_NEAR(20.0f * std::log10(l[static_cast<size_t>(length / 4)]), -25.0f, 0.1f);
    size_t idle = 0;
    while (idle < l.size() && l[idle] != 0.0f)
        ++idle;
    EXPECT_NEAR(static_cast<float>(idle) / length, 0.8f, 0.001f);
    EXPECT_TRUE(rig.envelope->isIdle(0));
}

// The filter has no -80 dB cut, so its level falls in a straight line and reaches zero only at the
// end of the 5292 samples, passing 0.5 at sample 2646.
TEST(CAnalogEnvelope, FilterReleaseFallsLinearlyToItsEnd)
{
    EnvelopeRig rig(false);
    rig.set(CAnalogEnvelopeBase::kRelease, 100.0f);
    rig.set(CAnalogEnvelopeBase::kReleaseCurve, 0.0f);
    rig.envelope->noteOn(0, 0);
    rig.levels(10);
    rig.envelope->noteOff(0, 0);
    const int32_t length = static_cast<int32_t>(4410 + 882);
    // The two extra samples leave room for the zero to arrive late through rounding.
    std::vector<float> l = rig.levels(length + 2);
    EXPECT_NEAR(l[length / 2], 0.5f, 0.001f);
    size_t idle = 0;
    while (idle < l.size() && l[idle] != 0.0f)
        ++idle;
    // Phase steps of 1/5292 sum in floats: the end may land one step either side.
    EXPECT_NEAR(static_cast<float>(idle), static_cast<float>(length - 1), 1.0f);
    EXPECT_TRUE(rig.envelope->isIdle(0));
}

// The release at sample 5 comes before the start at sample 20. Seven samples are enough to pass
// the release but not the start, so the voice has to be idle without having sounded.
TEST(CAnalogEnvelope, ReleaseDuringTheStartDelayGoesIdleAtOnce)
{
    for (bool amplifier : {true, false}) {
        SCOPED_TRACE(amplifier);
        EnvelopeRig rig(amplifier);
        rig.envelope->noteOn(0, 20);
        rig.envelope->noteOff(0, 5);
        rig.levels(7);
        EXPECT_TRUE(rig.envelope->isIdle(0));
        EXPECT_EQ(rig.envelope->getLevel(0, true), 0.0f);
    }
}

// Long renders follow each event so that a countdown which kept falling after it expired would be
// thousands below its resting value. release_countdown has to rest at exactly -1, while
// start_delay only has to be negative.
TEST(CAnalogEnvelope, CountdownsStayAtTheirIdleValue)
{
    EnvelopeRig rig(true);
    rig.envelope->noteOn(0, 3);
    rig.levels(5000);
    EXPECT_EQ(rig.envelope->getVoice(0).release_countdown, -1);
    rig.envelope->noteOff(0, 2);
    rig.levels(5000);
    EXPECT_EQ(rig.envelope->getVoice(0).release_countdown, -1);
    EXPECT_LT(rig.envelope->getVoice(0).start_delay, 0);
}

// The start level is what a voice reports right after its note-on, before any sample is rendered.
// An attack of 0.02 ms is 0.88 samples, so it is over within one sample and the voice starts at
// the top; 1 ms is 44.1 samples and starts at 0.
TEST(CAnalogEnvelope, StartLevel)
{
    struct Row {
        const char* name;
        float attackMs;
        float decayMs;
        float expected;
    };
    // Sent through the table as the envelope does it, so the expected value carries the same table
    // step; a plain 0.25 could miss it.
    const float sustain = levelAtPosition(decibelPosition(0.25f));
    const Row rows[] = {
        {"attack 0 ms has rate 0", 0.0f, 100.0f, 0.0f},
        {"a slow attack", 1.0f, 100.0f, 0.0f},
        {"a fast attack with a short decay", 0.02f, 100.0f, 1.0f},
        {"a fast attack with a decay past 2247.6 ms", 0.02f, 3000.0f, sustain},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EnvelopeRig rig(true);
        rig.set(CAnalogEnvelopeBase::kAttack, row.attackMs);
        rig.set(CAnalogEnvelopeBase::kDecay, row.decayMs);
        rig.set(CAnalogEnvelopeBase::kSustain, 0.25f);
        // Asked before any note, so the answer comes from the parameters alone. The note-on must
        // then give the voice the same level.
        EXPECT_FLOAT_EQ(rig.envelope->getStartLevel(3), row.expected);
        rig.envelope->noteOn(3, 0);
        EXPECT_FLOAT_EQ(rig.envelope->getLevel(3, true), row.expected);
        EXPECT_EQ(rig.envelope->getNewestVoice(), 3);
    }
}

TEST(CAnalogEnvelope, ModulationReachesTheDerivedValues)
{
    EnvelopeRig rig(false);
    rig.set(CAnalogEnvelopeBase::kSustain, 0.5f);
    // A positive amount moves the value by that share of the way to its maximum, 0.5 + 0.5 * 0.5 =
    // 0.75, and a negative one by that share towards its minimum, 0.25. The offset is added
    // afterwards.
    rig.envelope->getModulationValues(CAnalogEnvelopeBase::kSustain)[2] = 0.5f;    // halfway up: 0.75
    rig.envelope->getModulationOffsets(CAnalogEnvelopeBase::kSustain)[2] = 0.1f;  // plus 0.1
    rig.envelope->getModulationValues(CAnalogEnvelopeBase::kSustain)[3] = -0.5f;  // halfway down
    // Writing into the modulation arrays notifies nobody, so the voices must be marked stale by
    // hand.
    rig.envelope->markAllDirty();
    // Called for its side effect: asking for the start level refreshes a stale voice's derived
    // values, which are then read below. Voice 4 has no modulation and serves as the control.
    rig.envelope->getStartLevel(2);
    rig.envelope->getStartLevel(3);
    rig.envelope->getStartLevel(4);
    EXPECT_FLOAT_EQ(rig.envelope->getVoice(2).sustain, 0.85f);
    EXPECT_FLOAT_EQ(rig.envelope->getVoice(3).sustain, 0.25f);
    EXPECT_FLOAT_EQ(rig.envelope->getVoice(4).sustain, 0.5f);
}

// Without the key, the decay's fraction of its range is squared: 5000 of 10000 ms is 0.5, squared
// 0.25, which loads as 2500 ms.
TEST(CAnalogEnvelope, LegacyValuesConvertOnLoad)
{
    struct Row {
        const char* name;
        int32_t decayConverted;  // -1: key missing
        float storedDecay;
        float expectedDecayMs;
    };
    const Row rows[] = {
        {"no decay_converted squares the decay", -1, 5000.0f, 2500.0f},
        {"decay_converted keeps it", 1, 5000.0f, 5000.0f},
    };
    const param_descriptor_t* table = CAnalogEnvelope::descriptorTable();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CDataStore store;
        store.set_folder("analog env");
        putStoredInt(&store, "num_params_per_env", 8);
        // set_folder chooses where the following writes go, so the per-envelope count above and
        // the keys below end up in different folders.
        store.set_folder("analog env/env%i/parameters", 0);
        if (row.decayConverted >= 0)
            putStoredInt(&store, "decay_converted", row.decayConverted);
        // Decay, a curve stored on 0..1 and a curve whose record range is empty.
        param_descriptor_t stored[3] = {table[3], table[4], table[7]};
        // These are copies, so changing their ranges leaves the class's own table as it was.
        stored[0].minValue = 0.0f;
        stored[0].maxValue = 10000.0f;
        stored[1].minValue = 0.0f;
        stored[1].maxValue = 1.0f;
        stored[2].minValue = 0.5f;
        stored[2].maxValue = 0.5f;
        // Each value is a fraction of its stored range. The curve's 0.75 on 0..1 has to load as 2
        // * 0.75 - 1 = 0.5 on the present scale, which shows that loading converts by the stored
        // range.
        const float plain[3] = {row.storedDecay / 10000.0f, 0.75f, 0.0f};
        saveModuleParameters(&store, plain, stored, 3, 0, 0, -1);

        EnvelopeRig rig(true);
        rig.envelope->loadState(&store, -1, 0);
        EXPECT_NEAR(table[3].toPlain(rig.values[3]), row.expectedDecayMs, 0.01f);
        EXPECT_NEAR(table[4].toPlain(rig.values[4]), 0.5f, 1e-6);
        EXPECT_NEAR(table[7].toPlain(rig.values[7]), 0.5f, 1e-6);  // the empty range keeps 0.5
    }
}

TEST(CAnalogEnvelope, StateRoundTripsAndHostileStatesLoadSafely)
{
    for (bool amplifier : {true, false}) {
        SCOPED_TRACE(amplifier);
        EnvelopeRig source(amplifier);
        // Each parameter gets a different value, so a mix-up of two of them would show after
        // loading.
        for (int32_t k = 0; k < CAnalogEnvelopeBase::kNumParams; ++k)
            source.values[k] = 0.1f * static_cast<float>(k + 1);
        Core::CDataStore store;
        store.set_folder("analog env");
        putStoredInt(&store, "num_params_per_env", 8);
        source.envelope->saveState(&store);

        EnvelopeRig target(amplifier);
        target.envelope->loadState(&store, source.envelope->getIndex(), 0);
        for (int32_t k = 0; k < CAnalogEnvelopeBase::kNumParams; ++k)
            EXPECT_NEAR(target.values[k], source.values[k], 1e-5) << k;
        store.set_folder("analog env/env%i/parameters", source.envelope->getIndex());
        EXPECT_TRUE(store.has_key("quick_load"));
        EXPECT_TRUE(store.has_key("real_values"));
        // Only the amplifier envelope writes this key, the one that tells loading not to square
        // the decay.
        EXPECT_EQ(store.has_key("decay_converted"), amplifier);

        EnvelopeRig copy(amplifier);
        copy.envelope->copyFrom(target.envelope.get());
        // Copying must be exact, whereas the round trip through the store is allowed a small
        // error.
        for (int32_t k = 0; k < CAnalogEnvelopeBase::kNumParams; ++k)
            EXPECT_EQ(copy.values[k], target.values[k]);
    }

    // Damaged values: counts that lie, blocks cut short, numbers that are not finite.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Core::CDataStore hostile;
    hostile.set_folder("analog env");
    putStoredInt(&hostile, "num_params_per_env", 1 << 30);
    hostile.set_folder("analog env/env%i/parameters", 0);
    putStoredInt(&hostile, "num_params", 1 << 30);
    const uint8_t junk[100] = {0xFF, 0x7F, 0xC0, 0xFF};
    hostile.set_data("param_data", junk, sizeof junk);
    // Two numbers where kNumParams are expected, one not finite and one far above the normalized
    // range.
    const float quick[2] = {nan, 1e30f};
    hostile.set_data("quick_load", quick, sizeof quick);
    EnvelopeRig rig(true);
    rig.envelope->loadState(&hostile, -1, 0);
    // Whatever the store holds, the loaded values must be finite and within 0..1, since the rest
    // of the envelope computes with them.
    for (float value : rig.values) {
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
    rig.envelope->noteOn(0, 0);
    for (float level : rig.levels(2000))
        ASSERT_TRUE(std::isfinite(level));
}

TEST(CAnalogEnvelope, ResetGivesTheInitialValues)
{
    for (bool amplifier : {true, false}) {
        SCOPED_TRACE(amplifier);
        EnvelopeRig rig(amplifier);
        for (float& v : rig.values)
            v = 0.3f;
        // The reset has to clear modulation as well as the parameters, so one amount is set
        // beforehand.
        rig.envelope->getModulationValues(0)[0] = 0.4f;
        rig.envelope->resetToDefaults();
        const param_descriptor_t* table = rig.envelope->getDescriptors();
        for (int32_t k = 0; k < CAnalogEnvelopeBase::kNumParams; ++k)
            EXPECT_FLOAT_EQ(table[k].toPlain(rig.values[k]), table[k].initialValue) << k;
        EXPECT_EQ(rig.envelope->getModulationValues(0)[0], 0.0f);
        // The ids run from 101 in table order, so the parameter with index 7 has 108.
        EXPECT_EQ(table[0].numericId, 101);
        EXPECT_EQ(table[7].numericId, 108);
        EXPECT_EQ(table[0].defaultValue, 0.0f);
    }
}

TEST(CAnalogEnvelope, RegistersItsTargetsAndSource)
{
    // The module set's first amplifier and filter envelopes, registered at its matrix.
    enginetest::EngineTestHarness engine;
    CAnalogEnvelopeBase& amp = *engine.dispatcher().getAmpEnvelope(0);
    CModHandler& matrix = engine.matrix();

    // Target names count envelopes from 1 and source names from 0: the first filter envelope,
    // module index 4, is "ENV_ 5" as a target and "ANA_ENV_4" as a source.
    mod_target_t* attack = matrix.findTargetByName("ENV_ 1_Attack");
    ASSERT_NE(attack, nullptr);
    EXPECT_STREQ(attack->displayName, "AMP1 EnvAttack");
    EXPECT_EQ(attack->moduleKind(), 7);
    EXPECT_EQ(attack->perVoice, 1);
    EXPECT_EQ(attack->orderNumber, 101);
    mod_target_t* release = matrix.findTargetByName("ENV_ 5_ReleaseCrv");
    ASSERT_NE(release, nullptr);
    EXPECT_STREQ(release->displayName, "FLT1 EnvReleaseCurve");
    EXPECT_EQ(release->moduleIndex(), 4);
    EXPECT_EQ(release->parameterId(), 7);

    mod_source_t* source = matrix.findSourceByName("ANA_ENV_4");
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->displayName, "FLT1 Envelope");
    EXPECT_STREQ(matrix.findSourceByName("ANA_ENV_0")->displayName, "AMP1 Envelope");

    // A target change only marks the voices stale.
    amp.getVoice(0).dirty = 0;
    attack->changeCallback(attack);
    EXPECT_EQ(amp.getVoice(0).dirty, 1);
}

// A block steps its stages in runs and evaluates the curve once; sample by sample the same
// envelope must end every block on the very same level, stage and phase.
TEST(CAnalogEnvelope, ABlockEndsWhereItsSamplesOneByOneEnd)
{
    for (bool amplifier : {true, false}) {
        SCOPED_TRACE(amplifier ? "amplifier" : "filter");
        EnvelopeRig blocks(amplifier);
        EnvelopeRig samples(amplifier);
        const float normalized[CAnalogEnvelopeBase::kNumParams] = {0.1f, 0.8f, 0.05f, 0.1f, 0.3f, 0.4f, 0.02f, 0.7f};
        for (EnvelopeRig* rig : {&blocks, &samples})
            for (int32_t k = 0; k < CAnalogEnvelopeBase::kNumParams; ++k) {
                rig->values[k] = normalized[k];
                rig->envelope->onParameterChanged(k);
            }
        bool released = false;
        bool idle = false;
        for (int32_t b = 0; b < 400; ++b) {
            // Both offsets fall inside a 64-sample block, so the block render has to split there,
            // while the other rig counts them down over single-sample calls.
            for (EnvelopeRig* rig : {&blocks, &samples}) {
                if (b == 0 || b == 250)  // a note, and a second one over the first's release
                    rig->envelope->noteOn(0, 10);
                if (b == 60 || b == 300)
                    rig->envelope->noteOff(0, 37);
            }
            // One increment per call in both rigs: one for the whole block here, 64 for the same
            // stretch in the other.
            ++blocks.counter;
            const float level = blocks.envelope->tickVoice(0, 64, true);
            float single = 0.0f;
            for (int32_t i = 0; i < 64; ++i) {
                ++samples.counter;
                single = samples.envelope->tickVoice(0, 1, true);
            }
            const auto& a = blocks.envelope->getVoice(0);
            const auto& s = samples.envelope->getVoice(0);
            // Compared exactly, with no tolerance. Advancing the phase by count times rate instead
            // of by repeated addition could round differently and fail here.
            ASSERT_EQ(level, single) << "block " << b;
            ASSERT_EQ(a.stage, s.stage) << "block " << b;
            // An idle voice's phase is never read; a note starts it at 0.
            if (a.stage != CAnalogEnvelopeBase::kStageIdle) {
                ASSERT_EQ(a.phase, s.phase) << "block " << b;
            }
            // These flags make sure the run really passed through the release and came to rest
            // before the second note; otherwise the comparison could succeed without covering
            // those stages.
            released = released || a.stage == CAnalogEnvelopeBase::kStageRelease;
            idle = idle || (b > 60 && b < 250 && a.stage == CAnalogEnvelopeBase::kStageIdle);
        }
        EXPECT_TRUE(released);
        EXPECT_TRUE(idle) << "the release ran out";
    }
}

// Voices of one amplifier envelope whose sustain is modulated apart, rendered in turn as the
// engine renders them: each decays to and holds its own sustain, block by block as a voice
// rendered on its own.
TEST(CAnalogEnvelope, InterleavedVoicesKeepTheirOwnModulatedSustain)
{
    const float offsets[3] = {0.0f, 0.25f, -0.4f};  // sustains 0.5, 0.75 and 0.1
    EnvelopeRig shared(true);
    shared.set(CAnalogEnvelopeBase::kDecay, 300.0f);
    shared.set(CAnalogEnvelopeBase::kSustain, 0.5f);
    // One rig per voice as the reference, each playing its note on voice 0 with the same offset as
    // voice v of the shared envelope.
    EnvelopeRig alone[3] = {EnvelopeRig(true), EnvelopeRig(true), EnvelopeRig(true)};
    for (int32_t v = 0; v < 3; ++v) {
        shared.envelope->getModulationOffsets(CAnalogEnvelopeBase::kSustain)[v] = offsets[v];
        alone[v].set(CAnalogEnvelopeBase::kDecay, 300.0f);
        alone[v].set(CAnalogEnvelopeBase::kSustain, 0.5f);
        alone[v].envelope->getModulationOffsets(CAnalogEnvelopeBase::kSustain)[0] = offsets[v];
        alone[v].envelope->markAllDirty();
    }
    shared.envelope->markAllDirty();
    for (int32_t v = 0; v < 3; ++v) {
        shared.envelope->noteOn(v, 0);
        alone[v].envelope->noteOn(0, 0);
    }
    float last[3] = {};
    // 600 blocks are 38400 samples, well beyond the decay's 300 * 44.1 + 882 = 14112, so every
    // voice ends in its sustain.
    for (int32_t b = 0; b < 600; ++b) {
        // Raised once for the three voices, as they belong to the same pass; each lone rig has a
        // counter of its own.
        ++shared.counter;
        for (int32_t v = 0; v < 3; ++v) {
            ++alone[v].counter;
            // The voices alternate within every block, so a sustain value remembered for the whole
            // envelope instead of for each voice would leak into the next one and break the
            // equality.
            last[v] = shared.envelope->tickVoice(v, 64, true);
            ASSERT_EQ(last[v], alone[v].envelope->tickVoice(0, 64, true)) << "voice " << v << " block " << b;
        }
    }
    for (int32_t v = 0; v < 3; ++v) {
        EXPECT_EQ(shared.envelope->getVoice(v).stage, Stage::kStageSustain);
        EXPECT_EQ(last[v], levelAtPosition(decibelPosition(0.5f + offsets[v]))) << "voice " << v;
    }
    // The order of the levels confirms that the offsets took effect; equality with the lone rigs
    // alone would also hold if both ignored them.
    EXPECT_GT(last[1], last[0]);
    EXPECT_GT(last[0], last[2]);
    EXPECT_NEAR(last[2], 0.1f, 1e-3f);
}
