#include "source/content/CFadingContainer.h"

CFadingContainer::CFadingContainer(const Merra::CRect& size, Merra::CFrame* frame)
    : Merra::CViewContainer(size, frame, nullptr)
{
}

void CFadingContainer::setVisible(bool visible) { setVisibleRecursive(visible, false); }

Merra::CMouseEventResult CFadingContainer::onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons)
{
    Merra::CViewContainer::onMouseDown(where, buttons);
    return Merra::kMouseEventHandled;
}

Merra::CMouseEventResult CFadingContainer::onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons)
{
    Merra::CViewContainer::onMouseMoved(where, buttons);
    return Merra::kMouseEventHandled;
}
