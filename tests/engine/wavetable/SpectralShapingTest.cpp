/*
 * Checks the gain curves that shape a spectrum and the band-limited wave read from one. Filter and
 * variation curves are built one gain per bin, and composeGains then joins them with the editable
 * curve, applying sweep and flip. Expected values are worked out by hand or follow from neutral
 * settings, where all gains must be exactly 1. The wave test goes the other way round: it turns a
 * known spectrum into a wave and transforms it back to see which harmonics survived.
 */
#include "source/engine/wavetable/SpectralShaping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "source/engine/wavetable/CRealFFT.h"

using namespace Spectral;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// One sine period moved into 0..1: entry 0 is 0.5, entry 8192 is 1 and entry 24576 is 0. The
// variation curve relies on this range to stay between 1 - strength and 1.
std::vector<float> unipolarSine()
{
    std::vector<float> table(32768);
    for (int i = 0; i < 32768; ++i) {
        const float x = static_cast<float>(i) * (1.0f / 32768.0f);
        const float s = static_cast<float>(std::sin(kTwoPi * x));
        table[i] = (s + 1.0f) * 0.5f;
    }
    return table;
}

std::vector<float> ones() { return std::vector<float>(kBins, 1.0f); }

// Writes each gain twice, at 2i and 2i + 1, so that a bin's real and imaginary parts are scaled
// alike and its phase is kept.
std::vector<float> pairsOf(const std::vector<float>& gains)
{
    std::vector<float> pairs(2 * kBins);
    for (int i = 0; i < kBins; ++i)
        pairs[2 * i] = pairs[2 * i + 1] = gains[i];
    return pairs;
}

// The defaults are neutral: curves of ones, sweep 1 and flip 0 compose to ones, so a test sets
// only what it examines.
struct Gains {
    std::vector<float> editable = ones();
    std::vector<float> filter = ones();
    std::vector<float> variation = ones();
    bool filterSweep = false;
    float sweep = 1.0f;
    float flip = 0.0f;

    std::vector<float> compose() const
    {
        const std::vector<float> editablePairs = pairsOf(editable);
        std::vector<float> out(2 * kBins);
        composeGains({editablePairs.data(), filter.data(), variation.data(), filterSweep, sweep, flip}, out.data());
        std::vector<float> firsts(kBins);
        for (int i = 0; i < kBins; ++i) {
            EXPECT_EQ(out[2 * i], out[2 * i + 1]);
            firsts[i] = out[2 * i];
        }
        return firsts;
    }
};

// Both passes, 0 and then 1, work on the same curve, so the result carries the effect of the two
// together.
std::vector<float> curveFor(float lpf, float hpf, float slope)
{
    std::vector<float> curve = ones();
    applyFilterSlope(curve.data(), lpf, hpf, slope, 0);
    applyFilterSlope(curve.data(), lpf, hpf, slope, 1);
    return curve;
}

// A sawtooth-like spectrum with harmonics 1..1024 at 1/k and a DC of 0.25.
std::vector<float> richSpectrum()
{
    std::vector<float> spectrum(2 * kBins, 0.0f);
    spectrum[0] = 0.25f;
    // Only imaginary parts are set, giving bin k a magnitude of 0.5 / k. Harmonic 1024 is included
    // so that its removal can be seen.
    for (int k = 1; k <= 1024; ++k)
        spectrum[2 * k + 1] = -0.5f / k;
    return spectrum;
}

double binMagnitude(const std::vector<float>& spectrum, int k)
{
    return std::hypot(double(spectrum[2 * k]), double(spectrum[2 * k + 1]));
}

}  // namespace

