#pragma once

#include "Controls/Merra_AnimKnob.h"

class CQuorvelParam;

namespace Merra {

// The drawn dial of the macro area and of every page whose skin gives no film strip: a plain
// cap with the value as an arc around it, dragged as the film-strip knob is.
class CMakroDial : public Merra_AnimKnob {
public:
    // Without a parameter the dial only keeps its own value.
    CMakroDial(const CRect& size, CFrame* frame, CQuorvelParam* parameter);

    void draw(CDrawContext* context) override;
    // It shows the value at once, without the knob's glide: dirty when the value changed.
    bool isDirty() const override { return CControl::isDirty(); }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CMakroDial(*this); }
    const char* getClassName() const override { return "CMakroDial"; }
};

}  // namespace Merra
