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
    const double size = double(getSkinFile()->labelFontSize);
    context->setFont(&kFontOswald, size, 1);
    context->setFontColor(color);
    const double height = context->getFontSize();
    for (const label_t& label : labels_) {
        if ((label.flags & mask_) == 0)
            continue;
        const CRect rect(label.x - kHalfWidth, label.y, label.x + kHalfWidth, label.y + height);
        context->drawString(label.text.c_str(), rect, true, kCenterText);
    }
    setDirty(false);
}

bool CLabelLayer::isTypeOf(const char* className) const
{
    return std::strcmp(className, "CLabelLayer") == 0 || CView::isTypeOf(className);
}

}  // namespace Merra
