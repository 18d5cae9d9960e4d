#include "source/fx/effects/CFXEQ_Band.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "source/fx/EffectSkeleton.h"
#include "source/fx/IFXEditor.h"
#include "source/fx/effects/CFXMasterEQ.h"
#include "source/presets/CConfigStore.h"

namespace {

// Keeps the recursion out of denormals; the channels differ so that they never cancel.
constexpr float kDenormalLeft = 1e-19f;
constexpr float kDenormalRight = 1e-24f;

}  // namespace

CFXEQ_Band::CFXEQ_Band(CFXMasterEQ* owner) : owner_(owner) { computeCoefficients(); }

CFXEQ_Band::~CFXEQ_Band()
{
    for (Ostra::ParameterProperty* property : properties_)
        if (property)
            property->removeListener(this);
}

void CFXEQ_Band::setProperties(Ostra::ParameterProperty* const* properties)
{
    for (int32_t setting = 0; setting < kSettings; ++setting)
        properties_[setting] = properties[setting];
}

float CFXEQ_Band::freqWithPair(Ostra::ParameterProperty* property, const float* pair)
{
    const float halved[2] = {pair ? pair[0] : 0.0f, pair ? pair[1] * 0.5f : 0.0f};
    return EffectSkeleton::travelScaledValue(property, halved, nullptr);
}

void CFXEQ_Band::parameterChanged(Ostra::ParameterProperty* property)
{
    if (!property)
        return;
    const int32_t setting = ((property->id % kSettings) + kSettings) % kSettings;
    switch (setting) {
    case kFreq:
        pendingFreq_.store(freqWithPair(property, modulation_[kFreq]), std::memory_order_relaxed);
        break;
    case kGain:
        pendingGain_.store(CFXMasterEQ::bandValue(property, modulation_[kGain]), std::memory_order_relaxed);
        break;
    case kQ:
        pendingQ_.store(CFXMasterEQ::bandValue(property, modulation_[kQ]), std::memory_order_relaxed);
        break;
    case kType:
        pendingType_.store(int32_t(property->getValue() + 0.02f), std::memory_order_relaxed);
        break;
    case kEnable:
        enabled_.store(property->getValue() >= 0.5f, std::memory_order_relaxed);
        // The filter state belongs to the audio thread: it clears it at its next block.
        resetRequested_.store(true, std::memory_order_release);
        if (notifyEditor_ && owner_)
            if (IFXEditor* editor = owner_->getEqEditor(); editor && editor->hasOpenFrame())
                editor->setDirty(true);
        break;
    default:
        break;
    }
    dirty_.store(true, std::memory_order_release);
}

void CFXEQ_Band::setSampleRate(float rate)
{
    if (rate > 0.0f)
        sampleRate_ = rate;
    computeCoefficients();
}

void CFXEQ_Band::reset()
{
    std::memset(state_, 0, sizeof state_);
    std::memset(previousState_, 0, sizeof previousState_);
    std::memset(previousCoefficients_, 0, sizeof previousCoefficients_);
    applyPending();
    dirty_.store(false, std::memory_order_relaxed);
    fadeCounter_ = -1;
    computeCoefficients();
}

void CFXEQ_Band::applyPending()
{
    appliedFreq_ = pendingFreq_.load(std::memory_order_relaxed);
    appliedQ_ = pendingQ_.load(std::memory_order_relaxed);
    appliedGain_ = pendingGain_.load(std::memory_order_relaxed);
    type_ = pendingType_.load(std::memory_order_relaxed);
}

bool CFXEQ_Band::pendingDiffers() const
{
    return pendingFreq_.load(std::memory_order_relaxed) != appliedFreq_ ||
           pendingQ_.load(std::memory_order_relaxed) != appliedQ_ ||
           pendingGain_.load(std::memory_order_relaxed) != appliedGain_ ||
           pendingType_.load(std::memory_order_relaxed) != type_;
}

