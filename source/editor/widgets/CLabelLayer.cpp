/*
 * Keeps a list of captions and paints those whose flags share a bit with the mask, in one pass or,
 * with a blur, two. Both passes go through drawLabels, which takes colour and blur from the
 * context, so draw has to set these first.
 */
#include "source/editor/widgets/CLabelLayer.h"

#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"

namespace Merra {

CLabelLayer::CLabelLayer(const CRect& size) : CView(size, nullptr), color(getSkinFile()->labelFontColor)
{
    setMouseEnabled(false);
}

void CLabelLayer::addLabel(int32_t x, int32_t y, const char* text, int32_t flags)
{
    labels_.push_back({flags, x, y, text ? text : ""});
}

void CLabelLayer::draw(CDrawContext* context)
{
    if (!context)
        return;
    const CSkinFile* skin = getSkinFile();
    context->setFont(&kFontOswald, double(skin->labelFontSize), 1);
    const double height = context->getFontSize();
    if (skin->kLabelBlur > kMinShadowBlur) {
        context->setFontColor(CColor(0, 0, 0, 255));
        context->setFontBlur(skin->kLabelBlur);
        drawLabels(context, height);
    }
    // The blur stays set in the context, so it is cleared before the sharp pass, which must come
    // second to lie on top.
    context->setFontBlur(0.0f);
    context->setFontColor(color);
    drawLabels(context, height);
    setDirty(false);
}

void CLabelLayer::drawLabels(CDrawContext* context, double height)
{
    constexpr double kQuarterTurn = 1.5707964;
    for (const label_t& label : labels_) {
        // Flags of 0 match no mask. With the default mask 31, flags 0x404 share bit 4 and turn by
        // -pi/2; 0x801 shares bit 1 and turns by +pi/2.
        if ((label.flags & mask_) == 0)
            continue;
        const CRect rect(label.x - kHalfWidth, label.y, label.x + kHalfWidth, label.y + height);
        if (label.flags < kVerticalFlags)
            context->drawString(label.text.c_str(), rect, true, kCenterText);
        else
            context->drawStringRotated(label.text.c_str(), rect,
                                       (label.flags & kRotateLeftFlag) ? -kQuarterTurn : kQuarterTurn, kCenterText);
    }
}

bool CLabelLayer::isTypeOf(const char* className) const
{
    return std::strcmp(className, "CLabelLayer") == 0 || CView::isTypeOf(className);
}

}  // namespace Merra
