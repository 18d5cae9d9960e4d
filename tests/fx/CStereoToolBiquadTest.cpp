/*
 * Checks the filter through what it does to sines and through direct comparison of its
 * coefficients. designed makes a filter ready for use, run feeds it sample by sample, and
 * measuredGainDb turns the settled output into a level that is held against the figures of the
 * audio EQ cookbook. Design and signal state are separate: setup, setFrequency and redesign
 * compute coefficients, while run moves the channel state on until reset clears it. Filters are
 * passed to run by reference, so a second measurement on one continues from the first.
 */
#include "source/fx/CStereoToolBiquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "libfx/LibFXTestSupport.h"
#include "support/TestSupport.h"

namespace {

CStereoToolBiquad designed(int32_t type, float frequency, float q, float gainDb, bool bandwidthMode = false,
                           float sampleRate = 44100.0f)
{
    CStereoToolBiquad filter;
    filter.init();
    // init puts the rate back to 44100, so the field is set after it, and before setup, which
    // designs for the rate it finds there.
    filter.sampleRate = sampleRate;
    filter.setup(type, frequency, q, gainDb, bandwidthMode);
    return filter;
}

std::vector<float> run(CStereoToolBiquad& filter, const std::vector<float>& input)
{
    std::vector<float> out(input.size());
    for (size_t i = 0; i < input.size(); ++i)
        out[i] = filter.processSample(input[i]);
    return out;
}

// Gain in dB of a rendered sine after 0.2 s of settling, over a window of 0.1 s (whole cycles
// of every multiple of 10 Hz at 44.1 and 48 kHz).
double measuredGainDb(CStereoToolBiquad& filter, double frequency)
{
    const double rate = filter.sampleRate;
    // At 44.1 kHz this skips 8820 samples and measures the next 4410, which hold 100 whole cycles
    // of a 1000 Hz tone.
    const size_t settle = size_t(0.2 * rate);
    const size_t window = size_t(0.1 * rate);
    const std::vector<float> out = run(filter, testsupport::sine(frequency, rate, settle + window));
    // The output level is taken as the gain itself, which relies on a sine of amplitude 1 going
    // in.
    return libfxtest::toDb(libfxtest::toneAmplitude(out, settle, window, frequency, rate));
}

bool sameCoefficients(const CStereoToolBiquad& a, const CStereoToolBiquad& b)
{
    // Exact equality, so both filters must have been designed from the same limited values.
    // Frequency, type and state are left out, which lets filters with different stored settings
    // count as equal.
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

}  // namespace

TEST(CStereoToolBiquad, InitIsSilentAt44100)
{
    CStereoToolBiquad filter;
    // A design and one processed sample give init something to undo.
    filter.setup(CStereoToolBiquad::kPeaking, 500.0f, 1.0f, 6.0f, false);
    filter.processSample(1.0f);
    filter.init();
    EXPECT_EQ(filter.sampleRate, 44100.0f);
    // 0 is also a valid type number, so after init this field does not tell that no design has
    // been made.
    EXPECT_EQ(filter.type, 0);
    EXPECT_FALSE(filter.bandwidthMode);
    // All coefficients zero: only the 1e-24 that keeps the state out of denormals comes out.
    EXPECT_TRUE(testsupport::isSilent(run(filter, testsupport::noise(64, 2)), 1e-20f));
}

TEST(CStereoToolBiquad, MagnitudeAtTheCentreOrCornerMatchesTheCookbook)
{
    struct Case {
        const char* name;
        int32_t type;
        float frequency;
        float q;  // or octaves in bandwidth mode
        float gainDb;
        bool bandwidthMode;
        float sampleRate;
        double expectedDb;
    };
    // At its design frequency the cookbook low- and high-pass and the skirt band-pass give Q,
    // the peak band-pass and the all-pass unity, the peaking filter its gain and the shelves
    // half their gain, whatever the Q.
    const Case cases[] = {
        {"low-pass Q 0.7071", CStereoToolBiquad::kLowPass, 1000, 0.70710678f, 0, false, 44100, -3.0103},
        {"high-pass Q 2", CStereoToolBiquad::kHighPass, 1000, 2.0f, 0, false, 44100, 6.0206},
        {"skirt band-pass Q 4", CStereoToolBiquad::kBandPassSkirt, 1000, 4.0f, 0, false, 44100, 12.0412},
        {"peak band-pass Q 3", CStereoToolBiquad::kBandPassPeak, 1000, 3.0f, 0, false, 44100, 0.0},
        {"peak band-pass 1 octave", CStereoToolBiquad::kBandPassPeak, 1000, 1.0f, 0, true, 44100, 0.0},
        {"all-pass", CStereoToolBiquad::kAllPass, 1000, 1.0f, 0, false, 44100, 0.0},
        {"peaking +9 dB", CStereoToolBiquad::kPeaking, 1000, 1.5f, 9, false, 44100, 9.0},
        {"peaking -6 dB 1 octave", CStereoToolBiquad::kPeaking, 1000, 1.0f, -6, true, 44100, -6.0},
        {"low shelf -12 dB", CStereoToolBiquad::kLowShelf, 1000, 0.7f, -12, false, 44100, -6.0},
        {"high shelf +8 dB", CStereoToolBiquad::kHighShelf, 1000, 1.0f, 8, false, 44100, 4.0},
        {"low-pass Q 2 at 48 kHz", CStereoToolBiquad::kLowPass, 2400, 2.0f, 0, false, 48000, 6.0206},
        {"high shelf -10 dB at 48 kHz", CStereoToolBiquad::kHighShelf, 3000, 0.5f, -10, false, 48000, -5.0},
    };
    // The Q figures are 20 * log10(Q): 0.7071 gives -3.01 dB, 2 gives 6.02 and 4 gives 12.04. The
    // design frequencies are multiples of 10 Hz, as the measuring window needs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStereoToolBiquad filter = designed(c.type, c.frequency, c.q, c.gainDb, c.bandwidthMode, c.sampleRate);
        // Single-precision coefficients and state: within 0.01 dB.
        EXPECT_NEAR(measuredGainDb(filter, c.frequency), c.expectedDb, 0.01);
    }
}

