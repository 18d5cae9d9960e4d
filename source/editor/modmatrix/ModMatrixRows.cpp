/*
 * Turns the source groups into the flat row list that the page shows, and works out which row is
 * new. Groups are collected through findOrAddGroup, then rebuildRows sorts and flattens them.
 */
#include "source/editor/modmatrix/ModMatrixRows.h"

#include <algorithm>

#include "source/modmatrix/ModRecords.h"

namespace ModMatrix {

void CMMXRowModel::rebuildRows()
{
    rows.clear();
    for (mmx_source_group_t& group : groups)
        std::sort(group.slots.begin(), group.slots.end(),
                  [](const mmx_slot_ref_t& a, const mmx_slot_ref_t& b) { return a.slotIndex > b.slotIndex; });
    std::sort(groups.begin(), groups.end(),
              [](const mmx_source_group_t& a, const mmx_source_group_t& b) { return a.order < b.order; });
    for (const mmx_source_group_t& group : groups) {
        rows.push_back({kMMXSourceRow, -1, nullptr, group.source});
        if (group.expanded)
            for (const mmx_slot_ref_t& slot : group.slots)
                rows.push_back({kMMXSlotRow, slot.slotIndex, slot.target, group.source});
    }
    // Stays 0 unless the list grew. Otherwise the first differing row wins: header, 5, 2 becoming
    // header, 7, 5, 2 differs at index 1. If all the old rows match, the addition is at the end,
    // so the last row is the default.
    firstNewRow = 0;
    if (previousRows.size() >= rows.size())
        return;
    firstNewRow = int32_t(rows.size()) - 1;
    for (size_t i = 0; i < previousRows.size(); ++i)
        if (previousRows[i].slotIndex != rows[i].slotIndex || previousRows[i].target != rows[i].target) {
            firstNewRow = int32_t(i);
            break;
        }
}

// The pointer goes into the groups vector, so adding another group or calling rebuildRows can make
// it stale.
mmx_source_group_t* CMMXRowModel::findOrAddGroup(mod_source_t* source)
{
    for (mmx_source_group_t& group : groups)
        if (group.source == source)
            return &group;
    mmx_source_group_t group;
    group.source = source;
    group.order = source ? source->guiSortIndex : 0;
    orderCounter = std::max(orderCounter, group.order);
    groups.push_back(std::move(group));
    return &groups.back();
}

}  // namespace ModMatrix
