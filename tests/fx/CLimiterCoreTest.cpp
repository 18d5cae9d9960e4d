/*
 * Checks a stereo limiter that looks ahead: audio waits in a delay line while a detector, fed by
 * the signal and a quadrature filter, works out how much gain is demanded. The output is divided
 * by that demand once it exceeds 1. Parameters set targets towards which the gains and the mix
 * glide, and reset jumps them there and clears all state, so tests that need exact values call it
 * after setting parameters. A test normally makes a new core per case, since delay line, detector
 * and glides carry over between calls of process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "source/fx/CLimiterCore.h"
#include "support/TestSupport.h"

namespace {

struct Pair {
    std::vector<float> left;
    std::vector<float> right;
};

// Runs the core over copies of the signals in blocks of the given size.
Pair run(CLimiterCore& core, const std::vector<float>& left, const std::vector<float>& right, int32_t block)
{
    // The core works in place, so it is given copies and the caller keeps the input for
    // comparison.
    Pair out{left, right};
    for (size_t at = 0; at < out.left.size(); at += size_t(block)) {
        // The last block may be shorter: 128 frames in blocks of 7 end with one of 2.
        const int32_t frames = int32_t(std::min(out.left.size() - at, size_t(block)));
        float* pair[2] = {out.left.data() + at, out.right.data() + at};
        core.process(pair, frames);
    }
    return out;
}

// Feeds the same signal to both channels.
Pair run(CLimiterCore& core, const std::vector<float>& mono, int32_t block = 64) { return run(core, mono, mono, block); }

// The signal shifted later by delay frames, zeros in front.
std::vector<float> delayed(const std::vector<float>& signal, size_t delay)
{
    std::vector<float> out(signal.size(), 0.0f);
    // A delay as long as the signal or longer leaves only zeros. With a delay of 110 the first
    // input sample lands at index 110.
    for (size_t i = delay; i < signal.size(); ++i)
        out[i] = signal[i - delay];
    return out;
}

// Mirrored taps cancel in pairs, so the 48 coefficients add up to zero and a constant input yields
// nothing, as the 0 Hz case of the filter test also shows.
TEST(CLimiterCore, TheCoefficientsAreAntisymmetric)
{
    EXPECT_EQ(CLimiterCore::coefficient(0), -3.32746022e-05f);
    EXPECT_EQ(CLimiterCore::coefficient(23), -0.158560991f);
    EXPECT_EQ(CLimiterCore::coefficient(24), 0.158560991f);
    EXPECT_EQ(CLimiterCore::coefficient(47), 3.32746022e-05f);
    for (int32_t k = 0; k < CLimiterCore::kNumTaps; ++k)
        EXPECT_EQ(CLimiterCore::coefficient(47 - k), -CLimiterCore::coefficient(k)) << k;
}

TEST(CLimiterCore, AnImpulseOverTheThresholdComesOutAtTheCeiling)
{
    // Splitting the same 128 frames differently must not change the result, which it would if any
    // state moved per block instead of per frame.
    for (int32_t block : {1, 7, 64, 128}) {
        SCOPED_TRACE(block);
        CLimiterCore core;
        std::vector<float> signal(128, 0.0f);
        signal[0] = 2.0f;
        const Pair out = run(core, signal, signal, block);
        // The impulse of 2 leaves the line after 110 frames, when the demand is 2, and 2 / 2 gives
        // exactly the ceiling of 1.
        EXPECT_EQ(out.left[110], 1.0f);
        EXPECT_EQ(out.right[110], 1.0f);
        for (size_t i = 0; i < out.left.size(); ++i) {
            if (i != 110) {
                EXPECT_EQ(out.left[i], 0.0f) << i;
            }
        }
        // The hold lasts to frame 110; 17 frames of decay and release have passed since.
        EXPECT_NEAR(core.gainReduction, 0.5f, 1e-3f);
        EXPECT_GT(core.gainReduction, 0.5f);
    }
}

TEST(CLimiterCore, TheGainDemandRampsInHoldsAndReleases)
{
    CLimiterCore core;
    float pair0[1] = {2.0f};
    float pair1[1] = {2.0f};
    float* pair[2] = {pair0, pair1};
    // One single frame, so that the first step of the ramp can be seen before the rest is run.
    core.process(pair, 1);
    // The envelope climbs by 2/55 per frame.
    EXPECT_NEAR(core.getGainDemand(), 2.0f / 55.0f, 1e-6f);
    // With this the climb has had 55 frames, half the lookahead of 110, and 55 steps of 2/55 reach
    // 2 up to rounding. The next frame sets the demand to the peak exactly.
    run(core, std::vector<float>(54, 0.0f));
    EXPECT_NEAR(core.getGainDemand(), 2.0f, 1e-5f);
    run(core, std::vector<float>(1, 0.0f));
    EXPECT_EQ(core.getGainDemand(), 2.0f);
    // Held until frame 110, then the peak halves every 15 ms while the demand falls with the
    // 100 ms release: after 100 ms it is a little above half, the decaying peak still feeding it.
    run(core, std::vector<float>(55, 0.0f));
    EXPECT_EQ(core.getGainDemand(), 2.0f);
    run(core, std::vector<float>(4410, 0.0f));
    EXPECT_GT(core.getGainDemand(), 1.0f);
    EXPECT_LT(core.getGainDemand(), 1.25f);
    // Above a demand of 1 the reduction is its reciprocal. At the end of this test the demand is
    // under 0.01 and the reduction stays at 1, so quiet signals are never amplified.
    EXPECT_FLOAT_EQ(core.gainReduction, 1.0f / core.getGainDemand());
    run(core, std::vector<float>(44100, 0.0f));
    EXPECT_LT(core.getGainDemand(), 0.01f);
    EXPECT_EQ(core.gainReduction, 1.0f);
}

TEST(CLimiterCore, ASignalUnderTheThresholdOnlyComesLater)
{
    const std::vector<float> left = testsupport::sine(3000.0, 44100.0, 2048, 0.9f);
    // Noise peaks rise in the quadrature branch: this stays under 1 there too.
    const std::vector<float> right = testsupport::noise(2048, 5, 0.4f);
    for (int32_t block : {1, 33, 64}) {
        SCOPED_TRACE(block);
        CLimiterCore core;
        // Compared bit for bit: with a gain of exactly 1 the limiter may do nothing but delay.
        const Pair out = run(core, left, right, block);
        EXPECT_EQ(out.left, delayed(left, 110));
        EXPECT_EQ(out.right, delayed(right, 110));
        EXPECT_EQ(core.gainReduction, 1.0f);
    }
}

TEST(CLimiterCore, MixZeroAfterAResetIsTheDelayedInput)
{
    CLimiterCore core;
    core.setParameter(CLimiterCore::kMix, 0.0f);
    core.setParameter(CLimiterCore::kThreshold, 0.1f);
    core.setParameter(CLimiterCore::kOutputGain, 3.0f);
    // Jumps the mix to 0. Without it the mix would glide from 1 and the first part of the output
    // would still be limited.
    core.reset();
    EXPECT_EQ(core.getMix(), 0.0f);
    EXPECT_EQ(core.getOutputGain(), 3.0f);
    const std::vector<float> signal = testsupport::noise(1024, 9, 1.5f);
    const Pair out = run(core, signal);
    // The dry path ignores threshold, output gain and clip: samples up to 1.5 come through
    // unchanged although the output gain is 3.
    EXPECT_EQ(out.left, delayed(signal, 110));
    // The detector keeps working while only the dry signal is heard; a reduction below 0.2 means
    // the demand has passed 5.
    EXPECT_LT(core.gainReduction, 0.2f);
}

TEST(CLimiterCore, ALoudSineStaysUnderTheCeiling)
{
    // The ceiling is the threshold; make-up divides by the threshold and the output gain
    // multiplies last. For the third case that is 0.5 / 0.5 * 0.5 = 0.5. A threshold of 0 cannot
    // serve as a divisor, so the factor stays 1 and so does the ceiling.
    struct Case {
        const char* name;
        float threshold;
        bool makeUp;
        float outputGain;
        float ceiling;
    };
    const Case cases[] = {
        {"threshold 0.5", 0.5f, false, 1.0f, 0.5f},
        {"threshold 0.5, make-up", 0.5f, true, 1.0f, 1.0f},
        {"threshold 0.5, make-up, output 0.5", 0.5f, true, 0.5f, 0.5f},
        {"threshold 0 keeps the factor 1", 0.0f, false, 1.0f, 1.0f},
    };
    const std::vector<float> signal = testsupport::sine(440.0, 44100.0, 8192, 3.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLimiterCore core;
        core.setParameter(CLimiterCore::kThreshold, c.threshold);
        core.setParameter(CLimiterCore::kMakeUp, c.makeUp ? 1.0f : 0.0f);
        core.setParameter(CLimiterCore::kOutputGain, c.outputGain);
        core.reset();
        const Pair out = run(core, signal);
        // The first 2048 frames hold the delay and the first ramp and are left out.
        const std::vector<float> settled(out.left.begin() + 2048, out.left.end());
        // A held peak decaying after its hold lets a sample through a fraction of a per mille
        // over the ceiling; only the clip at 1 is exact.
        EXPECT_LE(testsupport::peak(settled), c.ceiling * (1.0f + 1e-3f));
        // The lower bound catches a limiter that turns the signal down further than the threshold
        // asks.
        EXPECT_GT(testsupport::peak(settled), c.ceiling * 0.9f);
        // The gain moves smoothly: no step bigger than the sine's own steepest one.
        EXPECT_LT(testsupport::largestJump(settled), 2.0f * float(M_PI) * 440.0f / 44100.0f * c.ceiling * 1.5f);
    }
}

TEST(CLimiterCore, ReleaseZeroNeverReleases)
{
    CLimiterCore core;
    core.setParameter(CLimiterCore::kRelease, 0.0f);
    // A coefficient of 1 leaves the demand as it is in each frame, so after 8192 frames the single
    // peak of 4 still holds the gain at 1/4.
    EXPECT_EQ(core.getReleaseCoefficient(), 1.0f);
    std::vector<float> signal(8192, 0.0f);
    signal[0] = 4.0f;
    run(core, signal);
    EXPECT_NEAR(core.getGainDemand(), 4.0f, 1e-5f);
    EXPECT_NEAR(core.gainReduction, 0.25f, 1e-6f);
}

TEST(CLimiterCore, TheCoefficientsFollowTheRateAtTheNextParameter)
{
    CLimiterCore core;
    // Both coefficients are half-lives: multiplied once per frame they halve a value in 4410
    // frames, 100 ms at 44.1 kHz, or in 661.5 frames, 15 ms.
    EXPECT_FLOAT_EQ(core.getReleaseCoefficient(), float(std::exp(-std::log(2.0) / 4410.0)));
    EXPECT_FLOAT_EQ(core.getPeakDecay(), float(std::exp(-std::log(2.0) / 661.5)));
    // The rate is a plain field, and writing it recomputes nothing. The old coefficients stay in
    // force until a parameter is set, after which the frame counts double with the rate.
    core.sampleRate = 88200.0f;
    EXPECT_FLOAT_EQ(core.getPeakDecay(), float(std::exp(-std::log(2.0) / 661.5)));
    // Any kind recomputes them, one that stores nothing too.
    core.setParameter(17, 123.0f);
    EXPECT_FLOAT_EQ(core.getReleaseCoefficient(), float(std::exp(-std::log(2.0) / 8820.0)));
    EXPECT_FLOAT_EQ(core.getPeakDecay(), float(std::exp(-std::log(2.0) / 1323.0)));
}

TEST(CLimiterCore, TheLookaheadSetsDelayAndRamp)
{
    struct Case {
        int32_t lookahead;
        int64_t delay;
    };
    // The delay stops at 440 frames while the lookahead and the ramp length keep the value asked
    // for, so the last case has a delay of 440 and a ramp length of 500.
    for (const Case& c : {Case{1, 1}, Case{110, 110}, Case{440, 440}, Case{500, 440}}) {
        SCOPED_TRACE(c.lookahead);
        CLimiterCore core;
        core.setLookahead(c.lookahead);
        EXPECT_EQ(core.lookahead, c.lookahead);
        EXPECT_EQ(core.getDelayLength(), c.delay);
        EXPECT_EQ(core.getRampLength(), c.lookahead);
        const std::vector<float> signal = testsupport::noise(2048, 21, 0.5f);
        EXPECT_EQ(run(core, signal).left, delayed(signal, size_t(c.delay)));
    }
    // With 500 the envelope reaches a new peak in 250 frames, later than the 440-frame line
    // lets it out: the impulse still comes out at the ceiling.
    CLimiterCore core;
    core.setLookahead(500);
    std::vector<float> signal(512, 0.0f);
    signal[0] = 2.0f;
    float first[1] = {2.0f};
    float second[1] = {2.0f};
    float* pair[2] = {first, second};
    core.process(pair, 1);
    // The climb takes half the ramp length, so with 500 each of its steps is 2/250 = 0.008.
    EXPECT_NEAR(core.getGainDemand(), 2.0f / 250.0f, 1e-7f);
    // A second core is needed because the first has already taken in one sample.
    CLimiterCore fresh;
    fresh.setLookahead(500);
    const Pair out = run(fresh, signal);
    EXPECT_EQ(out.left[440], 1.0f);
}

TEST(CLimiterCore, ALookaheadOfZeroStaysInsideTheLine)
{
    CLimiterCore core;
    core.setLookahead(0);
    EXPECT_EQ(core.getDelayLength(), 0);
    const std::vector<float> signal = testsupport::noise(4096, 2, 0.5f);
    const Pair out = run(core, signal);
    // A ramp over zero frames must not bring infinities into the gain.
    EXPECT_TRUE(testsupport::allFinite(out.left));
    // With a delay length of 0 the signal does not come out at once but after one whole turn of
    // the line, so each frame is still read before it is overwritten.
    EXPECT_EQ(out.left, delayed(signal, CLimiterCore::kLineFrames));
}

TEST(CLimiterCore, AnEmptyBlockOnlyRecomputesTheGainReduction)
{
    CLimiterCore core;
    std::vector<float> signal(100, 0.0f);
    signal[0] = 2.0f;
    run(core, signal);
    const float demand = core.getGainDemand();
    const float reduction = core.gainReduction;
    // Overwritten by hand, so that the check below proves the empty call wrote the value again
    // from the unchanged demand.
    core.gainReduction = 0.0f;
    float left[1] = {0.25f};
    float right[1] = {0.5f};
    float* pair[2] = {left, right};
    core.process(pair, 0);
    EXPECT_EQ(core.gainReduction, reduction);
    EXPECT_EQ(core.getGainDemand(), demand);
    EXPECT_EQ(left[0], 0.25f);
    EXPECT_EQ(right[0], 0.5f);
    // The line was not advanced: the impulse still arrives at frame 110.
    const Pair rest = run(core, std::vector<float>(20, 0.0f));
    // 100 frames have run before, so index 10 of this run is frame 110 of the whole.
    EXPECT_EQ(rest.left[10], 1.0f);
}

TEST(CLimiterCore, ResetClearsTheStateAndJumpsTheGlides)
{
    CLimiterCore core;
    core.setParameter(CLimiterCore::kInputGain, 2.0f);
    core.setParameter(CLimiterCore::kOutputGain, 0.5f);
    core.setParameter(CLimiterCore::kMix, 0.25f);
    // Setting a parameter moves only its target; the getter reports the running value, which is
    // still 1.
    EXPECT_EQ(core.getInputGain(), 1.0f);
    // Before the reset the glides move 0.5 % of the way per frame.
    run(core, std::vector<float>(1, 0.0f));
    // One frame covers 0.005 of the distance: 1 + 0.005 * (2 - 1) = 1.005 for the input gain, and
    // 1 - 0.005 * 0.75 = 0.99625 for the mix.
    EXPECT_NEAR(core.getInputGain(), 1.005f, 1e-6f);
    EXPECT_NEAR(core.getMix(), 1.0f - 0.00375f, 1e-6f);
    // Loads the line and the detector, so that the reset has something to clear.
    run(core, testsupport::noise(300, 4, 2.0f));
    core.reset();
    EXPECT_EQ(core.getInputGain(), 2.0f);
    EXPECT_EQ(core.getOutputGain(), 0.5f);
    EXPECT_EQ(core.getMix(), 0.25f);
    EXPECT_EQ(core.gainReduction, 1.0f);
    EXPECT_EQ(core.getGainDemand(), 0.0f);
    // 200 frames are longer than the delay of 110, so a sample left in the line would have to come
    // out here.
    EXPECT_TRUE(testsupport::isSilent(run(core, std::vector<float>(200, 0.0f)).left, 0.0f));
}

TEST(CLimiterCore, TheQuadratureFilterHasItsBand)
{
    // The gains are those of the filter alone: near 1 from 2 to 8 kHz, falling off on both sides
    // and gone at 0 Hz.
    struct Case {
        double frequency;
        double gain;
        double tolerance;
    };
    const Case cases[] = {{500.0, 0.47, 0.03},  {1000.0, 0.81, 0.02}, {2000.0, 1.0, 0.05}, {4000.0, 1.0, 0.05},
                          {8000.0, 1.0, 0.05},  {10000.0, 0.57, 0.03}, {15000.0, 0.0, 0.05}, {0.0, 0.0, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        float ring[CLimiterCore::kNumTaps] = {};
        int32_t position = 0;
        double peak = 0.0;
        // The first 96 frames, two lengths of the ring, let the filter settle and are not
        // measured. The peak is then taken over 4410 frames, 100 ms.
        for (int32_t i = 0; i < 4410 + 96; ++i) {
            const float x = float(std::cos(2.0 * M_PI * c.frequency * i / 44100.0));
            const float y = CLimiterCore::ringStep(ring, &position, CLimiterCore::kNumTaps, x);
            if (i >= 96)
                peak = std::max(peak, double(std::fabs(y)));
        }
        EXPECT_NEAR(peak, c.gain, c.tolerance);
    }
}

TEST(CLimiterCore, TheDetectorStepsMatchTheProcessedDetector)
{
    // The same impulse runs through three cores: one in full, one through the detector step alone
    // and one through the quadrature step alone, so that no step disturbs the state of another.
    CLimiterCore processed;
    CLimiterCore stepped;
    CLimiterCore quadrature;
    // While the envelope climbs to a new peak the demand follows it at once.
    for (int32_t i = 0; i < CLimiterCore::kNumTaps; ++i) {
        const float x = i == 0 ? 2.0f : 0.0f;
        float left[1] = {x};
        float right[1] = {0.0f};
        float* pair[2] = {left, right};
        processed.process(pair, 1);
        EXPECT_EQ(stepped.detectorStep(x, 0.0f), processed.getGainDemand()) << i;
        // The factor 2 is the height of the impulse, not a gain of the filter. The impulse goes in
        // on the right here and on the left above, which covers both channels, and the step
        // returns a magnitude.
        EXPECT_EQ(quadrature.quadratureStep(0.0f, x), std::fabs(2.0f * CLimiterCore::coefficient(i))) << i;
    }
    // A single ring of fewer taps uses the first coefficients and wraps at its own length.
    float ring[3] = {};
    int32_t position = 0;
    EXPECT_EQ(CLimiterCore::ringStep(ring, &position, 3, 1.0f), CLimiterCore::coefficient(0));
    EXPECT_EQ(CLimiterCore::ringStep(ring, &position, 3, 0.0f), CLimiterCore::coefficient(1));
    EXPECT_EQ(CLimiterCore::ringStep(ring, &position, 3, 0.0f), CLimiterCore::coefficient(2));
    EXPECT_EQ(CLimiterCore::ringStep(ring, &position, 3, 0.0f), CLimiterCore::coefficient(0));
    // Four steps in a ring of three leave the position at 4 - 3 = 1.
    EXPECT_EQ(position, 1);
    // Zero taps, or 49 when there are only 48 coefficients, give 0 instead of reading outside the
    // table.
    EXPECT_EQ(CLimiterCore::ringStep(ring, &position, 0, 1.0f), 0.0f);
    EXPECT_EQ(CLimiterCore::ringStep(ring, &position, 49, 1.0f), 0.0f);
}

}  // namespace
