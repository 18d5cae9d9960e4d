/*
 * Turns a set of filter settings into normalised biquad coefficients and runs two channels through
 * them. A setter stores its value and calls design at once, so the coefficients follow the fields
 * while the running state is left alone. processStereo then hands each sample to tick, which reads
 * those coefficients and moves the channel's own state on.
 */
#include "libFX/CBiquadSection.h"

#include <cmath>

#include "libFX/CookbookBiquadTerms.h"

namespace libFX {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfLn2 = 0.34657359027997264;  // ln 2 / 2, for the bandwidth form of alpha

}  // namespace

void CBiquadSection::init()
{
    *this = CBiquadSection{};
}

void CBiquadSection::setup(int32_t newType, float newFrequency, float newQ, float gainDb, bool newBandwidthMode)
{
    type = newType;
    frequency = newFrequency;
    q = newQ;
    gain = gainDb;
    bandwidthMode = newBandwidthMode;
    design();
}

void CBiquadSection::setFrequency(float hz)
{
    // A NaN fails the comparison, and fmin then returns its other operand, so it ends at half the
    // sample rate.
    frequency = hz < 1.0f ? 1.0f : std::fmin(hz, 0.5f * sampleRate);
    design();
}

void CBiquadSection::setSampleRate(int32_t hz)
{
    sampleRate = float(hz);
    design();
}

void CBiquadSection::setQ(float value)
{
    q = value;
    design();
}

void CBiquadSection::setType(int32_t value)
{
    type = value;
    design();
}

void CBiquadSection::setBandwidthMode(bool on)
{
    bandwidthMode = on;
    design();
}

void CBiquadSection::setGain(float db)
{
    gain = db;
    design();
}

void CBiquadSection::resetState()
{
    state[0] = ChannelState{};
    state[1] = ChannelState{};
}

void CBiquadSection::processStereo(float** input, float** output, int32_t frames)
{
    // Channel 0 runs to its end before channel 1 starts, so output[0] must not overlap input[1].
    for (int32_t channel = 0; channel < 2; ++channel) {
        const float* in = input[channel];
        float* out = output[channel];
        ChannelState& s = state[channel];
        for (int32_t i = 0; i < frames; ++i)
            out[i] = tick(s, in[i]);
    }
}

void CBiquadSection::design()
{
    if (type < 0 || type >= kNumTypes) {
        // Unknown types design nothing: the section falls silent rather than run stale numbers.
        b0 = b1 = b2 = a1 = a2 = 0.0f;
        return;
    }
    const double f = double(frequency);
    // Limits the design only: a stored 1 Hz is designed at 5 Hz and the field still reads 1 Hz.
    const double fd = f <= 5.0 ? 5.0 : (f > 22000.0 ? 22000.0 : f);
    const double w0 = kTwoPi * fd / double(sampleRate);
    const double sn = std::sin(w0);
    const double cs = std::cos(w0);
    const double qd = double(q);
    const double alpha = bandwidthMode ? sn * std::sinh(kHalfLn2 * qd * w0 / sn) : sn / (2.0 * qd);

    // The square root of the linear gain: +12 dB gives 10^0.3, about 2, for a gain of about 4.
    const double A = std::pow(10.0, double(gain) / 40.0);
    // The shelves read the Q field as Q in both modes.
    const double k = std::sqrt(A) * sn / qd;
    CookbookBiquadTerms t;
    cookbookBiquadTerms(type, sn, cs, alpha, A, k, t);
    b0 = float(t.b0 / t.a0);
    b1 = float(t.b1 / t.a0);
    b2 = float(t.b2 / t.a0);
    a1 = float(t.a1 / t.a0);
    a2 = float(t.a2 / t.a0);
}

}  // namespace libFX
