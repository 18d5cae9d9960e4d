#pragma once

// The stereo shifter's two displays as its editor places them: the band-level bars and the
// mono-to-stereo band layout over six parameters. These keep what the editor hands them and
// draw a plain frame; the effect displays' own drawing and editing replace them.

#include <array>
#include <cstdint>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_ObjectConstructorInfoBase.h"

namespace Merra {

// Twelve band levels (linear, 1.0 = 0 dB) behind the mono-to-stereo display. GUI thread.
class CSpectrum : public CControl {
public:
    static constexpr int32_t kNumBars = 12;

    class CInfo : public Merra_ObjectConstructorInfoBase {
    public:
        void* build() override;
        CRect rect;
    };

    explicit CSpectrum(const CInfo& info);

    // The first min(count, 12) values; the other bars keep theirs.
    void setValues(const float* values, int32_t count);
    const float* getValues() const { return values_.data(); }

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CSpectrum"; }
    CView* newCopy() const override { return new CSpectrum(*this); }

private:
    std::array<float, kNumBars> values_{};
};

// The shifter's band layout over its order, start and end frequency and gain, and overlap.
class CMono2StereoDisplay : public CControl {
public:
    static constexpr int32_t kNumParameters = 6;
    enum Role : int32_t { kOrder, kStartFrequency, kStartGain, kEndFrequency, kEndGain, kOverlap };

    class CInfo : public Merra_ObjectConstructorInfoBase {
    public:
        void* build() override;
        CRect rect;
        CControlListener* listener = nullptr;
        std::array<Ostra::ParameterProperty*, kNumParameters> parameters{};
    };

    explicit CMono2StereoDisplay(const CInfo& info);

    Ostra::ParameterProperty* getParameterAt(int32_t role) const
    {
        return role >= 0 && role < kNumParameters ? parameters_[size_t(role)] : nullptr;
    }

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CMono2StereoDisplay"; }
    CView* newCopy() const override { return new CMono2StereoDisplay(*this); }

private:
    std::array<Ostra::ParameterProperty*, kNumParameters> parameters_{};
};

}  // namespace Merra
