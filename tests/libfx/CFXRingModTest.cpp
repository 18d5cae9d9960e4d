/*
 * Checks a ring modulator by its gain: a constant input of 1 makes the output equal to the gain,
 * and sines show the sidebands. The mono and stereo calls share one LFO and one smoothed depth but
 * use them differently. Mono gain is 1 - depth * sin and swings around 1, while stereo gain only
 * dips below 1 and also fades out at very slow rates. The tests write smoothed values and the LFO
 * phase directly where waiting for a glide would hide the effect.
 */
#include "libFX/CFXRingMod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "LibFXTestSupport.h"
#include "support/TestSupport.h"

using DSP::FX::CFXRingMod;

namespace {

constexpr double kPi = 3.141592653589793;

std::vector<float> gainsMono(CFXRingMod& ring, size_t frames)
{
    std::vector<float> out(frames);
    for (float& g : out)
        g = ring.processSample(1.0f);
    return out;
}

// Feeds opposite signs to the two channels, so r == -g shows that both get the same gain. Like the
// mono helper, it moves the LFO and the glides forward.
std::vector<float> gainsStereo(CFXRingMod& ring, size_t frames)
{
    std::vector<float> out(frames);
    for (float& g : out) {
        float r = 0.0f;
        ring.processStereo(1.0f, -1.0f, g, r);
        EXPECT_EQ(r, -g);
    }
    return out;
}

}  // namespace

TEST(CFXRingMod, DepthZeroPassesTheSignalUnchanged)
{
    CFXRingMod ring;
    const std::vector<float> in = testsupport::noise(2000, 21);
    for (size_t n = 0; n < in.size(); ++n) {
        // Depth is 0 without any setter call. The comparison is exact, so the gain must be
        // precisely 1 and not just close to it.
        ASSERT_EQ(ring.processSample(in[n]), in[n]);
        float l = 0.0f, r = 0.0f;
        ring.processStereo(in[n], -in[n], l, r);
        ASSERT_EQ(l, in[n]);
        ASSERT_EQ(r, -in[n]);
    }
}

TEST(CFXRingMod, StereoGainDipsFromOneToOneMinusDepth)
{
    CFXRingMod ring;
    ring.setParameter(CFXRingMod::kRate, 100.0f);
    ring.setParameter(CFXRingMod::kDepth, 1.0f);
    // Skips the glide. The stereo form would otherwise start near depth 0 and the early cycles
    // would not reach the full dip.
    ring.depthSmoothed = 1.0f;
    // One cycle of 100 Hz is 441 samples at 44100 Hz. Four whole cycles are needed for the mean to
    // come out at 0.5.
    const std::vector<float> g = gainsStereo(ring, 441 * 4);
    // LFO at +1 gives 0, at -1 gives 1; ticks land within 2e-4 of the extremes at 100 Hz.
    EXPECT_NEAR(*std::min_element(g.begin(), g.end()), 0.0f, 1e-4f);
    EXPECT_NEAR(*std::max_element(g.begin(), g.end()), 1.0f, 1e-4f);
    EXPECT_NEAR(testsupport::dcOffset(g), 0.5, 1e-3);
}

TEST(CFXRingMod, MonoGainSwingsBetweenZeroAndTwo)
{
    CFXRingMod ring;
    ring.setParameter(CFXRingMod::kRate, 100.0f);
    ring.setParameter(CFXRingMod::kDepth, 1.0f);
    // The smoothed depth needs no preset here, because the first mono sample jumps straight to the
    // target.
    const std::vector<float> g = gainsMono(ring, 441 * 4);
    EXPECT_NEAR(*std::min_element(g.begin(), g.end()), 0.0f, 1e-4f);
    EXPECT_NEAR(*std::max_element(g.begin(), g.end()), 2.0f, 1e-4f);
}

TEST(CFXRingMod, MonoFullDepthMakesTheSidebands)
{
    CFXRingMod ring;
    ring.setParameter(CFXRingMod::kDepth, 1.0f);  // rate 2000 Hz after construction
    // 4410 samples hold whole cycles of all the measured tones (50, 150, 200 and 250), so they do
    // not leak into one another.
    const std::vector<float> in = testsupport::sine(500.0, 44100.0, 4410);
    std::vector<float> out(in.size());
    for (size_t n = 0; n < in.size(); ++n)
        out[n] = ring.processSample(in[n]);
    // x (1 - sin m) = x - half the difference and sum tones: 500 Hz at 1, 1500 and 2500 Hz at 0.5.
    EXPECT_NEAR(libfxtest::toneAmplitude(out, 0, out.size(), 500.0, 44100.0), 1.0, 0.01);
    EXPECT_NEAR(libfxtest::toneAmplitude(out, 0, out.size(), 1500.0, 44100.0), 0.5, 0.01);
    EXPECT_NEAR(libfxtest::toneAmplitude(out, 0, out.size(), 2500.0, 44100.0), 0.5, 0.01);
    // The modulator's own frequency must be missing, since the LFO only multiplies the signal and
    // is not added to it.
    EXPECT_LT(libfxtest::toneAmplitude(out, 0, out.size(), 2000.0, 44100.0), 0.01);
}

