#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/arpeggiator/ArpPatternEvent.h"
#include "source/engine/IUndoRecorder.h"
#include "source/engine/trancegate/CTranceGateEngine.h"
#include "source/presets/CUndoManager.h"

class CBasicModule;
class CFXManager;
class CModHandler;
class CQuorvel;
struct route_t;
namespace libFX {
class CNPointEnvelope;
}
namespace Ostra {
class IPluginEditor;
}

// The kinds of the steps the undo handler records and applies.
enum UndoStepKind : int32_t {
    kUndoPresetName = 1,
    kUndoPresetLoad = 2,
    kUndoOscillatorEdit = 3,
    kUndoPitchModEnvPreset = 4,
    kUndoModMatrixTarget = 5,
    kUndoArpPattern = 7,
    kUndoArpPreset = 8,
    kUndoArpSettings = 9,
    kUndoTranceGateEdit = 10,
    kUndoTranceGatePreset = 11,
    kUndoEnvelopePoints = 12,
    kUndoFXAssigned = 13,
    kUndoFXSlotsSwapped = 14,
    kUndoFXBypass = 15,
    kUndoInsertFXPreset = 16,
    kUndoFXEditor = 17,  // pushed by the effect editors themselves, with this handler as owner
    kUndoKeyzoneEdit = 18,
    kUndoRouteEdit = 19,
    kUndoDrumSequence = 20,
    kUndoExternalSource = 21,
    kUndoVelocityCurve = 22,
    kUndoShaperSplit = 23,
    kUndoShaperModel = 24,
    kUndoChorder = 25,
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

// The four event lists of an arpeggiator pattern before an edit, held by the editing view from
// the capture to the commit.
struct ArpPatternUndoRecord {
    int32_t index = 0;
    int32_t counts[4] = {};
    std::vector<ArpPatternEvent> events;  // list 0's, then list 1's, ...
};

// A trance gate's whole step table (left row, then right row) before and after an edit; the
// payload of a kind 10 step.
struct TranceGateUndoRecord {
    int32_t index;
    TranceGateStep before[2 * kTGMaxSteps];
    TranceGateStep after[2 * kTGMaxSteps];
};

// The drum sequencer's serialised state before an edit.
struct DrumSequenceCapture {
    std::vector<uint8_t> before;
};

// Turns the editor's edits into named steps of the instance's undo history and puts them back
// when the user undoes or redoes. Every payload is self-contained (the snapshot lengths are in
// it), so a step that the manager moves to a spill file and reads back still applies. Payloads
// are checked against their size before they are read: a damaged step does nothing, and a step
// naming a core object applies only to this instance's own. Every commit returns the step it
// recorded, null when it recorded nothing. GUI thread.
class CUndoHandler final : public IUndoRecorder {
public:
    static constexpr int32_t kPresetNameBytes = 64;  // 63 characters and the terminator
    // What the send rack's steps keep of each of the 8 oscillator and 12 drum-slot route
    // tables: the 100 records the routing uses.
    static constexpr int32_t kRouteTableBytes = 3200;
    static constexpr int32_t kRouteTables = 20;
    // Each name of a preset-name step: 255 characters, the terminator included.
    static constexpr int32_t kPresetNameField = 255;

    // Marks a module preset step whose redo loads the module's default settings.
    static constexpr const char* kDefaultPresetMarker = "@DEFAULT_PRESET";
    static constexpr int32_t kStatePathField = 512;     // the path of a whole-preset load
    static constexpr int32_t kModulePathField = 255;    // the path of a module preset load
    static constexpr int32_t kTargetNameField = 128;    // a matrix target's name
    static constexpr int32_t kShaperModelField = 64;
    static constexpr int32_t kChorderValues = 20;       // the oscillator's parameters 49 to 68
    static constexpr int32_t kFirstChorderParameter = 49;

    // Reads once whether preset loads are recorded ("endable_undo_preset_load", default 1).
    // The manager is the core's own when none is given.
    CUndoHandler(CQuorvel* core, Ostra::IPluginEditor* editor, CUndoManager* manager = nullptr);
    bool isPresetLoadUndoEnabled() const { return presetLoadUndoEnabled_; }

