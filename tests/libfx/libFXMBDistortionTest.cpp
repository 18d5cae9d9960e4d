#include "libFX/libFXMBDistortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EffectBlockTestSupport.h"
#include "support/TestSupport.h"

using libFX::libFXMBDistortion;

namespace {

constexpr double kMBDistortionRate = 44100.0;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

struct MBDistortionRender {
    Stereo out;
    Stereo dry;
};

MBDistortionRender render(libFXMBDistortion& block, const std::vector<float>& input)
{
    MBDistortionRender r{{std::vector<float>(input.size()), std::vector<float>(input.size())},
               {std::vector<float>(input.size()), std::vector<float>(input.size())}};
    float* in[2] = {const_cast<float*>(input.data()), const_cast<float*>(input.data())};
    float* out[2] = {r.out.left.data(), r.out.right.data()};
    float* dry[2] = {r.dry.left.data(), r.dry.right.data()};
    block.processStereo(in, out, int32_t(input.size()), -1.0, dry);
    return r;
}

// Crossovers at 500 and 5000 Hz, every band clean (drive 0) at 0 dB, the switches touched once.
void configureClean(libFXMBDistortion& block, float mix)
{
    block.setParameter(libFXMBDistortion::kMix, mix);
    block.setParameter(libFXMBDistortion::kLowSplit, 500.0f);
    block.setParameter(libFXMBDistortion::kHighSplit, 5000.0f);
    for (int band = 0; band < 3; ++band) {
        block.setParameter(libFXMBDistortion::kDriveLow + band, 0.0f);
        block.setParameter(libFXMBDistortion::kGainLow + band, 0.0f);
    }
    block.setParameter(libFXMBDistortion::kMuteLow, 0.0f);
    block.reset();
}

double gainAt(libFXMBDistortion& block, double frequency, float amplitude = 0.25f)
{
    const auto input = testsupport::sine(frequency, kMBDistortionRate, 16384, amplitude);
    const auto out = render(block, input).out.left;
    return fxblocktest::amplitudeAt(out, 8192, 8192, frequency, kMBDistortionRate) / amplitude;
}

}  // namespace

TEST(libFXMBDistortion, BandCurveIsTheIdentityAtDriveZeroAndTheTableCurveAtOne)
{
    libFXMBDistortion block;
    // After construction every band outputs 0.
    EXPECT_EQ(libFXMBDistortion::bandCurve(block.getBand(0), 0.7f), 0.0f);

    block.setParameter(libFXMBDistortion::kDriveLow, 0.0f);
    block.setParameter(libFXMBDistortion::kDriveLow + 1, 1.0f);
    block.setParameter(libFXMBDistortion::kDriveLow + 2, 0.5f);
    for (float x : {-0.8f, -0.1f, 0.0f, 0.003f, 0.5f, 1.0f}) {
        EXPECT_FLOAT_EQ(libFXMBDistortion::bandCurve(block.getBand(0), x), x);
        const float full = 0.28f * x * (160.0f + std::fabs(x)) / (1.0f + 159.0f * std::fabs(x) + x * x);
        EXPECT_NEAR(libFXMBDistortion::bandCurve(block.getBand(1), x), full, 1e-6f) << x;
    }
    // Drive 0.5: blend v / (3 - 2v) = 0.25, knee 47.5.
    EXPECT_NEAR(block.getBand(2).blend, 0.25f, 1e-6f);
    EXPECT_NEAR(block.getBand(2).dryWeight, 0.75f, 1e-6f);
    EXPECT_NEAR(block.getBand(2).knee, 47.5f, 1e-5f);
    EXPECT_NEAR(block.getBand(1).compensation, 0.28f, 1e-6f);
}

