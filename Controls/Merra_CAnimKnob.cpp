#include "Controls/Merra_CAnimKnob.h"

#include <cstring>

#include "lib/Merra_CBitmap.h"

namespace Merra {

CAnimKnob::CAnimKnob(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag, CBitmap* background,
                     const CPoint& backgroundOffset)
    : CKnob(size, frame, listener, tag, background, nullptr, backgroundOffset)
{
    inset_ = 0;
    heightOfOneImage = size.getHeight();
    countImages();
}

CAnimKnob::CAnimKnob(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag, int32_t imageCount,
                     double height, CBitmap* background, const CPoint& backgroundOffset)
    : CKnob(size, frame, listener, tag, background, nullptr, backgroundOffset)
{
    inset_ = 0;
    subPixmaps = imageCount;
    heightOfOneImage = height;
    countImages();
}

void CAnimKnob::countImages()
{
    if (getBackground() && heightOfOneImage != 0.0)
        subPixmaps = int32_t(getBackground()->getHeight() / heightOfOneImage);
}

void CAnimKnob::setHeightOfOneImage(double height)
{
    IMultiBitmapControl::setHeightOfOneImage(height);
    countImages();
}

double CAnimKnob::imageOffset() const
{
    const float value = getValue();
    if (value < 0.0f)
        return 0.0;
    const auto span = float(double(subPixmaps - 1) * heightOfOneImage);
    const float t = (inverted ? 1.0f - value : value) * span;
    if (heightOfOneImage > 0.0)
        for (double k = 0.0; k <= double(span); k += heightOfOneImage)
            if (k > double(t))
                return k - heightOfOneImage > 0.0 ? k - heightOfOneImage : 0.0;
    // Past the walk: the last image, never a row beyond the strip.
    if (t > span)
        return span > 0.0f ? double(span) : 0.0;
    return t > 0.0f ? double(t) : 0.0;
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (CBitmap* background = getBackground()) {
        const CPoint source(0.0, imageOffset());
        if (getTransparency())
            background->drawTransparent(context, viewSize_, source);
        else
            background->draw(context, viewSize_, source);
    }
    valueToPoint(lastDrawnPoint_);
    setDirty(false);
}

bool CAnimKnob::isDirty() const
{
    if (!dirty_) {
        CPoint p;
        valueToPoint(p);
        if (p.x == lastDrawnPoint_.x && p.y == lastDrawnPoint_.y)
            return false;
    }
    return CControl::isDirty();
}

bool CAnimKnob::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CAnimKnob") == 0 || CKnob::isTypeOf(className));
}

}  // namespace Merra