TEST(CStereoToolBiquad, NotchRemovesItsCentreAndAllPassKeepsEveryLevel)
{
    CStereoToolBiquad notch = designed(CStereoToolBiquad::kNotch, 1000.0f, 1.0f, 0.0f);
    // A bound and not a figure, since an ideal notch leaves no tone to express in decibels and
    // rounding adds a small rest.
    EXPECT_LT(measuredGainDb(notch, 1000.0), -60.0);
    for (const double frequency : {100.0, 3000.0, 12000.0}) {
        // Built anew for each frequency, so the state left by one tone does not run into the next.
        CStereoToolBiquad allPass = designed(CStereoToolBiquad::kAllPass, 1000.0f, 0.8f, 0.0f);
        EXPECT_NEAR(measuredGainDb(allPass, frequency), 0.0, 0.01) << frequency;
    }
}

TEST(CStereoToolBiquad, PeakingAtZeroDecibelsPassesSinesUnchanged)
{
    for (const double frequency : {50.0, 1000.0, 15000.0}) {
        SCOPED_TRACE(frequency);
        CStereoToolBiquad filter = designed(CStereoToolBiquad::kPeaking, 1000.0f, 2.0f, 0.0f);
        const std::vector<float> input = testsupport::sine(frequency, 44100.0, 2000);
        // At 0 dB the cookbook's numerator and denominator are equal, so the output follows the
        // input from the first sample and no settling time is skipped.
        const std::vector<float> out = run(filter, input);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR(out[i], input[i], 1e-5f) << i;  // single-precision rounding, -100 dB
    }
}

TEST(CStereoToolBiquad, DesignFrequencyIsHeldBetween10HzAnd50HzBelowNyquist)
{
    for (int32_t type = 0; type < CStereoToolBiquad::kNumTypes; ++type) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(sameCoefficients(designed(type, 5.0f, 0.9f, 3.0f), designed(type, 10.0f, 0.9f, 3.0f)));
        // Without this, the check above could also pass because the floor was higher than 10 Hz or
        // the frequency had no effect.
        EXPECT_FALSE(sameCoefficients(designed(type, 12.0f, 0.9f, 3.0f), designed(type, 10.0f, 0.9f, 3.0f)));
        // 44100 / 2 - 50 = 22000, so 22040 comes down to it.
        EXPECT_TRUE(sameCoefficients(designed(type, 22040.0f, 0.9f, 3.0f), designed(type, 22000.0f, 0.9f, 3.0f)));
    }
    // At 48 kHz the top is 23,950 Hz.
    EXPECT_TRUE(sameCoefficients(designed(0, 30000.0f, 0.9f, 0.0f, false, 48000.0f),
                                 designed(0, 23950.0f, 0.9f, 0.0f, false, 48000.0f)));
}

