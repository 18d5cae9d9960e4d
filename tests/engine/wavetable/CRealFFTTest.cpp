/*
 * Checks the real FFT on signals whose spectra are known in closed form, at the default size of
 * 2048 and three others. Forward fills a buffer of interleaved real and imaginary parts and
 * carries the whole 1/N scaling. Inverse turns such a buffer back into samples without scaling, so
 * each test states its expected levels on that convention.
 */
#include "source/engine/wavetable/CRealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

constexpr int kN = 2048;
constexpr double kTwoPi = 6.283185307179586;

std::vector<float> harmonic(int k, double amplitude, bool cosine)
{
    std::vector<float> wave(kN);
    for (int i = 0; i < kN; ++i) {
        const double x = kTwoPi * k * i / kN;
        wave[i] = static_cast<float>(amplitude * (cosine ? std::cos(x) : std::sin(x)));
    }
    return wave;
}

}  // namespace

TEST(CRealFFT, ForwardThenInverseGivesTheInputBack)
{
    CRealFFT fft;
    EXPECT_EQ(fft.getSize(), kN);
    const std::vector<float> input = testsupport::noise(kN, 17u);
    // N real samples give N/2 + 1 bins of two floats each: 1025 pairs, or 2050 floats, for 2048
    // samples.
    std::vector<float> spectrum(kN + 2);
    std::vector<float> output(kN);
    fft.forward(input.data(), spectrum.data());
    fft.inverse(spectrum.data(), output.data());
    float worst = 0.0f;
    for (int i = 0; i < kN; ++i)
        worst = std::max(worst, std::fabs(output[i] - input[i]));
    // Forward divides by N and inverse does not, so the round trip is the identity up to rounding.
    EXPECT_LT(worst, 1e-5f);
}

TEST(CRealFFT, HarmonicsLandInTheirBinsAtHalfTheirAmplitude)
{
    CRealFFT fft;
    struct Row {
        int k;
        bool cosine;
    };
    // Bin 1023 is the last one below Nyquist, where an indexing slip at the upper end would show.
    const Row rows[] = {{1, false}, {1, true}, {7, false}, {100, true}, {1023, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE("harmonic " + std::to_string(row.k) + (row.cosine ? " cosine" : " sine"));
        std::vector<float> spectrum(kN + 2);
        fft.forward(harmonic(row.k, 1.0, row.cosine).data(), spectrum.data());
        const float re = spectrum[2 * row.k];
        const float im = spectrum[2 * row.k + 1];
        EXPECT_NEAR(std::hypot(re, im), 0.5, 1e-5);
        // A cosine is real, a sine negative imaginary.
        EXPECT_NEAR(row.cosine ? re : -im, 0.5, 1e-5);
        double elsewhere = 0.0;
        for (int bin = 0; bin <= kN / 2; ++bin)
            if (bin != row.k)
                elsewhere = std::max(elsewhere, std::hypot(double(spectrum[2 * bin]), double(spectrum[2 * bin + 1])));
        EXPECT_LT(elsewhere, 1e-5);
    }
}

TEST(CRealFFT, DcAndNyquistAreRealAndTheInverseDoesNotDivide)
{
    CRealFFT fft;
    std::vector<float> wave(kN);
    // Even samples are 0.75 and odd ones -0.25, which is a mean of 0.25 plus an alternation of 0.5
    // at Nyquist.
    for (int i = 0; i < kN; ++i)
        wave[i] = 0.25f + (i % 2 ? -0.5f : 0.5f);
    std::vector<float> spectrum(kN + 2);
    fft.forward(wave.data(), spectrum.data());
    EXPECT_NEAR(spectrum[0], 0.25f, 1e-6f);
    EXPECT_EQ(spectrum[1], 0.0f);
    // Nyquist has no mirrored partner to share its energy with, so it keeps the full 0.5 where
    // other harmonics show half their amplitude.
    EXPECT_NEAR(spectrum[kN], 0.5f, 1e-6f);
    EXPECT_EQ(spectrum[kN + 1], 0.0f);

    std::vector<float> bins(kN + 2, 0.0f);
    // A lone DC bin of 1 must come out as 1 in the samples; an inverse that divided would give
    // 1/2048.
    bins[0] = 1.0f;
    std::vector<float> out(kN);
    fft.inverse(bins.data(), out.data());
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[kN - 1], 1.0f);
    // The inverse leaves its input alone.
    EXPECT_EQ(bins[0], 1.0f);
}

TEST(CRealFFT, OtherPowerOfTwoSizesWork)
{
    for (int size : {16, 256, 4096}) {
        SCOPED_TRACE(size);
        CRealFFT fft(size);
        std::vector<float> wave(size);
        for (int i = 0; i < size; ++i)
            wave[i] = static_cast<float>(std::sin(kTwoPi * 3 * i / size));
        std::vector<float> spectrum(size + 2);
        fft.forward(wave.data(), spectrum.data());
        // Index 7 is the imaginary part of bin 3, at 2 * 3 + 1.
        EXPECT_NEAR(spectrum[7], -0.5f, 1e-5f);
    }
}
