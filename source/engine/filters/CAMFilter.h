#pragma once

#include "libFX/CFXRingMod.h"
#include "source/engine/filters/CBasicFilter.h"

// Ring modulation of the signal by a sine at the cutoff frequency (plus 5 Hz), as deep as the
// resonance asks: sidebands at the input frequencies plus and minus the oscillator's.
class CAMFilter : public CBasicFilter {
public:
    CAMFilter() { ringMod_.reset(); }

    float process(float in) override { return ringMod_.processSample(in); }
    void setResonance(float resonance) override;
    void reset() override { ringMod_.reset(); }
    // The oscillator frequency replaces the effective cutoff.
    void updateCoefficients() override;

    float getDepth() const { return depth_; }

private:
    float depth_ = 0.1f;
    DSP::FX::CFXRingMod ringMod_;
};