TEST(libFXMBDistortion, FreshBlockStartsSilentAndFadesToTheRecombinedDry)
{
    libFXMBDistortion block;
    const auto input = testsupport::sine(1000.0, kMBDistortionRate, 4096, 0.5f);
    const MBDistortionRender r = render(block, input);
    // Wet is 0 (silent band curves) and the mix glides from 1 towards its target 0.
    EXPECT_LT(std::fabs(r.out.left[0]), 0.01f * 0.5f);
    for (size_t i = 3000; i < input.size(); ++i)
        EXPECT_NEAR(r.out.left[i], r.dry.left[i], 1e-4f) << i;
}

TEST(libFXMBDistortion, CleanBandsSumToTheAllpassShiftedInput)
{
    libFXMBDistortion block;
    configureClean(block, 1.0f);
    const auto input = testsupport::noise(8192, 4, 0.3f);
    const MBDistortionRender r = render(block, input);
    // Each band stays inside +-1, so the shaped sum is the recombined dry signal.
    EXPECT_LT(fxblocktest::maxDifference(r.out.left, r.dry.left), 1e-6f);
    EXPECT_LT(fxblocktest::maxDifference(r.out.right, r.dry.right), 1e-6f);
    // It is an all-pass: full level at every frequency, but not the raw input.
    EXPECT_GT(fxblocktest::maxDifference(r.out.left, input), 0.05f);
    for (double f : {100.0, 500.0, 1500.0, 5000.0, 12000.0})
        EXPECT_NEAR(gainAt(block, f), 1.0, 2e-3) << f;
}

TEST(libFXMBDistortion, WetAmountZeroGivesExactlyTheRecombinedDry)
{
    libFXMBDistortion block;
    configureClean(block, 0.0f);
    block.setParameter(libFXMBDistortion::kDriveLow + 1, 1.0f);  // would distort the mids
    const auto input = testsupport::sine(1500.0, kMBDistortionRate, 4096, 0.9f);
    const MBDistortionRender r = render(block, input);
    EXPECT_EQ(r.out.left, r.dry.left);
    EXPECT_NEAR(fxblocktest::amplitudeAt(r.out.left, 2048, 2048, 1500.0, kMBDistortionRate), 0.9, 2e-3);
}

TEST(libFXMBDistortion, BandGainsScaleTheirBands)
{
    libFXMBDistortion block;
    configureClean(block, 1.0f);
    block.setParameter(libFXMBDistortion::kGainLow, 6.0206f);      // x2
    block.setParameter(libFXMBDistortion::kGainLow + 2, -20.0f);  // x0.1
    block.reset();
    EXPECT_NEAR(gainAt(block, 60.0), 2.0, 0.02);
    EXPECT_NEAR(gainAt(block, 1580.0), 1.0, 0.02);
    // The first-order halves overlap: at 16 kHz the mid band still adds a little.
    const double high = gainAt(block, 16000.0);
    EXPECT_GT(high, 0.09);
    EXPECT_LT(high, 0.15);
}

TEST(libFXMBDistortion, DrivenBandsSaturateAndAreLimited)
{
    libFXMBDistortion block;
    configureClean(block, 1.0f);
    block.setParameter(libFXMBDistortion::kSoloLow + 1, 1.0f);
    block.setParameter(libFXMBDistortion::kDriveLow + 1, 1.0f);
    block.setParameter(libFXMBDistortion::kGainLow + 1, 12.0f);
    const auto out = render(block, testsupport::sine(1500.0, kMBDistortionRate, 8192, 0.9f)).out.left;
    // The full drive maps the mid band near 0.28 in magnitude at most; +12 dB takes that to ~1.1.
    const float top = testsupport::peak(std::vector<float>(out.begin() + 4096, out.end()));
    EXPECT_GT(top, 0.9f);
    EXPECT_LT(top, 3.981072f * 0.2800001f);
    // Saturation: the third harmonic shows up.
    EXPECT_GT(fxblocktest::amplitudeAt(out, 4096, 4096, 4500.0, kMBDistortionRate), 0.05);
}

