/*
 * Checks a peak filter whose gain and frequency glide towards their targets, one step per update.
 * The setters give the targets, needsUpdate tells whether a further update has work to do, and
 * reset followed by update brings the section to its targets at once. One test follows the glide
 * step by step, one checks which setters ask for an update, and the last measures the settled
 * response with sines against the peak equation.
 */
#include "source/engine/filters/CSmoothedPeakSection.h"

#include <gtest/gtest.h>

#include <vector>

#include "PXLTestSupport.h"

using namespace filtermodeltest;

namespace {

// Gain at one frequency as the ratio of output to input RMS. The section is not reset here, so the
// settling stretch also lets the ringing of an earlier measurement die away.
double peakGain(CSmoothedPeakSection& peak, double hz)
{
    // A second: the narrow low peaks ring for thousands of samples.
    const size_t settle = 44100;
    const double period = kRate / hz;
    // Measures close to a whole number of periods, so that a cut-off cycle does not bias the RMS.
    // At 3000 Hz and a rate of 44100 a period is 14.7 frames; 557 of them fit into 8192, which
    // gives 8188 frames. Very low frequencies still get one period.
    const size_t measured = size_t(std::lround(std::max(1.0, std::floor(8192.0 / period)) * period));
    const std::vector<float> input = testsupport::sine(hz, kRate, settle + measured, 0.25f);
    std::vector<float> out(input.size());
    for (size_t i = 0; i < input.size(); ++i)
        out[i] = peak.process(input[i]);
    return testsupport::rms(out, settle) / testsupport::rms(input, settle);
}

// Reset has to follow the setters: it takes the section to the new targets, where a lone update
// would cover only a tenth of the way.
void settle(CSmoothedPeakSection& peak, float hz, float q, float gain, float maxGain)
{
    peak.setFrequency(hz);
    peak.setQ(q);
    peak.setGain(gain);
    peak.setMaxGain(maxGain);
    peak.reset();
    peak.update();
}

}  // namespace

TEST(CSmoothedPeakSection, TargetsAreApproachedByATenthPerUpdate)
{
    CSmoothedPeakSection peak;
    peak.setFrequency(1000.0f);
    peak.setGain(1.0f);
    peak.setMaxGain(36.0f);
    for (int k = 1; k <= 60; ++k) {
        ASSERT_TRUE(peak.needsUpdate()) << k;
        peak.update();
        const double remaining = std::pow(0.9, k);
        ASSERT_NEAR(peak.getCurrentGain(), 1.0 - remaining, 1e-5) << k;
        // The glide starts at 22050 Hz with no gain: after one update the frequency is 1000 + 0.9
        // x 21050 = 19945 Hz and the gain 0.1. After 60 updates about 38 Hz remain, so needsUpdate
        // still holds.
        ASSERT_NEAR(peak.getCurrentFrequency(), 1000.0 + 21050.0 * remaining, 0.02 + 1e-5 * 21050.0) << k;
    }
    // Once both are close the section stops asking for updates.
    int updates = 0;
    // The bound keeps a section that never settles from hanging the test. Coming within 1 Hz takes
    // about 95 updates in all, some 35 of them here.
    while (peak.needsUpdate() && updates < 100) {
        peak.update();
        ++updates;
    }
    EXPECT_LT(updates, 100);
    EXPECT_NEAR(peak.getCurrentGain(), 1.0f, 0.0011f);
    EXPECT_NEAR(peak.getCurrentFrequency(), 1000.0f, 1.0f);
}

TEST(CSmoothedPeakSection, SettersMarkOnlyChanges)
{
    CSmoothedPeakSection peak;
    settle(peak, 500.0f, 4.0f, 0.5f, 24.0f);
    while (peak.needsUpdate())
        peak.update();
    peak.setFrequency(500.0f);
    peak.setGain(0.5f);
    peak.setQ(4.0f);
    EXPECT_FALSE(peak.needsUpdate());
    // Unlike the other setters, setMaxGain asks for an update even when the value is the same.
    peak.setMaxGain(24.0f);
    EXPECT_TRUE(peak.needsUpdate());
    peak.update();
    EXPECT_FALSE(peak.needsUpdate());
    peak.setQ(5.0f);
    EXPECT_TRUE(peak.needsUpdate());
}

TEST(CSmoothedPeakSection, PeakGainAtItsFrequency)
{
    struct Row {
        const char* name;
        float hz;
        float gain;
        float q;
        double q2;      // effective Q
        // For example, 17500 Hz is halfway from 15 to 20 kHz and loses 2.5 of the 5 dB: 36 - 2.5 =
        // 33.5.
        double peakDb;  // gain x max, less up to 5 dB above 15 kHz, faded below 100 Hz
    };
    const Row rows[] = {
        {"plain", 1000.0f, 0.5f, 8.0f, 8.0, 18.0},
        {"full", 3000.0f, 1.0f, 5.0f, 5.0, 36.0},
        {"high", 17500.0f, 1.0f, 8.0f, 8.0 * 0.7, 33.5},
        {"low", 50.0f, 1.0f, 8.0f, 8.0, 36.0 * 0.45},
        {"clampedLow", 10.0f, 1.0f, 8.0f, 8.0, 36.0 * 0.35},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSmoothedPeakSection peak;
        settle(peak, row.hz, row.q, row.gain, 36.0f);
        // The section limits its frequency to this range, so the 10 Hz row has its peak at 40 Hz.
        const double centre = std::clamp(double(row.hz), 40.0, 20000.0);
        EXPECT_NEAR(toDecibels(peakGain(peak, centre)), row.peakDb, 0.1);
        // The shape is the cookbook peak with the narrowed Q.
        for (double hz : {0.5 * centre, 1.1 * centre}) {
            // Keeps the measurement away from half the sample rate; the highest point of these
            // rows is 1.1 x 17500 = 19250 Hz.
            if (hz >= 21000.0)
                continue;
            const double expected = std::abs(pxltest::peaking(centre, row.q2, row.peakDb, hz));
            // 1 %: the sine measure of the slowly ringing low peaks.
            EXPECT_NEAR(peakGain(peak, hz), expected, 0.01 * expected) << hz;
        }
    }
}
