#pragma once

#include <cmath>
#include <cstdint>

// The one-pole filter of the dispatcher's DC stage, with the neutral extra gains the stage uses.
// Constructed as a pass-through (10,000 Hz low-pass output with coefficient 1); configured as a
// high-pass it blocks DC with its corner at the cutoff.
class CDCFilter {
public:
    static constexpr int32_t kModeHighPass = 4;

    void setBaseCutoff(float hz) { baseCutoff_ = hz; }
    void setCutoffShift(float semitones) { shift_ = semitones; }
    void setMode(int32_t mode) { mode_ = mode; }
    void setSampleRate(float rate) { rate_ = rate; }
    void updateCoefficients()
    {
        double cutoff = double(baseCutoff_) * std::pow(2.0, double(shift_) / 12.0);
        cutoff = cutoff < 10.0 ? 10.0 : (cutoff > 22000.0 ? 22000.0 : cutoff);
        const double g = std::tan(M_PI * cutoff / double(rate_));
        g_ = float(g / (1.0 + g));
    }
    void reset() { state_ = 0.0f; }

    float process(float x)
    {
        const float v = (x - state_) * g_;
        const float lowPass = state_ + v;
        state_ = float(double(v + lowPass) + 1e-19);
        return mode_ == kModeHighPass ? x - lowPass : lowPass;
    }

    float getCoefficient() const { return g_; }
    int32_t getMode() const { return mode_; }
    float getState() const { return state_; }

private:
    float baseCutoff_ = 10000.0f;
    float shift_ = 0.0f;
    int32_t mode_ = 0;
    float rate_ = 44100.0f;
    float g_ = 1.0f;
    float state_ = 0.0f;
};