TEST(libFXMBDistortion, SoloAndMuteFollowTheSwitchRules)
{
    enum Kind { kSolo, kMute };
    struct Step {
        Kind kind;
        int band;
        float value;
        bool solo[3];
        bool mute[3];
    };
    const Step steps[] = {
        // Solo mid alone: the others are muted.
        {kSolo, 1, 1.0f, {false, true, false}, {true, false, true}},
        // Solo low next: low joins mid.
        {kSolo, 0, 1.0f, {true, true, false}, {false, false, true}},
        // Mid solo off with two soloed: mid muted, low stays.
        {kSolo, 1, 0.0f, {true, false, false}, {false, true, true}},
        // Unmuting high while low is soloed makes it soloed as well.
        {kMute, 2, 0.0f, {true, false, true}, {false, true, false}},
        // Muting low: mute on, solo off.
        {kMute, 0, 1.0f, {false, false, true}, {true, true, false}},
        // The last solo off clears every switch.
        {kSolo, 2, 0.0f, {false, false, false}, {false, false, false}},
        // Soloing all three clears the solos; the mutes keep what the steps gave them.
        {kSolo, 0, 1.0f, {true, false, false}, {false, true, true}},
        {kSolo, 1, 1.0f, {true, true, false}, {false, false, true}},
        {kSolo, 2, 1.0f, {false, false, false}, {false, false, false}},
    };
    libFXMBDistortion block;
    int index = 0;
    for (const Step& step : steps) {
        const int id = (step.kind == kSolo ? libFXMBDistortion::kSoloLow : libFXMBDistortion::kMuteLow) + step.band;
        block.setParameter(id, step.value);
        for (int band = 0; band < 3; ++band) {
            EXPECT_EQ(block.isSoloed(band), step.solo[band]) << "step " << index << " band " << band;
            EXPECT_EQ(block.isMuted(band), step.mute[band]) << "step " << index << " band " << band;
            EXPECT_EQ(block.getBandEnable(band), step.mute[band] ? 0.0f : 1.0f);
        }
        ++index;
    }
}

TEST(libFXMBDistortion, SoloedMidIsTheOnlyBandHeard)
{
    libFXMBDistortion block;
    configureClean(block, 1.0f);
    block.setParameter(libFXMBDistortion::kSoloLow + 1, 1.0f);
    // First-order crossover halves overlap widely: far from the splits a muted band keeps little.
    EXPECT_NEAR(gainAt(block, 1580.0), 0.83, 0.05);
    EXPECT_LT(gainAt(block, 20.0), 0.05);
    EXPECT_LT(gainAt(block, 20000.0), 0.25);
    block.setParameter(libFXMBDistortion::kMuteLow + 1, 1.0f);
    EXPECT_LT(gainAt(block, 1580.0), 0.2);
}

TEST(libFXMBDistortion, LowerCrossoverGlidesAndStopsRedesigningNearItsTarget)
{
    libFXMBDistortion block;
    block.setParameter(libFXMBDistortion::kLowSplit, 4726.3f);
    const CCrossoverBank& lower = block.getSplitter().getBandStage(0).left;
    std::vector<float> frame(1, 0.1f);
    int redesigns = 0;
    for (int i = 0; i < 3000; ++i) {
        const double before = lower.getFrequency();
        render(block, frame);
        redesigns += lower.getFrequency() != before;
    }
    // 4726.3 x 0.993^n falls below 0.7071 Hz at n = 1,254: frames 1 to 1,253 redesign.
    EXPECT_EQ(redesigns, 1253);
    EXPECT_NEAR(block.getLowSplitCurrent(), 4726.3f, 0.05f);
    EXPECT_NEAR(lower.getFrequency(), 4726.3, 0.72);

    // After reset the crossover is designed at the target once and nothing glides.
    libFXMBDistortion direct;
    direct.setParameter(libFXMBDistortion::kLowSplit, 4726.3f);
    direct.setParameter(libFXMBDistortion::kHighSplit, 6616.8f);
    direct.reset();
    EXPECT_EQ(direct.getSplitter().getBandStage(0).left.getFrequency(), double(4726.3f));
    EXPECT_EQ(direct.getSplitter().getStage().right.getFrequency(), double(6616.8f));
    render(direct, std::vector<float>(64, 0.1f));
    EXPECT_EQ(direct.getSplitter().getBandStage(0).left.getFrequency(), double(4726.3f));
}

