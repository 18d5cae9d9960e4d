#include "source/fx/CSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "libfx/LibFXTestSupport.h"
#include "support/TestSupport.h"

namespace {

struct SplitRender {
    std::vector<float> low, high, sideLeft, sideRight, rebuiltLeft, rebuiltRight;
};

SplitRender split(CSplitter& splitter, const std::vector<float>& left, const std::vector<float>& right,
                  size_t block = 64)
{
    const size_t n = left.size();
    SplitRender out{std::vector<float>(n), std::vector<float>(n), std::vector<float>(n),
                    std::vector<float>(n), std::vector<float>(n), std::vector<float>(n)};
    for (size_t at = 0; at < n; at += block) {
        const int32_t frames = int32_t(std::min(block, n - at));
        const float* input[2] = {left.data() + at, right.data() + at};
        float* side[2] = {out.sideLeft.data() + at, out.sideRight.data() + at};
        float* rebuilt[2] = {out.rebuiltLeft.data() + at, out.rebuiltRight.data() + at};
        splitter.process(input, out.low.data() + at, out.high.data() + at, side, rebuilt, frames);
    }
    return out;
}

// The second-order all-pass with the poles of a Butterworth low-pass at fc, designed here by
// the bilinear transform with the cutoff prewarped, run in double precision.
std::vector<double> butterworthAllpass(const std::vector<float>& x, double fc, double rate)
{
    const double k = std::tan(M_PI * fc / rate);
    const double norm = 1.0 / (1.0 + std::sqrt(2.0) * k + k * k);
    const double a1 = 2.0 * (k * k - 1.0) * norm;
    const double a2 = (1.0 - std::sqrt(2.0) * k + k * k) * norm;
    std::vector<double> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        y[i] = a2 * x[i] + a1 * x1 + x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = y[i];
    }
    return y;
}

TEST(CSplitter, BandsAndSidesAddUpToTheAllPassedInput)
{
    struct Row {
        const char* name;
        uint32_t rightSeed;  // 0: the right channel is the left one
        double allpassTolerance;
    } const rows[] = {
        // The mid path runs in double precision: only the final float rounding remains.
        {"mono", 0, 1e-6},
        // The sides' single-precision recursion near the unit circle adds its rounding noise.
        {"stereo", 12, 2e-5},
    };
    for (const Row& row : rows) {
        for (size_t block : {size_t(1), size_t(64), size_t(173)}) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(block);
            CSplitter splitter;
            const std::vector<float> left = testsupport::noise(4096, 11, 0.5f);
            const std::vector<float> right = row.rightSeed ? testsupport::noise(4096, row.rightSeed, 0.5f) : left;
            const SplitRender out = split(splitter, left, right, block);
            const std::vector<double> refLeft = butterworthAllpass(left, 340.0, 44100.0);
            const std::vector<double> refRight = butterworthAllpass(right, 340.0, 44100.0);
            double worstSum = 0.0, worstAllpass = 0.0;
            for (size_t i = 0; i < left.size(); ++i) {
                const float mid = out.low[i] + out.high[i];
                worstSum = std::max({worstSum, std::fabs(double(out.sideLeft[i] + mid) - out.rebuiltLeft[i]),
                                     std::fabs(double(out.sideRight[i] + mid) - out.rebuiltRight[i])});
                worstAllpass = std::max({worstAllpass, std::fabs(out.rebuiltLeft[i] - refLeft[i]),
                                         std::fabs(out.rebuiltRight[i] - refRight[i])});
            }
            // The same float additions on both sides: at most an ulp of unit-level signals.
            EXPECT_LT(worstSum, 1e-6);
            EXPECT_LT(worstAllpass, row.allpassTolerance);
        }
    }
}

TEST(CSplitter, TheBandsCrossAtTheSplitFrequency)
{
    struct Row {
        double frequency;
        double lowDb;  // 1: at most -70 dB
        double highDb;
    } const rows[] = {
        // Each band of a fourth-order Linkwitz-Riley crossover is 6 dB down at the split.
        {340.0, -6.02, -6.02},
        {40.0, 0.0, 1.0},
        {5000.0, 1.0, 0.0},
    };
    auto check = [](double measured, double expected) {
        if (expected == 1.0)
            EXPECT_LT(measured, -70.0);
        else
            EXPECT_NEAR(measured, expected, 0.05);  // the window holds whole cycles
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frequency);
        CSplitter splitter;
        const std::vector<float> tone = testsupport::sine(row.frequency, 44100.0, 44100);
        const SplitRender out = split(splitter, tone, tone);
        const size_t settle = 22050, window = 22050;
        check(libfxtest::toDb(libfxtest::toneAmplitude(out.low, settle, window, row.frequency, 44100.0)), row.lowDb);
        check(libfxtest::toDb(libfxtest::toneAmplitude(out.high, settle, window, row.frequency, 44100.0)),
              row.highDb);
    }
}

