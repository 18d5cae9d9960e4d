/*
 * Sends sines, noise and constant levels through FXCompressor and compares the output and the
 * reported gain with closed formulas worked out beside the checks. Most tests configure the
 * compressor first, clear its buffers, and then push a wet and a dry pair through in short slices,
 * in place. The output is late by the look-ahead, so expected samples are taken that many frames
 * earlier in the input. Parameters and gain move gradually, so settled values are read at the end
 * of long runs, while the tests of transitions look at single frames near the change.
 */
#include "source/fx/FXCompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "support/TestSupport.h"

namespace {

constexpr double kCompressorRate = 44100.0;
// The delay in frames that setUpLikeTheEffect arrives at: 44100 * 2.5 * 0.001 = 110.25, cut to
// 110. The two must be changed together. Tests that set no delay length rely on the compressor
// starting out with the same value.
constexpr int32_t kLookAhead = 110;

// Halving the gain gives about -6.02 dB. A gain of zero would give minus infinity, so callers pass
// positive gains.
double toDb(double gain)
{
    return 20.0 * std::log10(gain);
}

struct Render {
    std::vector<float> wetL, wetR, dryL, dryR;
};

// Runs the four channels through the compressor in place, in slices of `slice` frames, the
// way the compressor effect calls it.
Render render(FXCompressor& compressor, std::vector<float> wet, std::vector<float> dry, int32_t slice = 88)
{
    // Left and right start as copies of the same signal, so a difference between them in the
    // result can come from nowhere but the compressor.
    Render r{wet, wet, dry, dry};
    for (size_t done = 0; done < wet.size();) {
        // The last slice takes what is left: 22050 frames in slices of 88 make 250 full slices and
        // one of 50.
        const int32_t n = int32_t(std::min<size_t>(size_t(slice), wet.size() - done));
        compressor.process(r.wetL.data() + done, r.wetR.data() + done, r.dryL.data() + done, r.dryR.data() + done, n);
        done += size_t(n);
    }
    return r;
}

void setUpLikeTheEffect(FXCompressor& compressor)
{
    // The block size equals the default slice of render, so a default call hands over at most one
    // block at a time.
    compressor.setBlockSize(88);
    compressor.setSampleRate(float(kCompressorRate));
    compressor.setDelayLength(int32_t(kCompressorRate * 2.5 * 0.001));
}

}  // namespace

TEST(FXCompressor, CoefficientLawLeavesOnePercentAfterTheTime)
{
    EXPECT_EQ(FXCompressor::coefficient(44100.0f, 0.0f), 0.0f);
    for (float ms : {1.0f, 5.0f, 50.0f}) {
        // The coefficient is the factor kept per frame. For 1 ms, 44.1 frames, it is 0.01 to the
        // power 1/44.1, about 0.901, and raising it to 44.1 gives the 1 percent back.
        const double c = FXCompressor::coefficient(44100.0f, ms);
        EXPECT_NEAR(std::pow(c, 44.1 * ms), 0.01, 1e-5) << ms;
    }
    // A time that makes no sense follows at once rather than diverging.
    EXPECT_EQ(FXCompressor::coefficient(44100.0f, -3.0f), 0.0f);
    EXPECT_EQ(FXCompressor::coefficient(44100.0f, std::nanf("")), 0.0f);
}

