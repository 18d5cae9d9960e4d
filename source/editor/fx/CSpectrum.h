#pragma once

#include <array>
#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_ObjectConstructorInfoBase.h"

namespace Merra {

// The stereo shifter's band levels as twelve bars from -40 dB (empty) to 0 dB (full), drawn
// under the mono-to-stereo display. It takes no mouse input and is bound to no parameter.
// GUI thread: the shifter's editor hands the levels over at its idle pass.
class CSpectrum : public CControl {
public:
    static constexpr int32_t kNumBars = 12;

    class CInfo : public Merra_ObjectConstructorInfoBase {
    public:
        void* build() override;
        CRect rect;
    };

    explicit CSpectrum(const CInfo& info);

    // The first min(count, 12) values (linear, 1.0 = 0 dB), unclamped; the other bars keep theirs.
    void setValues(const float* values, int32_t count);
    const float* getValues() const { return values_.data(); }

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CSpectrum"; }
    CView* newCopy() const override { return new CSpectrum(*this); }

    double getBarLeft() const { return barLeft_; }
    double getBarRight() const { return barRight_; }

private:
    double barLeft_ = 0.0;   // left edge of the first bar
    double top_ = 0.0;       // the 0 dB line
    double barRight_ = 0.0;  // right edge of the first bar before its one-pixel gap
    double bottom_ = 0.0;    // the -40 dB line
    std::array<float, kNumBars> values_{};
};

}  // namespace Merra