TEST(CSplitter, MonoInputHasNoSidesAndEqualChannels)
{
    CSplitter splitter;
    const std::vector<float> mono = testsupport::noise(2048, 5);
    const SplitRender out = split(splitter, mono, mono);
    // Only the 1e-19 denormal guard runs through the side all-pass.
    EXPECT_LT(testsupport::peak(out.sideLeft), 1e-15f);
    EXPECT_LT(testsupport::peak(out.sideRight), 1e-15f);
    EXPECT_EQ(out.rebuiltLeft, out.rebuiltRight);
    EXPECT_GT(testsupport::rms(out.rebuiltLeft), 0.1);
}

// The current split frequency after every block of a glide from 340 to 1000 Hz.
std::vector<float> glideTrace(size_t block, size_t frames)
{
    CSplitter splitter;
    splitter.setTargetSplitFrequency(1000.0f);
    const std::vector<float> silence(block, 0.0f);
    std::vector<float> scratch(6 * block);
    std::vector<float> trace;
    for (size_t frame = 0; frame < frames; frame += block) {
        const float* input[2] = {silence.data(), silence.data()};
        float* side[2] = {&scratch[0], &scratch[block]};
        float* rebuilt[2] = {&scratch[2 * block], &scratch[3 * block]};
        splitter.process(input, &scratch[4 * block], &scratch[5 * block], side, rebuilt, int32_t(block));
        trace.push_back(splitter.getCurrentSplitFrequency());
    }
    return trace;
}

TEST(CSplitter, SplitFrequencyHalvesItsDistanceEveryPeriod)
{
    // 660 Hz halved ten times is below 1 Hz: 670, 835, 917.5, ..., 999.36.
    std::vector<float> steps = {340.0f};
    while (std::fabs(1000.0f - steps.back()) > 1.0f)
        steps.push_back(steps.back() + (1000.0f - steps.back()) * 0.5f);
    ASSERT_EQ(steps.size(), 11u);

    const std::vector<float> perFrame = glideTrace(1, 3000);
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        // One step every 129 frames: the value holds from frame 129 k up to frame 129 (k + 1) - 1.
        const size_t first = 129 * k;
        const size_t last = k + 1 < steps.size() ? 129 * (k + 1) - 1 : perFrame.size();
        for (size_t frame = std::max<size_t>(first, 1); frame <= last; frame += 64)
            EXPECT_NEAR(perFrame[frame - 1], steps[k], 1e-3);
        if (k > 0) {
            EXPECT_NEAR(perFrame[first - 2], steps[k - 1], 1e-3);
        }
    }

    // Host-sized blocks take the same steps, each in the block that holds its frame.
    const std::vector<float> perBlock = glideTrace(64, 3008);
    std::vector<float> distinct = {340.0f};
    for (float value : perBlock)
        if (value != distinct.back())
            distinct.push_back(value);
    ASSERT_EQ(distinct.size(), steps.size());
    for (size_t k = 0; k < steps.size(); ++k)
        EXPECT_NEAR(distinct[k], steps[k], 1e-3);
}

TEST(CSplitter, SampleRateScalesTheRedesignPeriod)
{
    CSplitter splitter;
    EXPECT_EQ(splitter.getRedesignPeriod(), 128);
    splitter.setSampleRate(48000.0f);
    EXPECT_EQ(splitter.getRedesignPeriod(), 139);
    splitter.setSampleRate(22050.0f);
    EXPECT_EQ(splitter.getRedesignPeriod(), 64);
    // The design follows the rate: the bands still cross 6 dB down at the split.
    splitter.setSampleRate(48000.0f);
    const std::vector<float> tone = testsupport::sine(340.0, 48000.0, 48000);
    const SplitRender out = split(splitter, tone, tone);
    EXPECT_NEAR(libfxtest::toDb(libfxtest::toneAmplitude(out.low, 24000, 24000, 340.0, 48000.0)), -6.02, 0.05);
}

TEST(CSplitter, ResetJumpsToTheTargetAndTheDesignKeepsBelowNyquist)
{
    CSplitter splitter;
    splitter.setTargetSplitFrequency(1000.0f);
    splitter.reset();
    EXPECT_EQ(splitter.getCurrentSplitFrequency(), 1000.0f);
    splitter.setTargetSplitFrequency(40000.0f);
    splitter.reset();
    EXPECT_FLOAT_EQ(splitter.getCurrentSplitFrequency(), 0.99f * 22050.0f);
    splitter.setTargetSplitFrequency(0.0f);
    splitter.reset();
    EXPECT_EQ(splitter.getCurrentSplitFrequency(), 5.0f);
    const std::vector<float> noise = testsupport::noise(1024, 3);
    const SplitRender out = split(splitter, noise, noise);
    EXPECT_TRUE(testsupport::allFinite(out.rebuiltLeft));
    EXPECT_TRUE(testsupport::allFinite(out.low));
}

}  // namespace
