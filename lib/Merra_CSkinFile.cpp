#include "lib/Merra_CSkinFile.h"

#include "lib/Merra_CDrawContext.h"

namespace Merra {

void CSkinFile::frame_style_t::draw(CDrawContext* context, const CRect& rect) const
{
    if (type == 0 || !context)
        return;
    context->setLineWidth(lineWidth);
    context->setFillColor(fillColour);
    context->setFrameColor(frameColour);
    const CDrawStyle style = lineWidth > 0.0f && frameColour.alpha > 0 ? kDrawFilledAndStroked : kDrawFilled;
    switch (type) {
    case 1:
        context->drawRect(rect, style);
        break;
    case 2:
        context->drawRoundRect(rect, cornerRadius, style);
        break;
    case 3:
        context->drawEllipse(rect, style);
        break;
    default:
        break;
    }
}

}  // namespace Merra
