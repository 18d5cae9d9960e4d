#include "source/editor/EditorDrawing.h"

#include <algorithm>
#include <cmath>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"

namespace Merra {

namespace {

// The outline's draw mode and render layer; the rest of the editor draws in mode 3.
constexpr CDrawMode kOutlineDrawMode = 4;
constexpr int32_t kOutlineLayer = 1;
const CColor kOutlineColour(255, 0, 0, 255);

double towards(double from, double to, double share) { return from + (to - from) * share; }

}  // namespace

void drawCornerBrackets(CDrawContext* context, const CRect& rect, int lengthX, int lengthY)
{
    if (!context)
        return;
    const double x0 = std::trunc(rect.left) + 0.5;
    const double y0 = std::trunc(rect.top) + 0.5;
    const double x1 = std::trunc(rect.right) - 0.5;
    const double y1 = std::trunc(rect.bottom) - 0.5;
    context->drawLine(x0, y0, x0 + lengthX, y0);
    context->drawLine(x0, y0, x0, y0 + lengthY);
    context->drawLine(x0, y1, x0 + lengthX, y1);
    context->drawLine(x0, y1, x0, y1 - lengthY);
    context->drawLine(x1, y0, x1 - lengthX, y0);
    context->drawLine(x1, y0, x1, y0 + lengthY);
    context->drawLine(x1, y1, x1 - lengthX, y1);
    context->drawLine(x1, y1, x1, y1 - lengthY);
}

void drawHighlight(CDrawContext* context, CFrame* frame, const CRect& rect, float progress)
{
    if (!context || !frame)
        return;
    const int32_t previousLayer = context->setBlendMode(kOutlineLayer);
    const CRect savedClip = context->getClipRectLocal();
    context->resetClipRect();

    CRect start = frame->getViewSize();
    start.offset(CPoint(-context->offset.x, -context->offset.y));
    const double s = 1.5 * double(progress);
    const double share = std::pow(std::min(s, 1.0), 2.0 / 3.0);
    const CRect drawn(towards(start.left, rect.left, share), towards(start.top, rect.top, share),
                      towards(start.right, rect.right, share), towards(start.bottom, rect.bottom, share));
    if (s - 1.0 > 0.0)
        context->setGlobalAlpha(float(1.0 - (s - 1.0) * 2.0));

    context->setDrawMode(kOutlineDrawMode);
    context->setLineWidth(2.0);
    context->setFrameColor(kOutlineColour);
    context->drawRoundRect(drawn, 2.0f, kDrawStroked);
    context->setDrawMode(kNormalDrawMode);
    context->setGlobalAlpha(1.0f);
    context->setBlendMode(previousLayer);
    context->setClipRect(savedClip);
}

void drawDropSampleHint(CDrawContext* context, const CRect& rect, const CColor& colour)
{
    static constexpr char kHint[] = "drop sample here";
    double fontSize = 48.0;
    context->setFont(&standardFont, fontSize, 1);
    const double room = rect.getWidth() - 16.0, width = context->getStringWidth(kHint);
    if (width > room && room > 0.0) {
        fontSize = std::floor(fontSize * room / width);
        context->setFont(&standardFont, fontSize, 1);
    }
    context->setFontColor(colour);
    context->drawString(kHint, rect, true, kCenterText);
}

}  // namespace Merra