TEST(CFXRingMod, FirstMonoSampleAfterResetTakesTheFullDepth)
{
    CFXRingMod ring;
    ring.setParameter(CFXRingMod::kDepth, 0.8f);
    ring.processSample(1.0f);
    EXPECT_EQ(ring.depthSmoothed, 0.8f);

    // Later changes glide by 0.5 % per sample.
    ring.setParameter(CFXRingMod::kDepth, 0.0f);
    ring.processSample(1.0f);
    EXPECT_NEAR(ring.depthSmoothed, 0.8f * 0.995f, 1e-6f);

    // Clears the started flag, so the next mono sample jumps to 0.3 instead of gliding there from
    // about 0.796.
    ring.reset();
    EXPECT_FALSE(ring.started);
    ring.setParameter(CFXRingMod::kDepth, 0.3f);
    ring.processSample(1.0f);
    EXPECT_EQ(ring.depthSmoothed, 0.3f);
}

TEST(CFXRingMod, StereoDepthGlides)
{
    CFXRingMod ring;
    ring.setParameter(CFXRingMod::kDepth, 1.0f);
    float l = 0.0f, r = 0.0f;
    // Unlike mono, the first stereo sample already glides: 0 + 0.005 * (1 - 0) = 0.005. After 2001
    // samples the depth is about 0.99996.
    ring.processStereo(1.0f, 1.0f, l, r);
    EXPECT_NEAR(ring.depthSmoothed, 0.005f, 1e-7f);
    for (int n = 0; n < 2000; ++n)
        ring.processStereo(1.0f, 1.0f, l, r);
    EXPECT_NEAR(ring.depthSmoothed, 1.0 - std::pow(0.995, 2001), 1e-4);
}

TEST(CFXRingMod, SlowRateFadesOnlyTheStereoModulation)
{
    CFXRingMod ring;
    ring.setParameter(CFXRingMod::kDepth, 1.0f);
    ring.depthSmoothed = 1.0f;
    ring.setParameter(CFXRingMod::kRate, 0.01f);
    EXPECT_EQ(ring.enableTarget, 0.0f);
    ring.processSample(1.0f);
    // The mono form keeps modulating at the slow rate: gain 1 - sin, below 1 after a quarter cycle.
    ring.lfo.setPhase(0.25);
    // At a quarter cycle the sine is 1, so the gain is 1 - 1 = 0 although the on/off target is 0.
    EXPECT_NEAR(ring.processSample(1.0f), 0.0f, 1e-6f);

    // The stereo form fades its modulation out with the 0.00011 glide: a time constant of about
    // 9100 samples.
    ring.lfo.setPhase(0.25);
    // 9091 is 1 / 0.00011, one time constant, which leaves e^-1 or about 0.37 of the modulation.
    // With the nine below it makes ten, leaving about 4.5e-5.
    gainsStereo(ring, 9091);
    EXPECT_NEAR(ring.enableSmoothed, std::exp(-1.0), 0.01);
    gainsStereo(ring, 9091 * 9);
    EXPECT_LT(ring.enableSmoothed, 1e-4f);
    float l = 0.0f, r = 0.0f;
    // The LFO has moved only about 0.02 cycle and is still near its peak, where unfaded modulation
    // would bring the gain close to 0.
    ring.processStereo(1.0f, 1.0f, l, r);
    EXPECT_NEAR(l, 1.0f, 1e-4f);
}

TEST(CFXRingMod, SampleRateRestartsTheLfoAndSetsTheOnOffGainAtOnce)
{
    CFXRingMod ring;
    ring.setParameter(CFXRingMod::kRate, 0.005f);
    // A hundred samples of the slow glide leave about 0.989, so the 0 after setSampleRate cannot
    // come from the glide itself.
    gainsStereo(ring, 100);
    EXPECT_GT(ring.enableSmoothed, 0.9f);
    ring.setSampleRate(48000.0f);
    EXPECT_EQ(ring.enableSmoothed, 0.0f);
    EXPECT_EQ(ring.lfo.sampleRate, 48000.0);
    // The first tick returns the sine after one phase step, not 0. The rate passes through a
    // float, so the expected value uses 0.005f; the double 0.005 would be off by about 1.5e-14,
    // more than the tolerance.
    EXPECT_NEAR(ring.lfo.tick(), std::sin(2.0 * kPi * double(0.005f) / 48000.0), 1e-15);
}
