#pragma once

// The rows of the modulation-matrix page: the slots grouped by their source, one header row per
// source that a slot uses, followed by that source's slot rows unless the group is collapsed.
// Rebuilt from scratch on every change (256 slots at most); GUI thread, or a preset-change
// sender under the frame lock.

#include <cstdint>
#include <vector>

struct mod_source_t;
struct mod_target_t;

enum MMXRowKind : uint8_t {
    kMMXSourceRow = 0,
    kMMXSlotRow = 1,
};

struct mmx_row_t {
    uint8_t kind = kMMXSourceRow;
    int32_t slotIndex = -1;                // -1 on a source row
    const mod_target_t* target = nullptr;  // the slot's target when the rows were built
    mod_source_t* source = nullptr;        // the group's source, on both kinds
};

struct mmx_slot_ref_t {
    int32_t slotIndex = -1;
    const mod_target_t* target = nullptr;
};

struct mmx_source_group_t {
    bool expanded = true;
    mod_source_t* source = nullptr;  // identifies the group
    std::vector<mmx_slot_ref_t> slots;
    int32_t order = 0;  // groups are listed by ascending order
};

namespace ModMatrix {

class CMMXRowModel {
public:
    // Rows from the groups alone, without reading the matrix; sets firstNewRow against
    // previousRows.
    void rebuildRows();
    // The group of the source, appended (expanded, ordered by the source's list order) when new.
    mmx_source_group_t* findOrAddGroup(mod_source_t* source);

    std::vector<mmx_source_group_t> groups;
    std::vector<mmx_row_t> rows;
    std::vector<mmx_row_t> previousRows;  // the rows before a full rebuild, during it
    int32_t firstNewRow = 0;              // 0: none (row 0 is always a source row)
    int32_t orderCounter = 0;             // the highest group order of the last full rebuild
};

}  // namespace ModMatrix
