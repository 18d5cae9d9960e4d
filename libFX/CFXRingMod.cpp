/*
 * Scales the signal by a gain derived from the LFO, one sample per call. setParameter changes only
 * targets and the LFO rate; the processing calls glide towards those targets. The stereo and mono
 * forms share one LFO and one smoothed depth, so each call of either moves both on.
 */
#include "libFX/CFXRingMod.h"

namespace DSP::FX {

namespace {

constexpr double kDenormalGuard = 1e-19;
constexpr double kDepthGlide = 0.005;
constexpr double kEnableGlide = 0.00011;
constexpr float kSilentRate = 0.0101f;  // at or below: the stereo form fades its modulation out

float glide(float value, float target, double k)
{
    // Covers the fraction k of the remaining distance per sample: 0.005 has a time constant of
    // about 200 samples, 0.00011 one of about 9,100.
    return static_cast<float>(value + kDenormalGuard + (double(target) - value) * k);
}

}  // namespace

CFXRingMod::CFXRingMod()
{
    lfo.init();
    lfo.setShape(Sine);
    lfo.setRate(rate);
    enableTarget = rate > kSilentRate ? 1.0f : 0.0f;
}

CFXRingMod::~CFXRingMod() { lfo.release(); }

void CFXRingMod::setParameter(int32_t id, float value)
{
    if (id == kRate) {
        rate = value;
        lfo.setRate(value);
        enableTarget = rate <= kSilentRate ? 0.0f : 1.0f;
    } else if (id == kDepth) {
        depthTarget = value;
    }
}

void CFXRingMod::setSampleRate(float hz)
{
    lfo.setSampleRate(hz);
    reset();
}

void CFXRingMod::reset()
{
    lfo.reset();
    started = false;
    enableSmoothed = enableTarget;
}

void CFXRingMod::retriggerLfo() { lfo.reset(); }

void CFXRingMod::processStereo(float inL, float inR, float& outL, float& outR)
{
    depthSmoothed = glide(depthSmoothed, depthTarget, kDepthGlide);
    enableSmoothed = glide(enableSmoothed, enableTarget, kEnableGlide);
    const float l = static_cast<float>(lfo.tick());
    // (l + 1) / 2 maps the LFO to 0..1. With depth 0.5 and the modulation fully on, l = 1 gives a
    // gain of 0.5 and l = -1 a gain of 1.
    const float g = static_cast<float>(1.0 - (double(l) + 1.0) * 0.5 * (double(depthSmoothed) * enableSmoothed));
    outL = inL * g;
    outR = inR * g;
}

float CFXRingMod::processSample(float x)
{
    if (!started) {
        depthSmoothed = depthTarget;
        started = true;
    } else {
        depthSmoothed = glide(depthSmoothed, depthTarget, kDepthGlide);
    }
    const double l = lfo.tick();
    return static_cast<float>(1.0 - l * depthSmoothed) * x;
}

}  // namespace DSP::FX
