#pragma once

#include "source/engine/filters/CBasicFilter.h"
#include "source/engine/filters/CMoogLadderFilter.h"

// Band-pass and band-stop responses from ladders: the cutoff sets the band centre fe and the
// additional value d the width, fe x 2^(-3d) to fe x 2^(3d). Mode 8 passes the band with
// 6 dB slopes, 9 with 24 dB slopes; 18 and 19 notch it with the same slopes. Other modes are
// silent. Its constants assume 44,100 Hz.
//
// The third ladder (the all-pass of mode 19) is never reset and keeps its construction
// resonance of 1, so it carries no feedback.
class CTalkBandFilter : public CBasicFilter {
public:
    static constexpr int32_t kModeBandPass6 = 8;
    static constexpr int32_t kModeBandPass24 = 9;
    static constexpr int32_t kModeBandStop6 = 18;
    static constexpr int32_t kModeBandStop24 = 19;

    CTalkBandFilter();

    float process(float in) override;
    void reset() override;
    void updateCoefficients() override;
    float getBalancedGain(float resonance) override;
    float getAdditiveGain(float resonance) override;

    const CMoogLadderFilter& getLadder(int32_t index) const { return *ladders_[index]; }

private:
    float inputGain_ = 1.0f;
    CMoogLadderFilter ladder1_;
    CMoogLadderFilter ladder2_;
    CMoogLadderFilter ladder3_;
    CMoogLadderFilter* const ladders_[3] = {&ladder1_, &ladder2_, &ladder3_};
};
