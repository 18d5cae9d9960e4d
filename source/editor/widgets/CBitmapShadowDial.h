#pragma once

#include <cstdint>

#include "Controls/Merra_AnimKnob.h"

namespace Merra {

// A film-strip dial of the editor pages: the strip frame of its value, dragged and wheeled as
// the film-strip knob is. The shadow the root frame draws under it comes with the frame.
class CBitmapShadowDial : public Merra_AnimKnob {
public:
    // The parameter is bound as it is; the strip (may be null) is not counted here.
    CBitmapShadowDial(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter, CBitmap* bitmap,
                      int32_t numBitmaps, int32_t heightOfOne);

    void draw(CDrawContext* context) override;
    // It shows the value at once, without the knob's glide: dirty when the value changed.
    bool isDirty() const override { return CControl::isDirty(); }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CBitmapShadowDial(*this); }
    const char* getClassName() const override { return "CBitmapShadowDial"; }

    // The strip frame shown for the value: the nearest of the frames, 0 without frames.
    int32_t frameForValue(float value) const;
};

}  // namespace Merra
