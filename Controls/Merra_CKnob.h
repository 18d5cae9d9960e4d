#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"

namespace Merra {

// A rotary knob over an optional background picture: the value maps to an angle on an arc, a
// two-colour handle line (or a handle picture) points at it, and the knob is dragged around its
// centre, or linearly with alt + left. Angles are in radians, counter-clockwise from the
// positive x axis with y up. GUI thread only.
class CKnob : public CControl {
public:
    // Virtual keys of the arrow keys and the key record's shift bit.
    static constexpr uint8_t kKeyLeft = 11;
    static constexpr uint8_t kKeyUp = 12;
    static constexpr uint8_t kKeyRight = 13;
    static constexpr uint8_t kKeyDown = 14;
    // Pixels for the whole range in a linear drag, before the zoom factor.
    static constexpr float kLinearRange = 200.0f;

    CKnob(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag, CBitmap* background,
          CBitmap* handle, const CPoint& backgroundOffset = CPoint());
    CKnob(const CKnob& other);
    ~CKnob() override;

    virtual void setStartAngle(float angle);
    virtual float getStartAngle() const { return startAngle_; }
    virtual void setRangeAngle(float angle);
    virtual float getRangeAngle() const { return rangeAngle_; }
    // The handle point of the current value (the nearest end outside the range), relative to
    // the view's top-left; not rounded to whole pixels.
    virtual void valueToPoint(CPoint& point) const;
    // The value whose angle points at a point relative to the view's top-left; the dead zone is
    // split at its middle between the two ends.
    virtual float valueFromPoint(const CPoint& point) const;
    virtual int32_t getInsetValue() const { return inset_; }
    virtual void setInsetValue(int32_t inset) { inset_ = inset; }
    virtual CColor getShadowColor() const { return shadowColour_; }
    virtual void setShadowColor(const CColor& colour);
    virtual CColor getHandleColor() const { return handleColour_; }
    virtual void setHandleColor(const CColor& colour);
    virtual CBitmap* getHandleBitmap() const { return handleBitmap_; }
    virtual void setHandleBitmap(CBitmap* bitmap);
    virtual void setZoomFactor(float factor) { zoomFactor_ = factor; }
    virtual float getZoomFactor() const { return zoomFactor_; }
    virtual void drawHandle(CDrawContext* context);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    int32_t onKeyDown(CKeyCode& key) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CKnob(*this); }
    const char* getClassName() const override { return "CKnob"; }

protected:
    // The arc's coefficients after an angle changed.
    void compute();
    // Tells of a user change that the wheel or a key made, in one edit gesture.
    void reportStep();

    CPoint backgroundOffset_;
    CColor handleColour_{255, 255, 255, 255};
    CColor shadowColour_{127, 127, 127, 255};
    CBitmap* handleBitmap_ = nullptr;
    int32_t inset_ = 3;
    float startAngle_ = 3.9269907f;
    float rangeAngle_ = -4.712389f;
    float halfAngle_ = 0.7853982f;
    float a_ = 0.0f;  // value per radian
    float b_ = 0.0f;  // value at angle 0
    float radius_ = 0.0f;
    float zoomFactor_ = 10.0f;
    CPoint firstPoint_;
    CPoint lastPoint_;
    float startValue_ = 0.0f;
    float entryValue_ = 0.0f;
    float dragRange_ = kLinearRange;
    float coefficient_ = 0.0f;
    CButtonState lastButtons_ = 0;
    bool linear_ = false;
};

}  // namespace Merra
