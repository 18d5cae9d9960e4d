#pragma once

#include <cstdint>
#include <vector>

#include "source/presets/CUndoManager.h"

class CFXManager;
class CQuorvel;
struct route_t;
namespace libFX {
class CNPointEnvelope;
}

// The kinds of the steps the undo handler records and applies.
enum UndoStepKind : int32_t {
    kUndoPresetName = 1,
    kUndoEnvelopePoints = 12,
    kUndoFXAssigned = 13,
    kUndoFXSlotsSwapped = 14,
    kUndoInsertFXPreset = 16,
    kUndoFXEditor = 17,  // pushed by the effect editors themselves, with this handler as owner
    kUndoKeyzoneEdit = 18,
    kUndoRouteEdit = 19,
    kUndoExternalSource = 21,
    kUndoVelocityCurve = 22,
};

// The "before" state of an n-point envelope edit, held by the editing view from the capture to
// the commit. A snapshot is the start level (float), the point count (int32), then per point its
// index (int32), time (double), level, curve (floats) and flag (int32), packed.
struct EnvelopePointsCapture {
    int32_t ownerKind = 0;
    int32_t index = 0;
    libFX::CNPointEnvelope* envelope = nullptr;
    std::vector<uint8_t> before;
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

// One slot's route table before and after a routing-list edit; the payload of a kind 19 step.
// Kind 3 an oscillator, 4 a drum-kit slot.
struct RouteUndoRecord {
    int32_t index;
    int32_t kind;
    uint8_t before[3200];
    uint8_t after[3200];
};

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
    // Each name of a preset-name step: 255 characters, the terminator included.
    static constexpr int32_t kPresetNameField = 255;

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

    // Kind 1, "preset name changed", before the caller stores the new name; nothing when it is
    // the current name.
    void presetNameChanged(const char* name);

    // Kind 12. The owner kind names the step: 10 "Edit Mod.Envelope points", 18 "Edit Granular
    // Envelope points", any other "Edit Pitch-Envelope points"; with the index it names the
    // envelope of this instance (10 a modulation envelope, 18 an oscillator's granular envelope,
    // any other a pitch module's), and any other envelope gives no capture (null).
    static constexpr int32_t kEnvelopePointBytes = 24;
    static constexpr int32_t kEnvelopeSnapshotHeader = 8;
    EnvelopePointsCapture* captureEnvelopePoints(int32_t ownerKind, int32_t index, libFX::CNPointEnvelope* envelope);
    // Takes the capture back in every case; records the step only when the points changed.
    // The step's payload: owner kind, index, the envelope pointer, the two snapshot sizes
    // (int32), then both snapshots. The step, or null when nothing was recorded.
    undo_step_t* envelopePointsEdited(EnvelopePointsCapture* capture);
    static void discardEnvelopeCapture(EnvelopePointsCapture* capture) { delete capture; }
    // The envelope that an owner kind and index name in this instance; null when none.
    libFX::CNPointEnvelope* findEnvelope(int32_t ownerKind, int32_t index) const;

    // Kind 18: a record holding the zones as they are now, the caller's until it hands it to
    // endKeyzoneEdit, which records "Keyzone edit" when the zones changed and frees it otherwise.
    // Null without a core.
    KeyZoneUndoRecord* beginKeyzoneEdit();
    void endKeyzoneEdit(KeyZoneUndoRecord* record);
    // Frees a record that never reaches endKeyzoneEdit.
    static void freeKeyzoneRecord(KeyZoneUndoRecord* record);

    // Kind 21, "External source changed": the envelope assignment of an amplifier (kind 6) or
    // a filter (kind 5). The end records whenever kind and index are the captured ones, also
    // for an unchanged assignment; other kinds leave the captured old value as it was.
    static constexpr int32_t kSourceFilter = 5;
    static constexpr int32_t kSourceAmplifier = 6;
    void beginExternalSourceChange(int32_t kind, int32_t index);
    void endExternalSourceChange(int32_t kind, int32_t index);
    // Kind 22, "Velocity curve changed": one curve value, recorded when it changed (a NaN on
    // either side counts as a change) and the end names the captured pointer. A step writes
    // only through a pointer that is one of this instance's curve cells.
    void beginVelocityCurveChange(float* value);
    void endVelocityCurveChange(float* value);
    // The velocity curves of the filters and the oscillators.
    bool isCurveCell(const float* value) const;
    // Kind 19: keeps the slot's route table (kind 3 oscillator, 4 drum-kit slot) as it is now,
    // replacing a capture still pending; routeEdited records "OSC<n> route edit" or
    // "DK Slot<n> route edit" when the table changed since, and nothing otherwise.
    void beginRouteEdit(int32_t kind, int32_t index);
    void routeEdited();
    ~CUndoHandler();

    // The manager's call: redo false steps back over the step, true steps forward again.
    void restoreStep(undo_step_t* step, bool redo) override;
    void freeStepData(undo_step_t* /*step*/) override {}

private:
    void applyAssignment(const uint8_t* data, int32_t size, bool redo);
    void applySlotOrder(const uint8_t* data, int32_t size, bool redo);
    void applyPresetChange(const uint8_t* data, int32_t size, bool redo);
    void applyEditorStep(const uint8_t* data, int32_t size, bool redo);
    void applyPresetName(const uint8_t* data, int32_t size, bool redo);
    void applyEnvelopePoints(const uint8_t* data, int32_t size, bool redo);

    void applyKeyzoneEdit(const uint8_t* data, int32_t size, bool redo);
    void applyRouteEdit(const uint8_t* data, int32_t size, bool redo);
    route_t* routeTableOf(int32_t kind, int32_t index) const;
    void readKeyZones(KeyZoneUndoRecord::Half& half) const;
    void applyExternalSource(const uint8_t* data, int32_t size, bool redo);
    void applyVelocityCurve(const uint8_t* data, int32_t size, bool redo);
    int32_t currentAssignment(int32_t kind, int32_t index, int32_t fallback) const;
    CFXManager* effectHost() const;

    CQuorvel* core_;
    struct {
        int32_t oldValue = 0, newValue = 0, kind = 0, index = 0;
    } externalSource_;
    struct {
        float* value = nullptr;
        float oldValue = 0.0f, newValue = 0.0f;
    } velocityCurve_;
    RouteUndoRecord* pendingRouteEdit_ = nullptr;
};