TEST(FXCompressor, SteadyToneSettlesAtTheStaticCurve)
{
    struct Case {
        float threshold, ratio, amplitude;
        bool autoMakeup;
        double slope;  // 1 / the ratio that acts
    };
    const Case cases[] = {
        {0.1f, 10.0f, 1.0f, false, 1.0 / 10000.0},  // exactly 10 is a limiter
        {0.1f, 9.99f, 1.0f, false, 1.0 / 9.99},
        {0.25f, 4.0f, 0.8f, false, 0.25},
        {0.5f, 2.0f, 0.9f, true, 0.5},
        {0.25f, 4.0f, 0.8f, true, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << " ratio " << c.ratio << " auto "
                                        << c.autoMakeup);
        FXCompressor compressor;
        setUpLikeTheEffect(compressor);
        compressor.setParameter(FXCompressor::kThreshold, c.threshold);
        compressor.setParameter(FXCompressor::kRatio, c.ratio);
        // The knee and the makeup gain depend on threshold and ratio, so they are computed after
        // both have been set.
        compressor.computeMakeupGain(c.autoMakeup);
        compressor.clearBuffers();

        // Half a second lets the gain settle. The tail measured below is the last tenth of a
        // second, 100 periods of the 1000 Hz tone.
        const size_t frames = 22050;
        const std::vector<float> input = testsupport::sine(1000.0, kCompressorRate, frames, c.amplitude);
        const Render out = render(compressor, input, input);

        const size_t tail = 4410;
        // The level is taken from the samples, because a sampled sine need not hit its nominal
        // peak.
        const double level = testsupport::peak(input.data() + frames - tail, tail);
        // Above the threshold the output level is threshold * (level / threshold) ^ slope, so the
        // gain is (threshold / level) ^ (1 - slope). For threshold 0.25, level 0.8 and ratio 4
        // that is 0.3125 ^ 0.75, about 0.418 or -7.6 dB.
        const double gain = std::pow(c.threshold / level, 1.0 - c.slope);
        // The knee is the same curve taken at level 1, the gain a full-scale signal receives.
        const double knee = std::pow(double(c.threshold), 1.0 - c.slope);
        // For threshold 0.25 and ratio 4 the knee is about 0.354 and the makeup about 1.47. For
        // threshold 0.5 and ratio 2 the formula gives about 0.91, and the floor of 1 takes over,
        // so both branches are covered.
        const double makeup = c.autoMakeup ? std::max(1.0, (1.0 / knee + 0.9) * 0.5263158 * 0.75) : 1.0;
        // The reported gain is the reduction alone. The makeup shows up just in the output level,
        // which is why the two checks have different targets.
        EXPECT_NEAR(toDb(compressor.getCurrentGain()), toDb(gain), 0.1);
        const double outLevel = testsupport::peak(out.wetL.data() + frames - tail, tail);
        EXPECT_NEAR(toDb(outLevel / level), toDb(gain * makeup), 0.1);
        EXPECT_EQ(out.wetL, out.wetR);  // one detector, one gain
    }
}

TEST(FXCompressor, ThresholdChangeAloneLandsOnTheStaticCurve)
{
    // Only the threshold moves, and it stops gliding within its tolerance of a low target.
    FXCompressor compressor;
    setUpLikeTheEffect(compressor);
    // Thresholds this low make an early stop visible: 0.1 dB at 0.004 is a difference of about
    // 0.00005, so a glide that ended that little too soon would already fail.
    compressor.setParameter(FXCompressor::kThreshold, 0.0063f);
    compressor.setParameter(FXCompressor::kRatio, 10.0f);
    compressor.computeMakeupGain(false);
    compressor.clearBuffers();
    const std::vector<float> level(22050, 1.0f);
    render(compressor, level, level);
    // Neither computeMakeupGain nor clearBuffers follows, so the curve has to follow the threshold
    // while audio is running.
    compressor.setParameter(FXCompressor::kThreshold, 0.004f);
    const Render out = render(compressor, level, level);
    // At level 1 the gain equals threshold ^ (1 - slope), and ratio 10 acts as 10000, hence 1e-4.
    // The target is about -47.95 dB.
    const double expected = toDb(std::pow(0.004, 1.0 - 1e-4));
    EXPECT_NEAR(toDb(compressor.getCurrentGain()), expected, 0.1);
    EXPECT_NEAR(toDb(out.wetL.back()), expected, 0.1);
}

TEST(FXCompressor, UnityThresholdWithAutoMakeupGivesUnityKneeAndMakeup)
{
    FXCompressor compressor;
    compressor.setParameter(FXCompressor::kThreshold, 1.0f);
    compressor.setParameter(FXCompressor::kRatio, 4.0f);
    // With a knee of 1 the formula is (1 + 0.9) * 0.5263158 * 0.75 = 0.75. The call returns this
    // raw value, while getMakeupGain reports it raised to 1.
    EXPECT_FLOAT_EQ(compressor.computeMakeupGain(true), 0.75f);  // before its floor of 1
    EXPECT_EQ(compressor.getKneeConstant(), 1.0f);
    EXPECT_EQ(compressor.getMakeupGain(), 1.0f);
    EXPECT_EQ(compressor.computeMakeupGain(false), 1.0f);
}

