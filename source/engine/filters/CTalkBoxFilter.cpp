/*
 * Shapes the input with three resonators in parallel and sums their band outputs with weights that
 * depend on the vowel position. updateCoefficients only sets the formant scale and vowel target;
 * process glides towards the target and recomputes the resonator coefficients each sample.
 * setResonance stores a pending damping that reset puts into use.
 */
#include "source/engine/filters/CTalkBoxFilter.h"

#include <algorithm>
#include <cmath>

namespace {

enum { kA = 0, kB = 1, kC = 2 };

// Formant Hz to resonator coefficient: 6 / 44,100.
constexpr float kHzToCoefficient = 0.00013605443f;

}  // namespace

// Maps resonance 1 to 0.8 and 10 to 1.0.
void CTalkBoxFilter::setResonance(float r) { pendingDamping_ = (r - 1.0f) * 0.2f / 9.0f + 0.8f; }

void CTalkBoxFilter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    const float a = normalizedCutoff * semitonesToRatio(cutoffShift);
    formantScale_ = std::clamp(a * a, 0.0f, 1.0f);
    vowelTarget_ = drive;
}

void CTalkBoxFilter::reset()
{
    initialised_ = false;
    for (Resonator& s : sections_)
        s = Resonator{};
    damping_ = pendingDamping_;
    vowel_ = vowelTarget_;
}

void CTalkBoxFilter::formantCoefficients(float e, float s, float out[3])
{
    // m runs from 0.5 to 4. For e within 0..1 the largest coefficient is B's at e = 0: 2900 x 4 x
    // 0.000136 = 1.58, below the limit of 2 that asin(c / 2) allows.
    const float m = 0.5f + 3.5f * s;
    out[kA] = (2250.0f - 1400.0f * e) * m * kHzToCoefficient;
    out[kB] = (2900.0f - 700.0f * e) * m * kHzToCoefficient;
    out[kC] = (270.0f + 1513.0f * e - 1468.0f * e * e) * m * kHzToCoefficient;
}

float CTalkBoxFilter::process(float x)
{
    if (!initialised_) {
        vowel_ = vowelTarget_;
        initialised_ = true;
    }
    const float k = CBasicFilter::getCutoffSmoothing();  // the vowel glides as the bank's cutoff
    vowel_ = vowel_ + 1e-19f + (vowelTarget_ - vowel_) * k;
    const float e = vowel_;
    // A higher damping_ gives less damping: 0.8 makes D 0.24, 1.0 makes it 0.05.
    const float D = 1.0f - 0.95f * damping_;
    float c[3];
    formantCoefficients(e, formantScale_, c);
    for (int i = 0; i < 3; ++i) {
        Resonator& s = sections_[i];
        // The order matters: low takes the previous band, high the new low, and band the new high.
        s.low = s.low + c[i] * s.band;
        s.high = (x - s.band) * D - s.low;
        s.band = s.band + c[i] * s.high;
    }
    const float e2 = e * e;
    return 8.0f * (0.9f * sections_[kB].band + (1.0f - 0.3f * e2) * sections_[kA].band +
                   (0.2f - 1.8f * (e2 - e)) * sections_[kC].band);
}

float CTalkBoxFilter::getAdditiveGain(float r) { return std::pow(10.0f, -6.0f * (1.0f - r) / 20.0f); }

float CTalkBoxFilter::getBalancedGain(float r) { return getAdditiveGain(r); }
