#pragma once

#include <cstdint>
#include <memory>

#include "lib/Merra_CColor.h"
#include "source/editor/widgets/CMakroDial.h"

namespace Merra {

class IModControl;

// A knob over two parameters: left drags edit the main one, right drags a second, bipolar
// "composite" one, shown as a small ring with an arc from the pointer and the composite
// parameter's live modulation. It draws the macro dial, or a film strip once it has one. To the
// rest of the editor it is a macro dial: its class name is "CMakroDial" and a copy is a plain
// macro dial. Without a composite parameter it behaves as a macro dial in every way.
class CCompositeDial : public CMakroDial {
public:
    // A negative inset is a tenth of the view's width.
    CCompositeDial(const CRect& size, CFrame* frame, float inset, Ostra::IPluginParameter* mainParameter,
                   Ostra::IPluginParameter* compositeParameter);
    ~CCompositeDial() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // Into the value being edited: the composite value during a right drag.
    void setValue(float value) override;
    void valueChanged() override;
    // "main: text / composite: text".
    void updateHint(const char* text) override;
    // The ring, its amount arc, the modulation and the zero mark.
    virtual void drawComposite(CDrawContext* context);

    void setCompositeRadius(float radius) { compositeRadius_ = int32_t(radius); }
    int32_t getCompositeRadius() const { return compositeRadius_; }
    // No shadow under the film strip or the vector knob.
    void setShadowDisabled(bool disabled);
    // The knob's frames and the strip as the background: the dial draws the strip from then on.
    void setFilmStrip(CBitmap* bitmap, int32_t heightOfOne, int32_t count);

    Ostra::IPluginParameter* getCompositeParameter() const { return compositeParameter_; }
    Ostra::IPluginParameter* getEditedParameter() const { return editedParameter_; }
    double getCompositeValue() const { return compositeValue_; }
    bool isHovered() const { return hovered_; }
    IModControl* getModulationReader() const { return modulationReader_.get(); }

    // Set by the owner after construction.
    CColor compositeColor{60, 202, 255, 255};
    CColor zeroColor{255, 255, 255, 255};
    float zeroWidth = 4.0f;

private:
    bool editingComposite() const { return compositeParameter_ && editedParameter_ == compositeParameter_; }

    Ostra::IPluginParameter* mainParameter_;
    Ostra::IPluginParameter* compositeParameter_;
    std::unique_ptr<IModControl> modulationReader_;
    int32_t compositeRadius_ = 10;
    double compositeValue_ = 0.0;
    bool hovered_ = false;
    bool snapThisDrag_ = false;
    bool shadowDisabled_ = false;
    Ostra::IPluginParameter* editedParameter_;
    float oldValue_ = 0.0f;
};

}  // namespace Merra