void CFXEQ_Band::computeCoefficients()
{
    if (type_ < kPeak || type_ > kHighPass) {
        // Outside the five shapes the band passes its input.
        const float flat[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        std::memcpy(coefficients_, flat, sizeof flat);
        return;
    }
    const double fs = double(sampleRate_);
    const double q = double(normalizedToQ(appliedQ_));
    const double freq = std::min(0.5 * fs - 50.0, std::max(5.0, double(appliedFreq_)));
    const double w0 = 2.0 * M_PI * freq / fs;
    const double sn = std::sin(w0);
    const double cs = std::cos(w0);
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
    if (type_ <= kHighShelf) {
        const double A = std::pow(10.0, double(appliedGain_) / 40.0);
        if (type_ == kPeak) {
            // q is a bandwidth in octaves; the constant is ln 2 / 2.
            const double alpha = sn * std::sinh(0.34657359027997264 * q * w0 / sn);
            b0 = 1.0 + alpha * A;
            b1 = -2.0 * cs;
            b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A;
            a1 = -2.0 * cs;
            a2 = 1.0 - alpha / A;
        } else {
            const double beta = sn * std::sqrt(A) / q;
            if (type_ == kLowShelf) {
                b0 = A * ((A + 1.0) - (A - 1.0) * cs + beta);
                b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
                b2 = A * ((A + 1.0) - (A - 1.0) * cs - beta);
                a0 = (A + 1.0) + (A - 1.0) * cs + beta;
                a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
                a2 = (A + 1.0) + (A - 1.0) * cs - beta;
            } else {
                b0 = A * ((A + 1.0) + (A - 1.0) * cs + beta);
                b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cs);
                b2 = A * ((A + 1.0) + (A - 1.0) * cs - beta);
                a0 = (A + 1.0) - (A - 1.0) * cs + beta;
                a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cs);
                a2 = (A + 1.0) - (A - 1.0) * cs - beta;
            }
        }
    } else {
        const double alpha = sn / (2.0 * q);
        if (type_ == kLowPass) {
            b0 = b2 = (1.0 - cs) / 2.0;
            b1 = 1.0 - cs;
        } else {
            b0 = b2 = (1.0 + cs) / 2.0;
            b1 = -(1.0 + cs);
        }
        a0 = 1.0 + alpha;
        a1 = -2.0 * cs;
        a2 = 1.0 - alpha;
    }
    coefficients_[0] = float(b0 / a0);
    coefficients_[1] = float(b1 / a0);
    coefficients_[2] = float(b2 / a0);
    coefficients_[3] = float(a1 / a0);
    coefficients_[4] = float(a2 / a0);
}

void CFXEQ_Band::runFilter(const float* c, float* state, const float* inLeft, const float* inRight, float* outLeft,
                           float* outRight, int32_t frames)
{
    const float* inputs[2] = {inLeft, inRight};
    float* outputs[2] = {outLeft, outRight};
    const float guard[2] = {kDenormalLeft, kDenormalRight};
    for (int32_t channel = 0; channel < 2; ++channel) {
        float* s = state + 4 * channel;
        float x1 = s[0], x2 = s[1], y1 = s[2], y2 = s[3];
        const float* in = inputs[channel];
        float* out = outputs[channel];
        for (int32_t i = 0; i < frames; ++i) {
            const float x = in[i];
            const float y = c[0] * x + c[1] * x1 + c[2] * x2 - c[3] * y1 - c[4] * y2 + guard[channel];
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            out[i] = y;
        }
        s[0] = x1;
        s[1] = x2;
        s[2] = y1;
        s[3] = y2;
    }
}

void CFXEQ_Band::process(float* left, float* right, int32_t frames)
{
    if (resetRequested_.exchange(false, std::memory_order_acquire))
        reset();
    while (frames > 0) {
        const int32_t piece = std::min(frames, kScratchFrames);
        processPiece(left, right, piece);
        left += piece;
        right += piece;
        frames -= piece;
    }
}

void CFXEQ_Band::processPiece(float* left, float* right, int32_t frames)
{
    if (fadeCounter_ <= 0 && !dirty_.load(std::memory_order_acquire)) {
        runFilter(coefficients_, state_, left, right, left, right, frames);
        return;
    }
    if (fadeCounter_ <= 0) {
        std::memcpy(previousState_, state_, sizeof state_);
        std::memcpy(previousCoefficients_, coefficients_, sizeof coefficients_);
        fadeCounter_ = kFadeFrames;
        applyPending();
        computeCoefficients();
    }
    runFilter(previousCoefficients_, previousState_, left, right, scratchLeft_, scratchRight_, frames);
    runFilter(coefficients_, state_, left, right, left, right, frames);
    const int32_t fading = std::min(frames, fadeCounter_);
    for (int32_t i = 0; i < fading; ++i) {
        const float share = float(fadeCounter_) / float(kFadeFrames);
        left[i] += (scratchLeft_[i] - left[i]) * share;
        right[i] += (scratchRight_[i] - right[i]) * share;
        --fadeCounter_;
    }
    if (fadeCounter_ == 0) {
        fadeCounter_ = -1;
        // Cleared before the values are compared, so a change that lands meanwhile sets it again.
        dirty_.store(false, std::memory_order_relaxed);
        if (pendingDiffers())
            dirty_.store(true, std::memory_order_relaxed);
    }
}
