#include "source/fx/CStereoToolBiquad.h"

#include <algorithm>
#include <cmath>

#include "libFX/CookbookBiquadTerms.h"

namespace {

constexpr double kHalfLn2 = 0.34657359027997264;  // ln 2 / 2, for the bandwidth form of alpha
constexpr float kLowestDesign = 10.0f;            // Hz
constexpr float kNyquistMargin = 50.0f;           // Hz kept below half the sample rate

}  // namespace

void CStereoToolBiquad::init()
{
    *this = CStereoToolBiquad{};
}

void CStereoToolBiquad::setup(int32_t newType, float newFrequency, float newQ, float gainDb, bool newBandwidthMode)
{
    type = newType;
    frequency = newFrequency;
    q = newQ;
    gain = gainDb;
    bandwidthMode = newBandwidthMode;
    redesign();
}

void CStereoToolBiquad::setFrequency(float hz)
{
    frequency = hz < 1.0f ? 1.0f : std::min(hz, 0.5f * sampleRate);
    redesign();
}

void CStereoToolBiquad::reset()
{
    left = ChannelState{};
    right = ChannelState{};
}

void CStereoToolBiquad::redesign()
{
    if (type < 0 || type >= kNumTypes)
        return;
    const float f = std::min(0.5f * sampleRate - kNyquistMargin, std::max(kLowestDesign, frequency));
    const double w = 2.0 * M_PI * double(f) / double(sampleRate);
    const double s = std::sin(w);
    const double c = std::cos(w);
    const double alpha = bandwidthMode ? s * std::sinh(kHalfLn2 * double(q) * w / s) : s / (2.0 * double(q));
    const double A = std::pow(10.0, double(gain) / 40.0);
    // The shelves read the Q field as Q in both modes.
    const double beta = std::sqrt(A) * s / double(q);
    libFX::CookbookBiquadTerms t;
    libFX::cookbookBiquadTerms(type, s, c, alpha, A, beta, t);
    if (type < kPeaking) {
        b0 = float(t.b0 / t.a0);
        b1 = float(t.b1 / t.a0);
        b2 = float(t.b2 / t.a0);
        a1 = float(t.a1 / t.a0);
        a2 = float(t.a2 / t.a0);
    } else {
        // The peaking and shelf terms are rounded to single precision before the division.
        const float a0 = float(t.a0);
        b0 = float(t.b0) / a0;
        b1 = float(t.b1) / a0;
        b2 = float(t.b2) / a0;
        a1 = float(t.a1) / a0;
        a2 = float(t.a2) / a0;
    }
}
