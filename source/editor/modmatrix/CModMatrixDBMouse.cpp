// The slot list's mouse: switches, menus opened on release, the strength press with its dead zone,
// quick click and double click, the lag drag, the shape editor's row, dragging a source out by
// its handle, dropping a source onto a slot's strength, and typing the strength.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CORE/ThreadFunctions.h"
#include "CORE/TickCount.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/CModMatrixShapeEditor.h"
#include "source/editor/modmatrix/ModMatrixSkinLayout.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/modmatrix/ModRelaxed.h"
#include "source/modmatrix/ModRouteTable.h"

namespace ModMatrix {

using Merra::CButtonState;
using Merra::CMouseEventResult;
using Merra::CPoint;
using Merra::CRect;

namespace {

// The right and bottom edges are excluded, so a point on the border between two touching parts
// belongs to one of them alone.
bool inRect(const CRect& r, const CPoint& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
// Includes the right and bottom edges, unlike inRect; the small expand triangle is tested with it.
bool inRectWithEdges(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

constexpr CButtonState kLeftOrRight = Merra::kLButton | Merra::kRButton;

// Shift or the right button selects the fine drag, which needs ten times the travel for the same
// change.
bool fineScale(const CButtonState& buttons) { return (buttons & (Merra::kShift | Merra::kRButton)) != 0; }

// The origin of the points the handlers receive, in the coordinates of the drawn rows.
CPoint pointOrigin(Merra::CDataBrowser* browser)
{
    if (!browser)
        return CPoint(0, 0);
    // The top-left of cell (0, 0) serves as the origin. With that cell drawn at (10, 30), a
    // handler point of (5, 4) is (15, 34) in the drawing.
    const CRect origin = browser->getCellBounds(0, 0);
    return CPoint(origin.left, origin.top);
}

CPoint toDrawing(const CPoint& where, Merra::CDataBrowser* browser)
{
    const CPoint origin = pointOrigin(browser);
    return CPoint(where.x + origin.x, where.y + origin.y);
}

CPoint toFrame(const CPoint& where, Merra::CDataBrowser* browser)
{
    // Two steps in a fixed order: first into the coordinates of the drawn rows, then through the
    // scroll container into the frame. Without a scroll container the drawing point is returned as
    // it is.
    CPoint p = toDrawing(where, browser);
    if (browser && browser->getScrollContainer())
        browser->getScrollContainer()->localToFrame(p);
    return p;
}

mod_source_t* payloadSource(Merra::CDragContainer* drag)
{
    // Modulation sources only: a MIDI-assignment drag is not taken.
    if (!Merra::CDragContainer::matchFileExtension(drag, nullptr, true, false))
        return nullptr;
    // A container of another class gives null here, and callers treat null as nothing to drop.
    auto* modDrag = dynamic_cast<Merra::CModDragContainer*>(drag);
    return modDrag ? modDrag->getSource() : nullptr;
}

}  // namespace

// The inverse of toDrawing for a whole row: the cell is shifted back by the origin, so handler
// points can be compared with it directly. Row 0 therefore starts at (0, 0).
CRect CModMatrixDB::rowRectInPoints(int32_t row, Merra::CDataBrowser* browser) const
{
    if (!browser)
        return CRect();
    CRect cell = browser->getCellBounds(row, 0);
    const CPoint origin = pointOrigin(browser);
    cell.offset(CPoint(-origin.x, -origin.y));
    return cell;
}

// Takes the strength in its stored range, -1 to 1, and tells the frame as well as the matrix. It
// touches views, so the waiting thread of a deferred click does not use it.
void CModMatrixDB::setStrengthAndAnnounce(int32_t slot, float value, Merra::CDataBrowser* browser)
{
    modHandler->setSlotStrength(slot, value);
    if (browser) {
        browser->notifyFrame(browser, Notify::MMXSlotStrengthChanged);
        browser->setDirty(true);
    }
}

// ---- Press ------------------------------------------------------------------------------

CMouseEventResult CModMatrixDB::dbOnMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row,
                                              int32_t column, Merra::CDataBrowser* browser)
{
    // Kept even when the press is ignored below, because startDeferredStrength has no browser
    // argument and announces through this pointer when no thread could be started.
    listView = browser;
    // While a source is being dragged, further presses are swallowed. The range test also covers
    // both row handlers, which index rowModel.rows without testing again.
    if (sourceDrag || !modHandler || row < 0 || row >= int32_t(rowModel.rows.size()))
        return Merra::kMouseEventHandled;
    if (rowModel.rows[size_t(row)].kind == kMMXSourceRow)
        return sourceRowMouseDown(where, buttons, row, browser);
    return slotRowMouseDown(where, buttons, row, column, browser);
}

CMouseEventResult CModMatrixDB::sourceRowMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row,
                                                   Merra::CDataBrowser* browser)
{
    mod_source_t* source = rowModel.rows[size_t(row)].source;
    sourceDragArmed = false;
    const mmx_source_row_rects_t r = getSourceRowRects(rowRectInPoints(row, browser));
    // A replay counts as a menu button whatever is held, since the button has already been let go
    // by then.
    const bool menuButton = (buttons & kLeftOrRight) != 0 || replayingClick;
    // A replayed release opens menus only; it never switches or drags.
    if (!replayingClick) {
        if (inRect(r.power, where) && (buttons & Merra::kLButton)) {
            if (source)
                modHandler->setGroupState(source, !modHandler->isSourceEnabled(source));
            if (browser)
                browser->setDirty(true);
            return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        // The list of handle rectangles may be shorter than the rows, so the index is tested
        // against its own size. The kept left edge is relative to the row and is moved to the
        // row's place here.
        if (size_t(row) < sourceHandleRects.size()) {
            const CRect& kept = sourceHandleRects[size_t(row)];
            const double left = rowRectInPoints(row, browser).left + kept.left;
            const CRect handle(left, r.name.top, left + kSourceHandleWidth, r.name.bottom);
            // Tested before the name, so where the two overlap the handle wins and no menu opens.
            // The press only arms the drag; dbOnMouseMoved creates the payload once the pointer
            // has gone far enough from lastPoint.
            if (inRect(handle, where) && (buttons & Merra::kAnyButton)) {
                lastPoint = where;
                sourceDragArmed = true;
                sourceDragRow = row;
                sourceDrag = nullptr;
                return Merra::kMouseEventHandled;
            }
        }
    }
    // The real press only sets pendingClick. On release dbOnMouseUp calls dbOnMouseDown again with
    // replayingClick set, and that second pass opens the menu; source and mode are stored before
    // it opens.
    if (inRect(r.add, where) && menuButton) {
        if (replayingClick) {
            menuSource = source;
            menuMode = kMMXMenuAddTarget;
            pendingClick = false;
            popupCellMenu(1, row, r.add, browser);
        } else {
            pendingClick = true;
        }
        return Merra::kMouseEventHandled;
    }
    if (inRect(r.name, where) && menuButton) {
        if (replayingClick) {
            menuSource = source;
            menuMode = kMMXMenuChangeSource;
            pendingClick = false;
            popupCellMenu(0, row, r.name, browser);
        } else {
            pendingClick = true;
        }
        return Merra::kMouseEventHandled;
    }
    // The comparison is exact, so a press that carries a modifier or the double-click flag does
    // not fold the group.
    if (!replayingClick && buttons == Merra::kLButton && inRectWithEdges(r.triangle, where)) {
        for (mmx_source_group_t& group : rowModel.groups)
            if (group.source == source)
                group.expanded = !group.expanded;
        // The rows are built from the groups, so they are rebuilt after the flag flips and the
        // layout follows them. The lock is held over both steps. Row numbers taken before this
        // point may mean another row afterwards.
        Merra::CFrameLock lock(browser);
        rowModel.rebuildRows();
        if (browser) {
            browser->recalculateLayout(false);
            browser->setDirty(true);
        }
    }
    return Merra::kMouseEventHandled;
}

// Parts are tried in order: switches, lag, shape button, open shape editor, target menu, strength.
// A replayed release skips the first group and stops before the strength, so it can do nothing but
// open the target menu. The slot may be null, and each use tests for it.
CMouseEventResult CModMatrixDB::slotRowMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row,
                                                 int32_t column, Merra::CDataBrowser* browser)
{
    const int32_t index = rowModel.rows[size_t(row)].slotIndex;
    mod_slot_t* slot = rowSlot(row);
    const CRect rowRect = rowRectInPoints(row, browser);
    const mmx_slot_row_rects_t r = getSlotRowRects(rowRect);
    const bool left = (buttons & Merra::kLButton) != 0;
    auto dirty = [browser] {
        if (browser)
            browser->setDirty(true);
    };
    if (!replayingClick) {
        if (inRect(r.power, where) && left) {
            if (slot)
                modHandler->setSlotState(index, !slot->state);
            dirty();
            updateHint(row, where, browser);
            return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        if (inRect(r.mode, where) && left) {
            if (slot)
                modHandler->setSlotMode(index, modHandler->getSlotMode(index) == 0 ? 1 : 0);
            dirty();
            updateHint(row, where, browser);
            return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        // The dragger starts from the present lag, and lagDragRow keeps the drag tied to this row
        // until release, even when the pointer wanders over others.
        if (inRect(r.lag, where) && left && slot) {
            lagDragRow = row;
            lagDragger.beginDrag(slot->inertia, where, buttons);
            return Merra::kMouseEventHandled;
        }
        if (inRect(r.shape, where) && left && slot) {
            // One row at most is open: pressing the open row's button closes it with -1, pressing
            // another row's button moves the editor there.
            shapeEditorRow = shapeEditorRow == row ? -1 : row;
            if (shapeEditor)
                shapeEditor->setSlot(shapeEditorRow >= 0 ? rowModel.rows[size_t(row)].slotIndex : -1);
            if (browser) {
                // The layout is recalculated before the cell bounds are read, so that the scroll
                // aims at the row's new place.
                browser->recalculateLayout(false);
                if (shapeEditorRow >= 0)
                    browser->makeRectVisible(browser->getCellBounds(row, 0));
                browser->setDirty(true);
            }
            return Merra::kMouseEventHandled;
        }
        // Cleared on each real press that gets this far, so a release is passed to the editor only
        // if its press began there.
        editorHasMouse = false;
        const double defaultHeight = std::trunc(dbGetDefaultRowHeight(browser));
        // The editor lies below the part of the row that has the default height. With a default of
        // 24.7 the area starts 26 below the row's top; on a row no taller than the default its top
        // falls below its bottom, so inRect refuses every point and only an expanded row can
        // match.
        const CRect editorArea(rowRect.left + getModMatrixLayout().target_offset + 2, rowRect.top + defaultHeight + 2,
                               rowRect.right - 10, rowRect.bottom - 2);
        if (shapeEditorRow >= 0 && shapeEditor && inRect(editorArea, where)) {
            editorHasMouse = true;
            // The editor takes drawing coordinates, here as well as for moves and releases.
            CPoint p = toDrawing(where, browser);
            return shapeEditor->onMouseDown(p, buttons);
        }
    }
    if (inRect(r.target, where) && ((buttons & kLeftOrRight) || replayingClick)) {
        if (replayingClick) {
            pendingClick = false;
            menuMode = kMMXMenuDefault;
            popupCellMenu(1, row, r.target, browser);
            return Merra::kMouseEventHandled;
        }
        pendingClick = true;
        return Merra::kMouseEventHandled;
    }
    // A replay ends here: letting go away from the target must not change the strength.
    if (replayingClick || !inRect(r.strength, where)) {
        dirty();
        return Merra::kMouseEventHandled;
    }
    const double width = r.strength.getWidth();
    // The drag works on a scale of 0 to 1 across the strength strip. A strip 100 pixels wide gives
    // 0.01 per pixel, or 0.001 in the fine drag.
    valuePerPixel = width > 0 ? float(1.0 / width) : 0.0f;
    if ((buttons & kLeftOrRight) && !(buttons & Merra::kDoubleClick)) {
        if (fineScale(buttons) && width > 0)
            valuePerPixel = float(1.0 / (10.0 * width));
        strengthDragRow = row;
        // Maps the stored -1 to 1 onto 0 to 1: a strength of 0.5 becomes 0.75. A row without a
        // slot starts in the middle.
        strengthStart = slot ? (loadRelaxed(slot->strength) + 1.0f) / 2.0f : 0.5f;
        // An earlier click may still have its thread waiting, and that thread measures its time
        // from pressTick. It must finish before the new tick is stored, or its wait would start
        // over. This can block for the rest of that wait.
        joinDeferredStrength();
        // lastPoint is where the dead zone is measured from and changes as the drag goes on;
        // pressPoint stays fixed, and the value is computed from it.
        lastPoint = pressPoint = where;
        strengthPressed = true;
        dragButtons = buttons;
        pressTick.store(Merra::getTickCount());
        notMovedYet = true;
        // The distance is still zero, so this stops in the dead zone and changes no value.
        return dbOnMouseMoved(where, buttons, row, column, browser);
    }
    if (buttons & kLeftOrRight) {
        // The second click of a double click: its first click's value never lands.
        strengthPressed = false;
        notMovedYet = false;
        // The flag is cleared before the join: the thread then leaves its loop at the next check
        // and finds nothing to write. Joining first would let the whole wait run out and the value
        // land.
        deferredStrengthPending.store(false);
        joinDeferredStrength();
        if (slot && browser) {
            char text[32];
            // The field shows percent, so 0.25 is offered as "25.00"; dbCellTextChanged divides by
            // 100 again.
            std::snprintf(text, sizeof(text), "%.2f", double(loadRelaxed(slot->strength)) * 100.0);
            browser->beginTextEditing(row, 0, text);
        }
        updateHint(row, where, browser);
        return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // A plain middle click sets the strength to 0, the centre of its range.
    if (buttons == Merra::kMButton) {
        if (slot)
            setStrengthAndAnnounce(index, 0.0f, browser);
        updateHint(row, where, browser);
        return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    dirty();
    return Merra::kMouseEventHandled;
}

// ---- Moves ------------------------------------------------------------------------------

CMouseEventResult CModMatrixDB::dbOnMouseMoved(const CPoint& where, const CButtonState& buttons, int32_t row,
                                               int32_t, Merra::CDataBrowser* browser)
{
    if (!modHandler)
        return Merra::kMouseEventNotHandled;
    if ((buttons & kLeftOrRight) && strengthPressed) {
        // A dead zone of 2 pixels keeps a click a click.
        if (notMovedYet && std::abs(std::trunc(where.x - lastPoint.x)) <= kStrengthDeadZone)
            return Merra::kMouseEventHandled;
        notMovedYet = false;
        lastPoint = where;
        const double width = getModMatrixLayout().target_strength_bg.pos.getWidth();
        if (buttons != dragButtons && width > 0) {
            // A new scale continues from the value reached, without a jump.
            const float scale = float(1.0 / (width * (fineScale(buttons) ? 10.0 : 1.0)));
            // The start is shifted so that both scales give the same value at this point. With
            // start 0.5, 20 pixels of travel and a change from 0.01 to 0.001 per pixel, the value
            // was 0.7; the start becomes 0.68, and 0.68 + 0.02 is 0.7 again.
            strengthStart += (valuePerPixel - scale) * float(where.x - pressPoint.x);
            valuePerPixel = scale;
            dragButtons = buttons;
        }
        // Computed from the press point each time, not added up move by move, so rounding does not
        // build up. A pointer that overshoots the end must come back by the same distance before
        // the value moves. A result of 0.7 is stored as 0.4.
        const float v = std::clamp(strengthStart + float(where.x - pressPoint.x) * valuePerPixel, 0.0f, 1.0f);
        // The row of the press is used, not the row now under the pointer.
        if (rowSlot(strengthDragRow))
            setStrengthAndAnnounce(rowModel.rows[size_t(strengthDragRow)].slotIndex, 2.0f * v - 1.0f, browser);
        return Merra::kMouseEventHandled;
    }
    if ((buttons & Merra::kLButton) && lagDragRow >= 0) {
        if (mod_slot_t* slot = rowSlot(lagDragRow)) {
            lagDragger.drag(where, buttons);
            // The dragger holds the new value after drag(), and the hint then shows the slot's own
            // lag in whole percent, cut off: 0.257 reads as 25.
            modHandler->setSlotInertia(rowModel.rows[size_t(lagDragRow)].slotIndex, lagDragger.getValue());
            char text[32];
            std::snprintf(text, sizeof(text), "LAG: %i", int(slot->inertia * 100.0f));
            if (Merra::CFrame* frame = browser ? browser->getFrame() : nullptr)
                frame->setHintText(text);
            return Merra::kMouseEventHandled;
        }
    }
    if (!sourceDragArmed) {
        // An open editor sees every plain move, also those outside its area. The hover point is
        // kept in drawing coordinates, unlike the point received.
        if (shapeEditorRow >= 0 && shapeEditor) {
            CPoint p = toDrawing(where, browser);
            shapeEditor->onMouseMoved(p, buttons);
        }
        updateHint(row, where, browser);
        hoverPoint = toDrawing(where, browser);
        hoverRow = row;
        return Merra::kMouseEventNotHandled;
    }
    Merra::CFrame* frame = browser ? browser->getFrame() : nullptr;
    if (!frame)
        return Merra::kMouseEventHandled;
    const CPoint framePoint = toFrame(where, browser);
    if (!sourceDrag) {
        // Travel in either direction beyond the distance starts the drag; until then the press may
        // still turn out to be a plain click.
        if (std::abs(where.x - lastPoint.x) <= kSourceDragDistance && std::abs(where.y - lastPoint.y) <= kSourceDragDistance)
            return Merra::kMouseEventHandled;
        if (sourceDragRow < 0 || sourceDragRow >= int32_t(rowModel.rows.size()) ||
            !rowModel.rows[size_t(sourceDragRow)].source)
            return Merra::kMouseEventHandled;
        // The payload is created once and the frame is told of its entry once; this move and the
        // later ones then go to onDragMove. The container is held in sourceDrag until dbOnMouseUp
        // lets it go.
        sourceDrag = Merra::CModDragContainer::create(rowModel.rows[size_t(sourceDragRow)].source, framePoint);
        frame->onDragEnter(sourceDrag, framePoint);
    }
    frame->onDragMove(sourceDrag, framePoint);
    return Merra::kMouseEventHandled;
}

// ---- Release ----------------------------------------------------------------------------

CMouseEventResult CModMatrixDB::dbOnMouseUp(const CPoint& where, const CButtonState& buttons, int32_t row,
                                            int32_t column, Merra::CDataBrowser* browser)
{
    if (sourceDrag && !(buttons & Merra::kLButton)) {
        Merra::CModDragContainer* payload = sourceDrag;
        // The drag state is cleared before the drop is delivered, so a handler called from within
        // onDrop no longer finds a drag running. The local pointer keeps the payload until
        // forget(), which is reached with or without a frame.
        sourceDrag = nullptr;
        sourceDragArmed = false;
        sourceDragRow = -1;
        if (Merra::CFrame* frame = browser ? browser->getFrame() : nullptr)
            frame->onDrop(payload, toFrame(where, browser));
        payload->forget();
    }
    // The left button is still down, so this is not the release that ends a left-button gesture.
    if (buttons & Merra::kLButton)
        return Merra::kMouseMoveEventHandledButDontNeedMoreEvents;
    // A press that never moved leaves no armed drag behind.
    sourceDragArmed = false;
    if (pendingClick) {
        // Cleared before the replay, so one press opens one menu at most. The replay uses the
        // place and row of the release, not those of the press.
        pendingClick = false;
        replayingClick = true;
        const CMouseEventResult result = dbOnMouseDown(where, Merra::kLButton, row, column, browser);
        replayingClick = false;
        return result;
    }
    // A click without a drag sets the strength by position. On a strip that starts at 100 and is
    // 200 wide, a press at 150 gives g = 0.25 and a strength of -0.5. A strip without width gives
    // 0.
    if (strengthPressed && strengthDragRow >= 0 && notMovedYet) {
        if (rowSlot(strengthDragRow)) {
            const CRect strength = getSlotRowRects(rowRectInPoints(strengthDragRow, browser)).strength;
            const double width = strength.getWidth();
            const double g = width > 0 ? std::clamp((pressPoint.x - strength.left) / width, 0.0, 1.0) : 0.5;
            const float value = float(2.0 * g - 1.0);
            const int32_t slot = rowModel.rows[size_t(strengthDragRow)].slotIndex;
            // A quick click may be the first half of a double click, so its value waits and can
            // still be cancelled. A longer press is applied at once. The time runs from the press,
            // not from the release.
            if (Merra::getTickCount() - pressTick.load() <= kDeferredClickMs) {
                deferredStrengthSlot.store(slot);
                deferredStrengthValue.store(value);
                // Raised last, once slot and value are in place, because the thread takes both as
                // valid when it finds this flag set.
                deferredStrengthPending.store(true);
                startDeferredStrength();
            } else {
                setStrengthAndAnnounce(slot, value, browser);
            }
        }
        strengthDragRow = -1;
        strengthPressed = false;
    }
    // Ends a press that began in the editor, wherever the pointer is now.
    if (shapeEditorRow >= 0 && shapeEditor && editorHasMouse) {
        editorHasMouse = false;
        CPoint p = toDrawing(where, browser);
        return shapeEditor->onMouseUp(p, buttons);
    }
    lagDragRow = -1;
    strengthPressed = false;
    updateHint(row, where, browser);
    return Merra::kMouseEventNotHandled;
}

CMouseEventResult CModMatrixDB::dbOnMouseExited(const CPoint&, const CButtonState&, Merra::CDataBrowser* browser)
{
    hoverRow = -1;
    // A point far outside every row, so no part can still match as hovered.
    hoverPoint = CPoint(-1e6, -1e6);
    if (browser)
        browser->setDirty(true);
    return Merra::kMouseEventHandled;
}

// ---- Deferred strength ------------------------------------------------------------------

void CModMatrixDB::startDeferredStrength()
{
    // The task record is reused, so the previous thread must have ended before it is handed out
    // again.
    joinDeferredStrength();
    // The thread works on this object through the captured pointer, so it has to be joined before
    // the object is destroyed.
    deferredStrengthTask = Core::Threads::run_async(&deferredStrengthRecord_, [this] {
        while (deferredStrengthPending.load() && Merra::getTickCount() - pressTick.load() < kDeferredClickMs)
            Core::Threads::sleep_ms(1);
        // The exchange lets exactly one side take the value: either this thread writes it or a
        // double click has cancelled it. No view is touched from here; deferredStrengthApplied
        // records that the value has landed.
        if (deferredStrengthPending.exchange(false) && modHandler) {
            modHandler->setSlotStrength(deferredStrengthSlot.load(), deferredStrengthValue.load());
            deferredStrengthApplied.store(true);
        }
    });
    // Without a thread the click lands at once.
    if (deferredStrengthTask && !deferredStrengthTask->thread) {
        deferredStrengthTask = nullptr;
        if (deferredStrengthPending.exchange(false))
            setStrengthAndAnnounce(deferredStrengthSlot.load(), deferredStrengthValue.load(), listView);
    }
}

void CModMatrixDB::joinDeferredStrength()
{
    // A finished thread keeps its task until this call, so it is needed after a normal end too.
    // The record is released only after the join.
    if (!deferredStrengthTask)
        return;
    Core::Threads::join_async(deferredStrengthTask);
    Core::Threads::release_async(deferredStrengthTask);
    deferredStrengthTask = nullptr;
}

// ---- Hints ------------------------------------------------------------------------------

void CModMatrixDB::updateHint(int32_t row, const CPoint& where, Merra::CDataBrowser* browser)
{
    // Rows out of range and source rows give no slot, and the hint in the frame is then left as it
    // is.
    mod_slot_t* slot = row >= 0 && row < int32_t(rowModel.rows.size()) && rowModel.rows[size_t(row)].kind == kMMXSlotRow
                           ? rowSlot(row)
                           : nullptr;
    Merra::CFrame* frame = browser ? browser->getFrame() : nullptr;
    if (!slot || !frame)
        return;
    const mmx_slot_row_rects_t r = getSlotRowRects(rowRectInPoints(row, browser));
    // Over any other part of a slot row the text stays empty, which clears the last hint.
    char text[48] = "";
    if (inRect(r.lag, where))
        std::snprintf(text, sizeof(text), "LAG: %i", int(slot->inertia * 100.0f));
    else if (inRect(r.mode, where))
        std::snprintf(text, sizeof(text), "MODE: %s", slot->mode != 0 ? "ADDITIVE" : "PERCENT");
    else if (inRect(r.power, where))
        std::snprintf(text, sizeof(text), "ENABLE SLOT");
    frame->setHintText(text);
}

// ---- Dropping a source ------------------------------------------------------------------

void CModMatrixDB::dbOnDragMove(Merra::CDragContainer* drag, const CPoint&, int32_t row, int32_t,
                                Merra::CDataBrowser* browser)
{
    mod_source_t* source = payloadSource(drag);
    if (!source || row < 0 || row >= int32_t(rowModel.rows.size()))
        return;
    const int32_t before = dropRow;
    mod_slot_t* slot = rowModel.rows[size_t(row)].kind == kMMXSlotRow ? rowSlot(row) : nullptr;
    // The drop goes to the slot's strength, which is a target of its own. A row is marked only if
    // the route from this source to it is allowed, and the list is redrawn only when the mark
    // changes.
    dropRow = slot && slot->strengthTarget && isModRouteAllowed(nullptr, source, slot->strengthTarget) ? row : -1;
    if (browser && dropRow != before)
        browser->setDirty(true);
}

bool CModMatrixDB::dbOnDrop(Merra::CDragContainer* drag, const CPoint&, int32_t row, int32_t,
                            Merra::CDataBrowser* browser)
{
    // The conditions are tested again for the row of the drop instead of relying on the mark left
    // by the last move.
    mod_source_t* source = payloadSource(drag);
    mod_slot_t* slot = source && row >= 0 && row < int32_t(rowModel.rows.size()) &&
                               rowModel.rows[size_t(row)].kind == kMMXSlotRow
                           ? rowSlot(row)
                           : nullptr;
    dropRow = -1;
    if (slot && slot->strengthTarget && isModRouteAllowed(nullptr, source, slot->strengthTarget)) {
        modHandler->addRoute(source, slot->strengthTarget, CModHandler::kAddRouteReuse);
        // The route table is rebuilt after the route is added and before the rows are updated, and
        // the layout comes last.
        modHandler->rebuildRouteTable();
        if (browser)
            listView = browser;
        updateRows(false);
        if (browser)
            browser->recalculateLayout(false);
    }
    if (browser)
        browser->setDirty(true);
    // Reported as taken even when no route was made.
    return true;
}

void CModMatrixDB::dbOnDragLeave(Merra::CDragContainer*, const CPoint&, int32_t, int32_t, Merra::CDataBrowser* browser)
{
    // Tested before the reset below, so only a mark that was showing causes a redraw.
    if (dropRow >= 0 && browser)
        browser->setDirty(true);
    dropRow = -1;
}

// ---- Typing the strength ----------------------------------------------------------------

void CModMatrixDB::dbCellSetupTextEdit(int32_t row, int32_t, Merra::Merra_TextEdit* control,
                                       Merra::CDataBrowser* browser)
{
    if (!control || !browser)
        return;
    // Uses the drawn cell bounds rather than rowRectInPoints, because localToFrame expects drawing
    // coordinates. The field reaches 3 pixels beyond the strip above and below: a height of 20
    // becomes 26.
    CRect strength = getSlotRowRects(browser->getCellBounds(row, 0)).strength;
    CPoint topLeft(strength.left, strength.top - 3);
    if (browser->getScrollContainer())
        browser->getScrollContainer()->localToFrame(topLeft);
    control->setViewSize(CRect(topLeft.x, topLeft.y, topLeft.x + strength.getWidth(), topLeft.y + strength.getHeight() + 6),
                         true);
    control->setFont(&Merra::kFontRoboto, 14);
    control->setEditFontSize(14);
    control->setFontColor(Merra::CColor(255, 255, 255, 255));
}

void CModMatrixDB::dbCellTextChanged(int32_t row, int32_t column, const char* text, Merra::CDataBrowser* browser)
{
    if (column != 0 || !text || !modHandler)
        return;
    std::string typed(text);
    // A decimal comma is accepted: "12,5" becomes 12.5 percent, a strength of 0.125.
    std::replace(typed.begin(), typed.end(), ',', '.');
    char* end = nullptr;
    const double number = std::strtod(typed.c_str(), &end);
    // Text without a number leaves the strength as it was.
    if (end == typed.c_str() || !std::isfinite(number))
        return;
    if (rowSlot(row) && rowModel.rows[size_t(row)].kind == kMMXSlotRow)
        setStrengthAndAnnounce(rowModel.rows[size_t(row)].slotIndex, std::clamp(float(number / 100.0), -1.0f, 1.0f),
                               browser);
}

}  // namespace ModMatrix
