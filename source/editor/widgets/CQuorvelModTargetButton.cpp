/*
 * Draws an on/off button whose image also tells when modulation has turned its state over. Binding
 * a parameter sets up the control, the modulation source and the drop target together.
 * Notifications then refresh the modulated value, and draw compares it with the button's own state
 * to choose the half of the strip.
 */
#include "source/editor/widgets/CQuorvelModTargetButton.h"

#include "lib/Merra_CDrawContext.h"
#include "source/engine/parameters/CQuorvelParam.h"

CQuorvelModTargetButton::CQuorvelModTargetButton(const Merra::CRect& size, Merra::CFrame* frame,
                                                 CControlListener* listener, int32_t tag, Merra::CBitmap* bitmap,
                                                 int32_t heightOfOneState)
    : Template(size, frame, listener, tag, bitmap, heightOfOneState, false, 1.0f)
{
    setAlpha(1.0f);
    // While no voice sounds the button still shows the target's global amounts.
    setIdleMode(0);
}

void CQuorvelModTargetButton::setParameter(Ostra::IPluginParameter* parameter)
{
    Template::setParameter(parameter);
    // Another kind of parameter gives null here, which is passed on to both modulation calls.
    auto* hostParameter = dynamic_cast<CQuorvelParam*>(parameter);
    IModControl::setParameter(hostParameter);
    setModTargetFromParameter(hostParameter, getViewSize());
    // Until the first idle pass the button shows its own state.
    resetModulatedValue();
}

bool CQuorvelModTargetButton::isModulatedOn() const
{
    return IModControl::target && getModulatedValue() > 0.5f;
}

Merra::CMessageResult CQuorvelModTargetButton::notify(Merra::CBaseObject* sender, const char* message)
{
    // Repaints on a crossing of 0.5: 0.4 to 0.6 does, 0.6 to 0.9 does not.
    const bool before = isModulatedOn();
    handleNotify(message);
    if (isModulatedOn() != before)
        setDirty(true);
    return Template::notify(sender, message);
}

void CQuorvelModTargetButton::draw(Merra::CDrawContext* context)
{
    if (!context)
        return;
    const bool modulatedOn = IModControl::target ? isModulatedOn() : isOn();
    if (modulatedOn == isOn()) {
        setBitmapOffset(Merra::CPoint(0, 0));
        Merra_ActionButton::draw(context);
    } else {
        // The modulated state is set just for the base class's drawing, then the real one returns.
        // With images 20 high, off but modulated on starts at 40 and shows the fourth image.
        const bool state = isOn();
        setBitmapOffset(Merra::CPoint(0, 2.0 * getHeightOfOneState()));
        setOnState(modulatedOn);
        Merra_ActionButton::draw(context);
        setOnState(state);
    }
    drawHighlight(context);
}

void CQuorvelModTargetButton::drawDropShape(Merra::CDrawContext* context, const Merra::CRect& rect)
{
    if (context)
        context->drawRect(rect, Merra::kDrawStroked);
}
