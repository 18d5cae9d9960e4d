#pragma once

#include <cstdint>
#include <memory>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModControl.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

namespace Merra {

// A range of two effect parameters (a low and a high cut) on one bar: each handle drags its own
// parameter and stops 4 pixels short of the other; shift or the right button drags finely. The
// scale is linear or square-root over 0..maximum. When both parameters are modulation targets,
// each handle takes dropped sources and shows its modulated value. GUI thread.
class CCommenFXSlider : public CModResponderViewTemplate<CView, IModDragNDropResponderMulti, 0>,
                        public Ostra::ParameterChangeListener {
public:
    using Template = CModResponderViewTemplate<CView, IModDragNDropResponderMulti, 0>;
    // Half the width of a handle's drop zone.
    static constexpr double kDropZoneHalfWidth = 15.0;

    static constexpr double kHandleGap = 4.0;
    static constexpr double kInset = 2.0;
    static constexpr double kFineStep = 0.2;

    CCommenFXSlider(const char* key, Ostra::ParameterProperty* high, Ostra::ParameterProperty* low, float minimum,
                    float maximum, bool squareRoot);
    // Listens to both parameters itself; the modulation controls are its own.
    CCommenFXSlider(const CCommenFXSlider& other);
    ~CCommenFXSlider() override;

    void draw(CDrawContext* context) override;
    // At every idle pass: asks for a paint while a handle moves (automation, modulation, the
    // bar's glide) or a modulated look changes, never when nothing did.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CCommenFXSlider"; }
    CView* newCopy() const override { return new CCommenFXSlider(*this); }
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
    // Where the handles are drawn, as plain values and normalised.
    float getLowShownValue() const { return lowShown_; }
    float getHighShownValue() const { return highShown_; }
    bool isLowModulated() const { return lowModulated_; }
    bool isHighModulated() const { return highModulated_; }
    // Null unless both parameters are modulation targets.
    IModControl* getLowModControl() const { return lowMod_.get(); }
    IModControl* getHighModControl() const { return highMod_.get(); }

private:
    void bindModulation();
    void updateHandles();
    // A handle's shown value from its modulation control: plain, through the parameter's curve.
    void showModulated(IModControl& control, Ostra::ParameterProperty* property, float& shown, float& shownNorm,
                       bool& modulated);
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
    std::unique_ptr<IModControl> highMod_;
    std::unique_ptr<IModControl> lowMod_;
    bool highModulated_ = false;
    bool lowModulated_ = false;
    bool drawnHighModulated_ = false;
    bool drawnLowModulated_ = false;
    float highShownNorm_ = 1.0f;
    float lowShownNorm_ = 0.0f;
    CPoint hover_{-1.0, -1.0};
    CButtonState hoverButtons_ = 0;
    bool snapToTarget_ = false;
};

}  // namespace Merra
