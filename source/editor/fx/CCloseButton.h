#pragma once

#include "lib/Merra_CView.h"

namespace Merra {

// The EQ window's close box: a dark red square with a cross; a release inside it after a press
// on it sends "@CloseEQPopup" to its target. GUI thread.
class CCloseButton : public CView {
public:
    CCloseButton(const CRect& rect, CView* target);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CCloseButton"; }
    CView* newCopy() const override { return new CCloseButton(*this); }

    bool isPressed() const { return pressed_; }
    CView* getTarget() const { return target_; }

private:
    bool pressed_ = false;
    CView* target_;  // not owned
};

}  // namespace Merra