TEST(FXCompressor, AttackZeroFollowsTheFirstLoudSampleAtOnce)
{
    // A quiet stretch releases the gain fully, then a step to full level; with the look-ahead
    // the gain is down before the step reaches the output.
    for (float attack : {0.0f, 5.0f}) {
        SCOPED_TRACE(attack);
        FXCompressor compressor;
        setUpLikeTheEffect(compressor);
        compressor.setParameter(FXCompressor::kThreshold, 0.5f);
        compressor.setParameter(FXCompressor::kRatio, 10.0f);
        compressor.setParameter(FXCompressor::kAttack, attack);
        compressor.computeMakeupGain(false);
        compressor.clearBuffers();

        const size_t stepAt = 22050;
        // The loud part must be longer than the look-ahead of 110 frames, or the step would not
        // reach the output within the run.
        std::vector<float> input(stepAt + 1000, 0.25f);
        std::fill(input.begin() + stepAt, input.end(), 1.0f);
        const Render out = render(compressor, input, input);
        EXPECT_NEAR(out.wetL[stepAt - 1], 0.25f, 1e-4f);  // released, unity gain
        const double reduced = std::pow(0.5, 1.0 - 1e-4);
        // The first loud input frame leaves the delay 110 frames after it went in.
        const float first = out.wetL[stepAt + kLookAhead];
        if (attack == 0.0f) {
            // Down one frame after the detector saw the step, still on the quiet part.
            EXPECT_NEAR(out.wetL[stepAt + 1], 0.25 * reduced, 1e-4);
            EXPECT_NEAR(first, reduced, 1e-4);
        } else {
            EXPECT_GT(out.wetL[stepAt + 1], 0.249f);
            // A 5 ms attack needs about 220 frames to come within 1 percent, twice the look-ahead,
            // so the gain is still falling when the step comes out.
            EXPECT_GT(first, 0.55f);  // still on its way down
        }
    }
}

TEST(FXCompressor, RandomBlockLengthsDelayBothPairsByExactlyTheLookAhead)
{
    // After a clear, with threshold 1, gains 1 and full mix, a signal that never exceeds 1.0
    // comes out only delayed.
    for (int32_t lookAhead : {kLookAhead, 37, 1}) {
        SCOPED_TRACE(lookAhead);
        FXCompressor compressor;
        // 200 is also the longest slice drawn below, so no call exceeds the block size. Longer
        // calls have a test of their own.
        compressor.setBlockSize(200);
        compressor.setDelayLength(lookAhead);
        compressor.setParameter(FXCompressor::kThreshold, 1.0f);
        compressor.clearBuffers();
        EXPECT_EQ(compressor.getDelayLength(), lookAhead);

        const size_t frames = 20000;
        const std::vector<float> wet = testsupport::noise(frames, 7, 0.99f);
        const std::vector<float> dry = testsupport::sine(440.0, kCompressorRate, frames, 0.7f);
        Render r{wet, wet, dry, dry};
        // The seed is fixed per look-ahead, so a failing sequence of slice lengths comes back on
        // the next run.
        std::mt19937 random{uint32_t(lookAhead)};
        std::uniform_int_distribution<int32_t> length(1, 200);
        for (size_t done = 0; done < frames;) {
            const int32_t n = int32_t(std::min<size_t>(size_t(length(random)), frames - done));
            compressor.process(r.wetL.data() + done, r.wetR.data() + done, r.dryL.data() + done, r.dryR.data() + done, n);
            done += size_t(n);
        }
        for (size_t i = 0; i < frames; ++i) {
            const bool early = i < size_t(lookAhead);
            const float expectedDry = early ? 0.0f : dry[i - size_t(lookAhead)];
            const float expectedWet = early ? 0.0f : wet[i - size_t(lookAhead)];
            // The dry pair is merely delayed and must match bit for bit. The wet pair passes
            // through the gain stage and is granted a rounding error.
            ASSERT_EQ(r.dryL[i], expectedDry) << i;
            ASSERT_EQ(r.dryR[i], expectedDry) << i;
            ASSERT_NEAR(r.wetL[i], expectedWet, 1e-6f) << i;
            ASSERT_NEAR(r.wetR[i], expectedWet, 1e-6f) << i;
        }
        EXPECT_EQ(compressor.getCurrentGain(), 1.0f);
    }
}

