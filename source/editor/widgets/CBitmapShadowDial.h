#pragma once

#include <cstdint>

#include "Controls/Merra_AnimKnob.h"

namespace Merra {

// The film-strip dial of the editor pages: the strip frame of its value, over the drop shadow the
// root frame paints under it, dragged and wheeled as the film-strip knob is.
class CBitmapShadowDial : public Merra_AnimKnob {
public:
    // The strip becomes the background (not counted here); the parameter is bound.
    CBitmapShadowDial(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter, CBitmap* bitmap,
                      int32_t numBitmaps, int32_t heightOfOne);
    CBitmapShadowDial(const CBitmapShadowDial& other);
    ~CBitmapShadowDial() override;

    // The value itself, not a glide towards it.
    void draw(CDrawContext* context) override;
    bool isDirty() const override { return CControl::isDirty(); }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CBitmapShadowDial(*this); }
    const char* getClassName() const override { return "CBitmapShadowDial"; }

    void setShadowDisabled(bool disabled) { shadowDisabled_ = disabled; }
    bool isShadowDisabled() const { return shadowDisabled_; }
    CBitmap* getShadowBitmap() const { return shadowBitmap_; }

private:
    CBitmap* shadowBitmap_;  // one reference
    bool shadowDisabled_ = false;
};

// The skin's "dial_shadow" picture with a reference for the caller; null when the skin has none.
CBitmap* takeDialShadowBitmap();

// Asks the root frame for the dial shadow under the view at the alpha; the context's offset is
// the view's draw offset.
void queueDialShadow(Merra_AnimKnob& dial, CDrawContext* context, CBitmap* shadow, float alpha);

}  // namespace Merra
