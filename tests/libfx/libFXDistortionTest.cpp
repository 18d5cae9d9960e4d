/*
 * Checks the distortion block's three shapes and the stages around them: the low cut ahead of the
 * shape, then smoothing, mix and output gain. Most tests open up the stages they do not study,
 * render a steady level or a sine, and read the settled last sample, the extremes or the amplitude
 * at one frequency. Filter state and the count of silent frames live in the block and carry over
 * between renders. The tail tests build on that by splitting silence over several calls.
 */
#include "libFX/libFXDistortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EffectBlockTestSupport.h"
#include "support/TestSupport.h"

using libFX::libFXDistortion;

namespace {

using Stereo = fxblocktest::StereoSignal;

// The channels are copied into a local pair, so the caller's vectors stay unchanged whatever the
// processing writes to its input.
Stereo render(libFXDistortion& block, const std::vector<float>& left, const std::vector<float>& right)
{
    Stereo in{left, right};
    return fxblocktest::processInBlocks(block, in);
}

Stereo render(libFXDistortion& block, const std::vector<float>& mono) { return render(block, mono, mono); }

// Shape 0 with the low cut off, smoothing wide open and unity output gain: only the shape acts.
void setTransparentPath(libFXDistortion& block)
{
    // Shape, amount, asymmetry and mix are left alone, so callers can set them before or after
    // this call.
    block.setParameter(libFXDistortion::kLowCut, 0.0f);
    block.setParameter(libFXDistortion::kSmoothing, 22050.0f);
    block.setParameter(libFXDistortion::kOutputGain, 0.0f);
}

}  // namespace

TEST(libFXDistortion, FreshBlockOutputsSevenTenthsOfItsInput)
{
    libFXDistortion block;
    EXPECT_EQ(block.getShapeFunction(), &libFXDistortion::shapeTableSaturate);
    const auto input = testsupport::noise(256, 11, 0.8f);
    // The channels carry different signals, so a swap or a mix-up between them would show.
    const Stereo out = render(block, input, testsupport::sine(300.0, 44100.0, 256));
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_NEAR(out.left[i], 0.7f * input[i], 1e-6f) << i;
    // Frame 100 lies 0.68 of a cycle into the sine, where it is about -0.906, so the check is made
    // well away from a zero crossing.
    EXPECT_NEAR(out.right[100], 0.7f * std::sin(2.0 * M_PI * 300.0 * 100 / 44100.0), 1e-6f);
}

TEST(libFXDistortion, ShapeValuesSelectByTruncationAfterAnOffset)
{
    struct Case {
        float value;
        libFXDistortion::ShapeFunction expected;
    };
    // 1.97 still selects shape 1 while 0.98 and 1.98 already reach the next one, which puts the
    // offset at 0.02 or a little more. 2.98 truncates to 3, beyond the last shape, and falls back
    // to the table. NaN has no defined conversion to an integer, so it needs a result of its own.
    const Case cases[] = {
        {0.98f, &libFXDistortion::shapeAsymmetricClip}, {1.97f, &libFXDistortion::shapeAsymmetricClip},
        {1.98f, &libFXDistortion::shapeDriveClip},      {2.98f, &libFXDistortion::shapeTableSaturate},
        {-0.5f, &libFXDistortion::shapeTableSaturate},  {NAN, &libFXDistortion::shapeTableSaturate}};
    // One block serves all cases, so 2.98 has to switch back from the drive clip that 1.98 chose
    // instead of keeping it.
    libFXDistortion block;
    for (const Case& c : cases) {
        block.setParameter(libFXDistortion::kShape, c.value);
        EXPECT_EQ(block.getShapeFunction(), c.expected) << c.value;
    }
}

TEST(libFXDistortion, TransparentSettingsPassTheInputForAnyMix)
{
    // Amount is never set here, so the test also relies on its initial value leaving shape 0
    // without effect, even at mix 1.
    const auto input = testsupport::noise(512, 5, 0.9f);
    for (float mix : {0.0f, 0.4f, 1.0f}) {
        libFXDistortion block;
        setTransparentPath(block);
        block.setParameter(libFXDistortion::kMix, mix);
        const Stereo out = render(block, input);
        // The 1e-12 coefficient guards leave a few float roundings.
        EXPECT_LT(fxblocktest::maxDifference(out.left, input), 1e-6f) << mix;
    }
}

