/*
 * Subtracts a delayed signal from each channel's input, feeds that difference back into the
 * channel's line and blends it with the dry input. A reset leaves the delay at 0, so process
 * returns at once, without even applying the output gain, until program supplies a positive delay.
 * Both channels share the write position, delay and gliding mix.
 */
#include "source/engine/filters/CStereoCombCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kWetAttenuation = 0.70794576f;  // -3 dB
constexpr double kMixGlide = 0.0025;

}  // namespace

CStereoCombCore::CStereoCombCore()
{
    std::memset(lineL_, 0, sizeof(lineL_));
    std::memset(lineR_, 0, sizeof(lineR_));
}

void CStereoCombCore::program(float delay, float feedback, float outputGain, float targetMix)
{
    // NaN and infinity become 0, which bypasses the comb. At 126 with write_ at 0, p is -126 + 127
    // = 1, so the read of slot i - 1 still lands on slot 0.
    delay_ = std::isfinite(delay) ? std::clamp(delay, 0.0f, float(kLineLength - 2)) : 0.0f;
    feedback_ = feedback;
    outputGain_ = outputGain;
    targetMix_ = targetMix;
}

void CStereoCombCore::process(float* left, float* right, int32_t frames)
{
    if (delay_ <= 0.0f)
        return;
    for (int32_t n = 0; n < frames; ++n) {
        if (!started_) {
            currentMix_ = targetMix_;
            started_ = true;
        }
        currentMix_ = static_cast<float>(double(currentMix_) + 1e-19 + (double(targetMix_) - double(currentMix_)) * kMixGlide);

        // Slots 1..127 form the ring; slot 0 mirrors slot 127 for the interpolation.
        float p = float(write_) - delay_;
        // With write_ 10 and delay 20.5, p wraps from -10.5 to 116.5, blending slots 115 and 116
        // equally.
        if (p < 1.0f)
            p += 127.0f;
        const int32_t i = static_cast<int32_t>(p);
        const float f = p - float(i);
        const float xL = left[n];
        const float xR = right[n];
        float wL = xL - (lineL_[i - 1] + (lineL_[i] - lineL_[i - 1]) * f);
        float wR = xR - (lineR_[i - 1] + (lineR_[i] - lineR_[i - 1]) * f);
        lineL_[write_] = wL * feedback_ + xL;
        lineR_[write_] = wR * feedback_ + xR;
        if (++write_ == kLineLength) {
            lineL_[0] = lineL_[kLineLength - 1];
            lineR_[0] = lineR_[kLineLength - 1];
            write_ = 1;
        }
        wL *= kWetAttenuation;
        wR *= kWetAttenuation;
        left[n] = (xL + (wL - xL) * currentMix_) * outputGain_;
        right[n] = (xR + (wR - xR) * currentMix_) * outputGain_;
    }
}

void CStereoCombCore::reset()
{
    delay_ = 0.0f;
    write_ = 0;
    currentMix_ = targetMix_;
    std::memset(lineL_, 0, sizeof(lineL_));
    std::memset(lineR_, 0, sizeof(lineR_));
    started_ = false;
}
