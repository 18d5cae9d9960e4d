#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CValueDragger.h"
#include "lib/Merra_CView.h"

namespace Ostra {
class IPluginParameter;
}

class CUndoHandler;

namespace Merra {

class CBitmap;
class CFrame;

// The undo handler of the instance whose editor owns the frame; null outside such an editor.
CUndoHandler* getUndoHandler(CFrame* frame);

// A small button beside a velocity or fade-in control: while it is held a pop-up above it shows
// the bend curve, and a vertical drag bends it (-1..1). The bend lives in a float of a module
// (each edit one undo step) or in a bound host parameter (a host gesture). The view covers the
// pop-up; only the button takes the mouse.
class CPopupCurveControl : public CView {
public:
    // Skin: the prefix's ".pos" and ".style" and its bitmap item (the closed image over the open
    // one); the pop-up from "popup.curve.*".
    CPopupCurveControl(const char* skinKey, CFrame* frame);
    ~CPopupCurveControl() override;

    // Cut at 63 characters.
    void setTitle(const char* title);
    // The caller's float, which must outlive the control.
    void setCurveValue(float* value);
    // Null goes back to the float set last.
    void setParameter(Ostra::IPluginParameter* parameter);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool hitTest(const CPoint& where, const CButtonState& buttons) override;

    const CRect& getButtonRect() const { return buttonRect_; }
    const CRect& getCurveRect() const { return curveRect_; }
    float getBend() const { return *bend_; }
    bool isOpen() const { return open_; }
    const char* getTitle() const { return title_; }

    bool inverted = false;

private:
    // Centred above the button with its bottom on the button's bottom, kept inside the frame.
    CRect placePopup() const;

    CRect buttonRect_;
    CRect homeRect_;
    CRect popupRect_;
    CRect curveRect_;
    CRect mouseRect_;
    CBitmap* popupBitmap_ = nullptr;   // one reference
    CBitmap* buttonBitmap_ = nullptr;  // one reference
    int32_t heightOfOne_ = 0;
    CColor lineColour_;
    int32_t lineWidth_ = 1;
    CValueDragger dragger_;
    float placeholder_ = 0.0f;
    float ownBend_ = 0.0f;
    float* moduleBend_ = nullptr;
    float* bend_ = &placeholder_;
    bool open_ = false;
    const char* label_ = "VEL";
    int32_t style_ = 0;
    Ostra::IPluginParameter* parameter_ = nullptr;
    char title_[64] = {};
};

}  // namespace Merra
