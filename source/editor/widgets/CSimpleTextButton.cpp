#include "source/editor/widgets/CSimpleTextButton.h"

CSimpleTextButton::CSimpleTextButton(const Merra::CRect& size, CControlListener* listener, const char* label)
    : Merra_ActionButton(size, nullptr, listener, 0, nullptr, 0, false, 1.0f), label_(label ? label : "")
{
    setMode(kMomentary);
}

Merra::CMouseEventResult CSimpleTextButton::onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons)
{
    const Merra::CMouseEventResult result = Merra_ActionButton::onMouseDown(where, buttons);
    // Only a press the button took lights it; a press outside its hit area does not.
    if (isOn() && pressCallback_)
        pressCallback_(long(getValue()));
    return result;
}
