#pragma once

#include <cstdint>

#include "Controls/Merra_AnimKnob.h"

namespace Merra {

// The shaded vector knob of the macro area and of every page whose skin gives no film strip: an
// outer and an inner bezel, a cap, a highlight that turns with the value and a pointer, over the
// root frame's drop shadow. Dragged as the film-strip knob is.
class CMakroDial : public Merra_AnimKnob {
public:
    // Without a parameter the dial only keeps its own value.
    CMakroDial(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter);
    CMakroDial(const CMakroDial& other);
    ~CMakroDial() override;

    // The value itself, not a glide towards it; bodies at draw layer 11.
    void draw(CDrawContext* context) override;
    bool isDirty() const override { return CControl::isDirty(); }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CMakroDial(*this); }
    const char* getClassName() const override { return "CMakroDial"; }

    // Multiplies the context's global alpha while the dial draws.
    void setOpacity(float opacity) { opacity_ = opacity; }
    float getOpacity() const { return opacity_; }
    void setShadowDisabled(bool disabled) { shadowDisabled_ = disabled; }
    bool isShadowDisabled() const { return shadowDisabled_; }
    // Extra inset of the whole drawing inside the view.
    void setRingInset(float inset) { ringInset_ = inset; }
    float getRingInset() const { return ringInset_; }
    // The draw layer of the pointer; -1 keeps the current one.
    void setPointerLayer(int32_t layer) { pointerLayer_ = layer; }
    int32_t getPointerLayer() const { return pointerLayer_; }

protected:
    // What the dial draws, the shadow request included.
    void drawMacroDial(CDrawContext* context);
    CBitmap* getShadowBitmap() const { return shadowBitmap_; }

private:
    float ringInset_ = 0.0f;
    float opacity_ = 1.0f;
    CBitmap* shadowBitmap_;  // one reference
    bool shadowDisabled_ = false;
    int32_t pointerLayer_ = -1;
};

}  // namespace Merra
