#include "source/engine/wavetable/TableWaveTransforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "support/TestSupport.h"

using namespace TableWave;

namespace {

constexpr double kTwoPi = 6.283185307179586;

std::vector<float> sineCycle(int length, int cycles = 1)
{
    std::vector<float> wave(length);
    for (int i = 0; i < length; ++i)
        wave[i] = static_cast<float>(std::sin(kTwoPi * cycles * i / length));
    return wave;
}

std::vector<float> run(void (*stage)(const float*, float, int32_t, float*), const std::vector<float>& in, float amount,
                       int32_t mode)
{
    std::vector<float> out(kWaveLength);
    stage(in.data(), amount, mode, out.data());
    return out;
}

int risingZeroCrossings(const std::vector<float>& wave)
{
    int count = 0;
    for (size_t i = 1; i < wave.size(); ++i)
        if (wave[i - 1] < 0.0f && wave[i] >= 0.0f)
            ++count;
    return count;
}

}  // namespace

TEST(TableWaveTransforms, XCiteZeroKeepsTheWaveAndResamplesShorterOnes)
{
    const std::vector<float> full = sineCycle(kWaveLength);
    std::vector<float> out(kWaveLength);
    applyXCiteBend(full.data(), kWaveLength, 0.0f, kXCiteSide, out.data());
    EXPECT_EQ(out, full);

    const std::vector<float> half = sineCycle(1024);
    applyXCiteBend(half.data(), 1024, 0.0f, kXCiteSide, out.data());
    for (int n = 0; n < kWaveLength; n += 2)
        ASSERT_EQ(out[n], half[n / 2]) << n;
    // Odd samples lie halfway between their neighbours.
    EXPECT_NEAR(out[1], 0.5f * (half[0] + half[1]), 1e-6f);
}

TEST(TableWaveTransforms, BendCurvesKeepTheirEndsAndMirrorAroundTheMiddle)
{
    for (float f : {-20.0f, -3.0f, 0.0f, 5.0f, 20.0f}) {
        SCOPED_TRACE(f);
        EXPECT_FLOAT_EQ(bendCurve(0.0f, f), 0.0f);
        EXPECT_FLOAT_EQ(bendCurve(1.0f, f), 1.0f);
        EXPECT_FLOAT_EQ(bendCurveMirrored(0.5f, f), 0.5f);
        EXPECT_NEAR(bendCurveMirrored(0.25f, f), 0.5f * bendCurve(0.5f, f), 1e-6f);
    }
    EXPECT_FLOAT_EQ(bendCurve(0.3f, 0.0f), 0.3f);
    // A positive bend lingers at the start of the cycle, a negative one rushes through it:
    // 1 - 6 x 0.75 / 4.75 and 6 x 0.25 / 2.25.
    EXPECT_NEAR(bendCurve(0.25f, 5.0f), 1.0f - 4.5f / 4.75f, 1e-6f);
    EXPECT_NEAR(bendCurve(0.25f, -5.0f), 1.5f / 2.25f, 1e-6f);
}

TEST(TableWaveTransforms, XCiteBendReadsStayInsideTheWave)
{
    const std::vector<float> wave = testsupport::noise(kWaveLength, 3u);
    std::vector<float> out(kWaveLength);
    for (float x : {-1.0f, -0.4f, 0.7f, 1.0f})
        for (int32_t mode : {kXCiteSide, kXCiteMid}) {
            applyXCiteBend(wave.data(), kWaveLength, x, mode, out.data());
            EXPECT_TRUE(testsupport::allFinite(out));
            EXPECT_LE(testsupport::peak(out), testsupport::peak(wave) + 1e-6f);
        }
}

TEST(TableWaveTransforms, FormantCases)
{
    const std::vector<float> wave = sineCycle(kWaveLength);
    EXPECT_FALSE(formantActive(0.005f));
    EXPECT_TRUE(formantActive(-0.01f));

    const std::vector<float> fade = run(applyFormant, wave, -0.5f, kFormantFade);
    EXPECT_EQ(fade.back(), 0.0f);
    EXPECT_NE(fade[1000], 0.0f);

    // Compressed by h = 3.5: about 585 samples are written, the rest stays 0 when cut.
    const std::vector<float> cut = run(applyFormant, wave, 0.5f, kFormantCut);
    EXPECT_NE(cut[584], 0.0f);
    EXPECT_TRUE(std::all_of(cut.begin() + 586, cut.end(), [](float v) { return v == 0.0f; }));
    EXPECT_NEAR(cut[1], wave[3] + 0.5 * (wave[4] - wave[3]), 1e-6);

    for (float d : {0.5f, -0.5f}) {
        SCOPED_TRACE(d);
        const std::vector<float> xfade = run(applyFormant, wave, d, kFormantXFade);
        EXPECT_FLOAT_EQ(xfade.front(), xfade.back());
    }
    // X-FADE2 with a stretch fades the end into the input's end, closing the cycle.
    const std::vector<float> xfade2 = run(applyFormant, wave, -0.5f, kFormantXFade2);
    EXPECT_NEAR(xfade2.back(), wave.back(), 1e-7f);
}