TEST(libFXDistortion, DriveClipAtAmountZeroPassesExactly)
{
    libFXDistortion block;
    block.setParameter(libFXDistortion::kShape, 2.0f);
    block.setParameter(libFXDistortion::kAmount, 0.0f);
    block.setParameter(libFXDistortion::kMix, 0.8f);
    block.setParameter(libFXDistortion::kLowCut, 1000.0f);
    // Low cut and mix are set to values that would alter the noise, and the output gain keeps its
    // initial value. The exact match therefore requires amount 0 to bypass the whole path, not
    // just the clipping.
    const auto input = testsupport::noise(512, 9);
    EXPECT_EQ(render(block, input).left, input);
}

TEST(libFXDistortion, TableSaturationReachesTheTableEndBeyondFullScale)
{
    const float* table = libFXDistortion::distortionCurveTable();
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[32000], 0.27999991f);
    // The entry next to the end is already within 1e-6 of 0.28, so the curve has no jump at its
    // last step.
    EXPECT_NEAR(table[31999], 0.28f, 1e-6f);
    // The curve rises with slope 44.8 from 0: one table step is 1/32001.
    EXPECT_NEAR(table[1] * 32001.0f, 44.8f, 0.3f);
    // And it saturates: half way up the input it is already near its end.
    EXPECT_NEAR(table[16000], 0.28f * 0.5f * 160.5f / (1.0f + 79.5f + 0.25f), 1e-5f);

    // Amount 1 without asymmetry: a steady +-1.5 saturates to +-0.27999991 and smoothing at
    // 22050 Hz passes it; mix 1 gives it out.
    libFXDistortion block;
    setTransparentPath(block);
    block.setParameter(libFXDistortion::kAmount, 1.0f);
    block.setParameter(libFXDistortion::kMix, 1.0f);
    // An input of 1.5 lies beyond the table's range and must stop at its last entry, with the sign
    // carried over for the negative side. The 64 equal frames let the smoothing settle, so only
    // the last one is compared.
    const Stereo out = render(block, std::vector<float>(64, 1.5f), std::vector<float>(64, -1.5f));
    EXPECT_NEAR(out.left.back(), 0.27999991f, 1e-6f);
    EXPECT_NEAR(out.right.back(), -0.27999991f, 1e-6f);
}

TEST(libFXDistortion, DriveClipLimitsFollowTheAsymmetry)
{
    struct Case {
        float asymmetry;
        float highest;  // largest positive smoothing input
        float lowest;   // most negative smoothing input
    };
    // At asymmetry 0 the limits are +-0.063095726 (-24 dB), then the make-up of +12 dB.
    const float base = 0.063095726f * 3.981072f;
    // The base limit is 0.0631 x 3.981 = 0.2512, about -12 dB. At full asymmetry one limit opens
    // to 1 and the other closes to 0, so only one half-wave of the sine survives.
    const Case cases[] = {{0.0f, base, -base}, {1.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, -1.0f}};
    for (const Case& c : cases) {
        libFXDistortion block;
        block.setParameter(libFXDistortion::kShape, 2.0f);
        block.setParameter(libFXDistortion::kAsymmetry, c.asymmetry);
        block.setParameter(libFXDistortion::kAmount, 1.0f);
        block.setParameter(libFXDistortion::kMix, 1.0f);
        block.setParameter(libFXDistortion::kLowCut, 0.0f);
        block.setParameter(libFXDistortion::kSmoothing, 22050.0f);
        block.setParameter(libFXDistortion::kOutputGain, 0.0f);
        const Stereo out = render(block, testsupport::sine(220.0, 44100.0, 2048, 0.9f));
        // Both start values lie outside the expected range, so the first sample replaces them.
        float highest = -10.0f;
        float lowest = 10.0f;
        for (float v : out.left) {
            highest = std::max(highest, v);
            lowest = std::min(lowest, v);
        }
        // The drive gain of 126.9 pushes the sine far into both limits.
        EXPECT_NEAR(highest, c.highest, 1e-5f) << c.asymmetry;
        EXPECT_NEAR(lowest, c.lowest, 1e-5f) << c.asymmetry;
    }
}

