#include "libFX/CBiQuad_32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LibFXTestSupport.h"
#include "support/TestSupport.h"

using libFX::CBiQuad_32;

namespace {

// The filter's designs are bilinear transforms of the analog prototypes 1 / (s^2 + d s + 1) and
// s^2 / (s^2 + d s + 1), warped so that the corner lands on the design frequency.
double expectedMagnitude(bool highPass, double frequency, double corner, double sampleRate, double damping)
{
    const double omega = std::tan(M_PI * frequency / sampleRate) / std::tan(M_PI * corner / sampleRate);
    const double den = std::hypot(1.0 - omega * omega, damping * omega);
    return (highPass ? omega * omega : 1.0) / den;
}

std::vector<float> run(CBiQuad_32& filter, const std::vector<float>& input)
{
    std::vector<float> out(input.size());
    filter.process(input.data(), out.data(), int32_t(input.size()));
    return out;
}

// A filter that has settled on a low-pass and carries a non-trivial state into the next block.
CBiQuad_32 warmedLowPass(float frequency)
{
    CBiQuad_32 filter;
    filter.setLowPass(frequency, 1.0f);
    run(filter, testsupport::noise(300, 3));
    return filter;
}

// `filter` with the pending fade dropped: it plays its current set at once.
CBiQuad_32 withoutFade(CBiQuad_32 filter)
{
    filter.changePending = 0;
    return filter;
}

}  // namespace

TEST(CBiQuad_32, FreshFilterPassesItsInput)
{
    CBiQuad_32 filter;
    const std::vector<float> input = testsupport::noise(257, 1);
    EXPECT_EQ(run(filter, input), input);
}

TEST(CBiQuad_32, DesignFadesFromTheOldFilterOverTheNextBlock)
{
    struct Case {
        int32_t count;
        int32_t fade;  // samples of linear blend after the 10 old ones
    };
    // Blocks of 40 or more blend over 30 samples; shorter ones over count - 10; 10 or fewer
    // play the old filter to the end and switch at the block boundary.
    const Case cases[] = {{64, 30}, {40, 30}, {20, 10}, {11, 1}, {10, 0}, {5, 0}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "block of " << c.count);
        CBiQuad_32 filter = warmedLowPass(800.0f);
        CBiQuad_32 oldFilter = filter;
        filter.setHighPass(3000.0f, 0.7f);
        CBiQuad_32 newFilter = withoutFade(filter);

        const std::vector<float> input = testsupport::noise(size_t(c.count), 7);
        const std::vector<float> out = run(filter, input);
        const std::vector<float> oldOut = run(oldFilter, input);
        const std::vector<float> newOut = run(newFilter, input);
        for (int32_t i = 0; i < c.count; ++i) {
            SCOPED_TRACE(i);
            if (i < 10 || c.fade == 0) {
                ASSERT_EQ(out[i], oldOut[i]);
            } else if (i < 10 + c.fade) {
                const double t = double(i - 10) / c.fade;
                // Float weights on float signals of about unit size: a few ulps.
                ASSERT_NEAR(out[i], (1.0 - t) * oldOut[i] + t * newOut[i], 1e-6);
            } else {
                ASSERT_EQ(out[i], newOut[i]);
            }
        }
        // The next block is the new filter alone, carrying on from its own state.
        const std::vector<float> more = testsupport::noise(50, 8);
        EXPECT_EQ(run(filter, more), run(newFilter, more));
    }
}

TEST(CBiQuad_32, TwoDesignsBeforeABlockFadeFromTheSetInForceBeforeTheFirst)
{
    CBiQuad_32 filter = warmedLowPass(500.0f);
    CBiQuad_32 oldFilter = filter;
    filter.setHighPass(2000.0f, 1.0f);
    filter.setLowPass(6000.0f, 0.5f);
    CBiQuad_32 newFilter = withoutFade(filter);

    const std::vector<float> input = testsupport::noise(64, 9);
    const std::vector<float> out = run(filter, input);
    const std::vector<float> oldOut = run(oldFilter, input);
    const std::vector<float> newOut = run(newFilter, input);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[size_t(i)], oldOut[size_t(i)]) << i;
    for (int i = 40; i < 64; ++i)
        EXPECT_EQ(out[size_t(i)], newOut[size_t(i)]) << i;
}

TEST(CBiQuad_32, EmptyBlockKeepsTheFadeForTheNextBlock)
{
    CBiQuad_32 filter = warmedLowPass(500.0f);
    CBiQuad_32 oldFilter = filter;
    filter.setLowPass(5000.0f, 1.0f);
    filter.process(nullptr, nullptr, 0);
    const std::vector<float> input = testsupport::noise(16, 4);
    const std::vector<float> out = run(filter, input);
    const std::vector<float> oldOut = run(oldFilter, input);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[size_t(i)], oldOut[size_t(i)]) << i;
}

TEST(CBiQuad_32, InPlaceFadeMatchesSeparateBuffers)
{
    CBiQuad_32 a = warmedLowPass(700.0f);
    a.setHighPass(4000.0f, 1.2f);
    CBiQuad_32 b = a;
    std::vector<float> buffer = testsupport::noise(64, 5);
    const std::vector<float> separate = run(a, buffer);
    b.process(buffer.data(), buffer.data(), int32_t(buffer.size()));
    EXPECT_EQ(buffer, separate);
}

