/*
 * Turns a mono block into a delayed, filtered copy written with opposite signs to the two outputs.
 * setParameter stores delay and mix targets that process glides towards, whereas a colour
 * redesigns the filters at once; reset skips the glides. Each frame passes the peaking filters and
 * the one-poles before it enters the circular line, so a colour change is heard only after the
 * delay.
 */
#include "source/fx/CMonoToStereo_Delay.h"

#include <algorithm>
#include <cmath>

#include "CORE/VectorOps.h"

namespace {

// The one-pole coefficient law of the colour control: 1 at y = 0, falling steeply towards 0
// as y approaches 1.
float onePoleCoefficient(float y) { return 1.0f - 11.0f * y / (10.0f * y + 1.0f); }

// The difference and product in single precision, the sum in double.
inline float onePole(float state, float input, float coefficient)
{
    const float step = (input - state) * coefficient;
    // The tiny constant keeps a decaying state out of the denormal range, where arithmetic can be
    // slow.
    return float(double(state) + 1e-19 + double(step));
}

}  // namespace

CMonoToStereo_Delay::CMonoToStereo_Delay(int32_t maximumLength)
    : lineLength_(std::max(1, maximumLength)), maximumLength_(std::max(1, maximumLength))
{
    line_ = Core::vec_alloc_zeroed(lineLength_);
    // Flat until the owner sets a colour; designing now keeps an early block finite.
    for (CStereoToolBiquad* filter : {&lowFilter_, &highFilter_})
        filter->init();
    lowFilter_.setup(CStereoToolBiquad::kPeaking, kLowFrequency, kFilterBandwidth, 0.0f, true);
    highFilter_.setup(CStereoToolBiquad::kPeaking, kHighFrequency, kFilterBandwidth, 0.0f, true);
}

CMonoToStereo_Delay::~CMonoToStereo_Delay() { Core::vec_free(line_); }

int32_t CMonoToStereo_Delay::framesFor(float delay) const
{
    return int32_t(std::clamp(std::trunc(delay), 0.0f, float(lineLength_)));
}

void CMonoToStereo_Delay::setParameter(int32_t kind, float value)
{
    switch (kind) {
    case kDelay:
        delayTarget_ = std::min(value, float(maximumLength_));
        break;
    case kMix:
        mixTarget_ = value;
        break;
    case kColour: {
        const float x = std::min(value, 1.0f);
        const float a = 2.0f * x;
        const float b = std::max(a, 0.2f);
        const float c = std::clamp((x - 0.5f) * 2.0f, 0.001f, 0.8f);
        // Colour 0 gives y = 0.8 and c1 = 1 - 8.8 / 9, about 0.022, a strong low-pass; from 0.5 up
        // y is 0 and c1 is 1, so the first one-pole practically passes its input through.
        c1_ = onePoleCoefficient(1.0f - std::min(b, 1.0f));
        c2_ = onePoleCoefficient(1.0f - c);
        // At most one boost is active: colour 0.25 gives d = 0.5, so 8.25 dB low and 0 dB high.
        const float d = 1.0f - a;
        lowFilter_.gain = std::max(0.0f, d) * kLowBoost;
        lowFilter_.redesign();
        highFilter_.gain = std::max(0.0f, -d) * kHighBoost;
        highFilter_.redesign();
        break;
    }
    default:
        break;
    }
}

void CMonoToStereo_Delay::reset()
{
    if (line_)
        std::fill(line_, line_ + lineLength_, 0.0f);
    writePosition_ = 0;
    delayCurrent_ = delayTarget_;
    delayFrames_ = framesFor(delayTarget_);
    mixCurrent_ = mixTarget_;
}

void CMonoToStereo_Delay::setSampleRate(float rate)
{
    for (CStereoToolBiquad* filter : {&lowFilter_, &highFilter_}) {
        filter->sampleRate = std::trunc(rate);
        filter->redesign();
    }
}

void CMonoToStereo_Delay::process(const float* input, float* const output[2], int32_t frames)
{
    float* left = output[0];
    float* right = output[1];
    if (!line_) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return;
    }
    const bool mixGliding = std::fabs(mixTarget_ - mixCurrent_) > 1e-6f;
    for (int32_t i = 0; i < frames; ++i) {
        const float distance = delayTarget_ - delayCurrent_;
        // The glide stops within one frame of the target, so the read position settles instead of
        // creeping. From 0 towards 1000 the first steps reach 10, then 19.9.
        if (distance * distance > 1.0f) {
            delayCurrent_ = float(double(delayCurrent_) + double(distance) * 0.01);
            delayFrames_ = framesFor(delayCurrent_);
        }
        if (mixGliding)
            mixCurrent_ = float(double(mixCurrent_) + 1e-19 + double(mixTarget_ - mixCurrent_) * 0.005);
        const float f = highFilter_.processSample(lowFilter_.processSample(input[i]));
        s1_ = onePole(s1_, f, c1_);
        s2_ = onePole(s2_, s1_, c2_);
        // The remainder keeps the sign of a negative difference: position 2, delay 5 and length 8
        // give -3, wrapped to 5.
        int32_t read = (writePosition_ - delayFrames_) % lineLength_;
        if (read < 0)
            read += lineLength_;
        // Reading before writing lets a delay of the full line length fetch the oldest sample from
        // the cell about to be overwritten.
        const float delayed = line_[read];
        line_[writePosition_] = s1_ - s2_;
        writePosition_ = (writePosition_ + 1) % lineLength_;
        const float t = delayed + 1e-19f;
        left[i] = 2.0f * t * mixCurrent_;
        right[i] = -left[i];
    }
}
