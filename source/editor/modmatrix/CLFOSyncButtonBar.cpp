/*
 * Turns clicks on three buttons into a value from 0 to 3 and draws the film-strip image for that
 * value. A click goes to the control's own value, then to the listener, then to the parameter, all
 * between beginEdit and endEdit. Drawing lays a translucent second image over the first while
 * modulation moves the value.
 */
#include "source/editor/modmatrix/CLFOSyncButtonBar.h"

#include <algorithm>
#include <cstring>

#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"

namespace Merra {

CLFOSyncButtonBar::CLFOSyncButtonBar(const char* skinKey, CFrame* frame) : CMultiButtonBar(skinKey, frame, nullptr, 0) {}

bool CLFOSyncButtonBar::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CLFOSyncButtonBar") == 0 || CMultiButtonBar::isTypeOf(className));
}

CMouseEventResult CLFOSyncButtonBar::onMouseDown(CPoint& where, const CButtonState& /*buttons*/)
{
    // The edges count as inside, so on an edge shared by two buttons the lower index wins.
    for (int32_t i = 0; i < kButtons; ++i) {
        const CRect& r = buttons_[i];
        if (where.x < r.left || where.x > r.right || where.y < r.top || where.y > r.bottom)
            continue;
        // Values start at 1 because 0 means off: the second button gives 2, and pressing it again
        // while 2 is selected gives 0.
        const int32_t pressed = i + 1;
        const int32_t value = pressed == selection_ ? 0 : pressed;
        beginEdit();
        setValue(float(value));
        if (CControlListener* listener = getListener())
            listener->valueChanged(this);
        if (Ostra::IPluginParameter* parameter = getParameter()) {
            parameter->setNormalized(parameter->toNormalized(double(value)), kEditorOrigin);
            notifyParameterChanged(parameter);
        }
        performEdit();
        endEdit();
        setDirty(true);
        break;
    }
    return kMouseEventHandled;
}

void CLFOSyncButtonBar::setParameter(Ostra::IPluginParameter* parameter)
{
    Template::setParameter(parameter);
    bindModulationOfParameter(*this, *this, parameter, getViewSize());
}

void CLFOSyncButtonBar::draw(CDrawContext* context)
{
    if (!context || !getBackground()) {
        setDirty(false);
        return;
    }
    drawSelection(context, std::clamp(selection_, 0, kButtons));
    calcModulatedValue(0);
    if (hasModulationChanged()) {
        context->setBlendMode(0);
        const float alpha = context->getGlobalAlpha();
        context->setGlobalAlpha(kModulatedAlpha);
        // The 0.02 keeps a value just under a whole step from being cut to the step below: 0.666
        // gives 1.998, then 2.018, and so image 2.
        drawSelection(context, std::clamp(int32_t(float(kButtons) * getModulatedValue() + 0.02f), 0, kButtons));
        context->setGlobalAlpha(alpha);
    }
    drawHighlight(context);
    context->setBlendMode(0);
    setDirty(false);
}

}  // namespace Merra
