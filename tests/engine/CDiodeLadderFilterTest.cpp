#include "source/engine/filters/CDiodeLadderFilter.h"

#include <gtest/gtest.h>

#include "FilterModelTestSupport.h"

using namespace filtermodeltest;

TEST(CDiodeLadderFilter, WithoutDriveTheLadderIsLinear)
{
    for (float drive : {0.0f, 1e-4f}) {
        SCOPED_TRACE(drive);
        CDiodeLadderFilter a;
        CDiodeLadderFilter b;
        program(a, 2000.0f, 4.0f, 3, drive);
        program(b, 2000.0f, 4.0f, 3, drive);
        const std::vector<float> input = testsupport::noise(2048, 9, 0.5f);
        std::vector<float> doubled(input);
        for (float& x : doubled)
            x *= 2.0f;
        const std::vector<float> out = render(a, input);
        const std::vector<float> outDoubled = render(b, doubled);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(outDoubled[i], 2.0f * out[i], 1e-5f) << i;
    }
}

TEST(CDiodeLadderFilter, IsAFourPoleLowPass)
{
    CDiodeLadderFilter filter;
    program(filter, 1000.0f, 1.0f, 3);
    const double pass = sineGain(filter, 50.0);
    const double oneOctave = sineGain(filter, 4000.0);
    const double twoOctaves = sineGain(filter, 8000.0);
    // Far above the corner each octave loses close to 24 dB (less near Nyquist's warping).
    EXPECT_GT(toDecibels(oneOctave / twoOctaves), 20.0);
    EXPECT_LT(toDecibels(oneOctave / pass), -30.0);
}

TEST(CDiodeLadderFilter, ResonanceRaisesTheCorner)
{
    CDiodeLadderFilter flat;
    CDiodeLadderFilter resonant;
    program(flat, 1000.0f, 1.0f, 3);
    program(resonant, 1000.0f, 6.0f, 3);
    // The resonant peak sits near the corner; both compared there.
    double best = 0.0;
    for (double hz = 600.0; hz <= 2000.0; hz *= 1.05)
        best = std::max(best, sineGain(resonant, hz) / sineGain(flat, hz));
    EXPECT_GT(toDecibels(best), 6.0);
}

TEST(CDiodeLadderFilter, FullDriveAndResonanceCompensateBy22Decibels)
{
    // Resonance 10 makes the ladder ring; drive 1 gives the saturation a gain of 21, so the
    // curve runs at its limit and the output's peak is the compensation itself.
    CDiodeLadderFilter filter;
    program(filter, 500.0f, 10.0f, 3, 1.0f);
    const std::vector<float> out = render(filter, testsupport::sine(200.0, kRate, 8192, 4.0f));
    const double compensation = std::pow(10.0, -22.0 / 20.0);
    const float top = testsupport::peak(std::vector<float>(out.begin() + 4096, out.end()));
    EXPECT_LE(top, compensation * 1.0001);
    EXPECT_NEAR(toDecibels(top), -22.0, 0.05);
}

TEST(CDiodeLadderFilter, TracksKeysSixSemitonesHigher)
{
    CDiodeLadderFilter filter;
    EXPECT_FLOAT_EQ(filter.getKeyTrackOffset(), 6.0f);
}
