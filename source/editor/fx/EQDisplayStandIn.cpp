/*
 * Keeps the band descriptions and skin key an editor hands over and paints only a one-pixel frame,
 * leaving the area inside it untouched.
 */
#include "source/editor/fx/EQDisplayStandIn.h"

#include <algorithm>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"

namespace Merra {

void* CEQDisplay::CInfo::build()
{
    object = new CEQDisplay(*this);
    return object;
}

// The count is clamped because getBand() checks an index against it alone: 12 becomes 9, the
// array's size, and -1 becomes 0.
CEQDisplay::CEQDisplay(const CInfo& info)
    : CControl(info.rect, info.frame, nullptr, 0), bands_(info.bands), bandCount_(std::clamp(info.bandCount, 0, kMaxBands))
{
    // No background of its own: the spectrum behind it shows through.
    setTransparency(true);
}

void CEQDisplay::applySkin(const char* key)
{
    // A null key is stored as an empty string.
    skinKey_ = key ? key : "";
    setDirty(true);
}

void CEQDisplay::draw(CDrawContext* context)
{
    if (context) {
        const CRect& r = getViewSize();
        context->setLineWidth(1.0);
        context->setFrameColor(getSkinFile()->kDisplayColor4);
        context->drawRect(CRect(r.left + 0.5, r.top + 0.5, r.right - 0.5, r.bottom - 0.5), kDrawStroked);
    }
    setDirty(false);
}

bool CEQDisplay::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CEQDisplay") == 0) || CControl::isTypeOf(className);
}

}  // namespace Merra
