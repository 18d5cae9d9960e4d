/*
 * Paints an on/off button as a bracketed box with a lamp and a caption, and lets modulation colour
 * the lamp. Binding a parameter sets the drop target, the modulation reading and the button
 * itself; draw then compares base and modulated value to choose the lamp, and a click that flips
 * the state is reported to the frame.
 */
#include "source/editor/widgets/CEnvelopeOnOffControl.h"

#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace Merra {

namespace {

constexpr int kBoxBracket = 4;
constexpr double kLampInset = 3.0;
constexpr float kLampRadius = 2.0f;

}  // namespace

CEnvelopeOnOffControl::CEnvelopeOnOffControl(const CRect& rect)
    : Merra_ActionButtonModResponder(rect, nullptr, static_cast<CControlListener*>(nullptr), 0, nullptr, 0, false, 1.0f)
{
    setDropShapeColor(CColor(255, 255, 255, 255));
    setAlpha(1.0f);
    setMode(kToggle);
    setIdleMode(0);
}

void CEnvelopeOnOffControl::setParameter(Ostra::IPluginParameter* parameter)
{
    auto* hostParameter = dynamic_cast<CQuorvelParam*>(parameter);
    if (hostParameter) {
        setModTargetFromParameter(hostParameter, getViewSize());
    } else {
        // No stale zone may route a drop to the previous parameter's target.
        IModDragNDropResponderMulti::setModTarget(nullptr, getViewSize());
    }
    // Null for a parameter that is not a CQuorvelParam, so the modulation side lets go of the old
    // one while the button below is still bound to the new.
    IModControl::setParameter(hostParameter);
    Merra_ActionButtonModResponder::Template::setParameter(parameter);
}

bool CEnvelopeOnOffControl::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CEnvelopeOnOffControl") == 0) ||
           Merra_ActionButtonModResponder::isTypeOf(className);
}

void CEnvelopeOnOffControl::draw(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    const CRect& r = getViewSize();
    const double side = r.getHeight();
    // A square as wide as the view is high; the caption gets the width that remains.
    const CRect box(r.left, r.top, r.left + side, r.bottom);
    context->setLineWidth(1.0);
    context->setFrameColor(skin->kDisplayColor4);
    drawCornerBrackets(context, box, kBoxBracket, kBoxBracket);

    context->setFont(&kFontOswald, double(kTextSize), 0);
    context->setFontColor(skin->kDisplayColor5);
    context->drawString("ENABLE", CRect(box.right + 1, r.top, r.right, r.bottom), true, kCenterText);

    calcModulatedValue(0);
    const float base = baseValue;
    const float modulated = modulatedValue;
    CColor lamp;
    float alpha = 0.0f;
    // Compared in whole thousandths, so tiny differences do not count as modulation: 0.5004 and
    // 0.5001 both give 500. The lamp then simply follows the button's state.
    if (int32_t(base * 1000.0f) == int32_t(modulated * 1000.0f)) {
        lamp = skin->kDisplayTextColor;
        alpha = isOn() ? float(lamp.alpha) : 0.0f;
    } else {
        lamp = skin->kDialModulationColor;
        // Dark only when both values are below half. A base of 1 modulated to 0.3 shows a dimmed
        // lamp, and a base of 0 modulated to 0.7 a lamp at the colour's full alpha.
        alpha = base < 0.5f && modulated < 0.5f ? 0.0f : float(lamp.alpha);
        if (modulated < 0.5f)
            alpha *= kBelowHalfDimming;
    }
    if (alpha > 0.0f) {
        lamp.alpha = uint8_t(alpha);
        context->setFillColor(lamp);
        context->drawRoundRect(
            CRect(box.left + kLampInset, box.top + kLampInset, box.right - kLampInset, box.bottom - kLampInset),
            kLampRadius, kDrawFilled);
    }
    setDirty(false);
    drawHighlight(context);
}

CMouseEventResult CEnvelopeOnOffControl::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Read before the base class handles the click, so the frame is told only when the state
    // really changed and not on every press.
    const bool wasOn = isOn();
    const CMouseEventResult result = Merra_ActionButtonModResponder::onMouseDown(where, buttons);
    if (isOn() != wasOn)
        notifyFrame(this, Notify::AmpExternalChanged);
    return result;
}

}  // namespace Merra
