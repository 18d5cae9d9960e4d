/*
 * Tests the rotary effect from three sides: the texts and modes its parameters give, the speed and
 * phase of its horn and drum as control ticks pass, and measurements on rendered audio. Setting
 * the speed changes the target speeds, and processing then moves the rotors towards them tick by
 * tick. Whether a test resets after a setting therefore matters: some want a defined start, others
 * want to watch the transition.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "VintageTestSupport.h"
#include "source/fx/vintage/VintageEffects.h"
#include "support/AllocationCounter.h"

namespace {

using fxtest::EffectRef;
using fxtest::render;
using fxtest::StereoRender;
using vintagetest::maxAbs;
using vintagetest::maxDifference;
using vintagetest::noise;
using vintagetest::rms;
using vintagetest::set;
using vintagetest::shown;

// These are parameter indices of the effect; the gaps are parameters that the tests here leave
// alone.
enum RotaryRow {
    kSpeed = 0,
    kSpeedFast = 1,
    kSpeedSlow = 2,
    kAcceleration = 3,
    kWidth = 9,
    kDryWet = 11,
    kAttenuator = 12
};

// Values for the speed parameter, not to be confused with the modes of the same names in
// VFX_Rotary, which are what the DSP derives from them.
constexpr float kSlow = 0.0f;
constexpr float kStop = 1.0f;
constexpr float kFast = 2.0f;

std::vector<float> sine(size_t frames, double hz, float level)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = level * float(std::sin(2.0 * M_PI * hz * double(i) / 44100.0));
    return out;
}

// The repeat period of a signal's amplitude pattern: the envelope (RMS over 32 samples, every
// 16) correlated with itself, best lag between `shortest` and `longest` samples, refined by a
// parabola through the neighbouring lags.
double amplitudePeriod(const std::vector<float>& x, size_t begin, double shortest, double longest)
{
    constexpr size_t kHop = 16;
    std::vector<double> envelope;
    // At 5 kHz a cycle is about 9 samples, so a 32-sample window spans several and follows the
    // level instead of the wave.
    for (size_t at = begin; at + 32 <= x.size(); at += kHop) {
        double sum = 0.0;
        for (size_t i = 0; i < 32; ++i)
            sum += double(x[at + i]) * double(x[at + i]);
        envelope.push_back(std::sqrt(sum / 32.0));
    }
    // The envelope is positive throughout. Its constant part would add a large, nearly equal
    // amount to every score and bury the peak.
    double mean = 0.0;
    for (double e : envelope)
        mean += e;
    mean /= double(envelope.size());
    for (double& e : envelope)
        e -= mean;
    // Lags count hops of 16 samples. `shortest` must be at least 16, or first - 1 would wrap
    // around, and the signal must give more than last + 1 envelope values, or the span would.
    const size_t first = size_t(shortest / kHop);
    const size_t last = size_t(longest / kHop) + 1;
    // Each lag sums the same number of products, so scores are comparable, and the largest index
    // read is the last envelope value.
    const size_t span = envelope.size() - last - 1;
    std::vector<double> score(last + 2, 0.0);
    // One lag beyond each end is scored too, so the parabola has both neighbours even when the
    // best lag is at a limit.
    for (size_t lag = first - 1; lag <= last + 1; ++lag)
        for (size_t i = 0; i < span; ++i)
            score[lag] += envelope[i] * envelope[i + lag];
    size_t best = first;
    for (size_t lag = first; lag <= last; ++lag)
        if (score[lag] > score[best])
            best = lag;
    const double a = score[best - 1];
    const double b = score[best];
    const double c = score[best + 1];
    // The vertex of the parabola through three scores, in hops from the middle one: 2, 4, 3 gives
    // 0.5 * (-1) / (-3) = 0.167, a shift of about 2.7 samples towards the higher neighbour.
    const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (double(best) + shift) * double(kHop);
}

class VintageRotaryTest : public vintagetest::VintageEffectsTest {
protected:
    VintageRotaryTest() : rotary(create(31)) {}

    // The cast relies on create(31) returning a CYVRotaryFX; it opens up the rotor state that the
    // tests read.
    VFX_Rotary& dsp() { return static_cast<CYVRotaryFX*>(rotary.get())->getDSP(); }

    // Silence through the wrapper, one control tick per call.
    void tick()
    {
        float l[VFX_Rotary::kTickSamples] = {};
        float r[VFX_Rotary::kTickSamples] = {};
        float* io[2] = {l, r};
        FXTransport transport;
        rotary->process(io, io, &transport, VFX_Rotary::kTickSamples);
    }

    EffectRef<CInsertFX> rotary;
};

TEST_F(VintageRotaryTest, SpeedTexts)
{
    struct Case {
        float value;
        const char* text;
    };
    // The text gives the distance from 1 in percent, with S below and F above. It follows the
    // value and not the mode: 0.99 lies in the range that stops the rotors, yet shows S1.00%.
    const Case cases[] = {{0.5f, "S50.00%"}, {0.99f, "S1.00%"}, {1.0f, "STOP"}, {1.25f, "F25.00%"},
                          {0.0f, "S100.00%"}, {2.0f, "F100.00%"}};
    for (const Case& c : cases) {
        set(rotary.get(), kSpeed, c.value);
        EXPECT_EQ(shown(rotary.get(), kSpeed), c.text) << c.value;
    }
}

TEST_F(VintageRotaryTest, SpeedValuesSelectSlowStopAndFast)
{
    // The stop range runs from about 0.816 to 1.224; the cases probe 0.001 to either side of both
    // limits.
    const float slowEnd = 2.0f / 2.45f;
    const float stopEnd = 3.0f / 2.45f;
    struct Case {
        float value;
        VFX_Rotary::Mode mode;
    };
    const Case cases[] = {{0.0f, VFX_Rotary::kSlow},           {slowEnd - 0.001f, VFX_Rotary::kSlow},
                          {slowEnd + 0.001f, VFX_Rotary::kStop}, {1.0f, VFX_Rotary::kStop},
                          {stopEnd - 0.001f, VFX_Rotary::kStop}, {stopEnd + 0.001f, VFX_Rotary::kFast},
                          {2.0f, VFX_Rotary::kFast}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        set(rotary.get(), kSpeed, c.value);
        EXPECT_EQ(dsp().getMode(), c.mode);
        if (c.mode == VFX_Rotary::kStop) {
            EXPECT_EQ(dsp().getHornTargetSpeed(), 0.0);
            EXPECT_EQ(dsp().getDrumTargetSpeed(), 0.0);
        } else {
            EXPECT_GT(dsp().getHornTargetSpeed(), 0.0);
            EXPECT_GT(dsp().getDrumTargetSpeed(), 0.0);
        }
    }
}

// A 5 kHz tone lies in the horn band, so the left output's level repeats once per horn turn.
TEST_F(VintageRotaryTest, HornPatternRepeatsAtTheFastHornSpeed)
{
    set(rotary.get(), kSpeed, kFast);
    for (float speedFast : {0.04f, 0.6f}) {
        SCOPED_TRACE(speedFast);
        set(rotary.get(), kSpeedFast, speedFast);
        rotary->reset();
        // For 0.04 this gives p1 = 0.52 and 6.52 * 1.03 = 6.72 turns per second, a period of about
        // 6567 samples. For 0.6 it gives 0.8 and 9.45 turns.
        const double p1 = (double(speedFast) + 1.0) / 2.0;
        const double turnsPerSecond = 6.52 * (1.5 * p1 + 0.25);
        if (speedFast == 0.04f) {
            // Ties the formula used by the test to a plain number.
            EXPECT_NEAR(turnsPerSecond, 6.72, 0.005);
        }
        const double period = 44100.0 / turnsPerSecond;
        // The first 0.1 s is left out of the measurement; the 4.5 turns after it leave enough
        // signal to compare at lags of up to 1.1 turns.
        const std::vector<float> tone = sine(size_t(4410 + 4.5 * period), 5000.0, 0.25f);
        const StereoRender out = render(rotary.get(), tone);
        const double measured = amplitudePeriod(out.left, 4410, 0.9 * period, 1.1 * period);
        EXPECT_NEAR(measured, period, 0.01 * period);
    }
}

TEST_F(VintageRotaryTest, DefaultAccelerationTakesTheHornAndTheDrumFromSlowToFast)
{
    // The times below hold for this acceleration only.
    ASSERT_FLOAT_EQ(rotary->getProperty(kAcceleration)->getValue(), 0.6f);
    set(rotary.get(), kSpeed, kSlow);
    rotary->reset();
    const double hornSlow = dsp().getHornSpeed();
    const double drumSlow = dsp().getDrumSpeed();
    set(rotary.get(), kSpeed, kFast);
    const double hornFast = dsp().getHornTargetSpeed();
    const double drumFast = dsp().getDrumTargetSpeed();
    ASSERT_GT(hornFast, hornSlow);
    int32_t hornTicks = -1;
    int32_t drumTicks = -1;
    // The drum takes longer than the horn, so its arrival ends the loop. The limit of 12000 ticks
    // is about 4.35 s; a rotor that does not arrive keeps -1 and fails the checks.
    for (int32_t t = 1; t <= 12000 && drumTicks < 0; ++t) {
        tick();
        if (hornTicks < 0 && dsp().getHornSpeed() >= hornFast)
            hornTicks = t;
        if (dsp().getDrumSpeed() >= drumFast)
            drumTicks = t;
    }
    // 3082 ticks of 16 samples are 49312 samples, or 1.118 s.
    EXPECT_EQ(hornTicks, 3082);
    EXPECT_NEAR(hornTicks * 16 / 44100.0, 1.12, 0.005);
    EXPECT_NEAR(drumTicks * 16 / 44100.0, 4.06, 0.005);
    EXPECT_GT(drumSlow, 0.0);
}

TEST_F(VintageRotaryTest, StopModeParksTheHornAndTheDrum)
{
    // Reset while stopped snaps both rotors to their parking places.
    set(rotary.get(), kSpeed, kStop);
    rotary->reset();
    EXPECT_DOUBLE_EQ(dsp().getHornPhase(), 2.18);
    EXPECT_DOUBLE_EQ(dsp().getDrumPhase(), 0.33);

    // A fresh rotor from the slow speed at the default Acceleration: it brakes within a turn's
    // fraction, short of 2.3, and drifts up onto its place (from past 2.3 it would go on round
    // through 16, which takes longer).
    EffectRef<CInsertFX> fresh(create(31));
    VFX_Rotary& rotor = static_cast<CYVRotaryFX*>(fresh.get())->getDSP();
    set(fresh.get(), kSpeed, kSlow);
    fresh->reset();
    set(fresh.get(), kSpeed, kStop);
    // There is no reset after switching to stop, since that would snap the rotors into place
    // instead of letting them brake.
    std::vector<float> l(64, 0.0f);
    std::vector<float> r(64, 0.0f);
    float* io[2] = {l.data(), r.data()};
    FXTransport transport;
    double highest = 0.0;
    for (int32_t block = 0; block < 6 * 44100 / 64; ++block) {
        fresh->process(io, io, &transport, 64);
        // The final phase cannot tell how the horn got there, but the highest one can: going round
        // would have taken it past 2.3.
        highest = std::max(highest, rotor.getHornPhase());
    }
    EXPECT_NEAR(rotor.getHornSpeed(), 0.0, 2e-5) << "within a speed step of rest";
    EXPECT_NEAR(rotor.getDrumSpeed(), 0.0, 2e-7);
    // A horn that brakes comes to rest near its place, here between 2.17 and 2.23, not exactly on
    // the 2.18 that a reset gives.
    EXPECT_NEAR(rotor.getHornPhase(), 2.2, 0.03);
    EXPECT_NEAR(rotor.getDrumPhase(), 0.33, 0.005);
    EXPECT_LT(highest, 2.3) << "the horn came up from below";
}

TEST_F(VintageRotaryTest, TapVelocityNeverTurnsPositive)
{
    // The order covers starting, stopping, speeding up and slowing down. Each speed lasts about
    // 0.25 s, less than the 1.12 s the horn needs from slow to fast, so changes also arrive in the
    // middle of a ramp.
    const float speeds[] = {kSlow, kFast, kStop, kFast, kSlow, kStop};
    const std::vector<float> input = noise(VFX_Rotary::kTickSamples, 41);
    float highest = -1e9f;
    float lowest = 1e9f;
    rotary->reset();
    for (float speed : speeds) {
        set(rotary.get(), kSpeed, speed);
        for (int32_t t = 0; t < 11025 / 16; ++t) {
            // Processing overwrites its buffers, so each tick needs a new copy of the noise.
            std::vector<float> l = input;
            std::vector<float> r = input;
            float* io[2] = {l.data(), r.data()};
            FXTransport transport;
            rotary->process(io, io, &transport, VFX_Rotary::kTickSamples);
            for (int32_t tap = 0; tap < 2; ++tap) {
                highest = std::max(highest, dsp().getTapVelocity(tap));
                lowest = std::min(lowest, dsp().getTapVelocity(tap));
            }
        }
    }
    EXPECT_LE(highest, 0.0f);
    EXPECT_LT(lowest, -0.5f) << "the taps do move";
}

TEST_F(VintageRotaryTest, NarrowestWidthMakesTheWetChannelsEqual)
{
    set(rotary.get(), kDryWet, 1.0f);
    // The two inputs differ, so equal outputs cannot simply come from equal inputs.
    const std::vector<float> left = noise(4096, 51);
    const std::vector<float> right = noise(4096, 52);
    set(rotary.get(), kWidth, 0.0f);
    rotary->reset();
    const StereoRender narrow = render(rotary.get(), left, right);
    EXPECT_LT(maxDifference(narrow.left, narrow.right), 1e-6f * maxAbs(narrow.left));
    // Two silent channels would be equal as well, so the output must have some level.
    EXPECT_GT(maxAbs(narrow.left), 0.01f);
    set(rotary.get(), kWidth, 180.0f);
    rotary->reset();
    const StereoRender wide = render(rotary.get(), left, right);
    EXPECT_GT(maxDifference(wide.left, wide.right), 0.01f);
}

// Fresh effects: a reset keeps the rotors where they are, so the renders start alike only then.
TEST_F(VintageRotaryTest, AttenuatorScalesTheWetOutput)
{
    const std::vector<float> input = noise(4096, 61);
    auto levelAt = [&](float attenuator) {
        EffectRef<CInsertFX> effect(create(31));
        set(effect.get(), kDryWet, 1.0f);
        set(effect.get(), kAttenuator, attenuator);
        effect->reset();
        return rms(render(effect.get(), input).left);
    };
    const double full = levelAt(24.0f);
    ASSERT_GT(full, 0.01);
    struct Case {
        float attenuator;
        double db;
    };
    // Two units of the attenuator make one decibel, measured from the top value 24: 0 gives (0 -
    // 24) / 2 = -12 dB.
    for (const Case& c : {Case{-24.0f, -24.0}, Case{0.0f, -12.0}, Case{12.0f, -6.0}})
        EXPECT_NEAR(20.0 * std::log10(levelAt(c.attenuator) / full), c.db, 0.01) << c.attenuator;
}

// An organ wave has even harmonics; the drive's clipping turns them into a DC offset, which the
// drum's low band would pass on. A speaker gives none.
TEST_F(VintageRotaryTest, ADrivenAsymmetricWaveLeavesNoOffset)
{
    set(rotary.get(), kDryWet, 1.0f);
    for (float speed : {kSlow, kFast}) {
        SCOPED_TRACE(speed);
        set(rotary.get(), kSpeed, speed);
        rotary->reset();
        std::vector<float> wave(3 * 44100);
        for (size_t i = 0; i < wave.size(); ++i) {
            const double phase = 2.0 * M_PI * 131.0 * double(i) / 44100.0;
            // The wave peaks at about +0.225 and -0.45 but has a mean of zero, so an offset in the
            // output must arise in the effect.
            wave[i] = float(0.3 * (std::sin(phase) + 0.5 * std::cos(2.0 * phase)));
        }
        const StereoRender out = render(rotary.get(), wave);
        for (const std::vector<float>* channel : {&out.left, &out.right}) {
            // Only the last of three seconds is judged, after the start has settled. It holds 131
            // whole cycles, so no partial cycle shifts the mean.
            const std::vector<float> last(channel->end() - 44100, channel->end());
            double sum = 0.0;
            for (float x : last)
                sum += x;
            ASSERT_GT(rms(last), 0.05);
            EXPECT_LT(std::fabs(sum / double(last.size())), 0.01 * rms(last)) << "40 dB below the signal";
        }
    }
}

TEST(VFX_RotaryDSPTest, TheHornBufferIsMadeOnlyByInitAndOnlyForANewLength)
{
    auto rotary = std::make_unique<VFX_Rotary>();
    std::vector<float> l = noise(256, 71);
    std::vector<float> r = noise(256, 72);
    const std::vector<float> original = l;
    float* pair[2] = {l.data(), r.data()};
    rotary->process(pair, 256);
    EXPECT_EQ(l, original) << "no buffer yet: the block stays untouched";

    rotary->setParameter(11, 1.0f);  // wet only
    rotary->init(44100.0f);
    // The length is 50 ms of samples: 0.05 * 44100 = 2205, and 2400 at 48 kHz.
    EXPECT_EQ(rotary->getBufferLength(), 2205);
    const float* buffer = rotary->getBufferData();
    {
        // Counts only within this scope, where a repeated init at the same rate, a parameter
        // change and a block must all do without allocating.
        testsupport::AllocationCounter counter;
        rotary->init(44100.0f);
        rotary->setParameter(0, 1.0f);
        rotary->process(pair, 256);
        EXPECT_EQ(counter.count(), 0);
    }
    EXPECT_EQ(rotary->getBufferData(), buffer);
    // The block was really processed this time, unlike the one before init.
    EXPECT_NE(l, original);

    rotary->init(48000.0f);
    EXPECT_EQ(rotary->getBufferLength(), 2400);
}

}  // namespace
