#include "source/editor/widgets/CMakroDial.h"

#include <algorithm>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace Merra {

namespace {

const CColor kCapColour(44, 48, 56, 255);
const CColor kTrackColour(30, 33, 38, 255);
// The sweep of 270 degrees starts at the lower left.
constexpr float kSweepStart = 135.0f;
constexpr float kSweep = 270.0f;

CRect insetBy(const CRect& rect, double amount)
{
    return CRect(rect.left + amount, rect.top + amount, rect.right - amount, rect.bottom - amount);
}

}  // namespace

CMakroDial::CMakroDial(const CRect& size, CFrame* frame, CQuorvelParam* parameter)
    : Merra_AnimKnob(size, frame, nullptr, 0, 0, 0.0, nullptr, CPoint(), parameter)
{
}

void CMakroDial::draw(CDrawContext* context)
{
    if (!context)
        return;
    const CRect ring = insetBy(viewSize_, 2.0);
    context->setLineWidth(3.0);
    context->setFrameColor(kTrackColour);
    context->drawArc(ring, kSweepStart, kSweep, kDrawStroked);
    context->setFrameColor(kColorOrange);
    context->drawArc(ring, kSweepStart, std::clamp(getValue(), 0.0f, 1.0f) * kSweep, kDrawStroked);
    context->setFillColor(kCapColour);
    context->drawEllipse(insetBy(ring, 4.0), kDrawFilled);
    setDirty(false);
}

bool CMakroDial::isTypeOf(const char* className) const
{
    return std::strcmp(className, "CMakroDial") == 0 || Merra_AnimKnob::isTypeOf(className);
}

}  // namespace Merra
