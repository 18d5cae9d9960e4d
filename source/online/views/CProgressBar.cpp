/*
 * Draws up to two layers chosen by the flags, the bar and then the percentage text over it.
 * setProgress turns a fraction into the bar's right edge and the label's text, and draw paints
 * what was stored.
 */
#include "source/online/views/CProgressBar.h"

#include <cstdio>

#include "lib/Merra_CDrawContext.h"

namespace Merra {

CProgressBar::CProgressBar(const CRect& size, int32_t flags) : CTextLabel(size, nullptr, nullptr, 0), bar_(size), flags_(flags)
{
    setTransparency(true);
}

void CProgressBar::setGradient(const CColor& start, const CColor& end, const CRect& rect)
{
    gradientOn_ = true;
    gradientStart_ = start;
    gradientEnd_ = end;
    gradientRect_ = rect;
}

void CProgressBar::draw(CDrawContext* context)
{
    if (flags_ & kDrawBar) {
        context->setFillColor(getBackColor());
        context->drawRect(getViewSize(), kDrawFilled);
        context->setLineWidth(lineWidth_);
        context->setFrameColor(frameColour_);
        if (gradientOn_)
            context->fillRectLinearGradient(gradientRect_, gradientStart_, gradientEnd_, 1.0);
        else
            context->setFillColor(fillColour_);
        if (cornerRadius_ >= 1.0f)
            context->drawRoundRect(bar_, cornerRadius_, barDrawMode_);
        else
            context->drawRect(bar_, barDrawMode_);
    }
    if (flags_ & kDrawText)
        CTextLabel::draw(context);
    setDirty(false);
}

void CProgressBar::setProgress(float fraction)
{
    setVisible(true);
    // The negated test also catches NaN, which fails every comparison, and turns it into 0.
    if (!(fraction > 0.0f))
        fraction = 0.0f;
    else if (fraction > 1.0f)
        fraction = 1.0f;
    progress_ = fraction;
    const CRect& size = getViewSize();
    // In a view 200 wide, 0.25 puts the right edge 50 past the left one and the text reads
    // "25.00%".
    bar_.right = bar_.left + double(fraction) * (size.right - size.left);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", double(fraction) * 100.0);
    setText(text);
}

}  // namespace Merra
