/*
 * Exercises the six vintage effects, ids 26 to 31, from the outside: a test creates an effect by
 * id, writes parameters by index, renders noise or impulses and judges the output by its peak,
 * sum, centre of mass or difference from another render. The indices are the row numbers of the
 * vintage parameter tables, so moving a row changes what these tests set. Where sound is measured,
 * a reset normally sits between the parameter writes and the render, so no state from an earlier
 * render leaks in. One phaser test goes below the effect and steps the DSP object sample by
 * sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "VintageTestSupport.h"
#include "source/editor/fx/CYVEditors.h"
#include "source/fx/vintage/VintageEffects.h"

namespace {

using fxtest::EffectRef;
using fxtest::render;
using fxtest::StereoRender;
using vintagetest::allFinite;
using vintagetest::centroid;
using vintagetest::impulses;
using vintagetest::maxAbs;
using vintagetest::maxDifference;
using vintagetest::noise;
using vintagetest::set;
using vintagetest::shown;
using vintagetest::VintageEffectsTest;
using vintagetest::windowSum;

// Square root of one half, the gain per side of an equal-power pan at centre. The chorus and
// flanger tests expect it as a factor on the wet signal.
constexpr float kCentre = 0.70710677f;

// ---------------------------------------------------------------------------------------------
// Factory, hooks, presets

TEST_F(VintageEffectsTest, FactoryIdsMakeTheSixEffects)
{
    struct Case {
        uint32_t id;
        const char* name;
        int32_t parameters;
        // A reference suffices because type_info objects live until the program ends.
        const std::type_info& editor;
    };
    const Case cases[] = {
        {26, "VINTAGE CHORUS", 20, typeid(Merra::CYVChorusEditor)},
        {27, "VINTAGE FLANGER", 12, typeid(Merra::CYVFlangerEditor)},
        {28, "VINTAGE PHASER", 12, typeid(Merra::CYVPhaserEditor)},
        {29, "ENSEMBLE ARP", 11, typeid(Merra::CYVEnsembleEditor)},
        {30, "ENSEMBLE 330", 9, typeid(Merra::CYVEnsembleEditor2)},
        {31, "ROTARY SIM", 13, typeid(Merra::CYVRotaryEditor)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EffectRef<CInsertFX> effect(create(c.id));
        // Has to stop the test on null, since the checks below dereference the effect.
        ASSERT_NE(effect.get(), nullptr);
        EXPECT_STREQ(effect->getName(), c.name);
        EXPECT_EQ(effect->getParameterCount(), c.parameters);
        EXPECT_EQ(effect->getPropertyManager().getNumProperties(), c.parameters);
        EXPECT_EQ(effect->getTailLength(), 1000);
        effect->createEditor();
        ASSERT_NE(effect->getEditor(), nullptr);
        // typeid on the dereferenced pointer compares the dynamic class, so an editor of a related
        // class does not pass. The null check above comes first because typeid on a dereferenced
        // null pointer throws.
        EXPECT_EQ(typeid(*effect->getEditor()), c.editor);
    }
}

// Every parameter alone at each end of its row, then all of them at once, from loud noise.
TEST_F(VintageEffectsTest, EnsemblesAndRotaryStayFiniteAtEveryParameterExtreme)
{
    // Different seeds keep the two channels from carrying the same signal.
    const std::vector<float> left = noise(2048, 21);
    const std::vector<float> right = noise(2048, 22);
    for (uint32_t id : {29u, 30u, 31u}) {
        EffectRef<CInsertFX> effect(create(id));
        const int32_t count = effect->getParameterCount();
        // Captures by reference, so it renders with whatever values the loops have just written.
        // The reset starts each setting afresh; otherwise a runaway at one extreme would be
        // reported against the next.
        auto check = [&](const std::string& what) {
            effect->reset();
            const StereoRender out = render(effect.get(), left, right);
            EXPECT_TRUE(allFinite(out.left) && allFinite(out.right)) << id << " " << what;
            EXPECT_LT(std::max(maxAbs(out.left), maxAbs(out.right)), 1000.0f) << id << " " << what;
        };
        for (int32_t i = 0; i < count; ++i) {
            Ostra::ParameterProperty* property = effect->getProperty(i);
            const float initial = property->getValue();
            for (float end : {property->getMin(), property->getMax()}) {
                property->setValue(end);
                check("parameter " + std::to_string(i) + " at " + std::to_string(end));
            }
            // Puts the row back before the next one moves, which keeps a single parameter away
            // from its initial value at a time.
            property->setValue(initial);
        }
        for (bool top : {false, true}) {
            // Writes every row in both passes, so the maximum pass inherits nothing from the
            // minimum pass.
            for (int32_t i = 0; i < count; ++i) {
                Ostra::ParameterProperty* property = effect->getProperty(i);
                property->setValue(top ? property->getMax() : property->getMin());
            }
            check(top ? "all at maximum" : "all at minimum");
        }
    }
}

TEST_F(VintageEffectsTest, PhaserStagesEntryAndDisplay)
{
    EffectRef<CInsertFX> phaser(create(28));
    struct Case {
        const char* typed;
        float stored;
        const char* display;
    };
    // The expected values follow typed - 1 + 0.02, limited to 0..2, and the display is the whole
    // part of the stored value plus 1. "2,5" is read with a decimal comma: 2.5 - 1 + 0.02 = 1.52,
    // shown as 1 + 1 = 2. "3" gives 2.02, limited to 2.0 and shown as 3, while "-4" ends at 0 and
    // shows 1.
    const Case cases[] = {
        {"3", 2.0f, "3"}, {"1", 0.02f, "1"}, {"0", 0.0f, "1"}, {"-4", 0.0f, "1"},
        {"2,5", 1.52f, "2"}, {"9", 2.0f, "3"}, {"7", 2.0f, "3"},
    };
    for (const Case& c : cases) {
        phaser->getProperty(0)->parseText(c.typed);
        EXPECT_NEAR(phaser->getProperty(0)->getValue(), c.stored, 1e-5) << c.typed;
        EXPECT_EQ(shown(phaser.get(), 0), c.display) << c.typed;
    }
    set(phaser.get(), 6, 0.08f);
    EXPECT_EQ(shown(phaser.get(), 6), "0.080 Hz");
}

TEST_F(VintageEffectsTest, FlangerFeedbackPhaseAndRateDisplay)
{
    EffectRef<CInsertFX> flanger(create(27));
    set(flanger.get(), 3, 0.5f);
    // The text changes strictly above one half: 0.5 itself still reads "neg". The wet sign in the
    // flanger's sound test switches at the same point.
    EXPECT_EQ(shown(flanger.get(), 3), "neg");
    set(flanger.get(), 3, 0.51f);
    EXPECT_EQ(shown(flanger.get(), 3), "pos");
    set(flanger.get(), 5, 0.08f);
    EXPECT_EQ(shown(flanger.get(), 5), "0.080 Hz");
    // The chorus keeps the built-in texts.
    EffectRef<CInsertFX> chorus(create(26));
    // A null hook means no custom formatter is installed on the chorus rate, unlike the phaser and
    // flanger rates, which show three decimals.
    EXPECT_EQ(chorus->getProperty(4)->valueToTextEx, nullptr);
}

TEST_F(VintageEffectsTest, PresetFilesRestoreEveryParameter)
{
    for (uint32_t id : {26u, 27u, 28u, 29u, 30u, 31u}) {
        EffectRef<CInsertFX> source(create(id));
        const int32_t count = source->getParameterCount();
        std::vector<float> wanted;
        for (int32_t i = 0; i < count; ++i) {
            Ostra::ParameterProperty* property = source->getProperty(i);
            // Places the parameters between 13% and 43% of their range, in steps of 5% that repeat
            // every seven rows. Neighbouring rows get different fractions, so values restored into
            // the wrong row tend to show up.
            property->setValue(property->getMin() + (property->getMax() - property->getMin()) * (0.13f + 0.05f * float(i % 7)));
            // Reads the value back instead of keeping the computed one, so the comparison is with
            // what the source really holds when it is saved.
            wanted.push_back(property->getValue());
        }
        const std::string path = (root / ("vintage" + std::to_string(id) + ".fxPreset")).string();
        ASSERT_TRUE(CInsertFX::savePresetFile(source.get(), path.c_str())) << id;
        // A second, fresh instance, so the values can only have come through the file.
        EffectRef<CInsertFX> target(create(id));
        ASSERT_TRUE(CInsertFX::loadPresetFile(target.get(), path.c_str())) << id;
        // The tolerance is absolute, which makes it strict for wide ranges. The chorus high-pass
        // lands near 8360, where neighbouring floats are about 0.001 apart, so 1e-4 accepts only
        // the identical float there.
        for (int32_t i = 0; i < count; ++i)
            EXPECT_NEAR(target->getProperty(i)->getValue(), wanted[size_t(i)], 1e-4) << id << " parameter " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Chorus

class VintageChorusTest : public VintageEffectsTest {
protected:
    VintageChorusTest() : chorus(create(26)) {}

    // One voice audible, fully wet, no modulation unless asked.
    void soloVoice(int32_t voice, float delayMs)
    {
        // Rows 0 to 3 hold the delay times, 5 to 8 the modulation amounts and 9 to 12 the switches
        // of the four voices. All amounts are cleared here, so a test that wants modulation must
        // set it after this call.
        for (int32_t k = 0; k < 4; ++k) {
            set(chorus.get(), 9 + k, k == voice ? 1.0f : 0.0f);
            set(chorus.get(), 5 + k, 0.0f);
        }
        set(chorus.get(), voice, delayMs);
        set(chorus.get(), 15, 1.0f);
    }

    EffectRef<CInsertFX> chorus;
};

TEST_F(VintageChorusTest, AllVoicesOffFullyWetIsSilentAndAVoiceComesBackAtOnce)
{
    for (int32_t k = 0; k < 4; ++k)
        set(chorus.get(), 9 + k, 0.0f);
    set(chorus.get(), 15, 1.0f);
    // The only reset in this test. Another one before the second render would clear the history
    // that the render is meant to find.
    chorus->reset();
    const std::vector<float> input = noise(4096, 7);
    const StereoRender silent = render(chorus.get(), input);
    EXPECT_EQ(maxAbs(silent.left), 0.0f);
    EXPECT_EQ(maxAbs(silent.right), 0.0f);
    // The lines kept running: switching a voice on brings its history in the next block.
    set(chorus.get(), 9, 1.0f);
    // The input is now silent, so any output must be noise stored earlier. At the initial 15 ms
    // the voice rests about 332 samples behind, well beyond these 64 samples, so it is still
    // reading the old noise.
    const StereoRender back = render(chorus.get(), std::vector<float>(64, 0.0f));
    EXPECT_GT(maxAbs(back.left), 0.01f);
}

TEST_F(VintageChorusTest, AmountZeroDelaysByOnePlusHalfTheSetTime)
{
    struct Case {
        int32_t voice;
        float delayMs;
    };
    for (const Case& c : {Case{0, 20.0f}, Case{1, 10.0f}, Case{2, 50.0f}, Case{3, 0.0f}}) {
        soloVoice(c.voice, c.delayMs);
        chorus->reset();
        // 3000 samples leave room for the longest case: 50 ms gives 1 + 50 * 44.1 * 0.5 = 1103.5.
        const StereoRender out = render(chorus.get(), impulses(3000, {0}));
        // 10 ms gives 221.5, which lies between two samples. The centre of mass still measures it
        // when interpolation spreads the impulse over its neighbours.
        const double expected = 1.0 + double(c.delayMs) * 44.1 * 0.5;
        EXPECT_NEAR(centroid(out.left, 0, 3000), expected, 1e-3) << "voice " << c.voice;
        EXPECT_NEAR(centroid(out.right, 0, 3000), expected, 1e-3) << "voice " << c.voice;
        // HP cutoff 0 passes the voice unfiltered: a quarter of the wet voice, centre panned.
        EXPECT_NEAR(windowSum(out.left, 0, 3000), 0.25 * kCentre, 1e-5);
    }
}

TEST_F(VintageChorusTest, HighPassRemovesDirectCurrentFromTheVoices)
{
    soloVoice(0, 10.0f);
    set(chorus.get(), 19, 1000.0f);
    chorus->reset();
    const StereoRender out = render(chorus.get(), std::vector<float>(8192, 0.5f));
    // Only the last sample is checked, once the filter has settled. Unfiltered, the voice would
    // stay at 0.5 * 0.25 * 0.7071, about 0.088, far above the limit.
    EXPECT_LT(std::fabs(out.left.back()), 1e-3f);
}

TEST_F(VintageChorusTest, RateZeroHoldsTheLFO)
{
    // Must precede the amount setting below, because it zeroes the amounts.
    soloVoice(0, 20.0f);
    set(chorus.get(), 5, 1.0f);    // amount 0.2
    set(chorus.get(), 14, 90.0f);  // right LFO a quarter cycle ahead: at its peak
    set(chorus.get(), 4, 0.0f);
    chorus->reset();
    const StereoRender held = render(chorus.get(), impulses(40000, {2000, 30000}));
    // With the LFO held, both impulses see the same delay: 442 samples on the left, where the LFO
    // is at zero, and 1 + 441 * 1.2 = 530.2 on the right, at its peak.
    for (size_t at : {size_t(2000), size_t(30000)}) {
        EXPECT_NEAR(centroid(held.left, at, 3000), 1.0 + 441.0, 1e-2) << at;
        EXPECT_NEAR(centroid(held.right, at, 3000), 1.0 + 441.0 * 1.2, 1e-2) << at;
    }
    set(chorus.get(), 4, 2.0f);
    chorus->reset();
    // At 2 Hz a cycle is 22050 samples, so impulses 28000 apart meet the LFO about 1.27 cycles
    // apart and get different delays.
    const StereoRender moving = render(chorus.get(), impulses(40000, {2000, 30000}));
    EXPECT_GT(std::fabs(centroid(moving.left, 2000, 3000) - centroid(moving.left, 30000, 3000)), 1.0);
}

// ---------------------------------------------------------------------------------------------
// Flanger

class VintageFlangerTest : public VintageEffectsTest {
protected:
    // Strips the flanger to one fixed, fully wet tap without feedback and with the filter opened
    // to the top of its range. Tests then raise only what they study.
    VintageFlangerTest() : flanger(create(27))
    {
        set(flanger.get(), 0, 0.0f);  // depth
        set(flanger.get(), 1, 0.0f);  // pre-delay
        set(flanger.get(), 2, 0.0f);  // feedback
        set(flanger.get(), 4, 20000.0f);
        set(flanger.get(), 9, 1.0f);
    }

    EffectRef<CInsertFX> flanger;
};

TEST_F(VintageFlangerTest, FeedbackPhaseSetsTheWetSignAndTheReadSitsJustBehindTheWriter)
{
    // The one-pole's own centre of mass at 20 kHz adds b / (1 - b).
    const double w = 2.0 * M_PI * 20000.0;
    // At 44.1 kHz b is about 0.0257, so the filter adds about 0.026 samples to the 1.05 of the
    // read position.
    const double b = (3.0 * 44100.0 - w) / (3.0 * 44100.0 + w);
    struct Case {
        float phase;
        double sign;
    };
    for (const Case& c : {Case{0.5f, -1.0}, Case{0.0f, -1.0}, Case{0.51f, 1.0}, Case{1.0f, 1.0}}) {
        set(flanger.get(), 3, c.phase);
        flanger->reset();
        const StereoRender out = render(flanger.get(), impulses(256, {0}));
        // The sum of an impulse response is its gain at zero frequency. The one-pole's is 1, which
        // leaves just the pan gain and the sign.
        EXPECT_NEAR(windowSum(out.left, 0, 256), c.sign * kCentre, 1e-3) << c.phase;
        EXPECT_NEAR(centroid(out.left, 0, 256), 1.05 + b / (1.0 - b), 1e-3) << c.phase;
    }
}

TEST_F(VintageFlangerTest, NoiseThroughAFullSweepStaysBounded)
{
    set(flanger.get(), 0, 50.0f);
    set(flanger.get(), 2, 1.0f);
    set(flanger.get(), 5, 5.0f);
    flanger->reset();
    // Depth, feedback and rate are at the top of their ranges. At 5 Hz a cycle takes 8820 samples,
    // so this render covers about 93% of one.
    const StereoRender out = render(flanger.get(), noise(8192, 3));
    EXPECT_LT(maxAbs(out.left), 50.0f);
    // The lower limit keeps a silent flanger from passing as bounded.
    EXPECT_GT(maxAbs(out.left), 0.01f);
}

// ---------------------------------------------------------------------------------------------
// Phaser

class VintagePhaserTest : public VintageEffectsTest {
protected:
    VintagePhaserTest() : phaser(create(28)) {}

    // Takes the effect as an argument so that a second instance can be measured in the same way.
    // Parameters must be set before the call.
    StereoRender renderAfterReset(CInsertFX* effect, const std::vector<float>& input)
    {
        effect->reset();
        return render(effect, input);
    }

    EffectRef<CInsertFX> phaser;
};

TEST_F(VintagePhaserTest, OneUnitUsesTheMixOnlyAtTheOutput)
{
    const std::vector<float> input = noise(4096, 11);
    set(phaser.get(), 4, 0.6f);
    // Stages 0 runs one unit and stages 1 runs two.
    for (float stages : {0.0f, 1.0f}) {
        set(phaser.get(), 0, stages);
        set(phaser.get(), 10, 1.0f);
        const StereoRender wet = renderAfterReset(phaser.get(), input);
        set(phaser.get(), 10, 0.5f);
        const StereoRender half = renderAfterReset(phaser.get(), input);
        std::vector<float> combined(input.size());
        // For one unit, a mix of 0.5 equals the dry input at 0.5 plus the fully wet output at
        // 0.75. With two units the mix also changes what the second one receives, so scaling the
        // wet render no longer predicts the result.
        for (size_t i = 0; i < input.size(); ++i)
            combined[i] = 0.5f * input[i] + 0.75f * wet.left[i];
        if (stages == 0.0f)
            EXPECT_LT(maxDifference(half.left, combined), 1e-4f);
        else
            EXPECT_GT(maxDifference(half.left, combined), 1e-2f) << "two units mix between them";
    }
}

TEST_F(VintagePhaserTest, SwitchingUnitsRederivesTheFeedback)
{
    const std::vector<float> input = noise(4096, 5);
    // Gets the same two settings in the opposite order. The feedback in use depends on the unit
    // count, so whichever setting arrives last must derive it again.
    EffectRef<CInsertFX> other(create(28));
    set(phaser.get(), 4, 1.0f);
    set(phaser.get(), 0, 0.0f);
    set(other.get(), 0, 0.0f);
    set(other.get(), 4, 1.0f);
    const StereoRender a = renderAfterReset(phaser.get(), input);
    const StereoRender b = renderAfterReset(other.get(), input);
    // Exact equality, since equal settings after a reset must run identical arithmetic.
    EXPECT_EQ(maxDifference(a.left, b.left), 0.0f);
    set(other.get(), 0, 2.0f);
    const StereoRender c = renderAfterReset(other.get(), input);
    EXPECT_GT(maxDifference(a.left, c.left), 1e-2f);
}

TEST_F(VintagePhaserTest, RateZeroHoldsTheSweepAtUpperFreq)
{
    set(phaser.get(), 6, 0.0f);
    const StereoRender held = renderAfterReset(phaser.get(), impulses(30000, {4410, 22050}));
    // Both slices start at their own impulse, so equal responses line up sample for sample.
    const std::vector<float> first(held.left.begin() + 4410, held.left.begin() + 6410);
    const std::vector<float> second(held.left.begin() + 22050, held.left.begin() + 24050);
    EXPECT_LT(maxDifference(first, second), 1e-5f);

    set(phaser.get(), 2, 0.2f);
    const StereoRender lower = renderAfterReset(phaser.get(), impulses(30000, {4410, 22050}));
    const std::vector<float> moved(lower.left.begin() + 4410, lower.left.begin() + 6410);
    EXPECT_GT(maxDifference(first, moved), 1e-2f) << "UpperFreq places the held sweep";

    // A quarter cycle apart at 5 Hz.
    set(phaser.get(), 6, 5.0f);
    // A cycle at 5 Hz is 8820 samples and the impulses are 2205 apart. The first slice ends at
    // 6410, before the second impulse arrives.
    const StereoRender sweeping = renderAfterReset(phaser.get(), impulses(30000, {4410, 6615}));
    const std::vector<float> early(sweeping.left.begin() + 4410, sweeping.left.begin() + 6410);
    const std::vector<float> late(sweeping.left.begin() + 6615, sweeping.left.begin() + 8615);
    EXPECT_GT(maxDifference(early, late), 1e-2f);
}

TEST(VintagePhaserDSPTest, ThePhaseWrapsOnlyAtControlTicks)
{
    auto dsp = std::make_unique<VFX_Phaser>();
    dsp->init(44100.0f);
    dsp->setParameter(6, 1.0f);  // 10 Hz
    const float increment = dsp->getPhaseIncrement();
    const int32_t perTick = dsp->getSamplesPerTick();
    // 44 samples is one millisecond at 44.1 kHz, rounded down. The phase limit below builds on
    // this number.
    ASSERT_EQ(perTick, 44);
    float left = 0.0f;
    float right = 0.0f;
    float* pair[2] = {&left, &right};
    // Both extremes start outside the range of the phase, so the first sample replaces them.
    float highest = -10.0f;
    float lowest = 10.0f;
    for (int32_t i = 0; i < 20000; ++i) {
        // One sample per call makes every phase value visible; longer blocks would hide the
        // overshoot between ticks. 20000 samples cover about 4.5 cycles at 10 Hz.
        dsp->process(pair, 1);
        highest = std::max(highest, dsp->getPhase());
        lowest = std::min(lowest, dsp->getPhase());
    }
    EXPECT_GT(highest, 1.0f) << "between ticks the phase runs past 1";
    // A phase just short of the wrap at one tick can run on for 44 samples until the next; the
    // extra increment is slack.
    EXPECT_LE(highest, 1.0f + float(perTick + 1) * increment);
    EXPECT_GE(lowest, -1.0f);
}

// Manual mode with the top of the sweep and the widest spread drives the second allpass
// coefficient past 1 unless it is limited.
TEST_F(VintagePhaserTest, ExtremeManualSweepStaysBounded)
{
    set(phaser.get(), 6, 0.0f);
    set(phaser.get(), 2, 1.0f);
    for (float near : {0.97f, 1.0f}) {
        set(phaser.get(), 1, near);
        set(phaser.get(), 3, near);
        const StereoRender out = renderAfterReset(phaser.get(), noise(4096, 13));
        for (const std::vector<float>* channel : {&out.left, &out.right}) {
            // Runs before the peak check and ends the test at the first sample that is not finite.
            for (float v : *channel)
                ASSERT_TRUE(std::isfinite(v));
            EXPECT_LT(maxAbs(*channel), 20.0f) << near;
        }
    }
}

}  // namespace
