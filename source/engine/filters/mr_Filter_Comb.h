#pragma once

#include <algorithm>
#include <cmath>
#include <new>

#include "CORE/VectorOps.h"
#include "platform/os/OsVirtualMemory.h"
#include "source/engine/filters/CBasicFilter.h"

// The key-tracked feedback comb: one period of the effective cutoff as its delay (fractional
// part through a first-order all-pass), a damping low-pass and a 20 Hz DC blocker in the loop,
// bipolar feedback from the resonance and a damping choice from the user word. Variant 1
// detunes down by the drive and variant 0 up, so a left/right pair spreads apart in pitch.
// Delays assume 44,100 Hz.
template <int Variant>
class mr_Filter_Comb : public CBasicFilter {
public:
    static constexpr int32_t kLineLength = 4096;
    static constexpr int32_t kSpareEntries = 10;
    static constexpr float kDcTarget = 0.0014247595f;  // tan(pi * 20 / 44100)

    // The line sits in fresh zeroed pages and reset writes only pages that hold sound: every
    // filter bank has this pair, and only banks set to the key comb commit its 32 KB.
    mr_Filter_Comb() : line_(static_cast<float*>(os::reserveZeroPages(kLineBytes)))
    {
        if (!line_)
            throw std::bad_alloc();
        reset();
    }
    ~mr_Filter_Comb() override { os::releaseZeroPages(line_, kLineBytes); }
    mr_Filter_Comb(const mr_Filter_Comb&) = delete;
    mr_Filter_Comb& operator=(const mr_Filter_Comb&) = delete;

    void setResonance(float r) override { amount_ = (r - 1.0f) / 9.0f; }

    void updateCoefficients() override
    {
        CBasicFilter::updateCoefficients();
        const double fe = effectiveCutoff;
        const int32_t u = getUserWord();
        double d;
        if (u < 10)
            d = 0.1 * u;
        else if (u == 10)
            d = std::pow(1.0 - 1.5 * fe / 22050.0, 29.0) - 0.05;
        else
            d = std::pow(fe / 22050.0, 0.3);
        d = std::clamp(d, 0.0, 1.0);
        const float correction = static_cast<float>(3.0 * d * d * d);
        dampingCorrection_ = std::isfinite(correction) ? correction : 0.0f;

        const double detune = Variant == 1 ? -double(drive) : double(drive);
        pitchTarget_ = static_cast<float>(fe * std::pow(1.05946302, detune) / 22050.0);

        const float q = amount_;
        const float t = q > 0.5f ? 1.2599211f * std::cbrt(q - 0.5f) : -1.2599211f * std::cbrt(0.5f - q);
        feedbackTarget_ = 0.999f * t;

        const float fd = std::clamp(static_cast<float>((1.0 - d) * 22050.0), 1.0f, 22050.0f);
        const float B = float(M_PI) * fd / 44100.0f;
        // A rational stand-in for tan(B).
        dampingTarget_ = B / (1.0f - B * B / (3.0f - B * B / 5.0f));
        compensationTarget_ = -0.5f * std::fabs(feedbackTarget_);

        if (snap_) {
            snap_ = false;
            dampingCoefficient_ = dampingTarget_;
            pitch_ = pitchTarget_;
            feedback_ = feedbackTarget_;
            compensation_ = compensationTarget_;
        }
    }

    float process(float x) override
    {
        // The step is the pitch itself, so high notes settle fast and low ones slowly.
        const float p = pitch_;
        feedback_ += (feedbackTarget_ - feedback_) * p + 1e-18f;
        compensation_ += (compensationTarget_ - compensation_) * p + 1e-18f;
        pitch_ += (pitchTarget_ - pitch_) * p + 1e-18f;

        dampingCoefficient_ = 0.2f * dampingTarget_ + 1e-18f + 0.8f * dampingCoefficient_;
        const float dampingGain = dampingCoefficient_ / (1.0f + dampingCoefficient_);

        const float f = std::clamp(22050.0f * pitch_, 1.0f, 22050.0f);
        double L = 44100.0 / double(f) - double(dampingCorrection_);

        const float v = feedback_ * dampedOutput_;
        const float w = (v - dcState_) * dcGain_ + 1e-18f;
        const float dcLow = dcState_ + w;
        dcState_ = dcLow + w;
        const float h = std::clamp(v - dcLow, -1.0f, 1.0f);

        line_[writePosition_] = x * (1.0f + compensation_) + h;
        lineWritten_ = true;
        if (++writePosition_ >= kLineLength)
            writePosition_ = 0;

        L = std::clamp(L, 2.0, double(kLineLength - 1));
        const int32_t i = static_cast<int32_t>(std::floor(L));
        const double frac = L - i;
        double fraction;
        if (frac < 0.5) {
            readOffset_ = i - 1;
            fraction = frac + 1.0;
        } else {
            readOffset_ = i;
            fraction = frac;
        }
        allpassCoefficient_ = (1.0 - fraction) / (1.0 + fraction);
        fractionalDelay_ = fraction;

        readPosition_ = writePosition_ - readOffset_;
        if (readPosition_ < 0)
            readPosition_ += kLineLength;
        const float s = line_[readPosition_];
        const float y = static_cast<float>(allpassCoefficient_) * (s - allpassOutput_) + allpassInput_;
        allpassOutput_ = y;
        allpassInput_ = s;

        const float wd = (y - dampingState_) * dampingGain + 1e-18f;
        const float lp = dampingState_ + wd;
        dampingState_ = lp + wd;
        dampedOutput_ = lp;
        return y;
    }

    void reset() override
    {
        // A line nothing wrote since it was mapped or cleared is left unread: reading fresh
        // pages commits them on some kernels.
        if (lineWritten_) {
            Core::zero_sparse(line_, kLineBytes);
            lineWritten_ = false;
        }
        dcCoefficient_ = 0.2f * kDcTarget + 1e-18f + 0.8f * dcCoefficient_;
        dcGain_ = dcCoefficient_ / (1.0f + dcCoefficient_);
        dcState_ = 0.0f;
        dampingState_ = 0.0f;
        dampedOutput_ = 0.0f;
        readPosition_ = 0;
        writePosition_ = 0;
        allpassOutput_ = 0.0f;
        allpassInput_ = 0.0f;
        snap_ = true;
    }

    float getPitch() const { return pitch_; }
    float getFeedback() const { return feedback_; }

private:
    static constexpr size_t kLineBytes = sizeof(float) * (kLineLength + kSpareEntries);

    float* line_;
    bool lineWritten_ = false;
    float amount_ = 0.0f;  // (r - 1) / 9

    float dcCoefficient_ = 0.0f;
    float dcGain_ = 0.0f;
    float dcState_ = 0.0f;

    float dampingTarget_ = 0.0f;
    float dampingCoefficient_ = 0.0f;
    float dampingState_ = 0.0f;
    float dampedOutput_ = 0.0f;  // y_d, fed back on the next sample

    int32_t readOffset_ = 0;
    int32_t readPosition_ = 0;
    int32_t writePosition_ = 0;
    double fractionalDelay_ = 0.0;
    double allpassCoefficient_ = 0.0;
    float allpassOutput_ = 0.0f;
    float allpassInput_ = 0.0f;

    float pitch_ = 0.0f;  // normalised to 22,050 Hz
    float pitchTarget_ = 0.0f;
    float feedback_ = 0.0f;
    float feedbackTarget_ = 0.0f;
    float compensation_ = 0.0f;
    float compensationTarget_ = 0.0f;

    float dampingCorrection_ = 0.0f;  // 3 d^3 samples
    bool snap_ = true;
};
