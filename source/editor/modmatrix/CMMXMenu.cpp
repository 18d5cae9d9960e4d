/*
 * Carries out the buttons of the bar above the matrix list. valueChanged tells them apart by tag
 * and passes the work to the modulation handler or to the list's model, while notify brings the
 * on/off button back in line after a preset change. Clearing the matrix takes two steps: a
 * question first, then clearAll with the answer.
 */
#include "source/editor/modmatrix/CMMXMenu.h"

#include <cstring>

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/ViewMessageBox.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/CModPageListView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/CModHandler.h"

namespace ModMatrix {

namespace {

CModHandler* handlerOf(CQuorvel* core) { return core ? core->getModHandler() : nullptr; }

}  // namespace

CMMXMenu::CMMXMenu(const Merra::CRect& size, Merra::CFrame* frame, CModPageListView* list, CQuorvel* core)
    : CViewContainer(size, frame), list_(list), core_(core)
{
    setTransparency(true);
}

Merra::CMessageResult CMMXMenu::notify(Merra::CBaseObject* sender, const char* message)
{
    if (message && std::strcmp(message, Notify::PresetChanged) == 0 && onOff_)
        if (CModHandler* handler = handlerOf(core_)) {
            // The button shows the opposite of the handler's bypass flag, so bypass on means value
            // 0; valueChanged applies the same inversion.
            onOff_->setValue(handler->getBypass() ? 0.0f : 1.0f);
            onOff_->setDirty(true);
        }
    return CViewContainer::notify(sender, message);
}

void CMMXMenu::valueChanged(Merra::CControl* control)
{
    if (!control)
        return;
    CModMatrixDB* model = list_ ? list_->getModel() : nullptr;
    const float value = control->getValue();
    switch (control->getTag()) {
    case kOnOffTag:
        if (CModHandler* handler = handlerOf(core_))
            handler->setBypass(value == 0.0f);
        break;
    case kAddTag:
        // Add, collapse and initialise act on a low value only, so a button that reports 1 and
        // then 0 triggers its action once.
        if (value < 0.5f && model) {
            Merra::CRect r = control->getViewSize();
            Merra::CPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            if (Merra::CView* parent = control->getParentView())
                parent->localToFrame(centre);
            // The model needs its list and menu mode before the popup opens. The popup's anchor is
            // an empty rectangle at the button's centre, in frame coordinates.
            model->listView = list_;
            model->menuMode = kMMXMenuDefault;
            model->popupCellMenu(0, -1, Merra::CRect(centre.x, centre.y, centre.x, centre.y), list_);
        }
        break;
    case kCollapseTag:
        if (value < 0.5f && model)
            model->toggleAllExpanded();
        break;
    case kInitTag:
        if (value < 0.5f) {
            Merra::CFrameLock lock(this);
            // The handler is a lambda without captures, so the menu travels as its context
            // pointer.
            Merra::showMessageBoxWithHandler(
                this, "Cancel|OK",
                [](int32_t, int32_t result, void* menu) { static_cast<CMMXMenu*>(menu)->clearAll(result); }, 0, this,
                "Warning", "This will clear all entries!\nAre you sure?");
        }
        break;
    default:
        break;
    }
}

void CMMXMenu::clearAll(int32_t result)
{
    CModHandler* handler = handlerOf(core_);
    if (result != 1 || !handler)
        return;
    handler->clearAllSlots();
    // The slots are already empty here, so if either name is not found the matrix simply stays
    // empty. A source index of 0 is accepted, a target index of 0 is not.
    const int32_t source = handler->findSourceIndexByName("MMX_MIDI_CC1");
    const int32_t target = handler->findTargetIndexByName("FLT_ 1_Cutoff");
    if (source >= 0 && target > 0) {
        handler->setSlotSource(0, source);
        handler->setSlotTarget(0, target);
    }
    // The route table is rebuilt after the slots are written and before the frame is told, so
    // listeners meet routes that match the slots.
    handler->rebuildRouteTable();
    notifyFrame(this, Notify::ModMatrixModified);
}

}  // namespace ModMatrix
