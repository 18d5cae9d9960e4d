/*
 * Draws a single shape over the view's rectangle, picking the context call from the public kind
 * field at each draw, so owners can change fields between draws.
 */
#include "Controls/Merra_CShapeView.h"

#include <cstring>

namespace Merra {

CShapeView::CShapeView(const CRect& size, int32_t kind_, CDrawStyle drawStyle_)
    : CView(size, nullptr), kind(kind_), drawStyle(drawStyle_)
{
}

bool CShapeView::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CShapeView") == 0 || CView::isTypeOf(className));
}

void CShapeView::draw(CDrawContext* context)
{
    if (!context)
        return;
    // Set on every draw and left set afterwards, even for an unknown kind that draws nothing.
    context->setLineWidth(lineWidth);
    context->setFillColor(fillColour);
    context->setFrameColor(frameColour);
    switch (kind) {
    case kRectangle:
        context->drawRect(viewSize_, drawStyle);
        break;
    case kRoundRectangle:
        context->drawRoundRect(viewSize_, radius, drawStyle);
        break;
    case kEllipse:
        context->drawEllipse(viewSize_, drawStyle);
        break;
    default:
        break;
    }
}

}  // namespace Merra
