#include "source/editor/widgets/CSimpleTextButton.h"

#include "lib/Merra_CDrawContext.h"
#include "source/editor/EditorFonts.h"

const Merra::CColor CSimpleTextButton::kFillOff(161, 163, 193, 120);
const Merra::CColor CSimpleTextButton::kFillOn(161, 163, 193, 200);
const Merra::CColor CSimpleTextButton::kFontOff(161, 163, 193, 200);
const Merra::CColor CSimpleTextButton::kFontOn(214, 145, 70, 255);

CSimpleTextButton::CSimpleTextButton(const Merra::CRect& size, CControlListener* listener, const char* label)
    : Merra_ActionButton(size, nullptr, listener, 0, nullptr, 0, false, 1.0f), label_(label ? label : "")
{
    setAlpha(1.0f);
    setMode(kMomentary);
}

void CSimpleTextButton::draw(Merra::CDrawContext* context)
{
    if (!context)
        return;
    const bool on = isOn();
    context->setFillColor(on ? kFillOn : kFillOff);
    context->setFontColor(on ? kFontOn : kFontOff);
    context->setFont(&Merra::kFontOswald, kFontSize, 1);
    context->drawRect(getViewSize(), Merra::kDrawFilled);
    context->drawString(label_.c_str(), getViewSize(), true, Merra::kCenterText);
    setDirty(false);
}

Merra::CMouseEventResult CSimpleTextButton::onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons)
{
    const Merra::CMouseEventResult result = Merra_ActionButton::onMouseDown(where, buttons);
    // Only a press the button took lights it; a press outside its hit area does not.
    if (isOn() && pressCallback_)
        pressCallback_(long(getValue()));
    return result;
}