TEST(FXCompressor, BypassResetsTheMeterAndKeepsTheDelay)
{
    FXCompressor compressor;
    setUpLikeTheEffect(compressor);
    compressor.setParameter(FXCompressor::kThreshold, 0.1f);
    compressor.setParameter(FXCompressor::kRatio, 4.0f);
    compressor.clearBuffers();
    const std::vector<float> loud = testsupport::sine(500.0, kCompressorRate, 8820, 0.9f);
    render(compressor, loud, loud);
    // Guards the checks that follow: without a real reduction beforehand, a gain of 1 after the
    // bypass would prove nothing.
    ASSERT_LT(compressor.getCurrentGain(), 0.5f);

    compressor.setParameter(FXCompressor::kBypass, 1.0f);
    // The meter resets as the parameter is set, before another frame is processed.
    EXPECT_EQ(compressor.getCurrentGain(), 1.0f);
    // What sits in the delay memories is still uncompressed: the output is the input, late.
    const std::vector<float> next = testsupport::noise(3000, 3, 0.9f);
    const std::vector<float> dry = testsupport::sine(300.0, kCompressorRate, 3000, 0.5f);
    const Render out = render(compressor, next, dry, 61);
    for (size_t i = 0; i < next.size(); ++i) {
        // For i below 110 this indexes the last 110 frames of the first run: i = 0 gives 8710 and
        // i = 109 gives 8819. From 110 on it would lie past the end, and it is not used there.
        // Both pairs were fed loud before, so it serves wet and dry alike.
        const size_t back = i + loud.size() - kLookAhead;
        const float expectedWet = i < kLookAhead ? loud[back] : next[i - kLookAhead];
        const float expectedDry = i < kLookAhead ? loud[back] : dry[i - kLookAhead];
        ASSERT_EQ(out.wetL[i], expectedWet) << i;
        ASSERT_EQ(out.dryR[i], expectedDry) << i;
    }
    EXPECT_EQ(compressor.getCurrentGain(), 1.0f);
}

TEST(FXCompressor, FirstFramesAfterAClearReleaseFromFullLevel)
{
    FXCompressor compressor;
    setUpLikeTheEffect(compressor);
    compressor.setParameter(FXCompressor::kThreshold, 0.5f);
    compressor.setParameter(FXCompressor::kRatio, 4.0f);
    compressor.computeMakeupGain(false);
    const std::vector<float> quiet(22050, 0.1f);
    // This first run lets the parameters reach their targets, so what the second run shows comes
    // from the clear alone.
    render(compressor, quiet, quiet);  // parameters settled, no reduction
    ASSERT_NEAR(compressor.getCurrentGain(), 1.0f, 1e-4f);

    compressor.clearBuffers();
    EXPECT_EQ(compressor.getCurrentGain(), 1.0f);
    const Render out = render(compressor, quiet, quiet);
    for (size_t i = 0; i < size_t(kLookAhead); ++i)
        ASSERT_EQ(out.wetL[i], 0.0f) << i;
    // The meter reads 1 after the clear, yet the detector starts as if at full level. The 0.1
    // input is far below the threshold, so the reduction here is left over from that start and is
    // gone by the end of the run.
    EXPECT_LT(out.wetL[kLookAhead], 0.1f * 0.99f);
    EXPECT_NEAR(out.wetL.back(), 0.1f, 1e-5f);
}

