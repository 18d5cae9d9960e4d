#pragma once

#include <cstdint>

#include "Controls/Merra_AnimKnob.h"
#include "lib/Merra_CColor.h"

namespace Merra {

// A ring ("corona") display of a knob's value: an optional disc inside, the full travel as a
// background arc, and the value as an arc from the minimum (style 0) or from the top with a tick
// (style 1); any other style draws no value arc. Dragged as the film-strip knob is.
class CCoronaDial : public Merra_AnimKnob {
public:
    CCoronaDial(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter, float ringWidth,
                const CColor& arcBackground);

    // The value itself, not a glide towards it.
    void draw(CDrawContext* context) override;
    bool isDirty() const override { return CControl::isDirty(); }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CCoronaDial(*this); }
    const char* getClassName() const override { return "CCoronaDial"; }

    void setStyle(int32_t style) { style_ = style; }
    int32_t getStyle() const { return style_; }
    // A diameter of 0 or less: no disc.
    void setInnerCircle(float diameter, const CColor& colour);
    float getInnerDiameter() const { return innerDiameter_; }
    const CColor& getInnerColour() const { return innerColour_; }

private:
    CColor arcBackground_;

public:
    // Set by the owner after construction.
    CColor ringColor{255, 255, 255, 255};
    float ringWidth;

private:
    int32_t style_ = 0;
    float innerDiameter_ = 0.0f;
    CColor innerColour_{0, 0, 0, 0};
};

}  // namespace Merra
