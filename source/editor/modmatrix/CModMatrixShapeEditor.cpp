#include "source/editor/modmatrix/CModMatrixShapeEditor.h"

namespace Merra {

void CModMatrixShapeEditor::attach(CDataBrowser* list, CFrame* frame)
{
    ++calls_.attach;
    list_ = list;
    frame_ = frame;
}

void CModMatrixShapeEditor::setSlot(mod_slot_t* slot)
{
    ++calls_.setSlot;
    slot_ = slot;
}

void CModMatrixShapeEditor::setViewSize(const CRect& rect)
{
    ++calls_.setViewSize;
    size_ = rect;
}

void CModMatrixShapeEditor::draw(CDrawContext*) { ++calls_.draw; }

void CModMatrixShapeEditor::invalidateTitle() { ++calls_.invalidateTitle; }

CMouseEventResult CModMatrixShapeEditor::onMouseDown(CPoint&, const CButtonState&)
{
    ++calls_.mouseDown;
    return kMouseEventHandled;
}

CMouseEventResult CModMatrixShapeEditor::onMouseMoved(CPoint&, const CButtonState&)
{
    ++calls_.mouseMoved;
    return kMouseEventHandled;
}

CMouseEventResult CModMatrixShapeEditor::onMouseUp(CPoint&, const CButtonState&)
{
    ++calls_.mouseUp;
    return kMouseEventHandled;
}

}  // namespace Merra