TEST(FXCompressor, OutputGainAndMixGlideThenLandExactly)
{
    FXCompressor compressor;
    setUpLikeTheEffect(compressor);
    compressor.clearBuffers();
    compressor.setParameter(FXCompressor::kOutputGain, 0.5f);
    const std::vector<float> wet(8820, 0.4f);
    const std::vector<float> dry(8820, -0.2f);
    Render out = render(compressor, wet, dry);
    // The first delayed frame has barely moved; at the end the glide has snapped to its target.
    EXPECT_NEAR(out.wetL[kLookAhead], 0.4 * (0.5 + 0.5 * std::pow(0.995, kLookAhead + 1)), 1e-4);
    // A glide that covers a fixed share of the remaining way does not land exactly by itself, so
    // equality here needs the final snap.
    EXPECT_EQ(out.wetL.back(), 0.2f);
    // Checked from the first delayed frame on, since the zeros before it would break the falling
    // order. A glide that overshot and came back would fail.
    EXPECT_TRUE(std::is_sorted(out.wetL.begin() + kLookAhead, out.wetL.end(), std::greater<float>()));

    compressor.setParameter(FXCompressor::kMix, 0.0f);
    out = render(compressor, wet, dry);
    // Wet and dry have opposite signs and different sizes, so a remainder of the wet pair would
    // shift this value.
    EXPECT_EQ(out.wetL.back(), -0.2f);  // the dry pair alone
}

TEST(FXCompressor, AdaptiveReleaseFollowsTheGainReduction)
{
    struct Case {
        float threshold;  // with ratio 2 on a full-scale level
        double reductionDb;
        double releaseMs;
    };
    // The second threshold is -48 dB. Ratio 2 takes away half of the 48 dB by which full scale
    // exceeds it, hence 24 dB, and the release becomes (1 - 3 / 3.5) * 200 + 1.1, about 29.67 ms.
    const Case cases[] = {
        {1.0f, 0.0, 1.1},
        {float(std::pow(10.0, -2.4)), 24.0, (1.0 - 3.0 / 3.5) * 200.0 + 1.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reductionDb);
        FXCompressor compressor;
        setUpLikeTheEffect(compressor);
        compressor.setParameter(FXCompressor::kThreshold, c.threshold);
        compressor.setParameter(FXCompressor::kRatio, 2.0f);
        compressor.setMode(true);
        compressor.clearBuffers();
        // After a clear the time reads zero until audio has been processed.
        EXPECT_EQ(compressor.getAdaptiveReleaseTime(), 0.0f);
        // The case without reduction uses a level below its threshold of 1. The other needs full
        // scale for the 24 dB to come out.
        const std::vector<float> level(22050, c.reductionDb > 0 ? 1.0f : 0.5f);
        render(compressor, level, level);
        EXPECT_NEAR(toDb(compressor.getCurrentGain()), -c.reductionDb, 0.01);
        EXPECT_NEAR(compressor.getAdaptiveReleaseTime(), c.releaseMs, 0.01);
    }
}

TEST(FXCompressor, LongerCallsThanTheBlockSizeStayInsideTheBuffers)
{
    FXCompressor compressor;
    compressor.setBlockSize(64);
    compressor.clearBuffers();
    const std::vector<float> input = testsupport::sine(1000.0, kCompressorRate, 1000, 0.5f);
    Render r{input, input, input, input};
    // One call of 1000 frames with a block size of 64 has to be split inside: 15 full blocks and a
    // rest of 40 frames.
    compressor.process(r.wetL.data(), r.wetR.data(), r.dryL.data(), r.dryR.data(), 1000);
    for (size_t i = kLookAhead; i < input.size(); ++i)
        ASSERT_EQ(r.dryL[i], input[i - kLookAhead]) << i;
    // Without a dry pair the wet pair is still delayed and nothing is mixed.
    compressor.clearBuffers();
    Render w{input, input, {}, {}};
    // The dry pointers may be null. The clear before this run keeps the tail of the previous one
    // out of the output.
    compressor.process(w.wetL.data(), w.wetR.data(), nullptr, nullptr, 1000);
    EXPECT_NEAR(w.wetL[kLookAhead + 10], input[10], 1e-6f);
}
