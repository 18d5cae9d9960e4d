#pragma once

#include "platform/os/OsVirtualMemory.h"
#include "source/engine/filters/CBasicFilter.h"

// A short subtractive comb whose delay follows the normalised cutoff (about 150 samples at
// the bottom) and whose recirculation sign follows the drive (polarity). Its delays assume
// 44,100 Hz.
class CCombFilter : public CBasicFilter {
public:
    static constexpr int32_t kLineLength = 1024;

    CCombFilter();

    float process(float in) override;
    void setResonance(float resonance) override { feedback_ = (resonance - 1.0f) * 0.95f / 9.0f; }
    void reset() override;
    void updateCoefficients() override;
    float getBalancedGain(float resonance) override;

    float getDelay() const { return delay_; }

private:
    // The line sits in a fresh zeroed page and reset clears it only after a write: every filter
    // bank holds a pair, and only banks set to the comb commit their pages.
    os::ZeroPageArray<float> line_{kLineLength};
    bool lineWritten_ = false;
    int32_t writePosition_ = 1;
    float delay_ = 0.0f;  // samples
    float feedback_ = 0.0f;
    float polarity_ = 1.0f;
};
