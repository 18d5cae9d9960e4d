#pragma once

#include <functional>

#include "lib/Merra_CTextLabel.h"

namespace Merra {

// A text label whose mouse handling its owner gives as callbacks. Without a callback, mouse
// down answers 3 (no move or up events for that click) and the other four answer 1.
class CTextLabel2 : public CTextLabel {
public:
    using MouseCallback = std::function<CMouseEventResult(CPoint& where, const CButtonState& buttons)>;

    using CTextLabel::CTextLabel;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CView* newCopy() const override { return new CTextLabel2(*this); }
    const char* getClassName() const override { return "CTextLabel2"; }

    MouseCallback mouseDownCallback;
    MouseCallback mouseMovedCallback;
    MouseCallback mouseUpCallback;
    MouseCallback mouseExitedCallback;
    MouseCallback mouseEnteredCallback;
};

}  // namespace Merra
