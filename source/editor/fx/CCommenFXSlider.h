#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"

namespace Merra {

// A range of two effect parameters (a low and a high cut) on one bar: each handle drags its own
// parameter and stops 4 pixels short of the other; shift or the right button drags finely. The
// scale is linear or square-root over 0..maximum. GUI thread.
class CCommenFXSlider : public CView, public Ostra::ParameterChangeListener {
public:
    static constexpr double kHandleGap = 4.0;
    static constexpr double kInset = 2.0;
    static constexpr double kFineStep = 0.2;

    CCommenFXSlider(const char* key, Ostra::ParameterProperty* high, Ostra::ParameterProperty* low, float minimum,
                    float maximum, bool squareRoot);
    CCommenFXSlider(const CCommenFXSlider&) = delete;
    ~CCommenFXSlider() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CCommenFXSlider"; }
    CView* newCopy() const override { return nullptr; }
    // The slider reads both parameters whenever it draws.
    void parameterChanged(Ostra::ParameterProperty* /*property*/) override {}

    // The scale position 0..1 of a plain value, and back.
    double scaleOf(float value) const;
    float valueAt(double position) const;

    float getMinimum() const { return minimum_; }
    float getMaximum() const { return maximum_; }
    bool isSquareRoot() const { return squareRoot_; }
    const CColor& getLabelColor() const { return labelColour_; }
    const CRect& getShownBar() const { return shownBar_; }
    Ostra::ParameterProperty* getDraggedParameter() const { return dragged_; }

private:
    void updateHandles();
    // The pixel distance from the left edge of a value's scale position.
    double scalePixels(float value) const;
    Ostra::ParameterProperty* nearerParameter(double x) const;
    void showHint(Ostra::ParameterProperty* property);

    Ostra::ParameterProperty* high_;
    Ostra::ParameterProperty* low_;
    float minimum_;
    float maximum_;
    bool squareRoot_;
    float highShown_ = 22050.0f;
    float lowShown_ = 0.0f;
    CRect shownBar_;
    CRect targetBar_;
    float limit_ = 0.0f;
    CColor background_{255, 255, 255, 255};
    CColor bar_{255, 255, 255, 255};
    CColor handle_{255, 255, 255, 255};
    CColor frameColour_{255, 255, 255, 255};
    int32_t frameWidth_ = 0;
    CColor labelColour_{255, 255, 255, 255};
    CPoint virtualPoint_;
    CPoint lastPoint_;
    CButtonState lastButtons_ = 0;
    Ostra::ParameterProperty* dragged_ = nullptr;
    CPoint hover_{-1.0, -1.0};
};

}  // namespace Merra
