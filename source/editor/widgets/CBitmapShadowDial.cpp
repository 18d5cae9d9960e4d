/*
 * Draws a knob with a bitmap shadow, handing the shadow over first and then letting the base draw
 * the body in a layer of its own. Each dial holds one reference to the skin's shadow bitmap, taken
 * when it is built or copied and given back when it is destroyed.
 */
#include "source/editor/widgets/CBitmapShadowDial.h"

#include <cstring>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/widgets/DialGeometry.h"

namespace Merra {

namespace {

constexpr int32_t kDialShadowElement = 15;

}  // namespace

CBitmap* takeDialShadowBitmap()
{
    CBitmap* bitmap = getSkinFile()->getElementBitmap(kDialShadowElement);
    // The caller owns this reference and must give it back with forget. A skin without the element
    // yields null, which means no shadow.
    if (bitmap)
        bitmap->remember();
    return bitmap;
}

void queueDialShadow(Merra_AnimKnob& dial, CDrawContext* context, CBitmap* shadow, float alpha)
{
    if (context && shadow)
        dial.drawFrameShadow(dial.getViewSize(), shadow, context->offset, alpha);
}

CBitmapShadowDial::CBitmapShadowDial(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter, CBitmap* bitmap,
                                     int32_t numBitmaps, int32_t heightOfOne)
    : Merra_AnimKnob(size, frame, nullptr, 0, numBitmaps, double(heightOfOne), bitmap, CPoint(), parameter),
      shadowBitmap_(takeDialShadowBitmap())
{
}

CBitmapShadowDial::CBitmapShadowDial(const CBitmapShadowDial& other)
    : Merra_AnimKnob(other), shadowBitmap_(other.shadowBitmap_), shadowDisabled_(other.shadowDisabled_)
{
    // The copy shares the bitmap but needs its own reference, since both destructors call forget.
    if (shadowBitmap_)
        shadowBitmap_->remember();
}

CBitmapShadowDial::~CBitmapShadowDial()
{
    if (shadowBitmap_)
        shadowBitmap_->forget();
}

void CBitmapShadowDial::draw(CDrawContext* context)
{
    if (!context)
        return;
    if (!shadowDisabled_)
        queueDialShadow(*this, context, shadowBitmap_, 1.0f);
    setDrawLayer(context, kDrawLayerDialBodies);
    displayedValue_ = getValue();
    Merra_AnimKnob::draw(context);
    // The layer is put back so that what is drawn next does not land among the dial bodies.
    setDrawLayer(context, kDrawLayerDefault);
}

bool CBitmapShadowDial::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CBitmapShadowDial") == 0) || Merra_AnimKnob::isTypeOf(className);
}

}  // namespace Merra