TEST(libFXDistortion, AsymmetricClipWidensOneSide)
{
    // Amount 0: gain 1, f = 1; asymmetry 0.5: positive side clips at 2.5, negative at 0.5.
    libFXDistortion block;
    block.setParameter(libFXDistortion::kShape, 1.0f);
    block.setParameter(libFXDistortion::kAsymmetry, 0.5f);
    block.setParameter(libFXDistortion::kAmount, 0.0f);
    setTransparentPath(block);
    block.setParameter(libFXDistortion::kMix, 1.0f);
    // +2 is below the wide limit of 2.5 and passes unchanged, while -2 is cut to -0.5.
    const Stereo out = render(block, std::vector<float>(32, 2.0f), std::vector<float>(32, -2.0f));
    EXPECT_NEAR(out.left.back(), 2.0f, 1e-5f);
    EXPECT_NEAR(out.right.back(), -0.5f, 1e-5f);

    // Amount 1: gain 20 x 0.125 = 2.5, limits +-0.125 with asymmetry 0.
    libFXDistortion hard;
    hard.setParameter(libFXDistortion::kShape, 1.0f);
    hard.setParameter(libFXDistortion::kAmount, 1.0f);
    setTransparentPath(hard);
    hard.setParameter(libFXDistortion::kMix, 1.0f);
    // Left, 0.5 x 2.5 = 1.25 exceeds the limit and comes out at 0.125. Right, 0.02 x 2.5 = 0.05
    // stays inside it and shows the bare gain.
    const Stereo clipped = render(hard, std::vector<float>(32, 0.5f), std::vector<float>(32, 0.02f));
    EXPECT_NEAR(clipped.left.back(), 0.125f, 1e-5f);
    EXPECT_NEAR(clipped.right.back(), 0.05f, 1e-5f);
}

TEST(libFXDistortion, LowCutRemovesLowsBeforeTheShape)
{
    // Shape 1 at amount 0 is a unity gain inside +-1: what remains is the input minus its one-pole
    // low part. A 30 Hz sine mostly goes, a 5 kHz sine mostly stays.
    libFXDistortion block;
    block.setParameter(libFXDistortion::kShape, 1.0f);
    block.setParameter(libFXDistortion::kAmount, 0.0f);
    block.setParameter(libFXDistortion::kSmoothing, 22050.0f);
    block.setParameter(libFXDistortion::kOutputGain, 0.0f);
    block.setParameter(libFXDistortion::kMix, 1.0f);
    block.setParameter(libFXDistortion::kLowCut, 1715.8f);
    const auto low = render(block, testsupport::sine(30.0, 44100.0, 8192, 0.5f)).left;
    // The block still holds filter state from the 30 Hz render. Measuring from frame 4096 on
    // leaves that remainder and the start-up of each sine out of the result.
    const auto high = render(block, testsupport::sine(5000.0, 44100.0, 8192, 0.5f)).left;
    EXPECT_LT(fxblocktest::amplitudeAt(low, 4096, 4096, 30.0, 44100.0), 0.1 * 0.5);
    EXPECT_GT(fxblocktest::amplitudeAt(high, 4096, 4096, 5000.0, 44100.0), 0.8 * 0.5);
}

TEST(libFXDistortion, ModeFlagPassesTheInputAndLeavesTheSilenceCount)
{
    libFXDistortion block;
    render(block, std::vector<float>(8, 0.0f));  // 8 silent frames counted
    block.setMode(1);
    // Neither the 64 loud frames nor the 2 silent ones after them may touch the count while the
    // flag is set. Had the noise cleared it, the last 2 frames would bring it only to 2 and the
    // tail would still run; left at 8, they bring it to 10.
    const auto input = testsupport::noise(64, 2);
    EXPECT_EQ(render(block, input).left, input);
    render(block, std::vector<float>(2, 0.0f));
    EXPECT_TRUE(block.isTailRunning());  // still 8 < 10
    block.setMode(0);
    render(block, std::vector<float>(2, 0.0f));
    EXPECT_FALSE(block.isTailRunning());
}

TEST(libFXDistortion, TailEndsAfterTenSilentFramesAndResetRestartsIt)
{
    libFXDistortion block;
    EXPECT_TRUE(block.isTailRunning());
    // The silence comes as 9 frames and then 1, so the count must add up across separate renders
    // and end the tail at exactly the tenth frame.
    render(block, std::vector<float>(9, 0.0f));
    EXPECT_TRUE(block.isTailRunning());
    render(block, std::vector<float>(1, 0.0f));
    EXPECT_FALSE(block.isTailRunning());
    EXPECT_EQ(block.reset(), 0);
    EXPECT_TRUE(block.isTailRunning());
}
