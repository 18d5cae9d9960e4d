#pragma once

#include <cstdint>
#include <functional>

#include "lib/Merra_CControl.h"

namespace Merra {

// The framework's push and toggle button, drawn from a bitmap with the off image above the on
// image, with an optional timed cross-fade between them, a drawing alpha, and three callbacks
// for its owner. A press opens the host's edit gesture and the release closes it. GUI thread.
class Merra_ActionButton : public CControl {
public:
    // Modes: on while pressed, each press flips; any other value leaves the state to the owner.
    static constexpr int32_t kMomentary = 0;
    static constexpr int32_t kToggle = 1;

    using ClickCallback = std::function<void(int32_t buttons)>;
    using ReleaseCallback = std::function<void(int32_t)>;
    using MessageCallback = std::function<CMessageResult(CBaseObject* sender, const char* message)>;

    // Bound to the parameter; the fade starts from off, timed from the frame's tick now. A
    // height of one state of 0 takes half the bitmap's height.
    Merra_ActionButton(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter, CBitmap* bitmap,
                       int32_t heightOfOneState, bool fade, float fadeSpeed);
    // With a listener and tag; the fade level starts at 255 with a last tick of 0, so the first
    // faded paint settles it from there.
    Merra_ActionButton(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag, CBitmap* bitmap,
                       int32_t heightOfOneState, bool fade, float fadeSpeed);
    Merra_ActionButton(const Merra_ActionButton& other) = default;
    ~Merra_ActionButton() override = default;

    // The message callback is offered every message first.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    // Only inside the hit rectangle, with the left or right button; always answered 1.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // Keep the hover state, redrawing when it changes.
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // On above 0.5.
    void setValue(float value) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new Merra_ActionButton(*this); }
    const char* getClassName() const override { return "Merra_ActionButton"; }

    // The top-left of the two images inside the bitmap.
    virtual void setBitmapOffset(const CPoint& offset) { bitmapOffset_ = offset; }

    void setMode(int32_t mode) { mode_ = mode; }
    int32_t getMode() const { return mode_; }
    // Drawing opacity 0..1, multiplied into the context's.
    void setAlpha(float alpha) { alpha_ = alpha; }
    float getAlpha() const { return alpha_; }
    bool isOn() const { return on_; }
    // The on state alone: no value, no redraw.
    void setOn(bool on) { on_ = on; }
    // The mouse is over the button.
    bool isHovered() const { return hovered_; }
    float getFadeLevel() const { return fadeLevel_; }
    int32_t getHeightOfOneState() const { return heightOfOneState_; }
    const CRect& getHitRect() const { return hitRect_; }

    // Set directly by owners.
    bool fade;
    float fadeSpeed;     // multiplies the fade step: 1 fades fully in 360 ms
    bool inverted = false;  // the on and off images swap places
    bool keepClip = false;  // false: the clip is reset to the whole frame before drawing
    ClickCallback clickCallback;      // after every state change by a press, with the buttons
    ReleaseCallback releaseCallback;  // with 0 when released while on
    MessageCallback messageCallback;

protected:
    // The lit state alone, without a value or a fade; for buttons whose owner keeps the state.
    void setOnState(bool on) { on_ = on; }

private:
    void updateHitRect();
    uint32_t ticks();

    CRect hitRect_;
    bool on_ = false;
    int32_t mode_ = kToggle;
    int32_t heightOfOneState_;
    float fadeLevel_;
    uint32_t lastTick_;
    CPoint bitmapOffset_;
    float alpha_ = 1.0f;
    bool hovered_ = false;
};

}  // namespace Merra
