#include "Controls/Merra_CSimpleButtonBar.h"

#include <algorithm>
#include <cstring>

#include "framework/IPluginParameter.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"

namespace Merra {

CSimpleButtonBar::CSimpleButtonBar(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag,
                                   int32_t buttonCount)
    : CControl(size, frame, listener, tag, nullptr), buttonCount_(buttonCount)
{
}

void CSimpleButtonBar::setValue(float value)
{
    CControl::setValue(value);
    selected_ = int32_t(value + 0.02f);
}

void CSimpleButtonBar::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter || parameter != getParameter())
        return;
    setValue(float(parameter->getNormalized() * double(buttonCount_ - 1)));
    if (isVisibleInHierarchy())
        setDirty(true);
}

void CSimpleButtonBar::draw(CDrawContext* context)
{
    CBitmap* strip = getBackground();
    if (!strip)
        return;
    // A value beyond the buttons shows the nearest button's state, never a row past the strip.
    const int32_t state = std::clamp(selected_, 0, std::max(buttonCount_ - 1, 0));
    const CPoint source(0.0, double(state) * double(stateHeight_));
    strip->draw(context, viewSize_, source);
    context->setBlendMode(layer_ + 1);
    strip->drawAlphaBlend(context, viewSize_, source, kHighlightAlpha);
    context->setBlendMode(0);
    setDirty(false);
}

CMouseEventResult CSimpleButtonBar::onMouseDown(CPoint& where, const CButtonState& /*buttons*/)
{
    const CRect& area = getMouseableArea();
    const int32_t width = buttonCount_ > 0 ? int32_t(area.getWidth() / double(buttonCount_)) : 0;
    if (width <= 0)
        return kMouseEventNotHandled;
    // The pixels left over right of the last button belong to it.
    const int32_t index = std::clamp(int32_t((where.x - area.left) / double(width)), 0, buttonCount_ - 1);
    if (index != selected_) {
        setValue(float(index));
        // Nothing else repaints the new selection.
        setDirty(true);
    }
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
    if (Ostra::IPluginParameter* parameter = getParameter())
        parameter->setNormalized(parameter->toNormalized(double(selected_)), kEditorOrigin);
    return kMouseEventHandled;
}

bool CSimpleButtonBar::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CSimpleButtonBar") == 0 || CControl::isTypeOf(className));
}

}  // namespace Merra
