/*
 * Paints translucent fills over the button's view rectangle and passes no bitmap to the base
 * class.
 */
#include "source/online/views/CMGRSingleActionButton.h"

#include "lib/Merra_CDrawContext.h"

namespace Merra {

CMGRSingleActionButton::CMGRSingleActionButton(const CRect& size, CFrame* frame, int32_t tag)
    : Merra_ActionButton(size, frame, nullptr, tag, nullptr, 0, false, 1.0f)
{
}

void CMGRSingleActionButton::draw(CDrawContext* context)
{
    if (!getEnabled()) {
        context->setFillColor(CColor(0, 0, 0, 100));
        context->drawRect(getViewSize(), kDrawFilled);
    }
    // Not an else: a disabled button under the mouse gets the white layer on top of the black one.
    if (isHovered()) {
        context->setFillColor(CColor(255, 255, 255, 100));
        context->drawRect(getViewSize(), kDrawFilled);
    }
    setDirty(false);
}

}  // namespace Merra
