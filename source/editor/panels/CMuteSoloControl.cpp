/*
 * Draws two filled rounded rectangles in one colour and then marks the view as drawn. The core,
 * kind code and slot index are only stored for the getters; drawing depends on nothing but the two
 * rectangles.
 */
#include "source/editor/panels/CMuteSoloControl.h"

#include <cstring>

#include "lib/Merra_CDrawContext.h"

namespace Merra {

namespace {

const CColor kButtonColour(44, 48, 56, 255);

}  // namespace

CMuteSoloControl::CMuteSoloControl(const CRect& size, CFrame* frame, CQuorvel* core, int32_t kindCode, int32_t slotIndex,
                                   const CRect& muteRect, const CRect& soloRect)
    : CView(size, frame), core_(core), kindCode_(kindCode), slotIndex_(slotIndex), muteRect_(muteRect), soloRect_(soloRect)
{
}

void CMuteSoloControl::draw(CDrawContext* context)
{
    if (!context)
        return;
    // The button rectangles are in the parent's coordinates, as the view's own is.
    context->setFillColor(kButtonColour);
    context->drawRoundRect(muteRect_, 3.0f, kDrawFilled);
    context->drawRoundRect(soloRect_, 3.0f, kDrawFilled);
    setDirty(false);
}

bool CMuteSoloControl::isTypeOf(const char* className) const
{
    // Tries its own name first, then the base view's, so a lookup by base type finds it too.
    return std::strcmp(className, "CMuteSoloControl") == 0 || CView::isTypeOf(className);
}

}  // namespace Merra
