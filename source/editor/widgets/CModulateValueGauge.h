#pragma once

#include <cstdint>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"

namespace Merra {

// The modulation ring around a knob's dial: a 270-degree track, the arc from the parameter's
// value to its modulated value, and the selected route's strength, as an arc while it is dragged
// or flashes and as a dot at its end otherwise. Its knob writes the values and marks it dirty.
// GUI thread.
class CModulateValueGauge : public CView {
public:
    static constexpr int32_t kFlashMs = 1000;
    static constexpr int32_t kArcPoints = 24;

    CModulateValueGauge(const CRect& size, CFrame* frame);

    void draw(CDrawContext* context) override;
    // A transparent gauge draws no track; the view's own transparency is left alone.
    void setTransparency(bool transparent) override { noTrack = transparent; }
    const char* getClassName() const override { return "CModulateValueGauge"; }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CModulateValueGauge(*this); }

    // Three fading pulses of the strength arc over the next second.
    void startFlash();
    bool isFlashing() const { return flashing_; }

    bool active = false;
    float baseValue = 0.0f;
    float scaledAmount = 0.0f;
    float additiveAmount = 0.0f;
    int32_t radius;
    int32_t lineWidth = 2;
    float strength[2] = {0.0f, 0.0f};  // [0] a scaled route's, [1] an additive route's
    CAnimationTimer flashTimer;
    bool noTrack = false;

private:
    enum class ArcForm { kFull, kMarker };
    void drawArc(CDrawContext* context, float scaled, float additive, const CColor& colour, ArcForm form) const;

    // A tick wrap must not make an old flash look unfinished.
    bool flashing_ = false;
};

}  // namespace Merra