TEST(SpectralShaping, FilterCurvesMatchHandComputedBins)
{
    // Worked out from the slope formulas with fL = 22050 x lpf^3 and B = 44100 / 512.
    struct Row {
        const char* name;
        float lpf, hpf, slope;
        std::vector<std::pair<int, float>> bins;
    };
    // For lpf 0.2, fL is 22050 x 0.008 = 176.4 and B is about 86.13. Bin 2 at 172.3 is still below
    // the edge and bin 3 at 258.4 is past it, so the low-pass gains first leave 1 at bin 3.
    const Row rows[] = {
        {"steep low-pass", 0.2f, 0.0f, 0.0f,
         {{0, 1.0f}, {2, 1.0f}, {3, 3.478716e-05f}, {4, 0.0f}, {1025, 0.0f}, {1026, 1.0f}}},
        {"sloped low-pass", 0.2f, 0.0f, 1.0f,
         {{2, 1.0f}, {3, 0.8625977f}, {6, 0.5002657f}, {10, 0.1715478f}, {14, 0.006349553f}, {15, 0.0f},
          {1024, 0.0f}, {1025, 1.0f}}},
        {"steep high-pass", 1.0f, 0.2f, 0.0f, {{0, 0.0f}, {2, 0.0f}, {3, 0.7645104f}, {4, 1.0f}, {1024, 1.0f}}},
        {"high-pass below the first step keeps DC", 1.0f, 0.1f, 0.0f, {{0, 1.0f}, {1, 0.2189076f}, {2, 1.0f}}},
        {"sloped high-pass", 1.0f, 0.2f, 1.0f, {{0, 1.0f}, {1, 0.01957362f}, {2, 0.7486528f}, {3, 1.0f}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<float> curve = curveFor(row.lpf, row.hpf, row.slope);
        // No expected gain exceeds 1, so the tolerance is about 2e-5 throughout. The smallest
        // non-zero one, 3.48e-5, still can't be met by a plain 0.
        for (const auto& [bin, expected] : row.bins)
            EXPECT_NEAR(curve[bin], expected, 2e-5f * std::max(1.0f, expected) + 1e-9f) << "bin " << bin;
    }
}

TEST(SpectralShaping, NeutralSettingsLeaveTheGainsAtOne)
{
    const std::vector<float> curve = curveFor(1.0f, 0.0f, 0.3f);
    EXPECT_EQ(curve, ones());
    Gains gains;
    gains.filter = curve;
    EXPECT_EQ(gains.compose(), ones());
    // Distinct quantised settings give distinct keys; none matches the "no settings" key.
    EXPECT_NE(filterKey(1.0f, 0.0f, 0.3f), filterKey(0.999f, 0.0f, 0.3f));
    EXPECT_NE(filterKey(1.0f, 0.0f, 0.3f), filterKey(1.0f, 0.0f, 0.31f));
    EXPECT_NE(filterKey(0.0f, 0.0f, 0.0f), kNoFilterKey);
    // Each setting of 1 becomes 1024, which needs 11 bits and so fits its 16-bit field without
    // touching the next.
    EXPECT_EQ(filterKey(1.0f, 1.0f, 1.0f), (1024ull << 32) | (1024ull << 16) | 1024ull);
}

TEST(SpectralShaping, SweepStretchesOrCompressesTheEditableCurve)
{
    Gains gains;
    for (int i = 0; i < kBins; ++i)
        gains.editable[i] = float(i) / kBins;

    // At sweep 2 the stretch is complete: all bins read the curve's first gain.
    gains.sweep = 2.0f;
    for (float g : gains.compose())
        ASSERT_EQ(g, gains.editable[0]);

    // h = 0.5: bin i reads the curve at i / 2.
    gains.sweep = 1.5f;
    std::vector<float> stretched = gains.compose();
    EXPECT_FLOAT_EQ(stretched[10], gains.editable[5]);
    EXPECT_FLOAT_EQ(stretched[11], 0.5f * (gains.editable[5] + gains.editable[6]));

    // h = 2: bin k averages bins 2k - 1, 2k, 2k + 1 with weights 0.5, 1, 0.5; beyond the end it
    // takes the last gain.
    gains.sweep = 0.0f;
    std::vector<float> compressed = gains.compose();
    const auto& g = gains.editable;
    EXPECT_NEAR(compressed[100], (0.5f * g[199] + g[200] + 0.5f * g[201]) / 2.0f, 1e-6f);
    // Bin 0 has no left neighbour, so the average divides by the weights really used, 1 + 0.5.
    EXPECT_NEAR(compressed[0], (g[0] + 0.5f * g[1]) / 1.5f, 1e-7f);
    EXPECT_EQ(compressed[1500], g[kBins - 1]);
}

TEST(SpectralShaping, FlipTurnsTheCurveAroundOne)
{
    Gains gains;
    gains.flip = 1.0f;
    // A quarter turn's cosine is not exactly 0 in float, hence a bound instead of equality.
    for (float g : gains.compose())
        ASSERT_LT(std::fabs(g), 1e-7f);

    gains.flip = 0.5f;
    gains.editable[3] = 0.4f;
    gains.editable[4] = 1.5f;
    const std::vector<float> flipped = gains.compose();
    // Flip 0.5 is an angle of pi / 4. A gain g below 1 mixes with 1 - g, here 0.707 x (0.4 + 0.6);
    // above 1 that second part is 0, so 1.5 gives 1.061.
    EXPECT_NEAR(flipped[3], std::cos(0.7853982f) * 0.4f + std::sin(0.7853982f) * 0.6f, 1e-6f);
    EXPECT_NEAR(flipped[4], std::cos(0.7853982f) * 1.5f, 1e-6f);
}

TEST(SpectralShaping, FilterCurveJoinsTheGainsOnlyWhenItSweeps)
{
    Gains gains;
    gains.filter = curveFor(0.2f, 0.0f, 1.0f);
    EXPECT_EQ(gains.compose(), ones());
    gains.filterSweep = true;
    gains.sweep = 1.5f;
    const std::vector<float> swept = gains.compose();
    // Stretched by two, the slope that started at bin 3 now starts at bin 6.
    EXPECT_FLOAT_EQ(swept[6], gains.filter[3]);
    // Bin 4 reads filter bin 2, the last one the slope leaves at 1.
    EXPECT_EQ(swept[4], 1.0f);
}

TEST(SpectralShaping, VariationCurveSwingsBetweenOneAndOneMinusStrength)
{
    const std::vector<float> sine = unipolarSine();
    // The 7 marks bins that were not written. Strength 0 overwrites the whole curve with ones,
    // while the build at strength 0.5 stops before bin 1024.
    std::vector<float> curve(kBins, 7.0f);
    buildVariationCurve(curve.data(), 243, 0.0f, 100.0, 0, sine.data());
    EXPECT_EQ(curve, ones());

    std::fill(curve.begin(), curve.end(), 7.0f);
    buildVariationCurve(curve.data(), 243, 0.5f, 100.0, 0, sine.data());
    EXPECT_EQ(curve[0], 1.0f);
    EXPECT_EQ(curve[1], 1.0f);
    // The first three draws of seed 243 at time 100, worked out by hand.
    EXPECT_FLOAT_EQ(curve[2], 0.532336593f);
    EXPECT_FLOAT_EQ(curve[3], 0.594272137f);
    EXPECT_FLOAT_EQ(curve[4], 0.563895524f);
    for (int bin = 2; bin < 1024; ++bin) {
        ASSERT_GE(curve[bin], 0.5f);
        ASSERT_LE(curve[bin], 1.0f);
    }
    EXPECT_EQ(curve[1024], 7.0f);

    // In this mode the bins of a band, both ends included, share one gain. Bin 2 still gets the
    // first draw, so its value matches the per-bin mode.
    buildVariationCurve(curve.data(), 243, 0.5f, 100.0, 1, sine.data());
    EXPECT_FLOAT_EQ(curve[2], 0.532336593f);
    std::set<float> bandValues;
    for (const VariationBand& band : kVariationBands) {
        for (int bin = band.first; bin <= band.last; ++bin)
            ASSERT_EQ(curve[bin], curve[band.first]) << bin;
        bandValues.insert(curve[band.first]);
    }
    EXPECT_GT(bandValues.size(), 20u);

    // Another seed draws other values.
    std::vector<float> other(kBins);
    buildVariationCurve(other.data(), 244, 0.5f, 100.0, 0, sine.data());
    EXPECT_NE(other[2], 0.532336593f);
}

TEST(SpectralShaping, BandLimitedReadKeepsOnlyTheHarmonicsBelowItsLimit)
{
    CRealFFT fft;
    const std::vector<float> spectrum = richSpectrum();
    std::vector<float> atOne(kBins + 1);
    std::vector<float> atHalf(kBins + 1);
    bandLimitedWave(spectrum.data(), 1.0, false, fft, atOne.data());
    bandLimitedWave(spectrum.data(), 0.5, false, fft, atHalf.data());
    // Ratios below 1 act as 1. The extra last sample repeats the first, so the buffers hold kBins
    // + 1 values.
    EXPECT_EQ(atOne, atHalf);
    EXPECT_EQ(atOne[kBins], atOne[0]);

    struct Row {
        double ratio;
        bool dropDC;
        int keptHarmonics;
    };
    // The limit is 1024 / ratio cut to a whole number, and harmonics below it stay: ratio 3 gives
    // 341 and keeps 340. Ratio 5000 would leave none, yet the first harmonic is kept.
    const Row rows[] = {{1.0, false, 1023}, {4.0, false, 255}, {512.0, false, 1}, {5000.0, true, 1}, {3.0, true, 340}};
    for (const Row& row : rows) {
        SCOPED_TRACE("ratio " + std::to_string(row.ratio));
        std::vector<float> wave(kBins + 1);
        bandLimitedWave(spectrum.data(), row.ratio, row.dropDC, fft, wave.data());
        std::vector<float> measured(kBins + 2);
        CRealFFT analysis;
        analysis.forward(wave.data(), measured.data());
        // The inverse does not divide and the forward does: each kept bin comes back as it was.
        EXPECT_NEAR(binMagnitude(measured, 0), row.dropDC ? 0.0 : 0.25, 1e-5);
        EXPECT_NEAR(binMagnitude(measured, 1), 0.5, 1e-5);
        EXPECT_NEAR(binMagnitude(measured, row.keptHarmonics), 0.5 / row.keptHarmonics, 1e-5);
        EXPECT_LT(binMagnitude(measured, row.keptHarmonics + 1), 1e-6);
        // Bin 1024 is gone even at ratio 1, although the source spectrum has it at 0.5 / 1024.
        EXPECT_LT(binMagnitude(measured, 1024), 1e-6);
    }
}