    // Kind 2, "load preset", before the file at path is loaded: the instance's whole state.
    // Nothing when preset-load undo is off or the state is empty.
    undo_step_t* presetLoaded(const char* path);
    // Kind 3 with the caller's text: the state of an oscillator around an edit; recorded only
    // when the two states differ and the index is the captured one.
    void beginOscillatorEdit(int32_t index);
    undo_step_t* endOscillatorEdit(int32_t index, const char* text);
    // Kind 4 with the caller's text, before a preset file (or the marker: the default settings)
    // is loaded into pitch module index (code 9) or modulation envelope index (any other code).
    undo_step_t* pitchModEnvPresetChanged(int32_t kindCode, int32_t index, const char* path, const char* text);
    // Kind 5, "Mod Matrix target changed".
    undo_step_t* modMatrixTargetChanged(CModHandler* handler, int32_t slot, const char* oldTarget,
                                        const char* newTarget);
    // Kind 7 with the caller's text: the four event lists of arpeggiator index before and after
    // an edit, every event kept. The capture is the caller's until endArpPatternEdit takes it
    // (null without the arpeggiator); freeArpPatternRecord frees one never committed.
    ArpPatternUndoRecord* beginArpPatternEdit(int32_t index);
    undo_step_t* endArpPatternEdit(int32_t index, ArpPatternUndoRecord* record, const char* text);
    // The same from an editor's own copies of the four lists, read without a lock: an editor
    // whose edits reach the arpeggiator with a later block knows them before it does.
    using ArpPatternCopies = std::array<std::vector<ArpPatternEvent*>, 4>;
    ArpPatternUndoRecord* beginArpPatternEdit(int32_t index, const ArpPatternCopies& lists);
    undo_step_t* endArpPatternEdit(int32_t index, ArpPatternUndoRecord* record, const ArpPatternCopies& lists,
                                   const char* text);
    static void freeArpPatternRecord(ArpPatternUndoRecord* record) { delete record; }
    // Kind 8 with the caller's text, before a preset file (or the marker) is loaded into
    // arpeggiator index: its saved state and preset name.
    undo_step_t* modulePresetChanged(int32_t index, const char* path, const char* text);
    // Kind 9, "Arp. settings": start key, end key, arpeggio mode and trigger word.
    undo_step_t* arpSettingsChanged(int32_t index, const int32_t* oldSettings, const int32_t* newSettings);
    // Kind 10, "Edit TranceGate": the gate's step table; null without the gate. The record is
    // the caller's until endTranceGateEdit takes it; freeTranceGateRecord frees one never
    // committed.
    TranceGateUndoRecord* beginTranceGateEdit(int32_t index);
    undo_step_t* endTranceGateEdit(int32_t index, TranceGateUndoRecord* record);
    static void freeTranceGateRecord(TranceGateUndoRecord* record);
    // Kind 11 with the caller's text, before a settings file (or the marker) is loaded into
    // trance gate index: its state and preset name.
    undo_step_t* tranceGatePresetChanged(int32_t index, const char* path, const char* text);
    // Kind 15, "FX bypass changed".
    undo_step_t* fxBypassChanged(int32_t bus, int32_t slot, bool bypass);
    // Kind 20 with the caller's text or "Seq. edit": recorded when the serialised sequencer
    // changed; the commit frees the capture in every case.
    DrumSequenceCapture* captureDrumSequence();
    undo_step_t* drumSequenceEdited(DrumSequenceCapture* capture, const char* text);
    // Kind 23, "Shaper split changed", recorded at every end with the captured index.
    void beginShaperSplitChange(int32_t index);
    undo_step_t* endShaperSplitChange(int32_t index);
    // Kind 24, "Shaper Model changed", recorded when the shaper's model name changed.
    void beginShaperModelChange(int32_t index);
    undo_step_t* endShaperModelChange(int32_t index);
    // Kind 25 with the caller's text: the oscillator's chord name and its 20 chorder values.
    void beginChorderChange(int32_t index);
    undo_step_t* endChorderChange(int32_t index, const char* text);

    // Kind 13, "assign FX " and the menu name of the new id. The snapshot is the slot before
    // the edit, null when it was empty; it is copied.
    undo_step_t* fxAssigned(CFXManager* fx, int32_t bus, int32_t slot, int32_t effectId, const void* snapshot,
                            int32_t size);
    // Kind 14, "swap fx slot"; mode 0 a swap, 1 a move; the snapshot is the whole bus.
    undo_step_t* fxSlotsSwapped(CFXManager* fx, int32_t bus, int32_t slotA, int32_t slotB, const void* snapshot,
                                int32_t size, int32_t mode);
    // Kind 16 before a preset (path, empty for the default settings) is loaded into the
    // effect of the slot; an empty slot records nothing.
    undo_step_t* insertFXPresetChanged(int32_t bus, int32_t slot, const char* path, const char* text);

    // Kind 1, "preset name changed", before the caller stores the new name; nothing when it is
    // the current name.
    undo_step_t* presetNameChanged(const char* name);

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
    // The named envelope, or for owner kind 10 also one of this instance's slot response shapes
    // (the shape editor records its edits under that kind).
    bool isOwnEnvelope(int32_t ownerKind, int32_t index, const libFX::CNPointEnvelope* envelope) const;

    // Kind 18: a record holding the zones as they are now, the caller's until it hands it to
    // endKeyzoneEdit, which records "Keyzone edit" when the zones changed and frees it otherwise.
    // Null without a core.
    KeyZoneUndoRecord* beginKeyzoneEdit();
    undo_step_t* endKeyzoneEdit(KeyZoneUndoRecord* record);
    // Frees a record that never reaches endKeyzoneEdit.
    static void freeKeyzoneRecord(KeyZoneUndoRecord* record);

