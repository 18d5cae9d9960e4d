#pragma once

#include <cstdint>

#include "source/presets/CUndoManager.h"

class CFXManager;
class CQuorvel;

// The kinds of the steps the undo handler records and applies.
enum UndoStepKind : int32_t {
    kUndoFXAssigned = 13,
    kUndoFXSlotsSwapped = 14,
    kUndoInsertFXPreset = 16,
    kUndoFXEditor = 17,  // pushed by the effect editors themselves, with this handler as owner
    kUndoKeyzoneEdit = 18,
};

// The key and velocity zones of the eight generator slots and the drum kit's key range, before
// and after a key-zone edit; the payload of a kind 18 step.
struct KeyZoneUndoRecord {
    struct Half {
        int32_t keyLow[8], keyHigh[8], keyFadeLow[8], keyFadeHigh[8];
        float velocityLow[8], velocityHigh[8], velocityFadeLow[8], velocityFadeHigh[8];
        int32_t drumKeyLow, drumKeyHigh;
    };
    Half before, after;
};
static_assert(sizeof(KeyZoneUndoRecord) == 528, "the record is a plain block of 32-bit values");

// Turns the editor's effect edits into named steps of the instance's undo history and puts
// them back when the user undoes or redoes. Every payload is self-contained (the snapshot
// lengths are in it), so a step that the manager moves to a spill file and reads back still
// applies. Payloads are checked against their size before they are read: a damaged step does
// nothing.
class CUndoHandler final : public IUndoAbleObject {
public:
    static constexpr int32_t kPresetNameBytes = 64;  // 63 characters and the terminator
    // What the send rack's steps keep of each of the 8 oscillator and 12 drum-slot route
    // tables: the 100 records the routing uses.
    static constexpr int32_t kRouteTableBytes = 3200;
    static constexpr int32_t kRouteTables = 20;

    CUndoHandler(CQuorvel* core, CUndoManager* manager);

    // Kind 13, "assign FX " and the menu name of the new id. The snapshot is the slot before
    // the edit, null when it was empty; it is copied.
    void fxAssigned(CFXManager* fx, int32_t bus, int32_t slot, int32_t effectId, const void* snapshot, int32_t size);
    // Kind 14, "swap fx slot"; mode 0 a swap, 1 a move; the snapshot is the whole bus.
    void fxSlotsSwapped(CFXManager* fx, int32_t bus, int32_t slotA, int32_t slotB, const void* snapshot,
                        int32_t size, int32_t mode);
    // Kind 16 before a preset (path, empty for the default settings) is loaded into the
    // effect of the slot; an empty slot records nothing.
    void insertFXPresetChanged(int32_t bus, int32_t slot, const char* path, const char* text);

    // Kind 18: a record holding the zones as they are now, the caller's until it hands it to
    // endKeyzoneEdit, which records "Keyzone edit" when the zones changed and frees it otherwise.
    // Null without a core.
    KeyZoneUndoRecord* beginKeyzoneEdit();
    void endKeyzoneEdit(KeyZoneUndoRecord* record);
    // Frees a record that never reaches endKeyzoneEdit.
    static void freeKeyzoneRecord(KeyZoneUndoRecord* record);

    // The manager's call: redo false steps back over the step, true steps forward again.
    void restoreStep(undo_step_t* step, bool redo) override;
    void freeStepData(undo_step_t* /*step*/) override {}

private:
    void applyAssignment(const uint8_t* data, int32_t size, bool redo);
    void applySlotOrder(const uint8_t* data, int32_t size, bool redo);
    void applyPresetChange(const uint8_t* data, int32_t size, bool redo);
    void applyEditorStep(const uint8_t* data, int32_t size, bool redo);
    void applyKeyzoneEdit(const uint8_t* data, int32_t size, bool redo);
    void readKeyZones(KeyZoneUndoRecord::Half& half) const;
    CFXManager* effectHost() const;

    CQuorvel* core_;
};