TEST(CStereoToolBiquad, SetFrequencyStoresWithin1HzAndHalfTheRate)
{
    // The stored frequency and the one designed for have different limits. 30000 is stored as
    // 22050, half the rate, but designed as 22000; -20 is stored as 1 and designed as 10.
    struct Case {
        float requested;
        float stored;
        float designedAt;
    };
    const Case cases[] = {{30000.0f, 22050.0f, 22000.0f}, {0.5f, 1.0f, 10.0f}, {-20.0f, 1.0f, 10.0f}, {700.0f, 700.0f, 700.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        CStereoToolBiquad filter = designed(CStereoToolBiquad::kLowPass, 1000.0f, 0.7f, 0.0f);
        filter.setFrequency(c.requested);
        EXPECT_EQ(filter.frequency, c.stored);
        EXPECT_TRUE(sameCoefficients(filter, designed(CStereoToolBiquad::kLowPass, c.designedAt, 0.7f, 0.0f)));
    }
}

TEST(CStereoToolBiquad, BandwidthModeChangesAlphaForTypes0To6Only)
{
    for (int32_t type = 0; type < CStereoToolBiquad::kNumTypes; ++type) {
        SCOPED_TRACE(type);
        // The same number 1 is read once as a Q and once as an octave, which is a Q of about 1.41,
        // so a type that honours the flag gets other coefficients. The shelves ignore it.
        const bool changes = !sameCoefficients(designed(type, 2000.0f, 1.0f, 6.0f, false), designed(type, 2000.0f, 1.0f, 6.0f, true));
        EXPECT_EQ(changes, type <= CStereoToolBiquad::kPeaking);
    }
    // In bandwidth mode the value is the width in octaves between the half-gain points.
    CStereoToolBiquad below = designed(CStereoToolBiquad::kPeaking, 1000.0f, 2.0f, 12.0f, true);
    // Copied before either is measured, so both start with no tone run through them.
    CStereoToolBiquad above = below;
    // The cookbook's warping correction places the edges within 0.05 dB of half the gain.
    EXPECT_NEAR(measuredGainDb(below, 500.0), 6.0, 0.05);
    EXPECT_NEAR(measuredGainDb(above, 2000.0), 6.0, 0.05);
}

TEST(CStereoToolBiquad, UnknownTypeKeepsTheCoefficients)
{
    CStereoToolBiquad filter = designed(CStereoToolBiquad::kBandPassSkirt, 800.0f, 2.0f, 0.0f);
    const CStereoToolBiquad before = filter;
    // The number is stored though no design is made, so afterwards the type field does not
    // describe the coefficients. The filter is not rebuilt between rounds, so each one must leave
    // the first design intact.
    for (const int32_t type : {9, -1, 100}) {
        filter.setup(type, 3000.0f, 0.5f, 6.0f, true);
        EXPECT_EQ(filter.type, type);
        EXPECT_TRUE(sameCoefficients(filter, before)) << type;
    }
}

TEST(CStereoToolBiquad, RedesignFollowsTheSampleRateField)
{
    CStereoToolBiquad filter = designed(CStereoToolBiquad::kHighPass, 2400.0f, 2.0f, 0.0f);
    // Writing the field alone changes no coefficient; that waits for redesign, which works from
    // the stored type, frequency and Q.
    filter.sampleRate = 48000.0f;
    filter.redesign();
    EXPECT_TRUE(sameCoefficients(filter, designed(CStereoToolBiquad::kHighPass, 2400.0f, 2.0f, 0.0f, false, 48000.0f)));
    filter.reset();
    // The test tone is made at the rate in the filter's own field, now 48 kHz, and 20 * log10(2) =
    // 6.0206.
    EXPECT_NEAR(measuredGainDb(filter, 2400.0), 6.0206, 0.01);
}

TEST(CStereoToolBiquad, ResetClearsBothChannelStates)
{
    CStereoToolBiquad filter = designed(CStereoToolBiquad::kLowPass, 500.0f, 0.7f, 0.0f);
    run(filter, testsupport::noise(100, 5));
    // run uses the one-sample call, so the right channel's state is filled by hand to give reset
    // something to clear there.
    filter.right = {1.0f, 2.0f, 3.0f, 4.0f};
    filter.reset();
    for (const CStereoToolBiquad::ChannelState& s : {filter.left, filter.right}) {
        EXPECT_EQ(s.x1, 0.0f);
        EXPECT_EQ(s.x2, 0.0f);
        EXPECT_EQ(s.y1, 0.0f);
        EXPECT_EQ(s.y2, 0.0f);
    }
    // From a cleared state, silence in gives (next to) silence out.
    EXPECT_TRUE(testsupport::isSilent(run(filter, std::vector<float>(64, 0.0f)), 1e-20f));
}