TEST(CBiQuad_32, MagnitudesOfRenderedSinesMatchTheDesign)
{
    struct Case {
        const char* name;
        bool highPass;
        double sampleRate;
        double corner;
        double damping;
        double frequency;
    };
    const Case cases[] = {
        {"low-pass at its corner", false, 44100, 1000, std::sqrt(2.0), 1000},
        {"high-pass at its corner", true, 44100, 1000, std::sqrt(2.0), 1000},
        {"low-pass passband", false, 44100, 4000, std::sqrt(2.0), 500},
        {"low-pass stopband", false, 44100, 1000, std::sqrt(2.0), 8000},
        {"high-pass stopband", true, 44100, 2000, std::sqrt(2.0), 300},
        {"reverb damping low-pass", false, 44100, 3000, 2.5, 3000},
        {"reverb damping high-pass", true, 48000, 200, 2.5, 600},
        {"resonant low-pass at 48 kHz", false, 48000, 2400, 0.5, 2400},
        {"converter damping at 96 kHz", false, 96000, 22050, 0.8, 16000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBiQuad_32 filter;
        filter.setSampleRate(float(c.sampleRate));
        if (c.highPass)
            filter.setHighPass(float(c.corner), float(c.damping));
        else
            filter.setLowPass(float(c.corner), float(c.damping));
        // 0.1 s to settle; the window spans a whole number of cycles (every test frequency is a
        // multiple of 100 Hz, so 0.1 s holds whole cycles at all three rates).
        const size_t settle = size_t(c.sampleRate * 0.1);
        const size_t window = size_t(c.sampleRate * 0.1);
        const std::vector<float> out = run(filter, testsupport::sine(c.frequency, c.sampleRate, settle + window));
        const double measured = libfxtest::toDb(libfxtest::toneAmplitude(out, settle, window, c.frequency, c.sampleRate));
        const double expected = libfxtest::toDb(expectedMagnitude(c.highPass, c.frequency, c.corner, c.sampleRate, c.damping));
        // Single-precision coefficients: within 0.02 dB of the exact design.
        EXPECT_NEAR(measured, expected, 0.02);
        if (c.frequency == c.corner && c.damping == std::sqrt(2.0)) {
            EXPECT_NEAR(measured, -3.0103, 0.01);
        }
    }
}

TEST(CBiQuad_32, FrequencyAboveTheHighestCornerIsDesignedThere)
{
    for (const bool highPass : {false, true}) {
        SCOPED_TRACE(highPass ? "high-pass" : "low-pass");
        CBiQuad_32 above;
        CBiQuad_32 limit;
        if (highPass) {
            above.setHighPass(30000.0f, 0.8f);
            limit.setHighPass(0.499f * 44100.0f, 0.8f);
        } else {
            above.setLowPass(30000.0f, 0.8f);
            limit.setLowPass(0.499f * 44100.0f, 0.8f);
        }
        const std::vector<float> input = testsupport::noise(200, 6);
        const std::vector<float> out = run(above, input);
        EXPECT_EQ(out, run(limit, input));
        EXPECT_TRUE(testsupport::allFinite(out));
    }
}

TEST(CBiQuad_32, DecayedStateIsFlushedToZero)
{
    CBiQuad_32 filter;
    filter.setLowPass(2000.0f, 1.0f);
    run(filter, testsupport::impulse(64));
    filter.setLowPass(3000.0f, 1.0f);
    // The ring-down is cut to exactly zero below 1e-34 instead of settling into a limit cycle
    // of denormal numbers (w2 would otherwise keep one alive, feeding it back into w1).
    const std::vector<float> silence(64, 0.0f);
    std::vector<float> out;
    for (int block = 0; block < 100; ++block)
        out = run(filter, silence);
    EXPECT_EQ(filter.w1, 0.0f);
    EXPECT_EQ(filter.w2, 0.0f);
    EXPECT_TRUE(testsupport::isSilent(out, 0.0f));
}

TEST(CBiQuad_32, ResetSilencesBothFiltersButKeepsThePendingFade)
{
    CBiQuad_32 filter = warmedLowPass(600.0f);
    filter.setHighPass(5000.0f, 1.0f);
    filter.reset();
    EXPECT_EQ(filter.changePending, 1);
    // From silent states the old low-pass and the new high-pass answer an impulse differently:
    // the first ten samples must be the low-pass's.
    CBiQuad_32 oldFilter;
    oldFilter.setLowPass(600.0f, 1.0f);
    oldFilter = withoutFade(oldFilter);
    const std::vector<float> input = testsupport::impulse(64);
    const std::vector<float> out = run(filter, input);
    const std::vector<float> oldOut = run(oldFilter, input);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[size_t(i)], oldOut[size_t(i)]) << i;
    std::vector<float> silence(64, 0.0f);
    filter.reset();
    filter.process(silence.data(), silence.data(), 64);
    EXPECT_TRUE(testsupport::isSilent(silence, 0.0f));
}
