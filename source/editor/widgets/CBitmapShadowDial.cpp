#include "source/editor/widgets/CBitmapShadowDial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lib/Merra_CBitmap.h"

namespace Merra {

CBitmapShadowDial::CBitmapShadowDial(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter, CBitmap* bitmap,
                                     int32_t numBitmaps, int32_t heightOfOne)
    : Merra_AnimKnob(size, frame, nullptr, 0, numBitmaps, double(heightOfOne), bitmap, CPoint(), parameter)
{
}

int32_t CBitmapShadowDial::frameForValue(float value) const
{
    if (frameCount_ <= 1)
        return 0;
    const float position = std::clamp(value, 0.0f, 1.0f) * float(frameCount_ - 1);
    return std::clamp(int32_t(std::lround(position)), int32_t(0), frameCount_ - 1);
}

void CBitmapShadowDial::draw(CDrawContext* context)
{
    CBitmap* strip = getBackground();
    if (context && strip)
        strip->draw(context, viewSize_, CPoint(0, double(frameForValue(getValue())) * double(frameHeight_)));
    setDirty(false);
}

bool CBitmapShadowDial::isTypeOf(const char* className) const
{
    return std::strcmp(className, "CBitmapShadowDial") == 0 || Merra_AnimKnob::isTypeOf(className);
}

}  // namespace Merra
