#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "source/engine/oscillator/COscillator.h"
#include "source/engine/voices/voice_t.h"
#include "source/engine/wavetable/RaisedCosineTable.h"
#include "support/TestSupport.h"
#include "support/engine/OscillatorVoiceRig.h"

namespace {

using enginetest::keyFrequency;
using enginetest::OscillatorVoiceRig;

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 64;

// Amplitude of the partial at f, measured under a Hann window (a sine of amplitude a gives a).
double toneAmplitude(const std::vector<float>& x, double f, size_t from = 0)
{
    const size_t n = x.size() - from;
    std::complex<double> sum = 0.0;
    double weight = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n - 1));
        sum += w * double(x[from + i]) * std::polar(1.0, -2.0 * M_PI * f * double(i) / kRate);
        weight += w;
    }
    return 2.0 * std::abs(sum) / weight;
}

std::vector<float> tail(const std::vector<float>& x, size_t from) { return {x.begin() + long(from), x.end()}; }

class OscillatorVoiceRender : public ::testing::Test {
protected:
    void SetUp() override { rig.prepare(0); }

    OscillatorVoiceRig rig;
    COscillator& osc = rig.oscillator(0);
};

TEST_F(OscillatorVoiceRender, HeldNoteSoundsAnOctaveBelowItsKey)
{
    voice_t* voice = rig.startVoice(0, 69);
    ASSERT_NE(voice, nullptr);
    const std::vector<float> out = tail(rig.renderLeft(voice, 72), 8 * kBlock);
    ASSERT_TRUE(testsupport::allFinite(out));
    // The basic shapes are transposed down an octave: key 69 plays a 220 Hz saw.
    const double fundamental = toneAmplitude(out, 220.0);
    EXPECT_GT(fundamental, 0.2);
    EXPECT_LT(toneAmplitude(out, 110.0), 0.01 * fundamental) << "nothing below the fundamental";
    EXPECT_LT(toneAmplitude(out, 330.0), 0.01 * fundamental) << "no partial between the harmonics";
    EXPECT_NEAR(toneAmplitude(out, 440.0) / fundamental, 0.5, 0.05) << "a saw's second harmonic";
}

// Rendered in blocks of 64 or of 16, a held note is the same signal: nothing happens at block
// boundaries once the start has settled.
TEST_F(OscillatorVoiceRender, HeldNoteIsContinuousAcrossBlocks)
{
    voice_t* voice = rig.startVoice(0, 57);
    const std::vector<float> inSixtyFours = rig.renderLeft(voice, 48);
    rig.releaseVoice(voice);
    voice->generatorEnded = 1;
    rig.engine().pool().markVoiceFinished(voice->poolPosition);
    rig.renderBlock();

    voice_t* again = rig.startVoice(0, 57);
    const std::vector<float> inSixteens = rig.renderLeft(again, 48 * 4, 16);
    double largest = 0.0;
    for (size_t i = 16 * kBlock; i < inSixtyFours.size(); ++i)
        largest = std::max(largest, double(std::fabs(inSixtyFours[i] - inSixteens[i])));
    EXPECT_LT(largest, 1e-4);
    const std::vector<float> early(inSixtyFours.begin() + 16 * kBlock, inSixtyFours.begin() + 32 * kBlock);
    const std::vector<float> late(inSixtyFours.begin() + 32 * kBlock, inSixtyFours.begin() + 48 * kBlock);
    const double first = toneAmplitude(early, keyFrequency(57) / 2.0);
    EXPECT_GT(first, 0.5);
    EXPECT_NEAR(toneAmplitude(late, keyFrequency(57) / 2.0), first, 0.01 * first) << "a steady level";
}

}  // namespace
