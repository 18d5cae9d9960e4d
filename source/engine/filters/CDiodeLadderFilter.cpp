/*
 * Solves a four-stage ladder with its global feedback in closed form for each sample, so the loop
 * gains no extra delay. An update derives the stage gains from the last stage back to the first;
 * each sample then gathers the stage states in the same backward order, finds the ladder input and
 * runs the stages forward. Run the update after changing cutoff, resonance or drive.
 */
#include "source/engine/filters/CDiodeLadderFilter.h"

#include <algorithm>
#include <cmath>

#include "source/engine/filters/TrapezoidalStage.h"

void CDiodeLadderFilter::setResonance(float r)
{
    // The cutoff term uses the effective cutoff of the previous update: the base update asks
    // for the resonance before it derives the new one.
    const float ratio = effectiveCutoff / 22050.0f;
    // At r = 1 the loop gain is 0; at r = 10 it lies between 16.15 near 0 Hz and 17 at 22,050 Hz.
    k_ = (1.0f - 0.05f * (1.0f - ratio * ratio)) * ((r - 1.0f) / 9.0f) * 17.0f;
}

void CDiodeLadderFilter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    const double g = prewarpedGain(effectiveCutoff, sampleRate);
    // Each gain contains that of the stage after it, so the order must stay G4 to G1.
    const double G4 = 0.5 * g / (1.0 + g);
    const double G3 = 0.5 * g / (1.0 + g - 0.5 * g * G4);
    const double G2 = 0.5 * g / (1.0 + g - 0.5 * g * G3);
    const double G1 = g / (1.0 + g - g * G2);
    GAMMA_ = static_cast<float>(G4 * G3 * G2 * G1);
    SG_[0] = static_cast<float>(G4 * G3 * G2);
    SG_[1] = static_cast<float>(G4 * G3);
    SG_[2] = static_cast<float>(G4);
    SG_[3] = 1.0f;

    const double alpha = g / (1.0 + g);
    const double beta[4] = {1.0 / (1.0 + g - g * G2), 1.0 / (1.0 + g - 0.5 * g * G3), 1.0 / (1.0 + g - 0.5 * g * G4),
                            1.0 / (1.0 + g)};
    const double delta[4] = {g, 0.5 * g, 0.5 * g, 0.0};
    const double gamma[4] = {1.0 + G1 * G2, 1.0 + G2 * G3, 1.0 + G3 * G4, 1.0};
    const double epsilon[4] = {G2, G3, G4, 0.0};
    const float a0[4] = {1.0f, 0.5f, 0.5f, 0.5f};
    for (int32_t i = 0; i < 4; ++i) {
        Stage& s = stages_[i];
        s.alpha = static_cast<float>(alpha);
        s.beta = static_cast<float>(beta[i]);
        s.delta = static_cast<float>(delta[i]);
        s.gamma = static_cast<float>(gamma[i]);
        s.epsilon = static_cast<float>(epsilon[i]);
        s.a0 = a0[i];
    }
    // Drive and resonance only change before an update, so the level compensation of the
    // saturation is derived here rather than per sample.
    const double q = 0.1 + 0.9 * (double(resonance) - 1.0) / 9.0;
    // At resonance 10 and drive 1, o is 1 and the level falls by 22 dB, to about 0.079; at drive 0
    // it stays 1.
    const double o = q * double(drive);
    compensation_ = static_cast<float>(std::pow(10.0, -22.0 * (7.0 * o / (1.0 + 6.0 * o)) / 20.0));
}

float CDiodeLadderFilter::process(float x)
{
    // Feedback outputs from the last stage back to the first.
    float F[4];
    // This pass must finish before any state changes, as the forward pass needs F taken from the
    // old states.
    stages_[3].feedbackInput = 0.0f;
    F[3] = stages_[3].feedbackOutput();
    for (int32_t i = 2; i >= 0; --i) {
        stages_[i].feedbackInput = F[i + 1];
        F[i] = stages_[i].feedbackOutput();
    }
    const float sigma = SG_[0] * F[0] + SG_[1] * F[1] + SG_[2] * F[2] + SG_[3] * F[3];
    // The ladder's output is GAMMA_ * v + sigma; putting that into v = x - k_ * output and solving
    // for v gives this division.
    float v = (x - k_ * sigma) / (k_ * GAMMA_ + 1.0f);
    for (int32_t i = 0; i < 4; ++i) {
        Stage& s = stages_[i];
        const float in = v * s.gamma + s.feedbackInput + s.epsilon * F[i];
        const float w = (s.a0 * in - s.z) * s.alpha;
        const float lp = s.z + w;
        s.z = lp + w;
        // The tiny offset keeps a silent ladder from decaying into slow denormal numbers.
        if (i == 0)
            s.z += 1e-11f;
        v = lp;
    }
    const float y = v;
    if (drive <= 1e-4f)
        return y;
    const float s = y * (20.0f * drive + 1.0f);
    return compensation_ * 2.0f * s / (std::fabs(2.0f * s) + 3.0f / (2.0f + 4.0f * s * s));
}

void CDiodeLadderFilter::reset()
{
    for (Stage& s : stages_) {
        s.z = 0.0f;
        s.feedbackInput = 0.0f;
    }
}

float CDiodeLadderFilter::getBalancedGain(float r)
{
    return r > 0.0f ? 1.0f + 6.943283f * 2.0f * r / (r + 1.0f) : 1.0f;
}

float CDiodeLadderFilter::getResonanceCurve(float cutoffHz, float r)
{
    // At 281.25 Hz top is 1/64, whose sixth root is 0.5, so r is scaled by 0.6.
    const double top = std::clamp(double(cutoffHz) / 18000.0, 0.0, 1.0);
    return static_cast<float>((0.8 * std::pow(top, 1.0 / 6.0) + 0.19999999) * double(r));
}