TEST(TableWaveTransforms, SyncCases)
{
    const std::vector<float> wave = sineCycle(kWaveLength);
    EXPECT_FALSE(syncActive(0.0004f));
    EXPECT_TRUE(syncActive(0.0005f));

    // Sync 1 plays the cycle 32 times; the pure hard-sync form replaces the input fully there.
    const std::vector<float> pure = run(applySync, wave, 1.0f, kSyncPure);
    EXPECT_EQ(risingZeroCrossings(pure), 31);
    EXPECT_NEAR(pure[64], 0.0f, 1e-5f);
    EXPECT_NEAR(pure[16], 1.0f, 1e-5f);

    // The windowed form fades the synced cycles in and out.
    const std::vector<float> windowed = run(applySync, wave, 1.0f, kSyncWindowedPure);
    EXPECT_NEAR(windowed[0], 0.0f, 1e-6f);
    EXPECT_LT(std::fabs(windowed[2047]), 1e-3f);
    EXPECT_NEAR(windowed[1024 + 16], 1.2f * syncWindow()[1040], 1e-4f);

    // The add forms keep the input under the synced wave.
    const std::vector<float> added = run(applySync, wave, 1.0f, kSyncAdd);
    for (int n : {16, 500, 1999})
        EXPECT_NEAR(added[n], pure[n] + wave[n], 1e-5f) << n;

    // A small amount blends: f = 20 x 0.01 = 0.2 of the synced wave.
    const std::vector<float> blend = run(applySync, wave, 0.01f, kSyncPure);
    std::vector<float> synced(kWaveLength);
    double p = 0.0;
    for (int n = 0; n < kWaveLength; ++n) {
        synced[n] = float(readLinearWrap(wave.data(), kWaveLength, p));
        p = std::fmod(p + (31.0f * 0.01f + 1.0f), 2048.0);
    }
    for (int n : {10, 700, 2047})
        EXPECT_NEAR(blend[n], 0.8f * wave[n] + 0.2f * synced[n], 1e-5f) << n;
}

TEST(TableWaveTransforms, BitCrushCases)
{
    const std::vector<float> wave = sineCycle(kWaveLength);
    EXPECT_FALSE(bitCrushActive(1.0f, kCrushBoth));
    EXPECT_FALSE(bitCrushActive(0.0f, kCrushRate));
    EXPECT_TRUE(bitCrushActive(0.999f, kCrushBits));

    const std::vector<float> crushed =
        run([](const float* in, float e, int32_t, float* out) { applyBitCrush(in, e, out); }, wave, 0.0f, 0);
    std::set<float> levels(crushed.begin(), crushed.end());
    EXPECT_EQ(levels, (std::set<float>{-0.56234133f, 0.0f, 0.56234133f}));

    // e = 0.75: 8.3125 steps, a quarter of the dry signal left.
    const float e = 0.75f;
    const std::vector<float> partial =
        run([](const float* in, float a, int32_t, float* out) { applyBitCrush(in, a, out); }, wave, e, 0);
    const float steps = 13.0f * e * e + 1.0f;
    const float scale = (1.0f + 0.25f * (0.56234133f - 1.0f)) / steps;
    for (int n : {1, 300, 1500}) {
        const float x = wave[n];
        const float q = std::clamp(x > 0.0f ? std::ceil(steps * x) : std::floor(steps * x), -steps, steps);
        EXPECT_NEAR(partial[n], 0.5f * x + 0.5f * q * scale, 1e-6f) << n;
    }
}

TEST(TableWaveTransforms, RateCrushHoldsSamples)
{
    EXPECT_FALSE(rateCrushActive(0.999f, kCrushRate));
    EXPECT_TRUE(rateCrushActive(0.998f, kCrushBoth));
    EXPECT_FALSE(rateCrushActive(0.5f, kCrushBits));

    const std::vector<float> wave = testsupport::noise(kWaveLength, 11u);
    std::vector<float> out(kWaveLength);
    // A rate just below 1 holds a sample for two steps now and then.
    applyRateCrush(wave.data(), kWaveLength, 0.99f, out.data());
    int held = 0;
    for (int n = 1; n < kWaveLength; ++n)
        if (out[n] == out[n - 1])
            ++held;
    EXPECT_GT(held, 10);
    EXPECT_LT(held, 40);
    EXPECT_EQ(out[0], wave[0]);

    // A rate of 0.25 holds every fourth sample.
    applyRateCrush(wave.data(), kWaveLength, 0.25f, out.data());
    EXPECT_EQ(out[2], wave[0]);
    EXPECT_EQ(out[3], wave[3]);
    EXPECT_EQ(out[6], wave[3]);
    EXPECT_EQ(out[7], wave[7]);
}

TEST(TableWaveTransforms, WrappingReadNeverPassesTheEnd)
{
    const std::vector<float> wave = sineCycle(16);
    EXPECT_NEAR(readLinearWrap(wave.data(), 16, 15.5), 0.5 * wave[15], 1e-7);
    // A position rounded up to the length reads the first sample.
    EXPECT_EQ(readLinearWrap(wave.data(), 16, 16.0), wave[0]);
}

TEST(TableWaveTransforms, CycleReadAtAPhaseJustBelowOneReadsTheFirstSample)
{
    std::vector<float> wave = sineCycle(kWaveLength);
    wave[0] = 0.75f;
    // 2048 x float(0.99999999) is 2048: the read wraps instead of reading past the cycle.
    EXPECT_EQ(readCycleAtPhase(wave.data(), 0.99999999), 0.75f);
    EXPECT_NEAR(readCycleAtPhase(wave.data(), 0.25 + 0.5 / 2048.0), 0.5f * (wave[512] + wave[513]), 1e-6f);
    EXPECT_EQ(readCycleAtPhase(wave.data(), 2047.0 / 2048.0), wave[2047]);
}
