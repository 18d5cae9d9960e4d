/*
 * Checks how the parameter rows of an oscillator become the values its voices play with, first on
 * fields, then on rendered sound. A normalised value is stored in the parameter array and then
 * applied, either with a list, which can limit the change to the listed voices, or without one.
 * Some rows read others while they are applied, so several tests store two rows and apply just
 * one. The sound tests switch to a sine, hold notes, drop the first blocks and measure single
 * frequencies in the rest. The constant tables, the random generator and the unison formulas are
 * tested without an oscillator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorApplyTables.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/voices/voice_t.h"
#include "support/TestSupport.h"
#include "support/engine/OscillatorVoiceRig.h"

namespace {

using enginetest::OscillatorVoiceRig;

// The measurements turn sample positions into hertz with this rate, so it has to match the rate
// the rig renders at.
constexpr double kOscParamsRate = 44100.0;
constexpr int32_t kOscParamsBlock = 64;

// Tests speak in plain units such as semitones; the row's own scaling turns them into what the
// parameter array stores.
float normalizedOf(int32_t row, float plain) { return OscillatorParameterTable[row].toNormalized(plain); }

// FNV-1a over the bit patterns of the floats.
uint32_t checksum(const float* values, size_t count, uint32_t h)
{
    // The caller passes h in, so tables can be chained: the result of one call starts the next,
    // and the order of the calls counts. The bytes are taken as they lie in memory, so the sum
    // also depends on the byte order.
    for (size_t i = 0; i < count; ++i) {
        uint8_t bytes[4];
        std::memcpy(bytes, &values[i], 4);
        for (uint8_t b : bytes)
            h = (h ^ b) * 16777619u;
    }
    return h;
}

TEST(OscillatorApplyTables, ConstantTablesKeepTheirChecksum)
{
    // The checksum tells that a table has changed but not where. The two single values checked
    // after it can be compared by eye.
    uint32_t h = 0x811c9dc5u;
    h = checksum(oscapply::kUnisonDetuneOffsets, 7, h);
    h = checksum(&oscapply::kUnisonOctaveMultipliers[0][0], 4 * 7, h);
    h = checksum(&oscapply::kUnisonPanMasks[0][0][0], 6 * 2 * 7, h);
    EXPECT_EQ(h, 0xf44f8ad0u);
    EXPECT_FLOAT_EQ(oscapply::kUnisonDetuneOffsets[6], 0.10745242f);
    EXPECT_EQ(oscapply::kUnisonOctaveMultipliers[3][1], 8.0f);
}

TEST(OscillatorApplyTables, SourceRandomDrawsTheUpperHalfThenSteps)
{
    // The generator is shared by all its users, so its state is saved here and put back at the
    // end; otherwise later draws would follow a different sequence.
    oscapply::SourceRandom& g = oscapply::sourceRandom();
    const uint32_t saved = g.state.load();
    g.state = 455847857u;
    // A draw returns the upper 16 bits of the state before the step, 455847857 >> 16 = 6955. Only
    // then does the state become state * multiplier + 1, modulo 2^32.
    EXPECT_EQ(oscapply::drawSourceRandom(), 455847857u >> 16);
    EXPECT_EQ(g.state.load(), 455847857u * 3872991547u + 1u);
    EXPECT_EQ(g.multiplier.load(), 3872991547u);
    // Unlike a draw, this steps first and returns the whole new state, so the expected value is
    // two steps from the start.
    EXPECT_EQ(oscapply::advanceSourceRandom(), (455847857u * 3872991547u + 1u) * 3872991547u + 1u);
    g.state = saved;
}

TEST(OscillatorApplyTables, DetuneCurveFollowsItsPolynomial)
{
    // Below 0.001 the curve is cut to 0. At 0.001 it already gives 0.0036595, so it begins with a
    // small jump.
    EXPECT_EQ(oscapply::unisonDetuneCurve(0.0009f), 0.0f);
    const struct {
        float x;
        double expected;
    } cases[] = {{0.001f, 0.0036595}, {0.25f, 0.0469354}, {0.5f, 0.0979552}, {1.0f, 0.9999537}};
    // The allowed error is a millionth of the value plus half a unit of the seventh decimal, the
    // last one written in the table.
    for (const auto& c : cases)
        EXPECT_NEAR(oscapply::unisonDetuneCurve(c.x), c.expected, 1e-6 * c.expected + 5e-8) << c.x;  // to the digits given
}

TEST(OscillatorApplyTables, SpreadGainsAndMasks)
{
    float gains[7];
    // Index 0 falls from 0.99785 to 0.44419 as the mix goes from 0 to 1, while the others rise
    // from 0.0354976 to 0.5819576.
    oscapply::computeUnisonSpreadCoeffs(0.0f, gains, 7);
    EXPECT_FLOAT_EQ(gains[0], 0.99785f);
    EXPECT_FLOAT_EQ(gains[3], 0.0354976f);
    oscapply::computeUnisonSpreadCoeffs(1.0f, gains, 7);
    EXPECT_FLOAT_EQ(gains[0], float(0.99785 - 0.55366));
    EXPECT_FLOAT_EQ(gains[6], float(0.54646 + 0.0354976));

    float left[7] = {1, 1, 1, 1, 1, 1, 1};
    float right[7] = {1, 1, 1, 1, 1, 1, 1};
    // The arrays are changed in place, hence the ones they start with. At full spread, with 3 as
    // the first argument, index 0 stays on both sides, 1 on the right only, 2 on the left only,
    // and 3 to 6 on neither.
    oscapply::selectVoicingCurve(3, 1.0f, 1.0f, left, right);
    const float keptLeft[7] = {1, 0, 1, 0, 0, 0, 0};
    const float keptRight[7] = {1, 1, 0, 0, 0, 0, 0};
    for (int32_t j = 0; j < 7; ++j) {
        EXPECT_EQ(left[j], keptLeft[j]) << j;
        EXPECT_EQ(right[j], keptRight[j]) << j;
    }
    float l0[7] = {1, 1, 1, 1, 1, 1, 1};
    float r0[7] = {1, 1, 1, 1, 1, 1, 1};
    // Even indices 3 to 6 stay at 1 here, so this mask alone does not limit the number of voices
    // that play.
    oscapply::selectVoicingCurve(3, 1.0f, 0.0f, l0, r0);
    for (int32_t j = 0; j < 7; ++j)
        EXPECT_TRUE(l0[j] == 1.0f && r0[j] == 1.0f) << "spread 0 masks nothing, " << j;
}

class OscillatorParameters : public ::testing::Test {
protected:
    void SetUp() override { rig.prepare(0); }

    // Applies a plain value to voice 3 alone.
    void applyToVoice(int32_t row, float plain, int32_t v = 3)
    {
        // The record is not a started voice. It only carries the pool position that picks the
        // oscillator's voice.
        record.poolPosition = v;
        rig.setParameter(0, row, plain, list, 1);
    }

    OscillatorVoiceRig rig;
    // The order of the members matters: osc refers into rig. The list holds the address of record,
    // so a new pool position in record redirects the list without rebuilding it.
    COscillator& osc = rig.oscillator(0);
    voice_t record;
    voice_t* const list[1] = {&record};
};

TEST_F(OscillatorParameters, TransposeRoundsAwayFromZeroWithItsBias)
{
    // The bias is less than a half: 2.5 goes to 2, not 3, while 2.99 and -2.99 reach the next
    // whole number. The ratio is taken from the rounded value, so 2.99 gives 2^(3/12) = 1.1892.
    const struct {
        float plain;
        float semitones;
    } cases[] = {{2.99f, 3.0f}, {-2.99f, -3.0f}, {2.5f, 2.0f}, {12.0f, 12.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        osc.voices[3].flags = 0;
        applyToVoice(3, c.plain);
        EXPECT_EQ(osc.voices[3].transposeSemitones, c.semitones);
        EXPECT_NEAR(osc.voices[3].transposeRatio, std::pow(2.0, c.semitones / 12.0), 1e-5);
        EXPECT_EQ(osc.voices[3].flags & 3u, 3u);
    }
    // The 7 is a marker. Without a list the voice gets the new ratio, but its semitone field is
    // left alone.
    osc.voices[0].transposeSemitones = 7.0f;
    rig.setParameter(0, 3, 5.0f);
    EXPECT_NEAR(osc.voices[0].transposeRatio, std::pow(2.0, 5.0 / 12.0), 1e-5) << "every voice";
    EXPECT_EQ(osc.voices[0].transposeSemitones, 7.0f) << "kept without a list";
}

TEST_F(OscillatorParameters, FineTuneSnapsNearACent)
{
    // Fine tuning is linear in the ratio, with a slope of its own on each side: 0.059463 upwards
    // and -0.056126 downwards. A plain 0.0185 snaps to 0.01900528 and gives 1 + 0.01900528 *
    // 0.059463 = 1.00113; -0.02 snaps to -0.0201066 and gives 0.99887.
    const double up = std::pow(2.0, 1.0 / 12.0) - 1.0;
    const double down = std::pow(2.0, -1.0 / 12.0) - 1.0;
    // Each value that snaps stands between two that must pass unchanged: 0.0175 and 0.0195 enclose
    // the upper window, -0.0185 and -0.0215 the lower one.
    const struct {
        float plain;
        double tuned;
    } cases[] = {{0.0185f, 0.01900528}, {0.0175f, 0.0175}, {0.0195f, 0.0195},
                 {-0.02f, -0.0201066},  {-0.0185f, -0.0185}, {-0.0215f, -0.0215}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        applyToVoice(4, c.plain);
        const double expected = c.tuned >= 0.0 ? 1.0 + c.tuned * up : 1.0 - c.tuned * down;
        EXPECT_NEAR(osc.voices[3].fineTuneRatio, expected, 2e-6);
    }
}

TEST_F(OscillatorParameters, NoiseStartPhaseAndMicrofadeFields)
{
    // The amount is squared, 0.03 * 0.03 = 0.0009, and the level is five times that, 0.0045. The
    // level is written even though the type stays 0.
    applyToVoice(7, 0.03f);
    EXPECT_EQ(osc.voices[3].noiseType, 0) << "0.0009 is below the threshold";
    EXPECT_NEAR(osc.voices[3].noiseLevel, 0.0045f, 1e-6);
    // Row 8 is only stored; applying row 7 reads it. The type is the row's value plus 1, so 2
    // gives 3 and 0 is left to mean no noise. With 0.5 the square is 0.25: level 1.25, dry part
    // 0.75.
    rig.params(0)[8] = normalizedOf(8, 2.0f);
    applyToVoice(7, 0.5f);
    EXPECT_EQ(osc.voices[3].noiseType, 3);
    EXPECT_NEAR(osc.voices[3].noiseLevel, 1.25f, 1e-6);
    EXPECT_NEAR(osc.voices[3].noiseDry, 0.75f, 1e-6);
    applyToVoice(10, 1.0f);
    EXPECT_NEAR(osc.voices[3].noiseHoldStep, 1.0f, 1e-6);
    // The step has a floor of 0.01, so it never reaches 0 at the lower end of the row.
    applyToVoice(10, 0.0f);
    EXPECT_NEAR(osc.voices[3].noiseHoldStep, 0.01f, 1e-6);

    // A value of 0 already fixes the start phase; it takes a negative value to switch that off.
    rig.setParameter(0, 5, -0.05f);
    EXPECT_EQ(osc.fixedStartPhase, 0);
    rig.setParameter(0, 5, 0.0f);
    EXPECT_EQ(osc.fixedStartPhase, 1);
    // 6 ms at 44100 Hz are 264.6 samples, cut to 264.
    rig.setParameter(0, 117, 6.0f);
    EXPECT_EQ(osc.microfadeLength, 264);
}

TEST_F(OscillatorParameters, FmModeToSpectralResetsANoiseShapeOnce)
{
    const struct {
        float shape;
        bool reset;
    } cases[] = {{6.0f, true}, {1.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        rig.changedParameters.clear();
        // Back to mode 0 first: the previous pass left mode 1, and the case under test is the step
        // from 0 to 1.
        rig.setParameter(0, 32, 0.0f);
        rig.params(0)[33] = normalizedOf(33, c.shape);
        rig.setParameter(0, 32, 1.0f);
        EXPECT_EQ(osc.fmMode, 1);
        if (c.reset) {
            // An ASSERT, because the next line reads the first origin, which does not exist if no
            // change was reported.
            ASSERT_EQ(rig.changedParameters, std::vector<int32_t>{33});
            EXPECT_EQ(rig.changedOrigins[0], 4);
            EXPECT_EQ(rig.params(0)[33], 0.0f) << "SINE";
        } else {
            EXPECT_TRUE(rig.changedParameters.empty());
            EXPECT_EQ(rig.params(0)[33], normalizedOf(33, c.shape));
        }
    }
    rig.setParameter(0, 32, 3.0f);
    EXPECT_EQ(osc.fmOversampling, 1);
    EXPECT_EQ(osc.slotWavePlayer(5, 2, 3).oversampling, 1);
    EXPECT_EQ(osc.slotWavePlayer(5, 2, 3).state->longFade, 1);
}

TEST_F(OscillatorParameters, FmOversamplingReachesEveryPlayerAgainAfterTheVoicesAreBoundAnew)
{
    rig.setParameter(0, 32, 3.0f);
    // A voice start applies the row again with the value unchanged.
    applyToVoice(32, 3.0f, 7);
    EXPECT_EQ(osc.slotWavePlayer(60, 4, 6).state->longFade, 1);
    EXPECT_EQ(osc.slotLayerPlayer(60, 4, 6).oversampling, 1);

    // Switched off and on: the players' states are fresh and learn the value at the next voice start.
    osc.releaseVoicePlayers();
    // The new player states start with longFade at 0 although the mode is still 3. If applying
    // were skipped because the value has not changed, the players would never learn it.
    osc.prepareVoices();
    ASSERT_NE(osc.voiceMemory, nullptr);
    EXPECT_EQ(osc.slotWavePlayer(60, 4, 6).state->longFade, 0);
    // The list names voice 7 only, yet voices 0 and 79 have to follow: this mode belongs to the
    // whole oscillator.
    applyToVoice(32, 3.0f, 7);
    for (int32_t v : {0, 7, 79}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(osc.slotWavePlayer(v, 0, 0).state->longFade, 1);
        EXPECT_EQ(osc.slotWavePlayer(v, 4, 6).oversampling, 1);
    }

    rig.setParameter(0, 32, 0.0f);
    EXPECT_EQ(osc.slotWavePlayer(60, 4, 6).state->longFade, 0);
    EXPECT_EQ(osc.slotLayerPlayer(60, 4, 6).oversampling, 0);
}

TEST_F(OscillatorParameters, SpectralFmModesGiveThePlayersNoAmounts)
{
    // Rows 31 and 34 keep their 0.5 to the end. The mode change alone takes the amounts away from
    // the players.
    rig.setParameter(0, 31, 0.5f);
    rig.setParameter(0, 34, 0.5f);
    EXPECT_GT(osc.slotWavePlayer(3, 0, 0).state->fmAmount, 0.0f);
    EXPECT_GT(osc.slotWavePlayer(3, 4, 6).state->amAmount, 0.0f);
    rig.setParameter(0, 32, 2.0f);
    EXPECT_EQ(osc.slotWavePlayer(3, 0, 0).state->fmAmount, 0.0f);
    EXPECT_EQ(osc.slotWavePlayer(3, 4, 6).state->amAmount, 0.0f);
}

TEST_F(OscillatorParameters, UnisonCountMixAndSpread)
{
    // The count is the row's value plus 2. The last entry has to stay last: it leaves three
    // voices, which the mix checks below rely on.
    const struct {
        float voices;
        int32_t count;
    } counts[] = {{0.0f, 2}, {5.0f, 7}, {1.0f, 3}};
    for (const auto& c : counts) {
        rig.setParameter(0, 41, c.voices);
        EXPECT_EQ(osc.unisonCount, c.count) << c.voices;
    }
    rig.params(0)[40] = normalizedOf(40, 1.0f);
    rig.params(0)[38] = normalizedOf(38, 1.0f);
    // After this call with true the test reads the gains in unisonPairs; after the later one with
    // false it reads unisonPairTargets. The second index is the side, 0 for left and 1 for right.
    osc.applyVoiceUnisonMix(3, true);
    const OscVoice& voice = osc.voices[3];
    EXPECT_EQ(voice.unisonPairCount, 3);
    const float other = float(0.54646 + 0.0354976);
    EXPECT_FLOAT_EQ(voice.unisonPairs[0][0], float(0.99785 - 0.55366));
    EXPECT_FLOAT_EQ(voice.unisonPairs[2][0], other);
    EXPECT_EQ(voice.unisonPairs[1][0], 0.0f) << "index 1 leaves the left side";
    EXPECT_FLOAT_EQ(voice.unisonPairs[1][1], other);
    EXPECT_EQ(voice.unisonPairs[2][1], 0.0f) << "index 2 leaves the right side";
    rig.params(0)[38] = normalizedOf(38, 0.001f);
    osc.applyVoiceUnisonMix(3, false);
    EXPECT_EQ(voice.unisonPairCount, 1) << "a mix of 0.001 or less plays one voice";
    // A single voice still follows the mix formula, 0.99785 - 0.55366 * m with m the normalised
    // mix, so its gain does not jump when the other voices drop out.
    EXPECT_FLOAT_EQ(voice.unisonPairTargets[0][0], float(0.99785 - 0.55366 * double(normalizedOf(38, 0.001f))));
}

TEST_F(OscillatorParameters, DetuneZeroGivesTheOctaveMultipliers)
{
    rig.setParameter(0, 39, 0.0f);
    rig.setParameter(0, 42, 3.0f);
    const float expected[7] = {1, 8, 4, 2, 1, 2, 4};
    for (int32_t j = 0; j < 7; ++j)
        EXPECT_EQ(osc.voices[9].unisonRatios[j], expected[j]) << j;
    // Applied without a list while the detune is still 0, which brings voice 9 back to 1. Only
    // then does voice 3 alone get full detune: 1 - 0.11002313 * 0.99995 = 0.88998.
    rig.setParameter(0, 42, 0.0f);
    applyToVoice(39, 1.0f);
    const float d = oscapply::unisonDetuneCurve(1.0f);
    EXPECT_FLOAT_EQ(osc.voices[3].unisonRatios[5], 1.0f - 0.11002313f * d);
    EXPECT_EQ(osc.voices[9].unisonRatios[5], 1.0f) << "only the listed voice";
}

TEST_F(OscillatorParameters, SubOscillatorAndEndlessSub)
{
    // The factor is 2^(value - 1): 0 is an octave down, 1 the same pitch, 2 an octave up.
    const struct {
        float octave;
        float factor;
    } octaves[] = {{0.0f, 0.5f}, {1.0f, 1.0f}, {2.0f, 2.0f}};
    for (const auto& c : octaves) {
        rig.setParameter(0, 73, c.octave);
        EXPECT_EQ(osc.subOscOctaveFactor, c.factor) << c.octave;
    }
    rig.setParameter(0, 72, 2.0f);
    EXPECT_EQ(osc.subOscShape, 2);
    EXPECT_EQ(osc.voices[40].subOscShapeCopy, 2);

    // This check needs a started voice, since the switch marks the voice itself as finished. The
    // mark is cleared by hand before the second call, so a repeated stop would show.
    voice_t* voice = rig.startVoice(0, 60);
    rig.setParameter(0, 69, 1.0f);
    EXPECT_EQ(osc.pairedVoices, 1);
    EXPECT_EQ(voice->finished, 1) << "switching stops the voices";
    voice->finished = 0;
    rig.setParameter(0, 69, 1.0f);
    EXPECT_EQ(voice->finished, 0) << "no change, nothing stopped";
}

TEST_F(OscillatorParameters, ChordSwitchSetsTheLayerAndRetriggersOnlyUnderModulation)
{
    // The switch is kept in two places, the layer of the dispatcher's slot and the oscillator's
    // own chordVoiceEnabled, and row 49 has to set both.
    GeneratorSlot& slot = *rig.engine().dispatcher().getGeneratorSlot(0);
    rig.setParameter(0, 49, 1.0f);
    EXPECT_TRUE(slot.layers[0].enabled);
    EXPECT_EQ(osc.chordVoiceEnabled[0], 1);
    rig.setParameter(0, 49, 0.0f);
    EXPECT_FALSE(slot.layers[0].enabled);

    // The dispatcher call takes only the slot and the row, so the value must be in the parameter
    // array beforehand. 2.99 becomes 3, as it does for the transpose row.
    rig.params(0)[53] = normalizedOf(53, 2.99f);
    rig.engine().dispatcher().setOscillatorParam(0, 53);
    EXPECT_EQ(slot.layers[0].semitoneOffset, 3);
}

TEST_F(OscillatorParameters, IgnoredCallsChangeNothing)
{
    // The voices are compared as raw bytes, so a write to any field of any voice shows.
    std::vector<uint8_t> before(sizeof(osc.voices));
    std::memcpy(before.data(), osc.voices, before.size());
    osc.applyParameter(161, nullptr, 0);
    osc.applyParameter(-1, nullptr, 0);
    EXPECT_EQ(std::memcmp(before.data(), osc.voices, before.size()), 0);

    // The sequencer speed is kept per voice, so applying row 127 without a list reaches no voice.
    rig.params(0)[127] = 0.7f;
    osc.applyParameter(127, nullptr, 0);
    for (const CEnvelopeSequencer::SeqVoice& voice : osc.envSequencer->voices)
        EXPECT_EQ(voice.speed, 0.0f) << "no list, no voice speed";
    applyToVoice(127, OscillatorParameterTable[127].minValue +
                          0.7f * (OscillatorParameterTable[127].maxValue - OscillatorParameterTable[127].minValue));
    EXPECT_NE(osc.envSequencer->voices[3].speed, 0.0f);
    EXPECT_EQ(osc.envSequencer->voices[4].speed, 0.0f);

    // SetUp prepares oscillator 0 only, so oscillator 2 is still in the state before its first
    // preparation.
    COscillator& unprepared = rig.oscillator(2);
    rig.params(2)[3] = normalizedOf(3, 12.0f);
    unprepared.applyParameter(3, nullptr, 0);
    const auto* record = reinterpret_cast<const uint8_t*>(unprepared.voices);
    EXPECT_TRUE(std::all_of(record, record + sizeof(unprepared.voices), [](uint8_t b) { return b == 0; }))
        << "no voice memory yet: the records stay unwritten";
}

TEST_F(OscillatorParameters, SampleModeRowsReachTheLayerPlayers)
{
    // The mode field is set directly. Row 80 is stored but not applied: applying row 14 has to
    // hand the crusher's mode and amount to the player together.
    osc.generatorMode = 1;
    rig.params(0)[80] = normalizedOf(80, 2.0f);
    applyToVoice(14, 0.4f);
    const CStackLayerPlayer& layer = osc.slotLayerPlayer(3, 4, 6);
    EXPECT_EQ(layer.state->crushModeSetting, 2);
    EXPECT_FLOAT_EQ(layer.state->crushAmount, 0.4f);
    EXPECT_EQ(layer.crushMode, 2) << "recomputed: an amount below 1 switches the crusher on";
    EXPECT_EQ(osc.slotLayerPlayer(4, 0, 0).state->crushAmount, 0.0f);
    applyToVoice(23, 0.5f);
    EXPECT_FLOAT_EQ(osc.voices[3].dcBlockerCoefficients[0], 0.25f);
    // The same row in the other mode: it only marks the voice. The mark is zeroed first, so it can
    // only come from the call below.
    osc.generatorMode = 0;
    osc.voices[3].tableRefresh = 0;
    applyToVoice(14, 0.2f);
    EXPECT_EQ(osc.voices[3].tableRefresh, 1) << "in table mode only a refresh";
}

// ---- Measured on held notes of a sine ---------------------------------------------------------

double toneAmplitude(const std::vector<float>& x, double f)
{
    // Correlates the samples with a complex tone at f under a Hann window, whose taper keeps
    // distant partials from leaking in. Dividing by the window's sum and doubling gives the peak
    // amplitude: a long sine of amplitude 0.5 at f measures about 0.5. At least three samples are
    // needed, as the window is 0 at both ends.
    const size_t n = x.size();
    std::complex<double> sum = 0.0;
    double weight = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n - 1));
        sum += w * double(x[i]) * std::polar(1.0, -2.0 * M_PI * f * double(i) / kOscParamsRate);
        weight += w;
    }
    return 2.0 * std::abs(sum) / weight;
}

// The strongest partial within +-span of f, to 0.05 Hz.
double peakNear(const std::vector<float>& x, double f, double span)
{
    // Each step is a full pass over the samples, so a span of 2 Hz costs about 80 passes. The
    // level starts at -1 so that the first frequency is taken, and a tie keeps the lower one.
    double best = f;
    double level = -1.0;
    for (double g = f - span; g <= f + span; g += 0.05) {
        const double a = toneAmplitude(x, g);
        if (a > level) {
            level = a;
            best = g;
        }
    }
    return best;
}

// A copy without the first samples, to leave the note's onset out of a measurement; from must not
// exceed the size.
std::vector<float> tail(const std::vector<float>& x, size_t from) { return {x.begin() + long(from), x.end()}; }

void useSine(COscillator& osc)
{
    // The cached rows are dropped after the preset has changed, so none of the former wave is left
    // to play. A sine has a single partial, so a peak found later belongs to one voice or one
    // sideband.
    osc.presetWave.setPreset(3);
    osc.manipulator.clearCache();
    osc.manipulator.invalidateAllRows();
}

class OscillatorParameterSound : public OscillatorParameters {
protected:
    void SetUp() override
    {
        // The base has to run first, because the wave is set on an oscillator that is already
        // prepared.
        OscillatorParameters::SetUp();
        useSine(osc);
    }
};

TEST_F(OscillatorParameterSound, TransposeAndFineTuneMoveTheFundamental)
{
    // Key 69 sounds at 220 Hz here, so 12 semitones give 440 Hz. The last case moves the pitch
    // only to 220.131 Hz, which the tolerance of 0.1 Hz can just tell from an unmoved 220.
    const struct {
        int32_t row;
        float plain;
        double frequency;
    } cases[] = {{3, 12.0f, 440.0}, {4, 1.0f, 220.0 * std::pow(2.0, 1.0 / 12.0)}, {4, 0.01f, 220.0 * (1.0 + 0.01 * (std::pow(2.0, 1.0 / 12.0) - 1.0))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // A new rig for each case, so the pitch set by one row does not carry over into the next.
        OscillatorVoiceRig local;
        local.prepare(0);
        useSine(local.oscillator(0));
        local.setParameter(0, c.row, c.plain);
        voice_t* voice = local.startVoice(0, 69);
        const std::vector<float> out = tail(local.renderLeft(voice, 150), 8 * kOscParamsBlock);
        const double level = toneAmplitude(out, c.frequency);
        EXPECT_GT(level, 0.3);
        EXPECT_NEAR(peakNear(out, c.frequency, 2.0), c.frequency, 0.1);
        if (c.row == 3) {
            EXPECT_LT(toneAmplitude(out, 220.0), 0.01 * level) << "nothing left at the key's pitch";
        }
    }
}

TEST_F(OscillatorParameterSound, UnisonVoicesSitAtTheirDetunedPitches)
{
    const float x = 1.0f;
    rig.setParameter(0, 41, 1.0f);  // three voices
    rig.setParameter(0, 39, x);
    rig.setParameter(0, 38, 1.0f);
    // Key 105 lies 36 semitones above key 69: 220 * 8 = 1760 Hz. Detune is proportional to the
    // pitch, so high notes spread the voices far enough apart to measure each one.
    voice_t* voice = rig.startVoice(0, 105);  // a 1760 Hz sine
    const std::vector<float> out = tail(rig.renderLeft(voice, 180), 40 * kOscParamsBlock);
    const double d = oscapply::unisonDetuneCurve(x);
    for (int32_t j = 0; j < 3; ++j) {
        const double f = 1760.0 * (1.0 + double(oscapply::kUnisonDetuneOffsets[j]) * d);
        SCOPED_TRACE(f);
        EXPECT_GT(toneAmplitude(out, f), 0.1);
        EXPECT_NEAR(peakNear(out, f, 4.0), f, 0.001 * f);
    }
}

TEST_F(OscillatorParameterSound, OctaveModeStacksOctavesWithoutDetune)
{
    // Three voices, no detune and octave mode 2 give the multipliers 1, 4 and 2 on 220 Hz. 660 Hz
    // is no octave of it, so anything there would come from detune or distortion.
    rig.setParameter(0, 41, 1.0f);
    rig.setParameter(0, 39, 0.0f);
    rig.setParameter(0, 42, 2.0f);
    rig.setParameter(0, 38, 1.0f);
    voice_t* voice = rig.startVoice(0, 69);
    const std::vector<float> out = tail(rig.renderLeft(voice, 120), 40 * kOscParamsBlock);
    for (double f : {220.0, 880.0, 440.0})
        EXPECT_GT(toneAmplitude(out, f), 0.1) << f;
    EXPECT_LT(toneAmplitude(out, 660.0), 0.01) << "only the octaves";
}

// Frequency of each cycle from the upward zero crossings, with the time of each (seconds).
std::vector<std::pair<double, double>> cycleFrequencies(const std::vector<float>& x)
{
    // Each crossing is placed between two samples on a straight line: from -0.25 to 0.75 it lies
    // 0.25 after the first. The condition admits only a rising step, so the divisor is never 0.
    std::vector<double> crossings;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            crossings.push_back(double(i - 1) + double(-x[i - 1]) / double(x[i] - x[i - 1]));
    // Each frequency is dated at the middle of its cycle. Fewer than two crossings give an empty
    // list.
    std::vector<std::pair<double, double>> f;
    for (size_t i = 1; i < crossings.size(); ++i)
        f.emplace_back(0.5 * (crossings[i] + crossings[i - 1]) / kOscParamsRate,
                       kOscParamsRate / (crossings[i] - crossings[i - 1]));
    return f;
}

TEST_F(OscillatorParameterSound, VibratoRateAndDepthShowInTheInstantaneousFrequency)
{
    auto swingAndRate = [](float depthValue) {
        OscillatorVoiceRig local;
        local.prepare(0);
        COscillator& o = local.oscillator(0);
        useSine(o);
        voice_t* voice = local.startVoice(0, 69);
        local.renderBlock();
        const param_descriptor_t& rateRow = OscillatorParameterTable[43];
        // The rate row is cubic, so the cube root of the position within the range is the
        // normalised value for 8 Hz.
        local.params(0)[43] = std::cbrt((8.0f - rateRow.minValue) / (rateRow.maxValue - rateRow.minValue));
        local.params(0)[44] = depthValue;
        voice_t* const list[1] = {voice};
        // Only row 44 is applied although both rows were stored; the rate measured below shows
        // that row 43 is read along with it.
        o.applyParameter(44, list, 1);
        const std::vector<float> out = local.renderLeft(voice, 345);  // half a second
        const auto f = cycleFrequencies(out);
        double low = 1e9, high = 0.0, mean = 0.0;
        for (const auto& [t, v] : f) {
            low = std::min(low, v);
            high = std::max(high, v);
            mean += v / double(f.size());
        }
        // The rate: the strongest component of the frequency's movement between 2 and 20 Hz.
        double rate = 0.0, strongest = -1.0;
        // The mean is taken off, or the constant part would win at the slow end. The cycles are
        // not evenly spaced, so each one counts with its own time instead of its index.
        for (double r = 2.0; r <= 20.0; r += 0.1) {
            std::complex<double> sum = 0.0;
            for (const auto& [t, v] : f)
                sum += (v - mean) * std::polar(1.0, -2.0 * M_PI * r * t);
            if (std::abs(sum) > strongest) {
                strongest = std::abs(sum);
                rate = r;
            }
        }
        return std::pair<double, double>(high - low, rate);
    };
    // Depth is cubed as well: the cube roots of 0.02 and 0.08 are stored to get depths one to
    // four. The bound of 3 leaves room for reading the pitch in whole cycles.
    const auto [smallSwing, smallRate] = swingAndRate(std::cbrt(0.02f));
    const auto [largeSwing, largeRate] = swingAndRate(std::cbrt(0.08f));
    EXPECT_GT(smallSwing, 2.0);
    EXPECT_GT(largeSwing, 3.0 * smallSwing) << "four times the depth";
    EXPECT_NEAR(largeRate, 8.0, 0.5);
    EXPECT_NEAR(smallRate, 8.0, 0.5);
}

TEST_F(OscillatorParameterSound, ListedVoiceChangeMovesOnlyThatNote)
{
    voice_t* first = rig.startVoice(0, 69);
    voice_t* second = rig.startVoice(0, 81);
    rig.renderBlock();
    // The list's record borrows the first note's pool position, and that position alone decides
    // which note moves.
    record.poolPosition = first->poolPosition;
    rig.params(0)[3] = normalizedOf(3, 7.0f);
    osc.applyParameter(3, list, 1);
    std::vector<float> a;
    std::vector<float> b;
    for (int32_t i = 0; i < 120; ++i) {
        rig.renderBlock();
        if (i >= 8) {
            // The rig's left buffer holds the latest block, so both notes are collected after each
            // one. The first 8 blocks are left out to let the change settle.
            a.insert(a.end(), rig.left(first->poolPosition).begin(), rig.left(first->poolPosition).end());
            b.insert(b.end(), rig.left(second->poolPosition).begin(), rig.left(second->poolPosition).end());
        }
    }
    const double fifth = 220.0 * std::pow(2.0, 7.0 / 12.0);
    EXPECT_GT(toneAmplitude(a, fifth), 0.3);
    EXPECT_LT(toneAmplitude(a, 220.0), 0.01);
    EXPECT_GT(toneAmplitude(b, 440.0), 0.3) << "the other note stays";
}

TEST(OscillatorParameterFm, OscillatorShapeLinksTheSourceAndSelfIsNone)
{
    // The rig lives only inside the lambda, so the link is reported as a flag and not as a
    // pointer.
    auto render = [](float shape, bool* linked) {
        OscillatorVoiceRig rig;
        rig.prepare(0);
        rig.prepare(1);
        COscillator& carrier = rig.oscillator(0);
        useSine(carrier);
        useSine(rig.oscillator(1));
        // Without a source the players fall back to the last listed shape, CUSTOM 3: a flat
        // line there leaves only a link to hear.
        CCustomLFOShape::envelope_t* flat = rig.engine().core().getCustomLFOShape(2);
        flat->startLevel = 0.5f;
        flat->getPoint(0)->level = 0.5f;
        flat->updateAllPoints();
        flat->updateShapeTable();
        rig.setParameter(1, 3, 3.0f);  // 220 x 2^(3/12) Hz
        rig.setParameter(0, 31, 0.08f);
        rig.setParameter(0, 33, shape);
        *linked = carrier.modSource == &rig.oscillator(1);
        voice_t* voice = rig.startVoice(0, 69);
        return tail(rig.renderLeft(voice, 72), 8 * kOscParamsBlock);
    };
    bool linked = false;
    // Selections from 12 on name oscillators by index: 13 is oscillator 1, and 12 is oscillator 0,
    // here the carrier itself.
    const std::vector<float> modulated = render(13.0f, &linked);
    EXPECT_TRUE(linked);
    const std::vector<float> self = render(12.0f, &linked);
    EXPECT_FALSE(linked);
    // The source plays 261.63 Hz, so the sidebands lie at 220 + 261.63 = 481.63 Hz and at 261.63 -
    // 220 = 41.63 Hz. The two limits below are a factor of 20 apart, so leakage cannot pass for
    // modulation.
    const double fm = 220.0 * std::pow(2.0, 3.0 / 12.0);
    const double carrierLevel = toneAmplitude(modulated, 220.0);
    EXPECT_GT(carrierLevel, 0.3);
    for (double sideband : {220.0 + fm, fm - 220.0}) {
        SCOPED_TRACE(sideband);
        EXPECT_GT(toneAmplitude(modulated, sideband), 0.04 * carrierLevel);
        EXPECT_LT(toneAmplitude(self, sideband), 0.002 * carrierLevel);
    }
}

TEST(OscillatorParameterFm, OscillatorsNamingEachOtherKeepOneLink)
{
    OscillatorVoiceRig rig;
    rig.prepare(0);
    rig.prepare(1);
    COscillator& a = rig.oscillator(0);
    COscillator& b = rig.oscillator(1);
    rig.setParameter(0, 33, 13.0f);
    // The first link may have sent a notice. Clearing here means that anything found later came
    // from the refused second call, which would have closed a circle.
    rig.notices.clear();
    rig.setParameter(1, 33, 12.0f);
    EXPECT_EQ(a.modSource, &b);
    EXPECT_EQ(b.modSource, nullptr);
    EXPECT_EQ(b.fmShapeSelection, 0) << "a refused link takes no selection";
    EXPECT_TRUE(rig.notices.empty());
    voice_t* onA = rig.startVoice(0, 60);
    voice_t* onB = rig.startVoice(1, 64);
    // Rendering for one voice runs the other one too, so the last block of onB can be read
    // afterwards.
    const std::vector<float> out = rig.renderLeft(onA, 8);
    EXPECT_TRUE(testsupport::allFinite(out));
    EXPECT_GT(testsupport::peak(rig.left(onB->poolPosition)), 0.1f);

    // The link is held at both ends, modSource in one oscillator and modTarget in the other.
    // Unlinking has to clear both, and -1 stands for no target.
    rig.setParameter(0, 33, 1.0f);
    EXPECT_EQ(a.modSource, nullptr) << "a plain shape unlinks";
    EXPECT_EQ(b.modTarget, -1);
    ASSERT_FALSE(rig.notices.empty());
    EXPECT_EQ(rig.notices.back(), "Notify:OSCExternalFMChanged");
}

TEST_F(OscillatorParameterSound, HostVolumeChangeThroughTheDispatcherChangesAHeldNote)
{
    voice_t* voice = rig.startVoice(0, 69);
    const std::vector<float> before = tail(rig.renderLeft(voice, 40), 20 * kOscParamsBlock);
    // Half the row's initial plain value, stored first; the dispatcher call then has to carry it
    // to the note that is already sounding.
    rig.params(0)[0] = normalizedOf(0, 0.5f * OscillatorParameterTable[0].initialValue);
    rig.engine().dispatcher().setOscillatorParam(0, 0);
    // These 150 blocks are thrown away so that the level has settled at its new value before it is
    // measured.
    rig.renderLeft(voice, 150);
    const std::vector<float> after = rig.renderLeft(voice, 20);
    const double ratio = testsupport::rms(after) / testsupport::rms(before);
    // The bounds are wide on purpose of the check: the note must be clearly quieter but not
    // silent, and the exact curve from volume to level is left open.
    EXPECT_LT(ratio, 0.8);
    EXPECT_GT(ratio, 0.05);
}

}  // namespace
