/*
 * Paints a close box and turns a press and release on it into one message to its target. The
 * pressed flag links the two mouse handlers and picks the brighter colours in draw; each handler
 * marks the view dirty so that the change is seen.
 */
#include "source/editor/fx/CCloseButton.h"

#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "source/editor/fx/CFXSmallEqEditor.h"

namespace Merra {

CCloseButton::CCloseButton(const CRect& rect, CView* target) : CView(rect), target_(target) {}

void CCloseButton::draw(CDrawContext* context)
{
    // Without a context nothing is painted, but the dirty mark is still cleared.
    if (context) {
        const CRect& r = getViewSize();
        context->setFillColor(pressed_ ? CColor(225, 0, 0, 255) : CColor(128, 0, 0, 255));
        context->drawRoundRect(r, 2.0f, kDrawFilled);
        context->setFrameColor(pressed_ ? CColor(225, 225, 225, 255) : CColor(160, 160, 160, 255));
        context->setLineWidth(2.0);
        context->drawLine(r.left + 3.0, r.top + 3.0, r.right - 3.0, r.bottom - 3.0);
        context->drawLine(r.right - 3.0, r.top + 3.0, r.left + 3.0, r.bottom - 3.0);
    }
    setDirty(false);
}

CMouseEventResult CCloseButton::onMouseDown(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    pressed_ = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CCloseButton::onMouseUp(CPoint& where, const CButtonState& /*buttons*/)
{
    const CRect& r = getViewSize();
    // Borders count as inside.
    const bool inside = where.x >= r.left && where.x <= r.right && where.y >= r.top && where.y <= r.bottom;
    // Read before the flag is cleared: a release without a press here, or one outside the box,
    // sends nothing. The message goes last, once the button's own state is settled.
    const bool send = pressed_ && inside;
    pressed_ = false;
    setDirty(true);
    if (send && target_)
        target_->notify(this, EQMessages::CloseEQPopup);
    return kMouseEventHandled;
}

bool CCloseButton::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CCloseButton") == 0) || CView::isTypeOf(className);
}

}  // namespace Merra
