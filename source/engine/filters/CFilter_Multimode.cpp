/*
 * Runs a state-variable filter several small steps per sample and reads one of its four outputs,
 * optionally feeding that into a second section. The mode picks output, step count and section
 * count; the resonance amount and cutoff become w, D and R in updateCoefficients. A changed mode
 * or resonance therefore reaches process only after the next update.
 */
#include "source/engine/filters/CFilter_Multimode.h"

#include <algorithm>
#include <cmath>

void CFilter_Multimode::setResonance(float r)
{
    const float x = (r - 1.0f) / 9.0f;
    if (x < 0.2f) {
        const float b = 1.0f - x / 0.2f;
        amount_ = 0.2f * (1.0f - 3.0f * b / (2.0f * b + 1.0f));
    } else if (x > 0.2f) {
        const float b = (x - 0.2f) / 0.8f;
        amount_ = 0.2f + 0.8f * 2.5f * b / (1.0f + 1.5f * b);
    } else {
        amount_ = 0.2f;
    }
}

// A mode absent from the table is recorded as derived too, but keeps the previous mode's settings.
void CFilter_Multimode::deriveModeSettings()
{
    if (mode == derivedMode_)
        return;
    struct Settings {
        int32_t mode;
        int32_t tap;
        int32_t steps;
        int32_t sections;
        float mix;
    };
    static constexpr Settings kSettings[] = {
        {1, kTapLow, 2, 1, 1.0f},  {3, kTapLow, 2, 2, 1.0f},    {5, kTapHigh, 4, 1, 0.5f},  {7, kTapHigh, 4, 2, 0.5f},
        {8, kTapBand, 4, 1, 0.5f}, {9, kTapBand, 4, 2, 0.5f},   {18, kTapNotch, 2, 1, 1.0f}, {19, kTapNotch, 2, 2, 1.0f},
    };
    derivedMode_ = mode;
    for (const Settings& s : kSettings) {
        if (s.mode != mode)
            continue;
        tap_ = s.tap;
        stepsPerSample_ = s.steps;
        extraSections_ = s.sections - 1;
        stepMix_ = s.mix;
    }
}

void CFilter_Multimode::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    deriveModeSettings();
    derivedCutoff_ = (cutoffShift - 0.5f) / 127.0f + normalizedCutoff;
    const float s = 1.0594631f;
    // s is one semitone, so c' = 60.3/128, about 0.471, gives 220 Hz. The clamp below holds the
    // result to 4,900 Hz.
    const float f = 0.5f * referencePitch_ * std::pow(s, -60.3f) * std::pow(s, 128.0f * derivedCutoff_);
    stepFrequency_ = std::clamp(f, 0.0f, kOwnRate / 9.0f);
    const float w = stepFrequency_ * (2.0f * float(M_PI) / kOwnRate);
    const float R = 1.0f - ((2.0f - std::fabs(w)) * w + 1e-19f) * stepMix_;
    // More resonance means less damping: amount 0 gives D = 1, 0.2 about 0.24, and 1 gives 0.
    const float D = 1.0f - std::pow(amount_, 1.0f / 6.0f);
    for (Section& section : sections_) {
        section.w = w;
        section.D = D;
        section.R = R;
    }
}

float CFilter_Multimode::process(float x)
{
    const int32_t n = stepsPerSample_;
    // Makes the steps of a sample add up to the same total: 2 each for two steps, 1 each for four.
    const float c = 4.0f / float(n) + 1e-19f;
    Section& a = sections_[0];
    // R falls as the cutoff rises, so at high cutoffs it, not D, can set the damping.
    const float damping1 = 3.0f * std::min(a.R, a.D);
    float q = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        q = damping1 * a.bp;
        a.hp = x + 1e-19f - q - a.lp;
        // The low-pass update must follow this one, since it integrates the new band value. The
        // clamp bounds the resonance of this section; the second section has none.
        a.bp = std::clamp(a.bp + 1e-19f + c * a.w * a.hp, -1.0f, 1.0f);
        a.lp = a.lp + 1e-19f + c * a.w * (a.bp + 1e-19f);
    }
    a.notch = x - q;
    const float v = a.tap(tap_);
    if (extraSections_ < 1)
        return v;

    Section& b = sections_[1];
    // Outside the notch modes the second section stays damped even at full resonance: D = 0
    // becomes 0.35.
    const float D2 = tap_ == kTapNotch ? b.D : 0.65f * b.D + 0.35f;
    const float damping2 = 3.0f * std::min(b.R, D2);
    float q2 = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        q2 = damping2 * b.bp + 1e-19f;
        b.hp = v - q2 - b.lp;
        b.bp = b.bp + 1e-19f + c * b.w * b.hp;
        b.lp = b.lp + 1e-19f + c * b.w * (b.bp + 1e-19f);
    }
    b.notch = v - q2;
    return b.tap(tap_);
}

// Clears only the states; w, D and R stay valid, so no update is needed afterwards.
void CFilter_Multimode::reset()
{
    for (Section& section : sections_)
        section.lp = section.notch = section.hp = section.bp = 0.0f;
}

float CFilter_Multimode::getBalancedGain(float r)
{
    if (mode == 18 || mode == 19)
        return 1.0f;
    // Falls by 15 dB as r goes from 0 to 1; the band-pass modes get 6 dB back, so r = 1 gives -9
    // dB there.
    const float gain = static_cast<float>(std::pow(10.0, -15.0 * double(r) / 20.0));
    return (mode == 8 || mode == 9) ? gain * 1.9952624f : gain;
}