    // Kind 21, "External source changed": the envelope assignment of an amplifier (kind 6) or
    // a filter (kind 5). The end records whenever kind and index are the captured ones, also
    // for an unchanged assignment; other kinds leave the captured old value as it was.
    static constexpr int32_t kSourceFilter = 5;
    static constexpr int32_t kSourceAmplifier = 6;
    void beginExternalSourceChange(int32_t kind, int32_t index);
    undo_step_t* endExternalSourceChange(int32_t kind, int32_t index);
    // Kind 22, "Velocity curve changed": one curve value, recorded when it changed (a NaN on
    // either side counts as a change) and the end names the captured pointer. A step writes
    // only through a pointer that is one of this instance's curve cells.
    void beginVelocityCurveChange(float* value);
    undo_step_t* endVelocityCurveChange(float* value);
    // The velocity curves of the filters and the oscillators.
    bool isCurveCell(const float* value) const;
    // Kind 19: keeps the slot's route table (kind 3 oscillator, 4 drum-kit slot) as it is now,
    // replacing a capture still pending; routeEdited records "OSC<n> route edit" or
    // "DK Slot<n> route edit" when the table changed since, and nothing otherwise.
    void beginRouteEdit(int32_t kind, int32_t index);
    undo_step_t* routeEdited();
    ~CUndoHandler();

    // The manager's call: redo false steps back over the step, true steps forward again.
    void applyUndoAction(undo_step_t* step, bool redo);
    void discardUndoAction(undo_step_t* /*step*/) {}
    void restoreStep(undo_step_t* step, bool redo) override { applyUndoAction(step, redo); }
    void freeStepData(undo_step_t* step) override { discardUndoAction(step); }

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

    void applyPresetLoad(const uint8_t* data, int32_t size, bool redo);
    void applyOscillatorEdit(const uint8_t* data, int32_t size, bool redo);
    void applyPitchModEnvPreset(const uint8_t* data, int32_t size, bool redo);
    void applyModMatrixTarget(const uint8_t* data, int32_t size, bool redo);
    void applyArpPattern(const uint8_t* data, int32_t size, bool redo);
    void applyArpPreset(const uint8_t* data, int32_t size, bool redo);
    void applyArpSettings(const uint8_t* data, int32_t size, bool redo);
    void applyTranceGateEdit(const uint8_t* data, int32_t size, bool redo);
    void applyTranceGatePreset(const uint8_t* data, int32_t size, bool redo);
    void applyFXBypass(const uint8_t* data, int32_t size, bool redo);
    void applyDrumSequence(const uint8_t* data, int32_t size, bool redo);
    void applyShaperSplit(const uint8_t* data, int32_t size, bool redo);
    void applyShaperModel(const uint8_t* data, int32_t size, bool redo);
    void applyChorder(const uint8_t* data, int32_t size, bool redo);
    // A step of the kind whose payload of total bytes fill writes; null when no buffer is left.
    template <typename Fill>
    undo_step_t* writeStep(int32_t kind, int32_t total, const char* text, Fill fill);
    // A module preset step: the head words (the state size last), the name and path fields,
    // then the state.
    undo_step_t* pushModulePresetStep(int32_t kind, const int32_t* head, int32_t headWords, const char* name,
                                      const char* path, const void* state, int32_t size, const char* text);
    // The events of the four lists, taken under the processing lock.
    bool snapshotArpPattern(int32_t index, int32_t* counts, std::vector<ArpPatternEvent>& events) const;
    static void snapshotArpCopies(const ArpPatternCopies& lists, int32_t* counts, std::vector<ArpPatternEvent>& events);
    undo_step_t* pushArpPatternStep(int32_t index, const ArpPatternUndoRecord& before, const int32_t* counts,
                                    const std::vector<ArpPatternEvent>& after, const char* text);
    void readTranceGateSteps(int32_t index, TranceGateStep* steps) const;
    std::vector<uint8_t> serialiseDrumSequence() const;
    void readChorderValues(int32_t index, float* values) const;
    // To the editor through the core, which also reaches an open editor.
    void tell(const char* message) const;

    CQuorvel* core_;
    Ostra::IPluginEditor* editor_;
    bool presetLoadUndoEnabled_ = true;
    Core::CDataStore oscillatorSnapshot_;
    int32_t oscillatorIndex_ = -1;
    struct {
        int32_t index = -1;
        uint8_t oldState = 0, newState = 0;
    } shaperSplit_;
    struct {
        int32_t index = -1;
        char oldName[kShaperModelField] = {}, newName[kShaperModelField] = {};
    } shaperModel_;
    struct {
        int32_t index = -1;
        char oldName[kPresetNameField] = {}, newName[kPresetNameField] = {};
        float oldValues[kChorderValues] = {}, newValues[kChorderValues] = {};
    } chorder_;
    struct {
        int32_t oldValue = 0, newValue = 0, kind = 0, index = 0;
    } externalSource_;
    struct {
        float* value = nullptr;
        float oldValue = 0.0f, newValue = 0.0f;
    } velocityCurve_;
    RouteUndoRecord* pendingRouteEdit_ = nullptr;
};