TEST(libFXMBDistortion, ZeroFramesChangeNothing)
{
    libFXMBDistortion block;
    libFXMBDistortion twin;
    for (libFXMBDistortion* b : {&block, &twin}) {
        configureClean(*b, 1.0f);
        b->setParameter(libFXMBDistortion::kMix, 0.3f);
        render(*b, testsupport::noise(100, 1));
    }
    render(block, {});
    EXPECT_EQ(block.getMixCurrent(), twin.getMixCurrent());
    const auto next = testsupport::noise(256, 2);
    EXPECT_EQ(render(block, next).out.left, render(twin, next).out.left);
}

TEST(libFXMBDistortion, ModeFlagCopiesTheInputAndLeavesTheDryPair)
{
    libFXMBDistortion block;
    configureClean(block, 1.0f);
    block.setMode(1);
    const auto input = testsupport::noise(128, 8);
    std::vector<float> left(128), right(128), dryLeft(128, 7.0f), dryRight(128, 7.0f);
    float* in[2] = {const_cast<float*>(input.data()), const_cast<float*>(input.data())};
    float* out[2] = {left.data(), right.data()};
    float* dry[2] = {dryLeft.data(), dryRight.data()};
    block.processStereo(in, out, 128, -1.0, dry);
    EXPECT_EQ(left, input);
    EXPECT_EQ(right, input);
    EXPECT_EQ(dryLeft, std::vector<float>(128, 7.0f));
}

TEST(libFXMBDistortion, InPlaceMatchesSeparateBuffers)
{
    libFXMBDistortion a;
    libFXMBDistortion b;
    configureClean(a, 0.6f);
    configureClean(b, 0.6f);
    auto buffer = testsupport::noise(512, 3);
    const auto separate = render(a, buffer).out.left;
    std::vector<float> right = buffer;
    float* io[2] = {buffer.data(), right.data()};
    b.processStereo(io, io, 512, -1.0);
    EXPECT_EQ(buffer, separate);
}

TEST(libFXMBDistortion, CrossoversAtOrBelowZeroKeepTheirLastDesign)
{
    // A reset before any crossover target designs nothing at 0 Hz: the default design stays and
    // the output stays defined.
    libFXMBDistortion fresh;
    fresh.setParameter(libFXMBDistortion::kMix, 0.0f);
    fresh.reset();
    EXPECT_EQ(fresh.getSplitter().getBandStage(0).left.getFrequency(), 1000.0);
    const MBDistortionRender r = render(fresh, testsupport::noise(2048, 1, 0.5f));
    EXPECT_TRUE(testsupport::allFinite(r.out.left));
    EXPECT_GT(testsupport::rms(r.out.left, 1024), 0.1);

    // A negative target glides below 0; the block keeps sounding and recovers when it returns.
    libFXMBDistortion block;
    configureClean(block, 1.0f);
    block.setParameter(libFXMBDistortion::kLowSplit, -200.0f);
    EXPECT_TRUE(testsupport::allFinite(render(block, testsupport::noise(4096, 2, 0.5f)).out.left));
    block.setParameter(libFXMBDistortion::kLowSplit, 500.0f);
    const auto out = render(block, testsupport::noise(4096, 3, 0.5f)).out.left;
    EXPECT_TRUE(testsupport::allFinite(out));
    EXPECT_NEAR(gainAt(block, 1000.0), 1.0, 2e-3);
}

TEST(libFXMBDistortion, SampleRateChangeRedesignsTheCrossovers)
{
    libFXMBDistortion block;
    block.setSampleRate(96000.0f);
    EXPECT_EQ(block.getSampleRate(), 96000.0f);
    EXPECT_EQ(block.getSplitter().getStage().left.getSampleRate(), 96000.0);
    EXPECT_EQ(block.getSplitter().getBandStage(0).right.getSampleRate(), 96000.0);
}
