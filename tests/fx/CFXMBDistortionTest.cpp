/*
 * Covers the three-band distortion from its parameter table down to rendered sines. Values set
 * through properties drive the band curves, two linked split frequencies and a mute and solo
 * logic, and the tests read the outcome back from the properties, the effect's accessors or the
 * output. Stored state is fed in as chunks built from bare keys, which do not pass through the
 * solo logic that runs on a single change. Tests that measure steady tones reset first and skip
 * the first 8192 frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "framework/CPropertyManager.h"
#include "source/editor/fx/CFXMBDistortionEditor.h"
#include "source/fx/effects/CFXMBDistortion.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
using MB = CFXMBDistortion;

// A bare property chunk holding only the given keys and values.
std::vector<uint8_t> chunkWith(const std::vector<std::pair<std::string, float>>& values)
{
    // A separate manager writes the chunk, so the effect under test can be given values its own
    // logic would not leave standing. Ids are just counted up from 0 and need not match the
    // effect's: SoloB1 gets id 1 when listed second, so the load has to go by key.
    Ostra::CPropertyManager manager;
    int32_t id = 0;
    for (const auto& [key, value] : values)
        manager.getProperty(Ostra::EffectParameterRow{key, key, key, 0.0f, 20000.0f, value, value, true, 0.0f, 1, id++});
    void* chunk = nullptr;
    const int32_t size = manager.getChunk(&chunk);
    const auto* bytes = static_cast<const uint8_t*>(chunk);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Amplitude of a sine of a whole number of Hz over one second of the output.
double amplitudeAt(const std::vector<float>& out, size_t from, double frequency)
{
    // Correlates the output with a sine and a cosine, so the phase shift of the filters does not
    // matter. Whole periods fit into 44100 samples, which keeps a constant offset and other whole
    // frequencies out of the sums. For an in-phase amplitude of 0.5, s is 0.5 x 22050 = 11025 and
    // the result 2 x 11025 / 44100 = 0.5. The output must hold at least from + 44100 samples.
    double s = 0.0;
    double c = 0.0;
    for (size_t i = 0; i < 44100; ++i) {
        const double phase = 2.0 * M_PI * frequency * double(i + from) / 44100.0;
        s += double(out[from + i]) * std::sin(phase);
        c += double(out[from + i]) * std::cos(phase);
    }
    return 2.0 * std::sqrt(s * s + c * c) / 44100.0;
}

class CFXMBDistortionTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<MB> make() { return harness.make<MB>(14); }

    void set(MB* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    struct Flags {
        bool mute[3];
        bool solo[3];
    };

    // Checks each flag both in the effect and in its property, since the logic changes both. The
    // band enable depends on the mute alone: a solo silences other bands by muting them. Adding
    // the band to the first id needs the three mute ids, and the three solo ids, to be
    // consecutive.
    void expectFlags(MB* effect, const Flags& flags)
    {
        for (int32_t band = 0; band < 3; ++band) {
            SCOPED_TRACE(band);
            EXPECT_EQ(effect->isMuted(band), flags.mute[band]);
            EXPECT_EQ(effect->isSoloed(band), flags.solo[band]);
            EXPECT_EQ(effect->getBandEnable(band), flags.mute[band] ? 0.0f : 1.0f);
            EXPECT_EQ(effect->getProperty(MB::kMute1 + band)->getValue(), flags.mute[band] ? 1.0f : 0.0f);
            EXPECT_EQ(effect->getProperty(MB::kSolo1 + band)->getValue(), flags.solo[band] ? 1.0f : 0.0f);
        }
    }

    fxtest::EffectHarness harness;
};

TEST_F(CFXMBDistortionTest, TheFactoryMakesItWithItsTableAndLinkedSplitRanges)
{
    EffectRef<MB> effect = make();
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_STREQ(effect->getName(), "MB Distortion");
    // The keys count bands from 0 and the shown names from 1, so FreqB1B2 is the key of the upper
    // split but the short name of the lower one. Each range depends on the other split's default:
    // 10000 / 1.4 = 7142.86 caps the lower split and 1.4 x 2000 = 2800 floors the upper.
    fxtest::expectRows(effect.get(), {
        {"FreqB0B1", "Split Freq. B1-B2", "FreqB1B2", 40.0f, 10000.0f / 1.4f, 2000.0f, 0.0f, 5},
        {"FreqB1B2", "Split Freq. B2-B3", "FreqB2B3", 1.4f * 2000.0f, 18000.0f, 10000.0f, 0.0f, 5},
        {"DistLevelB0", "Distortion Band 1", "Dist. B1", 0.0f, 1.0f, 0.0f, 0.0f, 1},
        {"DistPostGainB0", "Gain Band 1", "Gain B1", -24.0f, 24.0f, 0.0f, 0.0f, 4},
        {"DistLevelB1", "Distortion Band 2", "Dist. B2", 0.0f, 1.0f, 0.0f, 0.0f, 1},
        {"DistPostGainB1", "Gain Band 2", "Gain B2", -24.0f, 24.0f, 0.0f, 0.0f, 4},
        {"DistLevelB2", "Distortion Band 3", "Dist. B3", 0.0f, 1.0f, 0.0f, 0.0f, 1},
        {"DistPostGainB2", "Gain Band 3", "Gain B3", -24.0f, 24.0f, 0.0f, 0.0f, 4},
        {"DistMix", "Mix", "Mix", 0.0f, 1.0f, 1.0f, 0.0f, 1},
        {"MuteB0", "Mute Band 1", "Mute Band 1", 0.0f, 1.0f, 0.0f, 0.0f, 8, false},
        {"MuteB1", "Mute Band 2", "Mute Band 2", 0.0f, 1.0f, 0.0f, 0.0f, 8, false},
        {"MuteB2", "Mute Band 3", "Mute Band 3", 0.0f, 1.0f, 0.0f, 0.0f, 8, false},
        {"SoloB0", "Solo Band 1", "Solo Band 1", 0.0f, 1.0f, 0.0f, 0.0f, 8, false},
        {"SoloB1", "Solo Band 2", "Solo Band 2", 0.0f, 1.0f, 0.0f, 0.0f, 8, false},
        {"SoloB2", "Solo Band 3", "Solo Band 3", 0.0f, 1.0f, 0.0f, 0.0f, 8, false},
    });
    effect->createEditor();
    EXPECT_NE(dynamic_cast<Merra::CFXMBDistortionEditor*>(effect->getEditor()), nullptr);
}

TEST_F(CFXMBDistortionTest, DistortionLevelsSetTheBandCurves)
{
    EffectRef<MB> effect = make();
    struct Case {
        float level;
        float blend;
        float drive;
        float makeUp;
    };
    // The three points fit blend = level squared and drive = 10 + 150 x blend: level 0.5 gives
    // 0.25 and 47.5.
    for (const Case& c : {Case{0.0f, 0.0f, 10.0f, 1.0f}, Case{0.5f, 0.25f, 47.5f, 0.5587f}, Case{1.0f, 1.0f, 160.0f, 0.28f}}) {
        SCOPED_TRACE(c.level);
        set(effect.get(), MB::kLevel2, c.level);
        const MB::BandShaper& band = effect->getBandShaper(1);
        EXPECT_NEAR(band.blend, c.blend, 1e-6);
        EXPECT_NEAR(band.dry, 1.0f - c.blend, 1e-6);
        EXPECT_NEAR(band.drive, c.drive, 1e-4);
        EXPECT_NEAR(band.makeUp, c.makeUp, 1e-4);
    }
    // A fully driven band saturates near its make-up gain; an undriven one is clamped to +-1.
    const MB::BandShaper& full = effect->getBandShaper(1);
    // With drive 160 both expectations follow x(|x| + 160) / (x^2 + 159|x| + 1), times the make-up
    // gain. For 0.1 that is 16.01 / 16.91 x 0.28 = 0.265; for -40 the fraction is 8000 / 7961, so
    // the output ends near -0.28.
    EXPECT_NEAR(MB::shape(full, 0.1f), 0.28f * 16.01f / (0.01f + 15.9f + 1.0f), 1e-5);
    EXPECT_NEAR(MB::shape(full, -40.0f), -0.28f * 8000.0f / 7961.0f, 1e-5);
    EXPECT_EQ(MB::shape(effect->getBandShaper(0), -3.0f), -1.0f);
    EXPECT_EQ(MB::shape(effect->getBandShaper(0), 0.5f), 0.5f);
}

TEST_F(CFXMBDistortionTest, UndistortedBandsSumToAFlatResponse)
{
    EffectRef<MB> effect = make();
    effect->reset();
    for (double frequency : {20.0, 50.0, 200.0, 1000.0, 2000.0, 5000.0, 10000.0, 15000.0, 20000.0}) {
        SCOPED_TRACE(frequency);
        // 8192 frames for the filters to settle plus exactly one second to measure. The tones
        // include both split frequencies, 2000 and 10000 Hz, where two neighbouring bands share
        // the signal.
        const std::vector<float> signal = testsupport::sine(frequency, 44100.0, 44100 + 8192, 0.5f);
        const fxtest::HarnessRender out = harness.run(effect.get(), signal);
        const double gain = amplitudeAt(out.left, 8192, frequency) / amplitudeAt(signal, 8192, frequency);
        EXPECT_NEAR(20.0 * std::log10(gain), 0.0, 0.01);
        EXPECT_NEAR(amplitudeAt(out.right, 8192, frequency), amplitudeAt(out.left, 8192, frequency), 1e-6);
    }
}

TEST_F(CFXMBDistortionTest, BandGainLiftsOnlyItsBand)
{
    // At 0.25 a lift of 6 dB reaches about 0.5, so the clamp at 1 stays out of the measurement.
    const std::vector<float> signal = testsupport::sine(100.0, 44100.0, 44100 + 8192, 0.25f);
    EffectRef<MB> effect = make();
    effect->reset();
    const double flat = amplitudeAt(harness.run(effect.get(), signal).left, 8192, 100.0);
    set(effect.get(), MB::kGain1, 6.0f);
    const double lifted = amplitudeAt(harness.run(effect.get(), signal).left, 8192, 100.0);
    EXPECT_NEAR(20.0 * std::log10(lifted / flat), 6.0, 0.2);

    // The high band's gain leaves the low sine alone.
    set(effect.get(), MB::kGain1, 0.0f);
    set(effect.get(), MB::kGain3, 12.0f);
    const double other = amplitudeAt(harness.run(effect.get(), signal).left, 8192, 100.0);
    EXPECT_NEAR(20.0 * std::log10(other / flat), 0.0, 0.05);

    // At mix 0 the gains have no effect.
    set(effect.get(), MB::kGain1, 6.0f);
    set(effect.get(), MB::kMix, 0.0f);
    // Bands 1 and 3 still have gains of 6 and 12 dB here, so an unchanged level can come only from
    // the mix.
    const double dry = amplitudeAt(harness.run(effect.get(), signal).left, 8192, 100.0);
    EXPECT_NEAR(20.0 * std::log10(dry / flat), 0.0, 0.01);
}

TEST_F(CFXMBDistortionTest, SoloAndMuteSequences)
{
    struct Step {
        int32_t id;
        float value;
        Flags after;
    };
    // Flags are listed mutes first, then solos. A solo mutes the bands without one: solo 2 mutes 1
    // and 3, adding solo 3 unmutes 3, dropping solo 2 mutes 2, and dropping the last solo clears
    // every mute. Soloing all three equals soloing none, so both sets are cleared.
    const std::vector<std::pair<const char*, std::vector<Step>>> sequences = {
        {"solo 2, solo 3, un-solo 2, un-solo 3",
         {{MB::kSolo2, 1.0f, {{true, false, true}, {false, true, false}}},
          {MB::kSolo3, 1.0f, {{true, false, false}, {false, true, true}}},
          {MB::kSolo2, 0.0f, {{true, true, false}, {false, false, true}}},
          {MB::kSolo3, 0.0f, {{false, false, false}, {false, false, false}}}}},
        {"all three soloed ends with none",
         {{MB::kSolo1, 1.0f, {{false, true, true}, {true, false, false}}},
          {MB::kSolo2, 1.0f, {{false, false, true}, {true, true, false}}},
          {MB::kSolo3, 1.0f, {{false, false, false}, {false, false, false}}}}},
        {"unmuting while another band is soloed solos it",
         {{MB::kSolo1, 1.0f, {{false, true, true}, {true, false, false}}},
          {MB::kMute2, 0.0f, {{false, false, true}, {true, true, false}}},
          {MB::kMute1, 1.0f, {{true, false, true}, {false, true, false}}}}},
        {"a mute without solos only mutes",
         {{MB::kMute3, 1.0f, {{false, false, true}, {false, false, false}}},
          {MB::kMute3, 0.0f, {{false, false, false}, {false, false, false}}}}},
    };
    for (const auto& [name, steps] : sequences) {
        SCOPED_TRACE(name);
        EffectRef<MB> effect = make();
        for (size_t s = 0; s < steps.size(); ++s) {
            SCOPED_TRACE(s);
            set(effect.get(), steps[s].id, steps[s].value);
            expectFlags(effect.get(), steps[s].after);
        }
    }
}

TEST_F(CFXMBDistortionTest, LoadsOnlyStoreTheFlags)
{
    // A pair the logic itself would never leave: band 1 muted beside a soloed band 2.
    const std::vector<uint8_t> chunk = chunkWith({{"MuteB0", 1.0f}, {"SoloB1", 1.0f}});
    // Had the load run the solo logic, band 3 would be muted too, as after solo 2 in the sequences
    // above.
    const Flags stored = {{true, false, false}, {false, true, false}};
    EffectRef<MB> fromState = make();
    fromState->setChunk(chunk.data(), int32_t(chunk.size()));
    expectFlags(fromState.get(), stored);

    const std::string path = (root / "flags.fxPreset").string();
    ASSERT_TRUE(CInsertFX::savePresetFile(fromState.get(), path.c_str()));
    EffectRef<MB> fromPreset = make();
    ASSERT_TRUE(CInsertFX::loadPresetFile(fromPreset.get(), path.c_str()));
    expectFlags(fromPreset.get(), stored);

    // A saved solo comes back whole.
    EffectRef<MB> soloed = make();
    set(soloed.get(), MB::kSolo2, 1.0f);
    const std::vector<uint8_t> saved = fxtest::chunkOf(soloed.get());
    EffectRef<MB> restored = make();
    restored->setChunk(saved.data(), int32_t(saved.size()));
    expectFlags(restored.get(), {{true, false, true}, {false, true, false}});
}

TEST_F(CFXMBDistortionTest, SplitRangesStayAFactorApart)
{
    EffectRef<MB> effect = make();
    Ostra::ParameterProperty* lower = effect->getProperty(MB::kLowerSplit);
    Ostra::ParameterProperty* upper = effect->getProperty(MB::kUpperSplit);
    // Each split moves the other's limit: 1.4 x 5000 = 7000 for the upper minimum and 10000 / 1.4
    // = 7142.86 for the lower maximum.
    lower->setValue(5000.0f);
    EXPECT_FLOAT_EQ(upper->getMin(), 7000.0f);
    upper->setValue(10000.0f);
    EXPECT_NEAR(lower->getMax(), 7142.86f, 0.01f);

    struct Case {
        float storedLower;
        float storedUpper;
        float lower;
        float upper;
    };
    const std::vector<Case> cases = {
        {7000.0f, 8000.0f, 7000.0f, 9800.0f},    // too close: the upper split moves up
        {15000.0f, 16000.0f, 12857.143f, 18000.0f},  // the upper one cannot: the lower moves down
        {10.0f, 30000.0f, 40.0f, 18000.0f},       // outside every range
        {500.0f, 12000.0f, 500.0f, 12000.0f},     // far enough apart already
    };
    // One effect takes all the loads, so each must get past the ranges the previous one left
    // behind. For 15000 and 16000 the upper split would need 21000, over its limit of 18000, so it
    // stops there and the lower becomes 18000 / 1.4 = 12857.143.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedLower);
        const std::vector<uint8_t> chunk = chunkWith({{"FreqB0B1", c.storedLower}, {"FreqB1B2", c.storedUpper}});
        effect->setChunk(chunk.data(), int32_t(chunk.size()));
        EXPECT_NEAR(lower->getValue(), c.lower, 0.01f);
        EXPECT_NEAR(upper->getValue(), c.upper, 0.01f);
        EXPECT_GE(upper->getValue(), 1.4f * lower->getValue() - 0.01f);
        // The load ends with a reset: the crossovers sit at their targets.
        EXPECT_EQ(effect->getLowerSplit(), lower->getValue());
        EXPECT_EQ(effect->getUpperSplit(), upper->getValue());
    }
}

TEST_F(CFXMBDistortionTest, ResetTunesTheCrossoversAndKeepsTheOutputFinite)
{
    EffectRef<MB> effect = make();
    effect->reset();
    EXPECT_DOUBLE_EQ(effect->getSplitter().getBandStage(0).left.getFrequency(), 2000.0);
    EXPECT_DOUBLE_EQ(effect->getSplitter().getStage().right.getFrequency(), 10000.0);
    const fxtest::HarnessRender out = harness.run(effect.get(), testsupport::noise(2048, 3, 0.9f));
    EXPECT_TRUE(testsupport::allFinite(out.left));
    EXPECT_TRUE(testsupport::allFinite(out.right));
    // Silence would pass the finite checks as well, so the level is tested too.
    EXPECT_GT(testsupport::rms(out.left), 0.1);
}

TEST_F(CFXMBDistortionTest, SilentFramesAreCounted)
{
    EffectRef<MB> effect = make();
    effect->reset();
    harness.run(effect.get(), std::vector<float>(64, 0.0f));
    EXPECT_EQ(effect->getTailCounter(), 64);
    std::vector<float> block(64, 0.0f);
    block[10] = 0.5f;
    harness.run(effect.get(), block);
    // The 53 zeros after the pulse do not count: sound inside the block puts the counter back to
    // 0.
    EXPECT_EQ(effect->getTailCounter(), 0);
    EXPECT_TRUE(effect->isTailActive());
}

TEST_F(CFXMBDistortionTest, ProcessingAllocatesNothingWhileTheSplitsGlide)
{
    EffectRef<MB> effect = make();
    set(effect.get(), MB::kLevel1, 0.8f);
    set(effect.get(), MB::kLevel3, 0.4f);
    set(effect.get(), MB::kLowerSplit, 300.0f);
    set(effect.get(), MB::kUpperSplit, 15000.0f);
    // No reset follows the new split values, so the crossovers travel to them during this render,
    // and an allocation made while retuning would show in the count.
    const fxtest::HarnessRender out = harness.run(effect.get(), testsupport::noise(4096, 11, 0.7f));
    EXPECT_EQ(out.allocations, 0);
    EXPECT_TRUE(testsupport::allFinite(out.left));
    EXPECT_NEAR(effect->getLowerSplit(), 300.0f, 1.0f);
    EXPECT_NEAR(effect->getUpperSplit(), 15000.0f, 1.0f);
    EXPECT_NEAR(effect->getSplitter().getBandStage(0).left.getFrequency(), 300.0, 1.0);
}

}  // namespace
