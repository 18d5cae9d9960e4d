/*
 * Binds one envelope display to the shape of the chosen slot and draws it over a title fitted to
 * the width. setSlot picks either the slot's own curve, editable, or the built-in line, read-only,
 * and marks the title stale; the next draw then fetches the name and sizes it. Mouse calls go
 * straight to the display, in the coordinates given to setViewSize.
 */
#include "source/editor/modmatrix/CModMatrixShapeEditor.h"

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/modmatrix/CStaticEnvelopeDisplay.h"
#include "source/engine/CQuorvel.h"
#include "source/modmatrix/CModHandler.h"

namespace Merra {

CModMatrixShapeEditor::CModMatrixShapeEditor(CQuorvel* core_) : core(core_)
{
    // The envelope works on this object's own table, which has to be set before the points are
    // reset and updated.
    defaultShape.setTable(defaultTable);
    defaultShape.resetToLinear();
    defaultShape.updateAllPoints();
    display = new CStaticEnvelopeDisplay(this, core);
    showDefaultShape();
}

CModMatrixShapeEditor::~CModMatrixShapeEditor()
{
    // The display is detached from frame and parent before its reference is given up.
    display->setFrame(nullptr);
    display->setParentView(nullptr);
    display->forget();
}

void CModMatrixShapeEditor::attach(CFrame* frame, CView* listView_)
{
    listView = listView_;
    display->setFrame(frame);
    display->setParentView(listView_);
}

libFX::CNPointEnvelope* CModMatrixShapeEditor::getShownShape() const
{
    return display->getEnvelope();
}

void CModMatrixShapeEditor::showDefaultShape()
{
    // Read-only: an edit here would change no slot, so none is offered.
    display->undoIndex = -1;
    display->setEditable(false);
    display->setEnvelope(&defaultShape);
}

void CModMatrixShapeEditor::setSlot(int32_t index)
{
    // Returns before slotIndex and the title are touched, so both keep the last slot chosen.
    if (index < 0) {
        showDefaultShape();
        return;
    }
    slotIndex = index;
    CModHandler* matrix = core ? core->getModHandler() : nullptr;
    mod_slot_t* slot = matrix ? matrix->getSlot(index) : nullptr;
    // The display edits the slot's envelope itself, not a copy, and undoIndex names the slot it
    // belongs to.
    if (slot && slot->shape) {
        display->undoIndex = index;
        display->setEditable(true);
        display->setEnvelope(slot->shape);
    } else {
        showDefaultShape();
    }
    titleDirty = true;
}

void CModMatrixShapeEditor::setViewSize(const CRect& size)
{
    rect = size;
    display->setViewSize(size, false);
    display->setMouseableArea(size);
}

void CModMatrixShapeEditor::draw(CDrawContext* context, const CRect& area)
{
    if (!context)
        return;
    // The fitting waits for a draw because measuring text needs a context.
    if (titleDirty) {
        titleDirty = false;
        CModHandler* matrix = core ? core->getModHandler() : nullptr;
        const mod_slot_t* slot = matrix ? matrix->getSlot(slotIndex) : nullptr;
        if (slot && slot->source)
            title = slot->source->displayName;
        int32_t size = kFitStartFontSize;
        context->setFont(&kFontOswald, double(size), 0);
        const double room = 0.7 * (rect.right - rect.left);
        // Shrinks one size at a time from 30 until the name fits 70 percent of the width: 175 for
        // a width of 250. It stops at 8 even if the name is still wider.
        while (double(int32_t(context->getStringWidth(title.c_str()))) > room && size > kMinTitleFontSize) {
            --size;
            context->setFont(&kFontOswald, double(size), 0);
        }
        titleFontSize = size;
    }
    CSkinFile* skin = getSkinFile();
    context->setFrameColor(skin->kDisplayColor3);
    context->setLineWidth(1.0);
    context->drawRect(area, kDrawStroked);
    context->setFontColor(skin->kDisplayColor2);
    context->setFont(&kFontOswald, double(titleFontSize), 0);
    context->drawString(title.c_str(), area, true, kCenterText);
    // Drawn last, so the curve lies over the title.
    display->draw(context);
}

CMouseEventResult CModMatrixShapeEditor::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    return display->onMouseDown(where, buttons);
}

CMouseEventResult CModMatrixShapeEditor::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    return display->onMouseUp(where, buttons);
}

CMouseEventResult CModMatrixShapeEditor::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    return display->onMouseMoved(where, buttons);
}

}  // namespace Merra
