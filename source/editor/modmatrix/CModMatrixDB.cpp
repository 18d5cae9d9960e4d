/*
 * Keeps the slot list's rows in step with the modulation matrix. updateRows saves the old rows,
 * collectGroups regroups the used slots by source, and the row model then rebuilds the rows, after
 * which the list scrolls to the first new one. Rows refer to slots by index, and rowSlot checks
 * that index against the matrix at each lookup.
 */
#include "source/editor/modmatrix/CModMatrixDB.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Controls/Merra_COptionMenu.h"
#include "lib/Merra_CScrollView.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/modmatrix/CModMatrixShapeEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace ModMatrix {

using Merra::CRect;

CModMatrixDB::CModMatrixDB(CQuorvel* core_)
    : core(core_), modHandler(core_ ? core_->getModHandler() : nullptr),
      shapeEditor(std::make_unique<Merra::CModMatrixShapeEditor>(core_)),
      cellMenu(new Merra::COptionMenu(CRect(), nullptr, nullptr, -1, nullptr, nullptr, 1024))
{
    lagDragger.init(Merra::CValueDragger::kVertical);
    marqueeTimer.duration = kMarqueeMs;
    marqueeTimer.loop = true;
    marqueeTimer.start();
}

CModMatrixDB::~CModMatrixDB()
{
    // A quick click still waiting when the page closes lands now rather than being lost.
    if (deferredStrengthPending.exchange(false) && modHandler)
        modHandler->setSlotStrength(deferredStrengthSlot.load(), deferredStrengthValue.load());
    // Must come before the members go away, since a running job still reads this object's atomics.
    joinDeferredStrength();
    if (sourceDrag)
        sourceDrag->forget();
    releaseMenus();
    if (cellMenu)
        cellMenu->forget();
}

// Truncates to one of 100 frames: 0.5 gives 49.5 and so frame 49, and only a lag of 1 or more
// reaches 99. Clamping first keeps the conversion to int in range.
int32_t CModMatrixDB::lagFrame(float lag) { return std::clamp(int32_t(std::clamp(lag, 0.0f, 1.0f) * 99.0f), 0, 99); }

mod_slot_t* CModMatrixDB::rowSlot(int32_t row) const
{
    if (!modHandler || row < 0 || row >= int32_t(rowModel.rows.size()))
        return nullptr;
    const int32_t index = rowModel.rows[row].slotIndex;
    return index >= 0 && index < modHandler->getNumSlots() ? modHandler->getSlot(index) : nullptr;
}

// ---- Rows --------------------------------------------------------------------------------------

void CModMatrixDB::collectGroups()
{
    CMMXRowModel& m = rowModel;
    // The display order is stored in the sources before the groups are cleared, because the sort
    // below reads it back from there. Without this step a rebuild would lose the current order.
    for (mmx_source_group_t& group : m.groups)
        if (group.source)
            group.source->guiSortIndex = group.order;
    m.orderCounter = 0;
    m.rows.clear();
    m.groups.clear();
    if (!modHandler)
        return;
    std::vector<std::pair<int32_t, mod_slot_t*>> used;
    for (int32_t i = 0; i < modHandler->getNumSlots(); ++i)
        if (mod_slot_t* slot = modHandler->getSlot(i); slot && slot->source)
            used.emplace_back(i, slot);
    std::sort(used.begin(), used.end(),
              [](const auto& a, const auto& b) { return a.second->source->guiSortIndex < b.second->source->guiSortIndex; });
    for (const auto& [index, slot] : used)
        m.findOrAddGroup(slot->source)->slots.push_back({index, slot->target});
}

void CModMatrixDB::updateRows(bool quiet)
{
    CMMXRowModel& m = rowModel;
    // Copied before collectGroups, which empties rows.
    m.previousRows = m.rows;
    collectGroups();
    m.rebuildRows();
    if (m.firstNewRow != 0 && listView) {
        listView->recalculateLayout(false);
        CRect r = listView->getCellBounds(m.firstNewRow, 0);
        // Starts one default row above the new row and spans the list's height. With the row at
        // 200, a row height of 20 and a 300 high list, the rectangle runs from 180 to 480, leaving
        // the preceding row in sight.
        r.top -= std::trunc(dbGetDefaultRowHeight(listView));
        r.bottom = r.top + listView->getViewSize().getHeight();
        listView->makeRectVisible(r);
        if (!quiet) {
            highlightRow = m.firstNewRow;
            highlightTimer.duration = kFlashMs;
            highlightTimer.start();
        }
    }
    m.previousRows.clear();
    m.firstNewRow = 0;
}

void CModMatrixDB::toggleAllExpanded()
{
    allExpanded = !allExpanded;
    // Overrides whatever state single groups had. The matrix is not read again; the rows are
    // rebuilt from the existing groups.
    for (mmx_source_group_t& group : rowModel.groups)
        group.expanded = allExpanded;
    rowModel.rebuildRows();
    if (listView) {
        listView->recalculateLayout(false);
        listView->setDirty(true);
    }
}

}  // namespace ModMatrix
