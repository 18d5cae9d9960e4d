/*
 * Ties the slot table to its model in both directions. The constructor enters the view in the
 * model and hands it to the shape editor, and the destructor takes the entry back. Between the
 * two, notify turns messages into row rebuilds or plain repaints, and the idle message picks up
 * results and display changes that nobody else announces to the view.
 */
#include "source/editor/modmatrix/CModPageListView.h"

#include <cstring>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/CModMatrixShapeEditor.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/engine/CoreNotifications.h"

namespace ModMatrix {

namespace {

// A null message matches no name, so strcmp is not reached with a null pointer.
bool isMessage(const char* message, const char* name) { return message && std::strcmp(message, name) == 0; }

}  // namespace

CModPageListView::CModPageListView(const Merra::CRect& size, Merra::CFrame* frame, CModMatrixDB* model, CQuorvel* core)
    : CDataBrowser(size, frame, model, kStyle, kScrollbarWidth), core_(core), model_(model)
{
    if (model_) {
        model_->listView = this;
        if (model_->shapeEditor)
            model_->shapeEditor->attach(frame, this);
    }
    if (Merra::CScrollViewScrollbar* bar = getVerticalScrollbar()) {
        bar->setWheelSpeed(kWheelSpeed);
        bar->setDrawer(Merra::getBrowserScrollBarDrawer());
    }
}

CModPageListView::~CModPageListView()
{
    // The model may by now point to a newer list view, whose entry has to survive this one's end.
    if (model_ && model_->listView == this)
        model_->listView = nullptr;
}

Merra::CMessageResult CModPageListView::notify(Merra::CBaseObject* sender, const char* message)
{
    if (model_) {
        const bool preset = isMessage(message, Notify::PresetChanged);
        if (preset || isMessage(message, Notify::ModMatrixModified)) {
            Merra::CFrameLock lock(this);
            // Rows come before the layout, which is computed from them.
            model_->updateRows(preset);
            recalculateLayout(false);
            setDirty(true);
        } else if (isMessage(message, Notify::MMXSlotStrengthChanged)) {
            setDirty(true);
        } else if (isMessage(message, Notify::BeginSetPreset)) {
            // -1 stands for no expanded row; the macro-name branch below tests for it with >= 0.
            model_->shapeEditorRow = -1;
        } else if (isMessage(message, Notify::kOnEditorIdle)) {
            // A deferred click's value landed on its own thread: announced here, on this one.
            if (model_->deferredStrengthApplied.exchange(false)) {
                // The exchange read and cleared the flag in one step, so a finished click is
                // announced once.
                model_->joinDeferredStrength();
                notifyFrame(this, Notify::MMXSlotStrengthChanged);
                setDirty(true);
            }
            // Visibility is tested first, so a hidden list does not query the model at every idle.
            if (isVisibleInHierarchy() && model_->displayChanged()) {
                model_->noteDisplayQueued();
                setDirty(true);
            }
        } else if (isMessage(message, Notify::MacroNameChanged)) {
            if (model_->shapeEditor && model_->shapeEditorRow >= 0)
                model_->shapeEditor->invalidateTitle();
        }
    }
    return CDataBrowser::notify(sender, message);
}

void CModPageListView::onDragMove(Merra::CDragContainer* drag, const Merra::CPoint& where)
{
    CDataBrowser::onDragMove(drag, where);
    // Cells are looked up relative to the list: with its left edge at 30, a pointer at x = 45
    // becomes 15.
    Merra::CPoint p(where.x - getViewSize().left, where.y - getViewSize().top);
    int32_t row = -1, column = -1;
    if (model_ && !getCell(p, row, column))
        model_->dbOnDragLeave(drag, p, row, column, this);
}

}  // namespace ModMatrix
