#pragma once

#include <cstdint>

#include "lib/Merra_CControl.h"

namespace Merra {

// A generator's velocity zone over 0..127: a trapezoid with four handles, their values, and a
// red line at the velocity of each sounding note. Shift or the right button alone drags at a
// tenth of the pointer's speed. Each drag step tells the listener. GUI thread.
class CVelocityZoneView : public CControl {
public:
    enum Handle : int32_t { kNoHandle = -1, kLow = 0, kFadeLow = 1, kHigh = 2, kFadeHigh = 3 };

    CVelocityZoneView(const CRect& size, CControlListener* listener, int32_t generatorIndex);
    CVelocityZoneView(const CVelocityZoneView& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;

    const char* getClassName() const override { return "CVelocityZoneView"; }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CVelocityZoneView(*this); }

    // x of a value over the inner rectangle.
    double valueX(int32_t value) const;
    CRect handleRect(int32_t handle) const;
    // The handle at the point, widened for a press; kNoHandle for none.
    int32_t hitTest(const CPoint& where, bool press) const;

    CRect inner;
    int32_t values[4] = {0, 40, 127, 87};  // low, fade low, high, fade high
    int32_t heldVelocity[128] = {};
    int32_t generatorIndex;
    int32_t hoverHandle = kNoHandle;
    int32_t dragHandle = kNoHandle;
    CPoint anchor;
    int32_t lastButtons = 0;
};

}  // namespace Merra
