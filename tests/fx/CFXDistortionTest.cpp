/*
 * Checks the distortion effect by feeding it signals whose shaped result can be worked out by
 * hand: constants, steps and sines. The fixture makes the effect through the factory and applies a
 * full set of settings, so a test names only the values it cares about. Two settings isolate a
 * stage: level 1 with mix 1 leaves only the shaped signal, and a constant input, which the tone
 * high-pass removes from the wet path, leaves only the dry share. The remaining tests cover the
 * parameter table, oversampling, tail counting, send mode and the shared curve.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "source/editor/fx/CFXDistortionEditor.h"
#include "platform/os/OsVirtualMemory.h"
#include "source/fx/effects/CFXDistortion.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;

// Silence up to frame "at", then a constant to the end. The position must not exceed the length;
// when equal to it, the signal is silent throughout.
std::vector<float> stepOf(size_t frames, size_t at, float height)
{
    std::vector<float> signal(frames, 0.0f);
    std::fill(signal.begin() + long(at), signal.end(), height);
    return signal;
}

// The fields stand in the order of the parameter ids, and tests fill them by position, so a new
// field has to keep that order. The defaults are chosen for the tests and leave the effect
// transparent, since level 0 passes the input through.
struct Settings {
    float level = 0.0f;
    float gain = 0.0f;
    float mix = 1.0f;
    // Corner of the high-pass ahead of the shapers, in Hz. 20 is the bottom of its range, where a
    // constant input decays most slowly.
    float tone = 20.0f;
    // List index given as a float: the shaper constants of CFXDistortion are assigned here
    // directly.
    float algorithm = 0.0f;
    float symmetry = 0.0f;
    // In Hz; 22050 is the top of the range and half the sample rate.
    float clip = 22050.0f;
    // List index, not the factor itself: 0, 1, 2 and 3 stand for the factors 1, 2, 4 and 8.
    float oversample = 0.0f;
};

class CFXDistortionTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<CFXDistortion> make(const Settings& settings = {}) { return EffectRef<CFXDistortion>(made(settings)); }

    CFXDistortion* made(const Settings& settings)
    {
        CInsertFX* effect = harness.manager().createEffect(12);
        auto* distortion = dynamic_cast<CFXDistortion*>(effect);
        // ADD_FAILURE is used because the fatal assertions of the test library need a function
        // returning void. An effect of another class is given back with forget() before the null
        // return, so it does not leak.
        if (!distortion) {
            ADD_FAILURE() << "no distortion";
            if (effect)
                effect->forget();
            return nullptr;
        }
        // The position in the array is the parameter id. A value in the wrong place would still be
        // accepted, only by another parameter.
        const float values[CFXDistortion::kNumParameters] = {
            settings.level,     settings.gain,     settings.mix,  settings.tone,
            settings.algorithm, settings.symmetry, settings.clip, settings.oversample,
        };
        for (int32_t id = 0; id < CFXDistortion::kNumParameters; ++id)
            distortion->getProperty(id)->setValue(values[id]);
        return distortion;
    }

    // What is left of a DC input once the tone high-pass has removed it from the wet path:
    // the dry share 1 - wet.
    float dryShareOfDc(CFXDistortion* effect)
    {
        // 20000 frames are about 0.45 s, enough for the high-pass to settle even at 20 Hz. Only
        // the last sample counts: with half the signal dry it is 0.25, and 0.25 / 0.5 gives a
        // share of 0.5.
        const fxtest::HarnessRender out = harness.run(effect, std::vector<float>(20000, 0.5f));
        return out.left.back() / 0.5f;
    }

    fxtest::EffectHarness harness;
};

TEST_F(CFXDistortionTest, TheFactoryMakesItWithItsTableAndTexts)
{
    // Made straight from the harness and not through the fixture's own helper, which would
    // overwrite the starting values with its settings.
    EffectRef<CFXDistortion> effect = harness.make<CFXDistortion>(12);
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_STREQ(effect->getName(), "Distortion");
    EXPECT_EQ(effect->getTailLength(), 10);
    fxtest::expectRows(effect.get(), {
        {"DistLevel", "Distortion", "Distortion", 0.0f, 1.0f, 0.0f, 0.0f, 1},
        {"DistPostGain", "Distortion Gain", "Dist. Gain", -24.0f, 24.0f, 0.0f, 0.0f, 4},
        {"DistMix", "Distortion Mix", "Dist. Mix", 0.0f, 1.0f, 1.0f, 0.0f, 1},
        {"DistTone", "Distortion Tone", "Tone", 20.0f, 20000.0f, 20.0f, 10.0f, 5},
        {"DistAlgorithm", "Distortion Algorithm", "DistAlgo", 0.0f, 2.0f, 0.0f, 0.0f, 13, false},
        {"DistSymmetry", "Distortion Symmetry", "DistSymm", -1.0f, 1.0f, 0.0f, 0.0f, 1},
        {"DistClipFilter", "Distortion Clip Filter", "DistFltr", 20.0f, 22050.0f, 22050.0f, 10.0f, 5},
        {"DistOversample", "Oversample", "Oversample", 0.0f, 3.0f, 0.0f, 0.0f, 13, false},
    });
    ASSERT_NE(CFXDistortion::getParameterRow(7), nullptr);
    EXPECT_EQ(CFXDistortion::getParameterRow(7)->key, "DistOversample");
    // Valid rows run from 0 to 7; an index beyond either end gives null instead of reading outside
    // the table.
    EXPECT_EQ(CFXDistortion::getParameterRow(8), nullptr);
    EXPECT_EQ(CFXDistortion::getParameterRow(-1), nullptr);

    Ostra::ParameterProperty* algorithm = effect->getProperty(CFXDistortion::kAlgorithm);
    Ostra::ParameterProperty* oversample = effect->getProperty(CFXDistortion::kOversample);
    // 0.99 already reads as entry 1, so a value just below a whole number is not cut down. Past
    // the end this list answers "Index Error", unlike the delay's lists, which give an empty text.
    const std::vector<std::pair<float, std::string>> algorithms = {
        {0.0f, "Digital"}, {0.99f, "Clip Dist."}, {2.0f, "Logic"}, {3.0f, "Index Error"}};
    for (const auto& [value, text] : algorithms)
        EXPECT_EQ(fxtest::textOf(algorithm, value), text) << value;
    const std::vector<std::pair<float, std::string>> factors = {
        {0.0f, "OFF"}, {1.0f, "2x"}, {1.99f, "4x"}, {3.0f, "8x"}};
    for (const auto& [value, text] : factors)
        EXPECT_EQ(fxtest::textOf(oversample, value), text) << value;

    effect->createEditor();
    EXPECT_NE(dynamic_cast<Merra::CFXDistortionEditor*>(effect->getEditor()), nullptr);
}

TEST_F(CFXDistortionTest, LevelZeroPassesTheInputWhateverTheOtherSettings)
{
    // Filled by position: level, gain, mix, tone, algorithm, symmetry, clip, oversample. The cases
    // push gain, tone, symmetry and clip to their limits, while level and oversampling stay at 0
    // in each.
    const std::vector<Settings> cases = {
        {},
        {0.0f, 24.0f, 1.0f, 20000.0f, 1.0f, 1.0f, 20.0f, 0.0f},
        {0.0f, -24.0f, 0.3f, 500.0f, 2.0f, -1.0f, 1000.0f, 0.0f},
        {0.0f, 6.0f, 0.0f, 20.0f, 0.0f, 0.5f, 22050.0f, 0.0f},
    };
    // The two channels get different signals, so a swapped or shared channel would be noticed.
    const std::vector<float> left = testsupport::sine(997.0, 44100.0, 2048, 0.8f);
    const std::vector<float> right = testsupport::noise(2048, 7, 0.5f);
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        EffectRef<CFXDistortion> effect = make(cases[c]);
        const fxtest::HarnessRender out = harness.run(effect.get(), left, right);
        // Compared exactly, not within a tolerance: at level 0 the wet path must add nothing at
        // all, not even rounding.
        EXPECT_EQ(out.left, left);
        EXPECT_EQ(out.right, right);
    }
}

// With a DC input the tone high-pass leaves nothing to the shapers, so the output is the
// dry signal times 1 - wet share.
TEST_F(CFXDistortionTest, TheWetShareFadesInBelowLevelPointOneAndFollowsTheMix)
{
    struct Case {
        float level;
        float mix;
        float wet;
    };
    // The wet share is the mix times level / 0.1, with that factor held at 1 from level 0.1
    // upwards. For level 0.025 and mix 0.4 this is 0.25 x 0.4 = 0.1.
    const std::vector<Case> cases = {
        {0.0f, 1.0f, 0.0f}, {0.05f, 1.0f, 0.5f}, {0.1f, 0.3f, 0.3f}, {0.025f, 0.4f, 0.1f}, {1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.mix);
        Settings settings;
        settings.level = c.level;
        settings.mix = c.mix;
        // Logic turns a zero input into zero, so once the high-pass has settled the wet path is
        // silent and the output is the dry share alone.
        settings.algorithm = CFXDistortion::kLogic;
        EffectRef<CFXDistortion> effect = make(settings);
        EXPECT_NEAR(1.0f - dryShareOfDc(effect.get()), c.wet, 1e-4);
    }
}

TEST_F(CFXDistortionTest, EachShaperAnswersAStepAsItsCurveSays)
{
    // An input of 0.5 lands on entry 16000, the middle of the table; by the curve that is about
    // 0.278. Reading it from the table keeps the expected values in step with it.
    const float digitalHalf = CFXDistortion::getSharedTable()[16000];
    struct Case {
        float algorithm;
        float symmetry;
        float step;
        float expected;
    };
    // Clip Dist. at symmetry 0 multiplies by 2.5 and stops at 0.125: 0.001 gives 0.0025, while 0.5
    // would give 1.25 and is held at 0.125. Symmetry 1 returns the input of 0.5 itself and -1
    // returns nothing. Digital adds the input to the table value at symmetry 1, about 0.778, and
    // takes off 0.25 at -1, about 0.028.
    const std::vector<Case> cases = {
        // clamp(0.001 x 126.89, +-0.0631) x 3.981: the upper limit times the scale.
        {CFXDistortion::kLogic, 0.0f, 0.001f, 0.063095726f * 3.981072f},
        {CFXDistortion::kLogic, 1.0f, 0.001f, 0.001f * 126.892586f},
        {CFXDistortion::kLogic, -1.0f, 0.001f, 0.0f},
        {CFXDistortion::kClipDist, 0.0f, 0.001f, 0.0025f},
        {CFXDistortion::kClipDist, 0.0f, 0.5f, 0.125f},
        {CFXDistortion::kClipDist, 1.0f, 0.5f, 0.5f},
        {CFXDistortion::kClipDist, -1.0f, 0.5f, 0.0f},
        {CFXDistortion::kDigital, 0.0f, 0.5f, digitalHalf},
        {CFXDistortion::kDigital, 1.0f, 0.5f, 0.5f + digitalHalf},
        {CFXDistortion::kDigital, -1.0f, 0.5f, digitalHalf - 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.algorithm << " " << c.symmetry << " " << c.step);
        Settings settings;
        settings.level = 1.0f;
        settings.algorithm = c.algorithm;
        settings.symmetry = c.symmetry;
        EffectRef<CFXDistortion> effect = make(settings);
        // The result is read at frame 66, two frames after the step. By then the 20 Hz high-pass
        // has taken away well under one percent, which the relative tolerance of 0.01 covers.
        const fxtest::HarnessRender out = harness.run(effect.get(), stepOf(256, 64, c.step), 64);
        // The 64 frames ahead of the step also show that no shaper adds an offset to silence,
        // whatever the symmetry.
        EXPECT_TRUE(testsupport::isSilent(out.left.data(), 64, 1e-12f));
        // The high-pass has hardly moved a few frames after the step.
        EXPECT_NEAR(out.left[66], c.expected, 2e-4f + 0.01f * std::fabs(c.expected));
    }
}

TEST_F(CFXDistortionTest, ClipDistKeepsAFullScaleSineWithinAnEighth)
{
    Settings settings;
    settings.level = 1.0f;
    settings.algorithm = CFXDistortion::kClipDist;
    EffectRef<CFXDistortion> effect = make(settings);
    const fxtest::HarnessRender out = harness.run(effect.get(), testsupport::sine(441.0, 44100.0, 8192, 1.0f));
    // The two limits belong together: the upper one shows that the clipping holds, the lower one
    // that the sine really reaches it and is not merely quiet.
    EXPECT_LE(testsupport::peak(out.left), 0.125f + 1e-6f);
    EXPECT_GT(testsupport::peak(out.left), 0.124f);
}

TEST_F(CFXDistortionTest, FilterCoefficientsFollowTheirFrequencies)
{
    Settings settings;
    settings.tone = 20.0f;
    settings.clip = 1000.0f;
    EffectRef<CFXDistortion> effect = make(settings);
    // The coefficient is the frequency over half the sample rate plus a tiny constant that keeps
    // it above zero: 20 / 22050 is about 0.0009 and 1000 / 22050 about 0.045.
    EXPECT_DOUBLE_EQ(effect->getToneCoefficient(), 20.0 / 22050.0 + 1e-12);
    EXPECT_DOUBLE_EQ(effect->getClipCoefficient(), 1000.0 / 22050.0 + 1e-12);
    effect->getProperty(CFXDistortion::kTone)->setValue(5000.0f);
    // The new coefficient is there as soon as the property is set, without a render in between.
    EXPECT_DOUBLE_EQ(effect->getToneCoefficient(), 5000.0 / 22050.0 + 1e-12);
}

TEST_F(CFXDistortionTest, OversamplingRunsTheShaperAtTheFactorFromTheNextBlock)
{
    Settings settings;
    settings.level = 0.7f;
    EffectRef<CFXDistortion> effect = make(settings);
    const std::vector<float> signal = testsupport::sine(220.0, 44100.0, 4096, 0.5f);
    EXPECT_EQ(harness.run(effect.get(), signal).allocations, 0);

    effect->getProperty(CFXDistortion::kOversample)->setValue(3.0f);
    // The factor asked for is reported at once, but the converter follows only when a block is
    // processed. Code that needs the rate actually in use has to ask the converter.
    EXPECT_EQ(effect->getOversamplingFactor(), 8);
    // Not before the next block.
    EXPECT_EQ(effect->getConverter().getOutputRate(), 44100.0f);
    int32_t innerFrames = 0;
    for (int block = 0; block < 16; ++block) {
        // Each run is a single block of 64 frames, so the inner frame count read after it belongs
        // to that block alone and the sum covers all sixteen.
        harness.run(effect.get(), std::vector<float>(64, 0.0f));
        innerFrames += effect->getConverter().getInnerFrames();
    }
    EXPECT_EQ(effect->getConverter().getOutputRate(), 352800.0f);
    // Eight shaper frames per frame, short only by the converter's start-up.
    EXPECT_NEAR(innerFrames, 8 * 64 * 16, 16);

    const fxtest::HarnessRender out = harness.run(effect.get(), signal);
    EXPECT_EQ(out.allocations, 0);
    EXPECT_TRUE(testsupport::allFinite(out.left));
    EXPECT_GT(testsupport::rms(out.left, 1024), 0.05);
    // The shaper adds harmonics but leaves the zero crossings at 220 Hz. If the way up and the way
    // down did not use the same factor, the pitch would move. The first 1024 frames are left out
    // to let the converter and filters settle.
    EXPECT_NEAR(testsupport::zeroCrossingFrequency(std::vector<float>(out.left.begin() + 1024, out.left.end()),
                                                   44100.0),
                220.0, 2.0);
}

// The render switches factors without reserving memory: each factor's converter was sized when
// the effect was made, and a switch back to a factor clears its converter.
TEST_F(CFXDistortionTest, FactorChangesInTheRenderReserveNoMemory)
{
    Settings settings;
    settings.level = 0.7f;
    EffectRef<CFXDistortion> effect = make(settings);
    const std::vector<float> signal = testsupport::sine(220.0, 44100.0, 1024, 0.5f);
    harness.run(effect.get(), signal);
    // Taken after the effect was made and has rendered once, so that the reservations of both
    // steps are already in the count.
    const size_t before = os::countZeroPageReservations();
    // List values 0..3: factors 1, 2, 4 and 8.
    for (float value : {3.0f, 1.0f, 2.0f, 0.0f, 3.0f, 2.0f}) {
        SCOPED_TRACE(value);
        effect->getProperty(CFXDistortion::kOversample)->setValue(value);
        const fxtest::HarnessRender out = harness.run(effect.get(), signal);
        // By the end of the run the converter must have caught up with the setting: list value 2
        // means factor 4 and a rate of 176,400.
        EXPECT_EQ(effect->getConverter().getOutputRate(), float(effect->getOversamplingFactor()) * 44100.0f);
        EXPECT_EQ(out.allocations, 0);
        EXPECT_TRUE(testsupport::allFinite(out.left));
        EXPECT_GT(testsupport::rms(out.left, 512), 0.05);
    }
    // The list above returns to the values 3 and 2, so this also covers going back to a converter
    // that has been used before.
    EXPECT_EQ(os::countZeroPageReservations(), before);
}

// A sample that is not a number (from an effect before it) must not index the shaper's table
// outside its ends (the undefined-behaviour sanitizer catches the conversion).
TEST_F(CFXDistortionTest, ANotANumberSampleStaysInsideTheShaperTable)
{
    Settings settings;
    settings.level = 0.7f;
    EffectRef<CFXDistortion> effect = make(settings);
    std::vector<float> signal = testsupport::sine(220.0, 44100.0, 512, 0.5f);
    // The default algorithm, Digital, is the one that looks its result up in the shared table, so
    // the sample reaches the conversion from float to index.
    signal[100] = std::numeric_limits<float>::quiet_NaN();
    const fxtest::HarnessRender out = harness.run(effect.get(), signal);
    // Frame 50 lies ahead of the bad sample and must be untouched by it. Nothing is demanded of
    // the samples from frame 100 on; the point is that the render completes.
    EXPECT_TRUE(std::isfinite(out.left[50]));
    EXPECT_EQ(out.left.size(), signal.size());
}

TEST_F(CFXDistortionTest, OnlyLeadingSilentFramesCount)
{
    EffectRef<CFXDistortion> effect = make();
    harness.run(effect.get(), std::vector<float>(64, 0.0f));
    // 64 silent frames exceed the tail length of 10, so the effect counts as finished.
    EXPECT_EQ(effect->getTailCounter(), 64);
    EXPECT_FALSE(effect->isTailActive());

    std::vector<float> block(64, 0.0f);
    // 40 silent frames and then 24 loud ones. The counter must end at 0 and not at 64 + 40 = 104,
    // or the effect would pass for finished while it is still sounding.
    std::fill(block.begin() + 40, block.end(), 0.5f);
    harness.run(effect.get(), block);
    EXPECT_EQ(effect->getTailCounter(), 0);
    EXPECT_TRUE(effect->isTailActive());

    effect->reset();
    EXPECT_EQ(effect->getTailCounter(), 0);
}

TEST_F(CFXDistortionTest, SendModeIsFullyWet)
{
    Settings settings;
    settings.level = 1.0f;
    settings.mix = 0.0f;
    settings.algorithm = CFXDistortion::kLogic;
    EffectRef<CFXDistortion> effect = make(settings);
    // With mix 0 even full level leaves the constant input untouched, which gives the send mode
    // check a clear contrast.
    EXPECT_NEAR(dryShareOfDc(effect.get()), 1.0f, 1e-6);
    effect->setSendMode(true);
    EXPECT_FALSE(effect->getProperty(CFXDistortion::kMix)->isAutomatable());
    // The shaper works with a mix of 1 although the property was set to 0, so in send mode the
    // property's value is no guide to what is heard.
    EXPECT_EQ(effect->getShaperBlock().mix, 1.0f);
    EXPECT_NEAR(dryShareOfDc(effect.get()), 0.0f, 1e-4);
}

TEST_F(CFXDistortionTest, TheSharedTableHoldsTheCurve)
{
    const float* table = CFXDistortion::getSharedTable();
    EXPECT_EQ(table[0], 0.0f);
    // The position divides by 32001, one more than the last index, so entry 16000 stands for
    // slightly less than one half. The curve gives about 0.278 there, already close to its end
    // value: at x = 1 it would be 0.28 x 161 / 161 = 0.28.
    const double x = 16000.0 / 32001.0;
    EXPECT_NEAR(table[16000], 0.28 * (160.0 + x) * x / (159.0 * x + 1.0 + x * x), 1e-6);
    // The last valid index is 32000, and its entry is compared exactly: it stays just below 0.28.
    EXPECT_EQ(table[32000], 0.2799999f);
}

}  // namespace
