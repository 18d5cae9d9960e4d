/*
 * Exercises one oscillator inside a voice rig: source and generator switches, chord ratios,
 * per-voice start values, worker rebuilds and chunk round trips. The tests set state through the
 * oscillator's own calls or through normalised parameters, then read its public fields and voice
 * records directly. Where a test looks at voice data it starts a voice and, except in the chord
 * test, renders a block before reading the record. The audible test instead renders many blocks
 * and measures tone levels. A shape change only marks work as pending, and rebuildVoiceWave must
 * run before that work counts as done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorApplyTables.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/voices/voice_t.h"
#include "support/TestSupport.h"
#include "support/engine/OscillatorVoiceRig.h"

namespace {

using enginetest::keyFrequency;
using enginetest::OscillatorVoiceRig;

constexpr double kWaveSourceRate = 44100.0;
constexpr int32_t kWaveSourceBlock = 64;
constexpr int32_t kSineShape = 3;

// Correlates the signal with a complex tone at f under a Hann window. Dividing by the summed
// window weights undoes the window's gain, and the factor 2 is there because a real sine puts half
// its amplitude at f and half at -f. A sine of amplitude 0.5 therefore reads about 0.5. The input
// needs at least two samples, since the window divides by n - 1.
double toneAmplitude(const std::vector<float>& x, double f)
{
    std::complex<double> sum = 0.0;
    double weight = 0.0;
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n - 1));
        sum += w * double(x[i]) * std::polar(1.0, -2.0 * M_PI * f * double(i) / kWaveSourceRate);
        weight += w;
    }
    return 2.0 * std::abs(sum) / weight;
}

// Copies the half-open range from..to. Neither bound is checked, so callers must keep from <= to
// <= x.size().
std::vector<float> slice(const std::vector<float>& x, size_t from, size_t to)
{
    return {x.begin() + long(from), x.begin() + long(to)};
}

// The rig's params array holds normalised values, so plain values pass through the row's own
// mapping before they are stored.
float normalizedOf(int32_t row, float plain) { return OscillatorParameterTable[row].toNormalized(plain); }

class OscillatorWaveSource : public ::testing::Test {
protected:
    void SetUp() override { rig.prepare(0); }
    OscillatorVoiceRig rig;
    // Initialised after rig because members follow declaration order. The reference is bound
    // before SetUp calls prepare, so swapping the two members would bind it to an unconstructed
    // rig.
    COscillator& osc = rig.oscillator(0);
};

// What a source switch does to the processor, by the kind before and after.
TEST_F(OscillatorWaveSource, SourceKindSwitchesKeepOrResetTheProcessorSettings)
{
    struct Case {
        const char* name;
        int32_t from;
        int32_t to;
        // True in the rows that go from kind 0 or 1 to kind 2 or 3. Moves between 2 and 3, or back
        // down to 0 or 1, keep the envelope.
        bool resetsEnvelope;
        int32_t baseKey;  // -99: as it was
        // Expected envSequencerPerVoice, which follows the new kind alone: 1 for kinds 2 and 3, 0
        // for kinds 0 and 1.
        uint8_t sequencer;
    };
    const Case cases[] = {
        {"resample after wavetable", 3, 2, false, 36, 1},
        {"resample after the basic shape", 0, 2, true, 36, 1},
        {"resample after freeform", 1, 2, true, 36, 1},
        {"resample again", 2, 2, false, -99, 1},
        {"wavetable after resample", 2, 3, false, -99, 1},
        {"wavetable after freeform", 1, 3, true, -99, 1},
        {"freeform after wavetable", 3, 1, false, -99, 0},
        {"basic shape after resample", 2, 0, false, -99, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        osc.setWaveSourceKind(row.from);
        // The reference is used again after the second switch, so the test relies on the switch
        // reconfiguring this processor and not replacing it.
        CWaveTableProcessor& processor = *osc.tableProcessor;
        // A wavetable's own base key code; no resampler step.
        processor.baseKey = row.from == 3 ? 2048 : 20;
        // Gives the -99 rows their expectation. Going from 2 to 3 must leave 20, and going from 3
        // to 1 must leave 2048, while entering kind 2 from another kind forces 36.
        const int32_t before = processor.baseKey;
        // Set after the first switch so that only the second one can change it. A reset is
        // recognised by the level no longer being 0.3, whatever value it resets to.
        processor.setEnvStartLevel(0.3f);
        osc.setWaveSourceKind(row.to);
        EXPECT_EQ(osc.sourceKind, row.to);
        EXPECT_EQ(processor.getEnvStartLevel() != 0.3f, row.resetsEnvelope);
        EXPECT_EQ(processor.baseKey, row.baseKey == -99 ? before : row.baseKey);
        EXPECT_EQ(osc.envSequencerPerVoice, row.sequencer);
    }
    // The loop leaves the oscillator at kind 0, so the next call is a real change into kind 2. The
    // name is planted to show that the switch clears entry 2 while writing its marker into entry
    // 0.
    rig.engine().presets().oscFileName[0][2] = "pad.wav";
    osc.setWaveSourceKind(2);
    // The processor's table kind is one less than the source kind for these three: 2 gives 1, 3
    // gives 2 and 1 gives 0.
    EXPECT_EQ(osc.tableProcessor->getTableKind(), 1);
    EXPECT_EQ(rig.engine().presets().oscFileName[0][0], "#RESAMPLE:");
    EXPECT_EQ(rig.engine().presets().oscFileName[0][2], "");
    osc.setWaveSourceKind(3);
    EXPECT_EQ(osc.tableProcessor->getTableKind(), 2);
    osc.setWaveSourceKind(1);
    EXPECT_EQ(osc.tableProcessor->getTableKind(), 0);
    EXPECT_EQ(rig.engine().presets().oscFileName[0][0], "#FREEFORM:");
}

TEST_F(OscillatorWaveSource, BasicShapeIsLimitedAndFlagsTheVoices)
{
    voice_t* voice = rig.startVoice(0, 60);
    rig.renderBlock();
    const struct {
        int32_t asked;
        // Requests are limited to 0..5, so -3 becomes 0, 9 becomes 5 and 2 passes through.
        int32_t selected;
    } cases[] = {{-3, 0}, {9, 5}, {2, 2}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.asked);
        // Both flags are cleared on each pass, so a 1 found afterwards comes from this
        // setBasicShape call and not from an earlier row or the voice start.
        osc.tablesDirty = 0;
        osc.voices[voice->poolPosition].tableRefresh = 0;
        osc.setBasicShape(row.asked);
        EXPECT_EQ(osc.basicShape, row.selected);
        EXPECT_EQ(osc.tablesDirty, 1);
        EXPECT_EQ(osc.voices[voice->poolPosition].tableRefresh, 1);
        EXPECT_TRUE(osc.hasBackgroundWork());
        osc.rebuildVoiceWave();
        EXPECT_FALSE(osc.hasBackgroundWork());
    }
}

TEST_F(OscillatorWaveSource, SamplePlayerSetsTheUnitPitchFactorAndTheTableGeneratorKeepsIt)
{
    // Freeform's table transpose of -12 gives a factor of one half.
    osc.setWaveSourceKind(1);
    // The factor is two to the power of transpose / 12, so -12 gives 0.5. It is refreshed
    // explicitly here because later checks show that a mode switch back does not recompute it.
    osc.refreshTablePitchFactor();
    const float half = osc.tablePitchFactor;
    EXPECT_NEAR(half, 0.5f, 1e-3f);

    osc.setGeneratorMode(1);
    EXPECT_EQ(osc.tablePitchFactor, 1.0f);
    EXPECT_EQ(osc.subOscPitchScale, 1.0f);
    EXPECT_EQ(osc.granularEnvelopeOn, 0);
    EXPECT_EQ(osc.granularPlayersReady, 0);
    // No voice was started in this test, so the switch must set the two low flag bits on idle
    // voice records too.
    EXPECT_EQ(osc.voices[5].flags & 3u, 3u);

    osc.setGeneratorMode(0);
    EXPECT_EQ(osc.tablePitchFactor, 1.0f) << "switching back does not restore it";
    EXPECT_EQ(osc.subOscPitchScale, 0.5f);
    osc.refreshTablePitchFactor();
    EXPECT_EQ(osc.tablePitchFactor, half);

    osc.setGeneratorMode(2);
    EXPECT_EQ(osc.tablePitchFactor, 1.0f);
    EXPECT_EQ(osc.granularPlayersReady, 1);
    EXPECT_EQ(osc.granularEnvelopeOn, 1);
    EXPECT_EQ(osc.subOscPitchScale, 1.0f);
    osc.setGeneratorMode(0);
    EXPECT_EQ(osc.granularPlayersReady, 0);
    EXPECT_EQ(osc.granularEnvelopeOn, 0);
    // Leaving mode 2 also has to drop the grain engines held by the layer players, not just clear
    // the two ready and envelope fields.
    EXPECT_FALSE(osc.slotLayerPlayer(3, 1, 2).hasGrainEngine());
}

TEST_F(OscillatorWaveSource, ChorderTunesNearTheJustIntervalsSnapToThem)
{
    // Handed over through a reinterpret_cast as a ChorderLayer, so the order and size of these two
    // fields must match what updateChordRatios reads from a layer.
    struct ChordEntry {
        int32_t reserved;
        int32_t noteIndex;
    };
    const float r35 = osc.semitoneRatios[35];
    const float r37 = osc.semitoneRatios[37];
    const struct {
        float tune;
        float ratio;
    } cases[] = {
        {0.0185f, 1.0f + (r37 - 1.0f) * 0.01900528f},
        {-0.0200f, 1.0f + (r35 - 1.0f) * 0.0201066f},
        {0.0190f, 1.0f + (r37 - 1.0f) * 0.0190f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.tune);
        rig.params(0)[57] = normalizedOf(57, row.tune);
        // Row 53 has an initial value of 3, so it is zeroed to leave the tune in row 57 as the
        // only shift.
        rig.params(0)[53] = normalizedOf(53, 0.0f);
        const ChordEntry entry{0, 0};
        voice_t* voice = rig.startVoice(0, 60);
        voice->chorderLayers[0] = reinterpret_cast<const ChorderLayer*>(&entry);
        voice->chorderLayers[1] = nullptr;
        osc.updateChordRatios(voice);
        // Layer 0 of the voice lands in group 1 of the record; the two indices are offset by one.
        const OscChordGroup& group = osc.voices[voice->poolPosition].groups[1];
        EXPECT_NEAR(group.ratio, row.ratio, 1e-6f);
        EXPECT_EQ(group.active, 1);
        // entry lives on the stack of this iteration, so the voice must stop pointing at it before
        // it is released and the scope ends.
        voice->chorderLayers[0] = nullptr;
        rig.releaseVoice(voice);
    }
}

TEST_F(OscillatorWaveSource, EnvelopeFlipMirrorsThePosition)
{
    // With the flip on, the position becomes 1 - 0.25 = 0.75; with it off, 0.25 comes back
    // unchanged.
    for (const auto& [flip, expected] : {std::pair{1.0f, 0.75f}, std::pair{0.0f, 0.25f}}) {
        rig.params(0)[126] = normalizedOf(126, flip);
        EXPECT_FLOAT_EQ(osc.applyEnvelopeFlip(0.25f, 4), expected) << flip;
    }
}

TEST_F(OscillatorWaveSource, DisplayKeysAreStoredByIndex)
{
    // The value needs more than 32 bits, so storing it in a narrower type would fail the read
    // below.
    osc.setDisplayKey(2, 0x1234567890ull);
    osc.setDisplayKey(COscillator::kNumDisplayKeys, 7);
    osc.setDisplayKey(-1, 7);
    EXPECT_EQ(osc.getDisplayKey(2), 0x1234567890ull);
    // Shows that the write to index -1 was dropped and not limited to index 0, which would have
    // left 7 here.
    EXPECT_EQ(osc.getDisplayKey(0), 0u);
    EXPECT_EQ(osc.getDisplayKey(-1), 0u);
    EXPECT_EQ(osc.getDisplayKey(COscillator::kNumDisplayKeys), 0u);
}

TEST_F(OscillatorWaveSource, VoiceStartDrawsAlternatingRandomPitchOffsets)
{
    oscapply::SourceRandom& generator = oscapply::sourceRandom();
    // The generator is shared beyond this oscillator, so its state is saved here and put back at
    // the end to keep other tests unaffected.
    const uint32_t saved = generator.state.load();
    generator.state = 455847857u;
    uint32_t s = 455847857u;
    float sign = osc.randomPitchAlternation;
    rig.setParameter(0, 11, 0.5f);
    for (int32_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        // Each start must draw exactly one number. An extra draw would put the generator out of
        // step with the local copy s, and all later rounds would fail.
        voice_t* voice = rig.startVoice(0, 60 + n);
        rig.renderBlock();
        s = s * 3872991547u + 1u;
        // The remainder 0..999 maps to -1..0.998, and its magnitude is then raised to 2/3 with the
        // sign kept. A remainder of 750 gives r = 0.5 and an offset of about 0.63; 250 gives about
        // -0.63.
        const float r = 2.0f * (float((s >> 16) % 1000u) * 0.001f - 0.5f);
        const float expected = std::copysign(std::pow(std::fabs(r), 2.0f / 3.0f), r);
        sign = -sign;
        const OscVoice& record = osc.voices[voice->poolPosition];
        EXPECT_FLOAT_EQ(record.randomPitchOffset, expected);
        EXPECT_EQ(record.randomPitchAlternation, sign);
        EXPECT_FLOAT_EQ(record.randomPitchAmount, 0.5f);
    }
    generator.state = saved;
}

TEST_F(OscillatorWaveSource, StackedSawMixAtMostAThousandthUsesOneUnisonSlot)
{
    rig.setParameter(0, 3, 4.0f);  // unison voices
    // With a single unison voice both rows below would expect 1 and the test would prove nothing.
    ASSERT_GT(osc.unisonCount, 1);
    for (const auto& [mix, pairs] : {std::pair{0.001f, 1}, std::pair{0.5f, osc.unisonCount}}) {
        SCOPED_TRACE(mix);
        rig.setParameter(0, 38, mix);
        voice_t* voice = rig.startVoice(0, 60);
        rig.renderBlock();
        EXPECT_EQ(osc.voices[voice->poolPosition].unisonPairCount, pairs);
        rig.releaseVoice(voice);
    }
}

TEST_F(OscillatorWaveSource, VoiceStartStoresTheVelocity)
{
    voice_t* voice = rig.startVoice(0, 60);
    // Changed after startVoice and still picked up, because the voice record is filled during the
    // next rendered block.
    voice->velocity = 0.25f;
    rig.renderBlock();
    EXPECT_EQ(osc.voiceVelocities[voice->poolPosition], 0.25f);
    EXPECT_EQ(osc.newestVoice, voice->poolPosition);
}

// A held note: a shape change reaches the sound at the worker's next job, without a gap, and
// the worker reloads waves only when something moved.
TEST_F(OscillatorWaveSource, BasicShapeChangeShowsAfterTheWorkerJob)
{
    osc.setBasicShape(kSineShape);
    voice_t* voice = rig.startVoice(0, 69);
    std::vector<float> out = rig.renderLeft(voice, 40);
    // The tone is expected an octave below the key's frequency, so the harmonics are measured from
    // there.
    const double f = keyFrequency(69) / 2.0;
    // Leaves out the first 8 blocks, the note's onset, and keeps 32 blocks or 2048 samples for the
    // measurement.
    const std::vector<float> sine = slice(out, 8 * kWaveSourceBlock, 40 * kWaveSourceBlock);
    const double fundamental = toneAmplitude(sine, f);
    ASSERT_GT(fundamental, 0.2);
    EXPECT_LT(toneAmplitude(sine, 2.0 * f), 0.01 * fundamental) << "a sine has no second harmonic";

    osc.setBasicShape(0);
    // Read after the shape change and before the job, so the increase of one belongs to
    // rebuildVoiceWave alone.
    const int32_t reloads = osc.getWaveReloads();
    osc.rebuildVoiceWave();  // the worker's "WORK" job
    EXPECT_EQ(osc.getWaveReloads(), reloads + 1);
    const std::vector<float> after = rig.renderLeft(voice, 48);
    out.insert(out.end(), after.begin(), after.end());
    // Skips 16 blocks after the change so that only the settled saw is measured. A saw's harmonics
    // fall as 1/n, hence the ratio of 0.5.
    const std::vector<float> saw = slice(after, 16 * kWaveSourceBlock, 48 * kWaveSourceBlock);
    EXPECT_NEAR(toneAmplitude(saw, 2.0 * f) / toneAmplitude(saw, f), 0.5, 0.05) << "a saw's second harmonic";
    // No gap: the level never drops out around the change.
    for (int32_t b = 8; b < 88; ++b)
        EXPECT_GT(testsupport::peak(out.data() + b * kWaveSourceBlock, kWaveSourceBlock), 0.2f) << b;

    // Nothing moved: a refresh request rebuilds nothing.
    osc.requestTableRefresh(nullptr, 0, false);
    const int32_t settled = osc.getWaveReloads();
    osc.rebuildVoiceWave();
    EXPECT_EQ(osc.getWaveReloads(), settled);
    EXPECT_EQ(osc.tablesDirty, 0);
}

TEST_F(OscillatorWaveSource, ChunkWrappersRoundTripTheirParameters)
{
    struct Row {
        int32_t parameter;
        float value;
    };
    // The values within each list are distinct and non-zero, so swapped fields or a field that was
    // not loaded cannot pass unnoticed.
    const Row freeform[] = {{136, 0.2f}, {137, 0.7f}, {138, 0.4f}, {118, 0.9f}, {119, 0.1f}};
    const Row sequencer[] = {{127, 0.3f}, {128, 1.0f}, {121, 0.6f}, {122, 0.2f}, {123, 0.5f},
                             {124, 0.8f}, {125, 0.35f}, {129, 0.45f}, {130, 0.55f}};
    auto check = [&](const Row* rows, size_t count, auto save, auto load) {
        for (size_t i = 0; i < count; ++i)
            rig.params(0)[rows[i].parameter] = rows[i].value;
        Core::CDataStore store(0);
        save(&store);
        // Wipes the parameters between save and load, so what is compared afterwards can only have
        // come from the store.
        for (size_t i = 0; i < count; ++i)
            rig.params(0)[rows[i].parameter] = 0.0f;
        load(&store);
        for (size_t i = 0; i < count; ++i)
            EXPECT_NEAR(rig.params(0)[rows[i].parameter], rows[i].value, 1e-6f) << rows[i].parameter;
    };
    check(freeform, std::size(freeform), [&](Core::CDataStore* s) { osc.saveFreeformChunk(s); },
          [&](Core::CDataStore* s) { osc.loadFreeformChunk(s); });
    check(sequencer, std::size(sequencer), [&](Core::CDataStore* s) { osc.saveEnvelopeSequencer(s); },
          [&](Core::CDataStore* s) { osc.loadEnvelopeSequencer(s); });
}

}  // namespace
