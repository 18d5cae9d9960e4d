/*
 * Draws an on/off toggle either as the word "Enabled" or as a filled round rect, and binds it to a
 * parameter that can also be a modulation drop target. The style is fixed at construction, while
 * draw() reads the on state and the highlighted drop zone afresh on each call.
 */
#include "source/editor/wtenv/CWTEnvelopeOnOffControl.h"

#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace Merra {

CWTEnvelopeOnOffControl::CWTEnvelopeOnOffControl(const CRect& rect, CControlListener* listener, int32_t style_)
    : Merra_ActionButtonModResponder(rect, nullptr, listener, 0, nullptr, 0, false, 1.0f), style(style_)
{
    setDropShapeColor(CColor(255, 255, 255, 255));
    setMode(kToggle);
}

bool CWTEnvelopeOnOffControl::isTypeOf(const char* className) const
{
    // The null test must come first, since strcmp needs a valid string.
    return (className && std::strcmp(className, "CWTEnvelopeOnOffControl") == 0) ||
           Merra_ActionButtonModResponder::isTypeOf(className);
}

void CWTEnvelopeOnOffControl::setParameter(Ostra::IPluginParameter* parameter)
{
    Merra_ActionButtonModResponder::Template::setParameter(parameter);
    // The cast gives null for a null parameter or another type; the button keeps the parameter as
    // passed, but the modulation side is then cleared.
    auto* hostParameter = dynamic_cast<CQuorvelParam*>(parameter);
    if (hostParameter)
        setModTargetFromParameter(hostParameter, getViewSize());
    else
        IModDragNDropResponderMulti::setModTarget(nullptr, getViewSize());
    IModControl::setParameter(hostParameter);
}

void CWTEnvelopeOnOffControl::draw(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    const CRect& r = getViewSize();
    if (style == kTextStyle) {
        context->setFont(&kFontOswald, double(kTextSize), 0);
        context->setFontColor(isOn() ? skin->kDisplayTextColor : skin->kDisplayColor3);
        context->drawString("Enabled", r, true, kCenterText);
    } else if (isOn()) {
        // When off, this style paints no shape of its own.
        context->setFillColor(skin->kDisplayTextColor);
        context->drawRoundRect(r, 2.0f, kDrawFilled);
    }
    // Drawn last so the translucent fill, alpha 100 of 255, tints the button without hiding it.
    if (hasHighlightedZone()) {
        context->setLineWidth(2.0);
        context->setFrameColor(CColor(0, 128, 255, 255));
        context->setFillColor(CColor(255, 255, 255, 100));
        context->drawRect(getHighlightedZoneRect(), kDrawFilledAndStroked);
    }
    setDirty(false);
}

}  // namespace Merra
