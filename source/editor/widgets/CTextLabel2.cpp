#include "source/editor/widgets/CTextLabel2.h"

namespace Merra {

namespace {

CMouseEventResult callOr(const CTextLabel2::MouseCallback& callback, CPoint& where, const CButtonState& buttons,
                         CMouseEventResult unset)
{
    return callback ? callback(where, buttons) : unset;
}

}  // namespace

CMouseEventResult CTextLabel2::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    return callOr(mouseDownCallback, where, buttons, kMouseDownEventHandledButDontNeedMovedOrUpEvents);
}

CMouseEventResult CTextLabel2::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    return callOr(mouseMovedCallback, where, buttons, kMouseEventHandled);
}

CMouseEventResult CTextLabel2::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    return callOr(mouseUpCallback, where, buttons, kMouseEventHandled);
}

CMouseEventResult CTextLabel2::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    return callOr(mouseExitedCallback, where, buttons, kMouseEventHandled);
}

CMouseEventResult CTextLabel2::onMouseEntered(CPoint& where, const CButtonState& buttons)
{
    return callOr(mouseEnteredCallback, where, buttons, kMouseEventHandled);
}

}  // namespace Merra
