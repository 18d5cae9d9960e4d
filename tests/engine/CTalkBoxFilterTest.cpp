#include "source/engine/filters/CTalkBoxFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FilterModelTestSupport.h"

using namespace filtermodeltest;

namespace {

// The resonance of a state-variable section with coefficient c.
double resonanceHz(float c) { return kRate / M_PI * std::asin(double(c) / 2.0); }

// Normalised cutoff 0 (formant scale 0, m = 0.5) and the vowel position as drive.
void programBox(CTalkBoxFilter& filter, float vowel, float resonance)
{
    program(filter, 0.0f, resonance, 20, vowel, 0.0f);
}

// The impulse response: the noise response's expected shape, without estimation noise.
std::vector<float> impulseResponse(CTalkBoxFilter& filter, size_t frames)
{
    filter.reset();
    return render(filter, testsupport::impulse(frames));
}

}  // namespace

TEST(CTalkBoxFilter, FormantPeaksLieWhereTheSectionsPutThem)
{
    for (float vowel : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(vowel);
        CTalkBoxFilter filter;
        programBox(filter, vowel, 10.0f);
        EXPECT_EQ(filter.getFormantScale(), 0.0f);
        float c[3];
        CTalkBoxFilter::formantCoefficients(vowel, 0.0f, c);
        const std::vector<float> h = impulseResponse(filter, 16384);
        for (int section = 0; section < 3; ++section) {
            SCOPED_TRACE(section);
            const double expected = resonanceHz(c[section]);
            // The largest response within 8 % of the predicted peak, on a 0.2 % grid.
            double bestHz = 0.0;
            double best = 0.0;
            for (int step = -40; step <= 40; ++step) {
                const double hz = expected * (1.0 + 0.002 * step);
                const double g = impulseResponseGain(h, hz);
                if (g > best) {
                    best = g;
                    bestHz = hz;
                }
            }
            // Damping and the neighbouring formants move the summed peak by well under 1 %.
            EXPECT_NEAR(bestHz, expected, 0.01 * expected);
            // A real peak: clearly above the response at the ends of the search window.
            EXPECT_GT(toDecibels(best / impulseResponseGain(h, expected * 0.92)), 3.0);
            EXPECT_GT(toDecibels(best / impulseResponseGain(h, expected * 1.08)), 3.0);
        }
    }
}

TEST(CTalkBoxFilter, FormantCurvesOfTheVowelPosition)
{
    struct Row {
        float vowel;
        float scale;
        float hz[3];  // before the factor m = 0.5 + 3.5 s
    };
    const Row rows[] = {
        {0.0f, 0.0f, {2250.0f, 2900.0f, 270.0f}},
        {0.5f, 0.0f, {1550.0f, 2550.0f, 659.5f}},
        {1.0f, 1.0f, {850.0f, 2200.0f, 315.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.vowel);
        float c[3];
        CTalkBoxFilter::formantCoefficients(row.vowel, row.scale, c);
        const float m = 0.5f + 3.5f * row.scale;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c[i], row.hz[i] * m * 6.0f / 44100.0f, 1e-6f);
    }
    // The scale is the square of the (shifted) normalised cutoff.
    CTalkBoxFilter filter;
    filter.setCutoffShift(12.0f);
    program(filter, 0.0f, 1.0f, 20, 0.0f, 0.3f);
    EXPECT_NEAR(filter.getFormantScale(), 0.36f, 1e-6f);
    program(filter, 0.0f, 1.0f, 20, 0.0f, 0.9f);
    EXPECT_EQ(filter.getFormantScale(), 1.0f);
}

TEST(CTalkBoxFilter, ResonanceChangeIsHeardOnlyAfterAReset)
{
    const std::vector<float> input = testsupport::noise(6000, 8);
    CTalkBoxFilter changed;
    CTalkBoxFilter kept;
    programBox(changed, 0.3f, 1.0f);
    programBox(kept, 0.3f, 1.0f);
    std::vector<float> a;
    std::vector<float> b;
    for (size_t i = 0; i < 3000; ++i) {
        a.push_back(changed.process(input[i]));
        b.push_back(kept.process(input[i]));
    }
    changed.resonance = 10.0f;
    changed.updateCoefficients();
    for (size_t i = 3000; i < input.size(); ++i) {
        a.push_back(changed.process(input[i]));
        b.push_back(kept.process(input[i]));
    }
    EXPECT_EQ(a, b);
    EXPECT_FLOAT_EQ(changed.getDamping(), 0.8f);
    // At the next note the new damping arrives: the formants sharpen.
    changed.reset();
    kept.reset();
    EXPECT_FLOAT_EQ(changed.getDamping(), 1.0f);
    EXPECT_NE(render(changed, input), render(kept, input));
    float c[3];
    CTalkBoxFilter::formantCoefficients(0.3f, 0.0f, c);
    const double formant = resonanceHz(c[1]);
    const auto sharpness = [formant](CTalkBoxFilter& filter) {
        const std::vector<float> h = impulseResponse(filter, 16384);
        return toDecibels(impulseResponseGain(h, formant) / impulseResponseGain(h, 0.9 * formant));
    };
    EXPECT_GT(sharpness(changed), sharpness(kept) + 6.0);
}

TEST(CTalkBoxFilter, VowelGlidesBySixTenthsPerSample)
{
    CTalkBoxFilter filter;
    programBox(filter, 0.0f, 1.0f);
    filter.process(0.0f);
    EXPECT_NEAR(filter.getVowel(), 0.0f, 1e-12f);
    filter.drive = 1.0f;
    filter.updateCoefficients();
    filter.process(0.0f);
    EXPECT_NEAR(filter.getVowel(), 0.6f, 1e-6f);
    filter.process(0.0f);
    EXPECT_NEAR(filter.getVowel(), 0.84f, 1e-6f);
    // A reset jumps to the target.
    filter.drive = 0.25f;
    filter.updateCoefficients();
    filter.reset();
    filter.process(0.0f);
    EXPECT_NEAR(filter.getVowel(), 0.25f, 1e-6f);
}

TEST(CTalkBoxFilter, GainCurves)
{
    CTalkBoxFilter filter;
    for (float r : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(r);
        const float expected = std::pow(10.0f, -6.0f * (1.0f - r) / 20.0f);
        EXPECT_NEAR(filter.getAdditiveGain(r), expected, 1e-6f);
        EXPECT_NEAR(filter.getBalancedGain(r), expected, 1e-6f);
    }
    EXPECT_NEAR(filter.getAdditiveGain(0.0f), 0.5011872f, 1e-6f);
}
