/*
 * Records edits of the instrument's state as undo steps and applies them in either direction. A
 * recording method packs the old and new state, or the old state and what is needed to repeat the
 * change, into a block from CUndoManager::allocBuffer and gives it to createStep with a kind.
 * applyUndoAction picks the apply method by that kind, which reads the fields back in the order
 * they were written. Begin and end calls must come in pairs for the same item; what they hold in
 * between sits in members or in a record the caller keeps.
 */
#include "source/editor/CUndoHandler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/Lock.h"
#include "CORE/PathUtils.h"
#include "framework/IPluginEditor.h"
#include "framework/IPluginParameter.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/presets/ModuleDefaultSettings.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/arpeggiator/CArpSequence.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/routing/RouteTable.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/CSinglePresetFile.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

static_assert(CUndoHandler::kRouteTableBytes == kRouteTableUsed * int32_t(sizeof(route_t)),
              "a step keeps the used records of a route table");

// Appends plain values to a payload.
class PayloadWriter {
public:
    // Keeps no size: the target must have room for the exact sum of the fields written. The
    // recording methods add that sum up as their total, so a new field has to be added there, in
    // the writing order and in the matching apply method.
    explicit PayloadWriter(uint8_t* data) : at_(data) {}
    // Writes sizeof(T) bytes with no padding, so the argument's type fixes the width of the field;
    // that is why callers cast flags to uint8_t. memcpy is needed because a value after a one-byte
    // flag lands on an unaligned address.
    template <typename T>
    void put(const T& value)
    {
        std::memcpy(at_, &value, sizeof(T));
        at_ += sizeof(T);
    }
    void bytes(const void* data, size_t size)
    {
        // An empty vector or a missing snapshot may come with a null pointer, which memcpy must
        // not be given even for zero bytes.
        if (size)
            std::memcpy(at_, data, size);
        at_ += size;
    }
    // A text in a zero-filled field of field bytes, cut where a whole character ends so that the
    // terminator always fits.
    void text(const char* value, size_t field)
    {
        const size_t length = cutTextLength(value, field);
        std::memset(at_, 0, field);
        if (length)
            std::memcpy(at_, value, length);
        at_ += field;
    }

    // How many bytes of the text go into the field, terminator not counted; null gives 0. A text
    // shorter than the field is kept whole. "abcdef" in a field of 4 is cut to 3 bytes. "ab"
    // followed by a two-byte character fills all 4: the cut at 3 falls on the continuation byte,
    // so the loop steps back to 2 and only "ab" is kept.
    static size_t cutTextLength(const char* value, size_t field)
    {
        if (!value || field == 0)
            return 0;
        size_t length = strnlen(value, field);
        if (length < field)
            return length;
        length = field - 1;
        // A UTF-8 continuation byte at the cut means a character would be split.
        while (length > 0 && (uint8_t(value[length]) & 0xC0) == 0x80)
            --length;
        return length;
    }

private:
    uint8_t* at_;
};

// Reads a payload back; every read past the end fails and leaves the reader failed.
class PayloadReader {
public:
    // Null data or a size of zero or less counts as an empty payload, so the first read of a value
    // fails instead of touching memory.
    PayloadReader(const uint8_t* data, int32_t size) : at_(data), left_(data && size > 0 ? size_t(size) : 0) {}
    // A failed read leaves the target as the caller initialised it, and every later read fails
    // too. An apply method can therefore read all its fields in a row and test ok() once, before
    // it acts on any of them.
    template <typename T>
    bool get(T* value)
    {
        if (!ok_ || left_ < sizeof(T))
            return ok_ = false;
        std::memcpy(value, at_, sizeof(T));
        at_ += sizeof(T);
        left_ -= sizeof(T);
        return true;
    }
    // The next size bytes, which stay the payload's; null when fewer are left.
    const uint8_t* take(int64_t size)
    {
        // The size usually comes out of the payload itself, so it is not believed: a negative one,
        // or one beyond the remaining bytes, fails the reader. The comparison is made in 64 bits,
        // so a large product such as count times record size is not narrowed first.
        if (!ok_ || size < 0 || uint64_t(size) > left_) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t* start = at_;
        at_ += size;
        left_ -= size_t(size);
        return start;
    }
    // A text field of field bytes; whatever it holds, the text ends inside it.
    std::string text(size_t field)
    {
        const uint8_t* start = take(int64_t(field));
        if (!start)
            return {};
        const char* chars = reinterpret_cast<const char*>(start);
        // The last byte of the field is never looked at, which matches the writer's guaranteed
        // terminator. A field with no zero in it gives field - 1 characters.
        return std::string(chars, strnlen(chars, field > 0 ? field - 1 : 0));
    }
    bool ok() const { return ok_; }
    // Read without failing up to the last byte.
    bool atEnd() const { return ok_ && left_ == 0; }

private:
    const uint8_t* at_;
    size_t left_;
    bool ok_ = true;
};

// Numbers the tables of both kinds in one row: 0 to 7 are the oscillators' and 8 onwards the drum
// kit's, so 10 is drumRouteTable[2]. The index is not checked; callers stay below kRouteTables.
route_t* routeTable(CQuorvelPreset* presets, int32_t index)
{
    return index < 8 ? presets->oscRouteTable[index] : presets->drumRouteTable[index - 8];
}

// Puts a slot back as its saved snapshot holds it.
void restoreSlotSnapshot(CFXManager* fx, int32_t bus, int32_t slot, const uint8_t* snapshot, int32_t size)
{
    Core::CDataStore store;
    store.load_from_memory(snapshot, uint32_t(size));
    fx->loadSlotState(bus, slot, &store);
}

}  // namespace

// The common path for payloads written in one go: allocate, let fill write, create the step. fill
// must write exactly total bytes, since the writer has no limit of its own and the whole block
// becomes the step's data. Returns null, with fill not called, when no buffer is to be had.
template <typename Fill>
undo_step_t* CUndoHandler::writeStep(int32_t kind, int32_t total, const char* text, Fill fill)
{
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return nullptr;
    PayloadWriter out(data);
    fill(out);
    return CUndoManager::createStep(this, kind, data, total, text);
}

CUndoHandler::CUndoHandler(CQuorvel* core, Ostra::IPluginEditor* editor, CUndoManager* manager)
    : core_(core), editor_(editor)
{
    // A manager passed in wins over the core's own; with neither, the pointer stays null.
    undoManager = manager ? manager : core ? core->getUndoManager() : nullptr;
    // Read once here, so a changed setting takes effect with the next handler that is built.
    // Preset loads are undoable when the value is absent, as the fallback is 1.
    presetLoadUndoEnabled_ = CQuorvel::readRegistryInt("endable_undo_preset_load", 1) != 0;
}

// The editor is told directly only when there is no core; with a core the message goes through it
// alone, so it is not sent twice from here.
void CUndoHandler::tell(const char* message) const
{
    if (core_)
        core_->notify(message);
    else if (editor_)
        editor_->notify(message);
}

// Frees a route edit that was begun and never finished. Records returned by the other begin and
// capture methods are the caller's, who has to hand them to the matching end method or release
// them.
CUndoHandler::~CUndoHandler() { std::free(pendingRouteEdit_); }

// Null when the core or its dispatcher is missing. Apply methods compare a recorded manager
// pointer with this one before they use it, or take the manager from here in the first place.
CFXManager* CUndoHandler::effectHost() const
{
    CModuleDispatcher* dispatcher = core_ ? core_->getDispatcher() : nullptr;
    return dispatcher ? dispatcher->getFXManager() : nullptr;
}

// ---- Recording --------------------------------------------------------------------------------

undo_step_t* CUndoHandler::fxAssigned(CFXManager* fx, int32_t bus, int32_t slot, int32_t effectId, const void* snapshot,
                                      int32_t size)
{
    if (!fx)
        return nullptr;
    // No snapshot means the slot held nothing. The size of 0 also sets the was-empty flag below,
    // and undo then assigns effect -1 instead of loading a state.
    if (!snapshot || size < 0)
        size = 0;
    // Routes can send to the slots of a send rack, so a change there also concerns the route
    // tables. They are recorded in full for undo; for other buses, or with no preset holder, they
    // are left out and a flag says so.
    const bool rack = CFXManager::isSendRack(bus);
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    const bool withRoutes = rack && presets;
    // The fixed part is the pointer, four ints, a flag, the size and a second flag: with 8-byte
    // pointers 8 + 16 + 1 + 4 + 1 = 30 bytes. The route tables, if any, and the snapshot follow.
    const int32_t total = int32_t(sizeof(CFXManager*)) + 4 * 4 + 1 + 4 + 1 +
                          (withRoutes ? kRouteTables * kRouteTableBytes : 0) + size;
    const std::string text = std::string("assign FX ") + fx->getEffectNameById(effectId);
    return writeStep(kUndoFXAssigned, total, text.c_str(), [&](PayloadWriter& out) {
        out.put(fx);
        out.put(bus);
        out.put(slot);
        out.put(effectId);
        out.put(fx->getVisibleEditorSlot(bus));
        out.put(uint8_t(size == 0 ? 1 : 0));
        out.put(size);
        out.put(uint8_t(withRoutes ? 1 : 0));
        // The tables stand before the snapshot because applyAssignment takes them in that order;
        // swapping the two blocks here alone would break undo.
        if (withRoutes)
            for (int32_t t = 0; t < kRouteTables; ++t)
                out.bytes(routeTable(presets, t), kRouteTableBytes);
        out.bytes(snapshot, size_t(size));
    });
}

undo_step_t* CUndoHandler::fxSlotsSwapped(CFXManager* fx, int32_t bus, int32_t slotA, int32_t slotB,
                                          const void* snapshot, int32_t size, int32_t mode)
{
    if (!fx)
        return nullptr;
    // The snapshot is the state of the whole bus, not of one slot: undo loads it back with
    // loadBusState, while redo ignores it and repeats the move or swap from the two slot numbers
    // and the mode.
    if (!snapshot || size < 0)
        size = 0;
    const int32_t total = int32_t(sizeof(CFXManager*)) + 6 * 4 + size;
    return writeStep(kUndoFXSlotsSwapped, total, "swap fx slot", [&](PayloadWriter& out) {
        out.put(fx);
        out.put(bus);
        out.put(fx->getVisibleEditorSlot(bus));
        out.put(slotA);
        out.put(slotB);
        out.put(mode);
        out.put(size);
        out.bytes(snapshot, size_t(size));
    });
}

undo_step_t* CUndoHandler::insertFXPresetChanged(int32_t bus, int32_t slot, const char* path, const char* text)
{
    // Has to be called while the old preset is still loaded: the snapshot taken below is what undo
    // returns to, and path names the new preset that redo will load. An empty slot gives no step.
    CFXManager* fx = effectHost();
    CInsertFX* effect = fx ? fx->getEffect(bus, slot) : nullptr;
    if (!effect)
        return nullptr;
    Core::CDataStore store;
    store.set_scramble(false);
    store.set_compress(true);
    fx->writeSlotSnapshot(bus, slot, &store);
    void* snapshot = nullptr;
    uint32_t snapshotSize = 0;
    // The store owns the returned bytes, so it has to live until they have been copied into the
    // payload further down.
    store.save_to_memory(&snapshot, &snapshotSize);
    const std::string file = path ? path : "";
    const int32_t size = int32_t(snapshotSize);
    const int32_t pathSize = int32_t(file.size());
    // Three ints, the name field, the path length, then the two blocks of variable size. The
    // snapshot's size stands before the path's length although its bytes come last;
    // applyPresetChange reads them in the same order.
    const int32_t total = 4 * 3 + kPresetNameBytes + 4 + pathSize + size;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return nullptr;
    // Zero-filled and copied up to one byte short of its size, so a long name is cut and still
    // ends in a zero.
    char name[kPresetNameBytes] = {};
    if (const char* presetName = effect->getPresetName())
        std::memcpy(name, presetName, std::min(std::strlen(presetName), sizeof(name) - 1));
    PayloadWriter out(data);
    out.put(bus);
    out.put(slot);
    out.put(size);
    out.bytes(name, sizeof(name));
    // The path keeps its whole length: a cut one would redo another file.
    out.put(pathSize);
    out.bytes(file.data(), file.size());
    out.bytes(snapshot, size_t(size));
    return CUndoManager::createStep(this, kUndoInsertFXPreset, data, total, text ? text : "");
}

// Fills one half of a record with the zones of the eight oscillators and of the drum kit. Both
// halves go through here, which lets endKeyzoneEdit compare them byte by byte. core_ is not
// tested: a record exists only if beginKeyzoneEdit found a core.
void CUndoHandler::readKeyZones(KeyZoneUndoRecord::Half& half) const
{
    for (int32_t g = 0; g < 8; ++g) {
        half.keyLow[g] = core_->getKeyZoneLow(g);
        half.keyHigh[g] = core_->getKeyZoneHigh(g);
        half.keyFadeLow[g] = core_->getKeyZoneFadeLow(g);
        half.keyFadeHigh[g] = core_->getKeyZoneFadeHigh(g);
        half.velocityLow[g] = float(core_->getVelocityZoneLow(g));
        half.velocityHigh[g] = float(core_->getVelocityZoneHigh(g));
        half.velocityFadeLow[g] = float(core_->getVelocityZoneFadeLow(g));
        half.velocityFadeHigh[g] = float(core_->getVelocityZoneFadeHigh(g));
    }
    half.drumKeyLow = core_->getDrumKitKeyLow();
    half.drumKeyHigh = core_->getDrumKitKeyHigh();
}

KeyZoneUndoRecord* CUndoHandler::beginKeyzoneEdit()
{
    if (!core_)
        return nullptr;
    // The record is allocated as a step buffer from the start, so endKeyzoneEdit can turn it into
    // the step's data without copying. Until then it belongs to the caller, who passes it to
    // endKeyzoneEdit or, for an abandoned edit, to freeKeyzoneRecord.
    auto* record = static_cast<KeyZoneUndoRecord*>(CUndoManager::allocBuffer(this, int32_t(sizeof(KeyZoneUndoRecord))));
    if (record)
        readKeyZones(record->before);
    return record;
}

// Takes the record over whatever the result: it is either freed because the edit changed nothing
// or becomes the data of the new step. The caller must not touch it afterwards.
undo_step_t* CUndoHandler::endKeyzoneEdit(KeyZoneUndoRecord* record)
{
    if (!record)
        return nullptr;
    readKeyZones(record->after);
    if (std::memcmp(&record->before, &record->after, sizeof(KeyZoneUndoRecord::Half)) == 0) {
        freeKeyzoneRecord(record);
        return nullptr;
    }
    return CUndoManager::createStep(this, kUndoKeyzoneEdit, record, int32_t(sizeof(KeyZoneUndoRecord)), "Keyzone edit");
}

void CUndoHandler::freeKeyzoneRecord(KeyZoneUndoRecord* record) { std::free(record); }

// ---- Applying ---------------------------------------------------------------------------------

void CUndoHandler::applyUndoAction(undo_step_t* step, bool redo)
{
    if (!step)
        return;
    // The kind alone decides how the bytes are read, so a new kind needs a case here along with
    // its recording method. A kind without a case is ignored. Each apply method judges size and
    // content for itself.
    switch (step->kind) {
    case kUndoPresetLoad:
        applyPresetLoad(step->data, step->size, redo);
        break;
    case kUndoOscillatorEdit:
        applyOscillatorEdit(step->data, step->size, redo);
        break;
    case kUndoPitchModEnvPreset:
        applyPitchModEnvPreset(step->data, step->size, redo);
        break;
    case kUndoModMatrixTarget:
        applyModMatrixTarget(step->data, step->size, redo);
        break;
    case kUndoArpPattern:
        applyArpPattern(step->data, step->size, redo);
        break;
    case kUndoArpPreset:
        applyArpPreset(step->data, step->size, redo);
        break;
    case kUndoArpSettings:
        applyArpSettings(step->data, step->size, redo);
        break;
    case kUndoTranceGateEdit:
        applyTranceGateEdit(step->data, step->size, redo);
        break;
    case kUndoTranceGatePreset:
        applyTranceGatePreset(step->data, step->size, redo);
        break;
    case kUndoFXBypass:
        applyFXBypass(step->data, step->size, redo);
        break;
    case kUndoDrumSequence:
        applyDrumSequence(step->data, step->size, redo);
        break;
    case kUndoShaperSplit:
        applyShaperSplit(step->data, step->size, redo);
        break;
    case kUndoShaperModel:
        applyShaperModel(step->data, step->size, redo);
        break;
    case kUndoChorder:
        applyChorder(step->data, step->size, redo);
        break;
    case kUndoFXAssigned:
        applyAssignment(step->data, step->size, redo);
        break;
    case kUndoFXSlotsSwapped:
        applySlotOrder(step->data, step->size, redo);
        break;
    case kUndoInsertFXPreset:
        applyPresetChange(step->data, step->size, redo);
        break;
    case kUndoFXEditor:
        applyEditorStep(step->data, step->size, redo);
        break;
    case kUndoPresetName:
        applyPresetName(step->data, step->size, redo);
        break;
    case kUndoEnvelopePoints:
        applyEnvelopePoints(step->data, step->size, redo);
        break;
    case kUndoKeyzoneEdit:
        applyKeyzoneEdit(step->data, step->size, redo);
        break;
    case kUndoExternalSource:
        applyExternalSource(step->data, step->size, redo);
        break;
    case kUndoVelocityCurve:
        applyVelocityCurve(step->data, step->size, redo);
        break;
    case kUndoRouteEdit:
        applyRouteEdit(step->data, step->size, redo);
        break;
    default:
        break;
    }
}

void CUndoHandler::applyKeyzoneEdit(const uint8_t* data, int32_t size, bool redo)
{
    if (!core_ || !data || size < int32_t(sizeof(KeyZoneUndoRecord)))
        return;
    // Copied out first, because the payload is a plain byte block and the record's fields want
    // proper alignment.
    KeyZoneUndoRecord record;
    std::memcpy(&record, data, sizeof(record));
    const KeyZoneUndoRecord::Half& half = redo ? record.after : record.before;
    // Zone values are notes and velocities; a float that is none (NaN) cannot become an int.
    const auto key = [](int32_t value) { return std::clamp(value, 0, 127); };
    // Cuts to a whole number inside 0 to 127: 64.9 gives 64, 300 gives 127, and both -3 and NaN
    // fail the comparison and give 0.
    const auto velocity = [](float value) { return value >= 0.0f ? int32_t(std::min(value, 127.0f)) : 0; };
    for (int32_t g = 0; g < 8; ++g) {
        core_->setKeyZoneLow(g, key(half.keyLow[g]));
        core_->setKeyZoneHigh(g, key(half.keyHigh[g]));
        core_->setKeyZoneFadeLow(g, key(half.keyFadeLow[g]));
        core_->setKeyZoneFadeHigh(g, key(half.keyFadeHigh[g]));
        core_->setVelocityZoneLow(g, velocity(half.velocityLow[g]));
        core_->setVelocityZoneHigh(g, velocity(half.velocityHigh[g]));
        core_->setVelocityZoneFadeLow(g, velocity(half.velocityFadeLow[g]));
        core_->setVelocityZoneFadeHigh(g, velocity(half.velocityFadeHigh[g]));
    }
    core_->setDrumKitKeyLow(key(half.drumKeyLow));
    core_->setDrumKitKeyHigh(key(half.drumKeyHigh));
    // Sent once after all zones are set, so listeners do not see a half-restored set.
    core_->notify(Notify::PresetChanged);
}

// Undo brings back the slot's old content and the routes of that time; redo assigns the recorded
// effect again and then drops the sends to the slot. Both also select the editor slot that was
// visible when the step was made.
void CUndoHandler::applyAssignment(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    CFXManager* fx = nullptr;
    int32_t bus = 0, slot = 0, effectId = -1, visible = -1, snapshotSize = 0;
    uint8_t wasEmpty = 0, withRoutes = 0;
    in.get(&fx);
    in.get(&bus);
    in.get(&slot);
    in.get(&effectId);
    in.get(&visible);
    in.get(&wasEmpty);
    in.get(&snapshotSize);
    in.get(&withRoutes);
    // Both blocks stay inside the payload; only pointers to them are taken. The stored flag
    // decides whether route tables are expected at all, and a false flag moves the snapshot
    // directly behind the fixed fields.
    const uint8_t* routes = withRoutes ? in.take(int64_t(kRouteTables) * kRouteTableBytes) : nullptr;
    // The test that follows depends on its order: the pointer from the payload is compared with
    // our own host before getSlotRecord is called through it, so a foreign address is never
    // followed.
    const uint8_t* snapshot = in.take(snapshotSize);
    // The step names the host of this instance; anything else is a damaged step.
    if (!in.ok() || !fx || fx != effectHost() || !fx->getSlotRecord(bus, slot))
        return;
    if (!redo) {
        if (wasEmpty) {
            // The slot was empty before the step, so there is no state to load; -1 clears it.
            fx->assignEffect(bus, slot, -1);
        } else {
            restoreSlotSnapshot(fx, bus, slot, snapshot, snapshotSize);
        }
    } else {
        // The step holds no settings for the new effect: redo brings back the assignment, not
        // edits made to the effect later on. Those have steps of their own.
        fx->assignEffect(bus, slot, effectId);
    }
    fx->selectEditorSlotWithView(bus, visible, fx->getListView(bus));
    // Only undo can copy tables back, as the step holds just the ones from before the assignment.
    // Redo gets its result by removing the slot's send from the current routes.
    if (routes && CFXManager::isSendRack(bus)) {
        if (!redo) {
            CQuorvelPreset* presets = core_->getPresetHolder();
            for (int32_t t = 0; t < kRouteTables; ++t)
                std::memcpy(routeTable(presets, t), routes + size_t(t) * kRouteTableBytes, kRouteTableBytes);
            // The restored routes sound only once the routing is compiled from them.
            if (CModuleDispatcher* dispatcher = core_->getDispatcher())
                dispatcher->rebuildRoutingTable();
        } else {
            if (CModuleDispatcher* dispatcher = core_->getDispatcher())
                dispatcher->removeSendFromAllRoutes(slot);
        }
    }
    if (core_)
        core_->notify(Notify::PresetChanged);
}

// Undo does not swap back but reloads the bus from its snapshot, then selects the editor slot that
// was open. Redo repeats the operation itself, so the recorded mode has to tell a move (1) from a
// swap (any other value).
void CUndoHandler::applySlotOrder(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    CFXManager* fx = nullptr;
    int32_t bus = 0, visible = -1, slotA = 0, slotB = 0, mode = 0, snapshotSize = 0;
    in.get(&fx);
    in.get(&bus);
    in.get(&visible);
    in.get(&slotA);
    in.get(&slotB);
    in.get(&mode);
    in.get(&snapshotSize);
    const uint8_t* snapshot = in.take(snapshotSize);
    if (!in.ok() || !fx || fx != effectHost() || !fx->getBusRecord(bus))
        return;
    if (!redo) {
        Core::CDataStore store;
        store.load_from_memory(snapshot, uint32_t(snapshotSize));
        fx->loadBusState(bus, &store, true);
        fx->selectEditorSlotWithView(bus, visible, fx->getListView(bus));
    } else if (mode == 1) {
        fx->moveSlot(bus, slotA, slotB);
    } else {
        fx->swapSlots(bus, slotA, slotB);
    }
    if (core_)
        core_->notify(Notify::PresetChanged);
}

// Undo restores the complete slot from its snapshot. Redo loads the preset again from its file, so
// its result depends on that file still being there.
void CUndoHandler::applyPresetChange(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t bus = 0, slot = 0, snapshotSize = 0, pathSize = 0;
    in.get(&bus);
    in.get(&slot);
    in.get(&snapshotSize);
    // The stored name is stepped over: the field has to be taken so that the path length behind it
    // is read from the right place.
    in.take(kPresetNameBytes);
    in.get(&pathSize);
    const uint8_t* path = in.take(pathSize);
    const uint8_t* snapshot = in.take(snapshotSize);
    CFXManager* fx = effectHost();
    CInsertFX* effect = fx ? fx->getEffect(bus, slot) : nullptr;
    // Every field has been read by now, so one test covers the whole payload. An effect removed
    // from the slot in the meantime ends the step here as well.
    if (!in.ok() || !effect)
        return;
    if (!redo) {
        restoreSlotSnapshot(fx, bus, slot, snapshot, snapshotSize);
        return;
    }
    // An empty path stands for the initial preset, which has no file.
    if (pathSize == 0) {
        effect->loadInitialPreset();
        return;
    }
    const std::string file(reinterpret_cast<const char*>(path), size_t(pathSize));
    // The name follows only a load that worked; after a failed one the effect keeps the name it
    // had.
    CSinglePresetFile preset;
    if (preset.loadIntoEffect(effect, file.c_str()))
        effect->setPresetName(preset.getPresetName());
}

// The record is opaque here: bus and slot pick the effect editor that made it, and that editor
// interprets the bytes. The last argument is true for undo, the reverse of the flag used in this
// class.
void CUndoHandler::applyEditorStep(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t bus = 0, slot = 0, recordSize = 0;
    in.get(&bus);
    in.get(&slot);
    in.get(&recordSize);
    const uint8_t* record = in.take(recordSize);
    CFXManager* fx = effectHost();
    if (in.ok() && fx)
        fx->forwardUndoToEditor(bus, slot, record, recordSize, !redo);
}


// ---- Preset name --------------------------------------------------------------------------------

undo_step_t* CUndoHandler::presetNameChanged(const char* name)
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    if (!presets || !name)
        return nullptr;
    // Compared as the preset will keep it.
    char next[kPresetNameField] = {};
    // Cut to the field's size before the comparison, with the last byte left zero. Two long names
    // that differ only beyond the cut count as equal and give no step.
    std::strncpy(next, name, kPresetNameField - 1);
    char old[kPresetNameField] = {};
    // The old name is read from the preset itself, so the caller must record the step before it
    // sets the new name; afterwards both would be equal and no step would be made.
    std::memcpy(old, presets->presetName, strnlen(presets->presetName, kPresetNameField - 1));
    if (std::strcmp(old, next) == 0)
        return nullptr;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, 2 * kPresetNameField));
    if (!data)
        return nullptr;
    // Two fields of the same size, the old name first: undo reads at offset 0 and redo at
    // kPresetNameField.
    std::memcpy(data, old, kPresetNameField);
    std::memcpy(data + kPresetNameField, next, kPresetNameField);
    return CUndoManager::createStep(this, kUndoPresetName, data, 2 * kPresetNameField, "preset name changed");
}

void CUndoHandler::applyPresetName(const uint8_t* data, int32_t size, bool redo)
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    if (!presets || !data || size < 2 * kPresetNameField)
        return;
    char name[kPresetNameField] = {};
    // The last byte is left out, so the text ends inside the buffer even when the stored field has
    // no terminator.
    std::memcpy(name, data + (redo ? kPresetNameField : 0), kPresetNameField - 1);
    presets->setPresetName(name);
    core_->notify(Notify::PresetChanged);
}


// ---- Envelope points ----------------------------------------------------------------------------

namespace {

// Turns an envelope into a block of start level, point count and then five fields for each point.
// Fields are copied one by one, so no padding bytes get in and equal shapes give equal blocks;
// envelopePointsEdited relies on that to notice an edit that changed nothing.
std::vector<uint8_t> envelopeSnapshot(libFX::CNPointEnvelope* envelope)
{
    std::vector<uint8_t> bytes;
    // numPoints only sizes the reservation, with a negative value taken as 0. The count written to
    // the block is the number of points actually found.
    bytes.reserve(size_t(CUndoHandler::kEnvelopeSnapshotHeader) +
                  size_t(std::max(envelope->numPoints, 0)) * CUndoHandler::kEnvelopePointBytes);
    const auto put = [&bytes](const auto& value) {
        const auto* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof(value));
    };
    // Collected before anything is written, because the count stands in front of the points. The
    // walk ends at the first index that yields no point.
    std::vector<const libFX::NPoint*> points;
    for (int32_t i = 0; const libFX::NPoint* point = envelope->getPoint(i); ++i)
        points.push_back(point);
    put(envelope->startLevel);
    put(int32_t(points.size()));
    for (const libFX::NPoint* point : points) {
        put(point->index);
        put(point->timeMs);
        put(point->level);
        put(point->curve);
        put(point->flag);
    }
    return bytes;
}

const char* envelopeStepName(int32_t ownerKind)
{
    // The numbers match those in findEnvelope, and as there, any other kind is taken as the pitch
    // envelope.
    if (ownerKind == 10)
        return "Edit Mod.Envelope points";
    if (ownerKind == 18)
        return "Edit Granular Envelope points";
    return "Edit Pitch-Envelope points";
}

}  // namespace

// Finds the envelope that a kind and index name now: 10 is a modulation envelope, 18 an
// oscillator's granular envelope, which may not exist, and anything else a pitch module's. Looking
// it up anew at apply time lets a recorded pointer be checked against the live objects.
libFX::CNPointEnvelope* CUndoHandler::findEnvelope(int32_t ownerKind, int32_t index) const
{
    if (!core_)
        return nullptr;
    if (ownerKind == 10) {
        CModEnvelope* envelope = core_->getModEnvelope(index);
        return envelope ? &envelope->getEnvelope() : nullptr;
    }
    if (ownerKind == 18) {
        COscillator* oscillator = core_->getOscillator(index);
        return oscillator && oscillator->granularEnvelope ? &oscillator->granularEnvelope->envelope : nullptr;
    }
    CPitchModule* pitch = core_->getPitchModule(index);
    return pitch ? &pitch->getEnvelope() : nullptr;
}

// Compares addresses only and never follows the pointer, so it can be asked about any value read
// from a payload. For kind 10 the shapes of the modulation matrix slots are accepted too, whatever
// the index.
bool CUndoHandler::isOwnEnvelope(int32_t ownerKind, int32_t index, const libFX::CNPointEnvelope* envelope) const
{
    if (!envelope)
        return false;
    if (envelope == findEnvelope(ownerKind, index))
        return true;
    CModHandler* matrix = ownerKind == 10 && core_ ? core_->getModHandler() : nullptr;
    for (int32_t i = 0; matrix && i < CModHandler::kNumSlots; ++i)
        if (matrix->getShape(i) == envelope)
            return true;
    return false;
}

EnvelopePointsCapture* CUndoHandler::captureEnvelopePoints(int32_t ownerKind, int32_t index,
                                                           libFX::CNPointEnvelope* envelope)
{
    // A step may only ever write into the envelope its kind and index name.
    if (!isOwnEnvelope(ownerKind, index, envelope))
        return nullptr;
    // The caller owns the capture and gives it back to envelopePointsEdited, which deletes it. The
    // envelope must still exist at that time, since it is read again through the stored pointer.
    auto* capture = new EnvelopePointsCapture;
    capture->ownerKind = ownerKind;
    capture->index = index;
    capture->envelope = envelope;
    capture->before = envelopeSnapshot(envelope);
    return capture;
}

undo_step_t* CUndoHandler::envelopePointsEdited(EnvelopePointsCapture* capture)
{
    if (!capture)
        return nullptr;
    // Owns the capture from here on, so it is deleted on each way out, also when nothing changed
    // or no buffer could be had.
    const std::unique_ptr<EnvelopePointsCapture> owned(capture);
    const std::vector<uint8_t> after = envelopeSnapshot(capture->envelope);
    if (after == capture->before)
        return nullptr;
    const auto beforeSize = int32_t(capture->before.size()), afterSize = int32_t(after.size());
    // Four ints and the pointer, 24 bytes with 8-byte pointers, then the two snapshots. Each has
    // its own size, because an edit may add or remove points.
    const int32_t total = 4 * 4 + int32_t(sizeof(libFX::CNPointEnvelope*)) + beforeSize + afterSize;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return nullptr;
    PayloadWriter out(data);
    out.put(capture->ownerKind);
    out.put(capture->index);
    out.put(capture->envelope);
    out.put(beforeSize);
    out.put(afterSize);
    out.bytes(capture->before.data(), capture->before.size());
    out.bytes(after.data(), after.size());
    return CUndoManager::createStep(this, kUndoEnvelopePoints, data, total, envelopeStepName(capture->ownerKind));
}

void CUndoHandler::applyEnvelopePoints(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t ownerKind = 0, index = 0, beforeSize = 0, afterSize = 0;
    libFX::CNPointEnvelope* envelope = nullptr;
    in.get(&ownerKind);
    in.get(&index);
    in.get(&envelope);
    in.get(&beforeSize);
    in.get(&afterSize);
    const uint8_t* before = in.take(beforeSize);
    const uint8_t* after = in.take(afterSize);
    // Asked again although the capture was checked: the envelope may have gone since the edit, and
    // its old address must not be written to.
    if (!in.ok() || !isOwnEnvelope(ownerKind, index, envelope))
        return;
    // A second reader that sees just the chosen half, so a wrong count in it cannot run on into
    // the other half.
    PayloadReader snapshot(redo ? after : before, redo ? afterSize : beforeSize);
    float startLevel = 0.0f;
    int32_t count = 0;
    snapshot.get(&startLevel);
    snapshot.get(&count);
    const int32_t snapshotSize = redo ? afterSize : beforeSize;
    // Checked before the lock is taken and the points are cleared: a count that does not fit the
    // size of its block leaves the envelope as it was. The product is formed in 64 bits, where a
    // huge count cannot wrap to a matching size.
    if (!snapshot.ok() || count < 0 ||
        int64_t(count) * kEnvelopePointBytes + kEnvelopeSnapshotHeader != int64_t(snapshotSize))
        return;
    {
        // Playback sees the shape before or after, never the cleared list between.
        Core::Threads::ScopedLock guard(envelope->lock);
        envelope->clearPoints();
        envelope->startLevel = startLevel;
        envelope->updateAllPoints();
        for (int32_t i = 0; i < count; ++i) {
            // Starts from a default point, so whatever the snapshot does not hold has its default
            // value. The read order is the one of envelopeSnapshot.
            libFX::NPoint point;
            snapshot.get(&point.index);
            snapshot.get(&point.timeMs);
            snapshot.get(&point.level);
            snapshot.get(&point.curve);
            snapshot.get(&point.flag);
            envelope->insertPoint(-1, point);
        }
    }
    // Sent after the block above has released the envelope's lock, so listeners may read the
    // points.
    core_->notify(Notify::PresetChanged);
}

// ---- Envelope sources and curve values ---------------------------------------------------------

int32_t CUndoHandler::currentAssignment(int32_t kind, int32_t index, int32_t fallback) const
{
    // For a kind that is neither amplifier nor filter the fallback comes back. Begin and end pass
    // the value they already hold, which therefore stays as it is.
    if (kind == kSourceAmplifier)
        return core_->getAmpEnvelopeAssignment(index);
    if (kind == kSourceFilter)
        return core_->getFilterEnvelopeAssignment(index);
    return fallback;
}

void CUndoHandler::beginExternalSourceChange(int32_t kind, int32_t index)
{
    // Only one change can be open at a time: a second begin overwrites the first, and the end call
    // for the first is then refused because its kind or index no longer matches.
    externalSource_.kind = kind;
    externalSource_.index = index;
    externalSource_.oldValue = currentAssignment(kind, index, externalSource_.oldValue);
}

// Must name the same kind and index as the begin call; otherwise the old value belongs to another
// envelope and no step is made. The new value is read here, so the change has to be complete by
// now.
undo_step_t* CUndoHandler::endExternalSourceChange(int32_t kind, int32_t index)
{
    externalSource_.newValue = currentAssignment(kind, index, externalSource_.newValue);
    if (kind != externalSource_.kind || index != externalSource_.index)
        return nullptr;
    constexpr int32_t total = 4 * int32_t(sizeof(int32_t));
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    PayloadWriter out(data);
    out.put(externalSource_.oldValue);
    out.put(externalSource_.newValue);
    out.put(externalSource_.kind);
    out.put(externalSource_.index);
    return CUndoManager::createStep(this, kUndoExternalSource, data, total, "External source changed");
}

void CUndoHandler::applyExternalSource(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t oldValue = 0, newValue = 0, kind = 0, index = 0;
    in.get(&oldValue);
    in.get(&newValue);
    in.get(&kind);
    in.get(&index);
    if (!in.ok())
        return;
    // Both values were recorded, so the two directions differ only in the choice made here.
    const int32_t value = redo ? newValue : oldValue;
    // Amplifier and filter each have a setter and a message of their own. Any kind other than the
    // amplifier's goes to the filter.
    if (kind == kSourceAmplifier) {
        core_->setAmpEnvelopeAssignment(index, value);
        core_->notify(Notify::AmpExternalChanged);
    } else {
        core_->setFilterEnvelopeAssignment(index, value);
        core_->notify(Notify::FilterExternalChanged);
    }
}

namespace {

// isCurveCell looks through this many shaper modules; a curve in a module beyond that would not be
// restored.
constexpr int32_t kNumShaperCells = 4;

}  // namespace

// Tells whether the pointer is the address of one of this instance's curve values: the shapers'
// drive curves, the filters' velocity curves or the oscillators' velocity curves. It is compared
// and never followed. A curve value added elsewhere must be added here too, or its steps will be
// recorded but have no effect when applied.
bool CUndoHandler::isCurveCell(const float* value) const
{
    if (!value)
        return false;
    for (int32_t i = 0; i < kNumShaperCells; ++i)
        if (CShaperModule* shaper = core_->getShaperModule(i); shaper && shaper->getDriveCurveCell() == value)
            return true;
    for (int32_t f = 0; f < CQuorvel::kNumFilters; ++f)
        if (CFilterModule* filter = core_->getFilterModule(f))
            for (int32_t c = 0; c < CFilterModule::kNumVelocityCurves; ++c)
                if (filter->getVelocityCurveCell(c) == value)
                    return true;
    for (int32_t o = 0; o < 8; ++o)
        if (COscillator* osc = core_->getOscillator(o); osc && &osc->velocityCurve == value)
            return true;
    return false;
}

// Remembers both where the value lives and what it was. With null the old value stays untouched,
// and as the end call ignores null and demands the same pointer, no step can follow.
void CUndoHandler::beginVelocityCurveChange(float* value)
{
    velocityCurve_.value = value;
    if (value)
        velocityCurve_.oldValue = *value;
}

undo_step_t* CUndoHandler::endVelocityCurveChange(float* value)
{
    if (!value)
        return nullptr;
    velocityCurve_.newValue = *value;
    // A NaN on either side compares unequal: a change.
    const bool same = velocityCurve_.newValue == velocityCurve_.oldValue;
    // The value is identified by its address, so an end call for another value than the one begun
    // gives no step.
    if (value != velocityCurve_.value || same)
        return nullptr;
    // The pointer and two floats, 16 bytes with 8-byte pointers. applyVelocityCurve reads the same
    // three in this order.
    constexpr int32_t total = int32_t(sizeof(float*) + 2 * sizeof(float));
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    PayloadWriter out(data);
    out.put(velocityCurve_.value);
    out.put(velocityCurve_.oldValue);
    out.put(velocityCurve_.newValue);
    return CUndoManager::createStep(this, kUndoVelocityCurve, data, total, "Velocity curve changed");
}

// Writes straight into the module's own float, with no setter and no message. That is why the
// address has to pass isCurveCell first.
void CUndoHandler::applyVelocityCurve(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    float* value = nullptr;
    float oldValue = 0.0f, newValue = 0.0f;
    in.get(&value);
    in.get(&oldValue);
    in.get(&newValue);
    // A payload read back from a spill file may hold any pointer: write only into our own cells.
    if (in.ok() && isCurveCell(value))
        *value = redo ? newValue : oldValue;
}

// ---- Route edits ------------------------------------------------------------------------------

static_assert(sizeof(RouteUndoRecord::before) == size_t(CUndoHandler::kRouteTableBytes),
              "a route step keeps the used records of a route table");

// Kind 3 names an oscillator's table and kind 4 a drum kit slot's. Any other kind gives null, so a
// damaged kind read from a step never reaches the core.
route_t* CUndoHandler::routeTableOf(int32_t kind, int32_t index) const
{
    if (!core_ || (kind != 3 && kind != 4))
        return nullptr;
    return core_->getRouteTable(kind, index);
}

void CUndoHandler::beginRouteEdit(int32_t kind, int32_t index)
{
    // An edit that was begun and never finished is dropped here; free accepts null, so the first
    // edit needs no special case.
    std::free(pendingRouteEdit_);
    pendingRouteEdit_ =
        static_cast<RouteUndoRecord*>(CUndoManager::allocBuffer(this, int32_t(sizeof(RouteUndoRecord))));
    if (!pendingRouteEdit_)
        return;
    // Kind and index are kept in the record, which is why routeEdited needs no arguments and
    // always reads the same table that was saved here.
    pendingRouteEdit_->index = index;
    pendingRouteEdit_->kind = kind;
    if (const route_t* table = routeTableOf(kind, index))
        std::memcpy(pendingRouteEdit_->before, table, kRouteTableBytes);
}

undo_step_t* CUndoHandler::routeEdited()
{
    RouteUndoRecord* record = pendingRouteEdit_;
    // The record leaves the member before anything else happens: from here it is either freed or
    // becomes the step's data, and neither a later begin nor the destructor may free it again.
    pendingRouteEdit_ = nullptr;
    if (!record)
        return nullptr;
    if (const route_t* table = routeTableOf(record->kind, record->index))
        std::memcpy(record->after, table, kRouteTableBytes);
    // An edit that left the table as it was gives no step, so it does not fill the history.
    if (std::memcmp(record->before, record->after, kRouteTableBytes) == 0) {
        std::free(record);
        return nullptr;
    }
    char text[64];
    // Shown in the history counted from 1: kind 3 with index 0 gives "OSC1 route edit", kind 4
    // with index 2 gives "DK Slot3 route edit".
    std::snprintf(text, sizeof(text), "%s%d route edit", record->kind == 3 ? "OSC" : "DK Slot", record->index + 1);
    return CUndoManager::createStep(this, kUndoRouteEdit, record, int32_t(sizeof(RouteUndoRecord)), text);
}

void CUndoHandler::applyRouteEdit(const uint8_t* data, int32_t size, bool redo)
{
    if (!data || size < int32_t(sizeof(RouteUndoRecord)))
        return;
    // Fields are fetched through their offsets instead of through a cast, because the payload need
    // not be aligned for the record.
    int32_t index = 0, kind = 0;
    std::memcpy(&index, data + offsetof(RouteUndoRecord, index), sizeof(index));
    std::memcpy(&kind, data + offsetof(RouteUndoRecord, kind), sizeof(kind));
    route_t* table = routeTableOf(kind, index);
    if (!table)
        return;
    const size_t half = redo ? offsetof(RouteUndoRecord, after) : offsetof(RouteUndoRecord, before);
    // Replaces just the used records, kRouteTableBytes in all; whatever lies behind them in the
    // table is not touched.
    std::memcpy(static_cast<void*>(table), data + half, kRouteTableBytes);
    core_->notify(Notify::OscRouteChanged);
    core_->notify(Notify::PresetChanged);
    // Comes after the copy because the routing is built from the table; without it the old routes
    // would go on sounding.
    core_->rebuildRouting();
}

// ---- Shared by the module kinds -----------------------------------------------------------------

namespace {

// The first word of a preset-load payload. applyPresetLoad refuses a block that starts with
// anything else.
constexpr int32_t kPresetLoadTag = 2;
// Selects the oscillators in getModuleParameter, for the chorder's parameters.
constexpr int32_t kOscillatorParameterKind = 3;

// The path field of a module preset step doubles as a flag: when it holds the marker, redo loads
// the module's defaults instead of a file.
bool isDefaultMarker(const std::string& path) { return path == CUndoHandler::kDefaultPresetMarker; }

// The store's binary form; the store keeps the buffer, the result is a copy.
std::vector<uint8_t> serialise(Core::CDataStore& store)
{
    void* bytes = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&bytes, &length);
    const auto* begin = static_cast<const uint8_t*>(bytes);
    // Without a buffer the result is an empty vector. It is a copy and may outlive the store.
    return begin ? std::vector<uint8_t>(begin, begin + length) : std::vector<uint8_t>();
}

// The module's complete saved state as bytes, taken as it is now. To serve as the old state of a
// step it has to be taken before the module is changed.
std::vector<uint8_t> moduleState(CBasicModule* module)
{
    Core::CDataStore store;
    module->saveState(&store);
    return serialise(store);
}

// Room for a payload of header bytes plus two blocks, refused when the sum leaves the int32
// sizes a step carries.
bool fitsPayload(int64_t header, int64_t first, int64_t second = 0)
{
    // Added up in 64 bits. A header of 12 with two blocks of 1200000000 bytes makes 2400000012,
    // above the limit of 2147483647, and is refused; in 32 bits the sum would overflow. Callers
    // ask before they narrow the total to int32_t.
    return first >= 0 && second >= 0 && header + first + second <= int64_t(INT32_MAX);
}

// What the render must not see half-changed is changed under the processing lock.
template <typename Change>
void underProcessingLock(CQuorvel* core, Change change)
{
    // Held until the function returns, so messages a caller sends after this call go out with the
    // lock released.
    Core::Threads::ScopedLock guard(core->getProcessingLock());
    change();
}

// A module preset step read back: the head words, the shown name, the path and the state.
struct ModulePresetStep {
    // Filled only for pitch and modulation-envelope steps; for the other kinds it stays 0.
    int32_t code = 0;
    int32_t index = 0;
    int32_t stateSize = 0;
    std::string name;
    std::string path;
    // Points into the step's payload and is valid only as long as that is; name and path are
    // copies.
    const uint8_t* state = nullptr;
    bool ok = false;
};

// The counterpart of pushModulePresetStep. withCode tells whether the head has three words (code,
// index, size) or two (index, size); the wrong choice would shift every field behind it. Callers
// test ok before they use any member.
ModulePresetStep readModulePresetStep(const uint8_t* data, int32_t size, bool withCode)
{
    PayloadReader in(data, size);
    ModulePresetStep step;
    if (withCode)
        in.get(&step.code);
    in.get(&step.index);
    in.get(&step.stateSize);
    step.name = in.text(CUndoHandler::kPresetNameBytes);
    step.path = in.text(CUndoHandler::kModulePathField);
    step.state = in.take(step.stateSize);
    step.ok = in.ok();
    return step;
}

}  // namespace

undo_step_t* CUndoHandler::pushModulePresetStep(int32_t kind, const int32_t* head, int32_t headWords, const char* name,
                                                const char* path, const void* state, int32_t size, const char* text)
{
    // The fixed part: the head words and two text fields of set size. A head of three words takes
    // 12 bytes in front of the texts.
    const int64_t header = int64_t(headWords) * 4 + kPresetNameBytes + kModulePathField;
    if (!fitsPayload(header, size))
        return nullptr;
    return writeStep(kind, int32_t(header + size), text ? text : "", [&](PayloadWriter& out) {
        // The last head word has to be the size of the state, since readModulePresetStep uses it
        // to take the block at the end.
        for (int32_t i = 0; i < headWords; ++i)
            out.put(head[i]);
        out.text(name, kPresetNameBytes);
        out.text(path, kModulePathField);
        out.bytes(state, size_t(size));
    });
}

// ---- Kind 2: a whole preset load ----------------------------------------------------------------

undo_step_t* CUndoHandler::presetLoaded(const char* path)
{
    if (!presetLoadUndoEnabled_ || !core_)
        return nullptr;
    void* blob = nullptr;
    // The state of the whole instance as it is now, so the call has to come before the new preset
    // is loaded. The bytes are copied into the step below; a missing or empty state gives no step.
    const int32_t size = core_->getChunk(&blob);
    const int64_t header = 2 * 4 + kStatePathField;
    if (!blob || size <= 0 || !fitsPayload(header, size))
        return nullptr;
    // The step holds the old state for undo and only a path for redo, so it needs one state blob
    // instead of two.
    return writeStep(kUndoPresetLoad, int32_t(header + size), "load preset", [&](PayloadWriter& out) {
        out.put(kPresetLoadTag);
        out.put(size);
        out.text(path, kStatePathField);
        out.bytes(blob, size_t(size));
    });
}

void CUndoHandler::applyPresetLoad(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t tag = 0, blobSize = 0;
    in.get(&tag);
    in.get(&blobSize);
    const std::string path = in.text(kStatePathField);
    const uint8_t* blob = in.take(blobSize);
    if (!in.ok() || tag != kPresetLoadTag || !core_ || blobSize <= 0)
        return;
    // Undo puts the whole earlier state back from the step. Redo reads the preset file from disk
    // again; with an empty path there is nothing to load and it does nothing.
    if (!redo)
        core_->setChunk(blob, blobSize);
    else if (!path.empty())
        core_->getPresetHolder()->loadPresetFile(path.c_str());
}

// ---- Kind 3: an oscillator's state --------------------------------------------------------------

void CUndoHandler::beginOscillatorEdit(int32_t index)
{
    // Cleared first, so that an index with no oscillator leaves an empty snapshot and not the one
    // of an earlier edit. The store stays in the member until endOscillatorEdit is called for the
    // same index.
    oscillatorSnapshot_.clear();
    oscillatorIndex_ = index;
    if (COscillator* oscillator = core_ ? core_->getOscillator(index) : nullptr)
        oscillator->saveState(&oscillatorSnapshot_);
}

undo_step_t* CUndoHandler::endOscillatorEdit(int32_t index, const char* text)
{
    COscillator* oscillator = core_ ? core_->getOscillator(index) : nullptr;
    if (index != oscillatorIndex_ || !oscillator)
        return nullptr;
    // Both sides are compared in serialised form, so any difference in what saveState writes
    // counts as an edit, whatever part of the oscillator it concerns.
    const std::vector<uint8_t> before = serialise(oscillatorSnapshot_);
    const std::vector<uint8_t> after = moduleState(oscillator);
    if (before == after) {
        // Nothing changed: the snapshot is dropped at once, as an oscillator's state may be large.
        oscillatorSnapshot_.clear();
        return nullptr;
    }
    const auto beforeSize = int32_t(before.size()), afterSize = int32_t(after.size());
    if (!fitsPayload(3 * 4, beforeSize, afterSize))
        return nullptr;
    const int32_t total = 3 * 4 + beforeSize + afterSize;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return nullptr;
    // Index and both sizes, 12 bytes, then the states from before and after. With both in the
    // step, undo and redo are the same load of a different half.
    PayloadWriter out(data);
    out.put(index);
    out.put(beforeSize);
    out.put(afterSize);
    out.bytes(before.data(), before.size());
    out.bytes(after.data(), after.size());
    return CUndoManager::createStep(this, kUndoOscillatorEdit, data, total, text ? text : "");
}

void CUndoHandler::applyOscillatorEdit(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t index = 0, beforeSize = 0, afterSize = 0;
    in.get(&index);
    in.get(&beforeSize);
    in.get(&afterSize);
    const uint8_t* before = in.take(beforeSize);
    const uint8_t* after = in.take(afterSize);
    // The oscillator is looked up only after a complete read, so a damaged index never reaches the
    // core.
    COscillator* oscillator = core_ && in.ok() ? core_->getOscillator(index) : nullptr;
    if (!oscillator)
        return;
    Core::CDataStore store;
    store.load_from_memory(redo ? after : before, uint32_t(redo ? afterSize : beforeSize));
    // An oscillator's load reaches the sample pool, whose lock is never taken under the
    // processing lock: the render sits out the load in silence instead, as during a state load.
    core_->setEngineBusy(true);
    { Core::Threads::ScopedLock settled(core_->getProcessingLock()); }
    // Taking and releasing the processing lock waits out a block that was already rendering when
    // the engine was marked busy. The dispatcher's worker is then waited for as well, so neither
    // is at work on the oscillator when its state is replaced.
    if (CModuleDispatcher* dispatcher = core_->getDispatcher())
        dispatcher->waitForWorkerToSettle();
    oscillator->loadState(&store, -1, 0);
    // Every way out after the engine is marked busy must come past this line, or the engine stays
    // silent. An early return added in between would need its own reset.
    core_->setEngineBusy(false);
    tell(Notify::OscSampleChanged);
    tell(Notify::PresetChanged);
}

// ---- Kind 4: a pitch or modulation-envelope preset ----------------------------------------------

undo_step_t* CUndoHandler::pitchModEnvPresetChanged(int32_t kindCode, int32_t index, const char* path, const char* text)
{
    CBasicModule* module = pitchModEnvModule(core_, kindCode, index);
    if (!module)
        return nullptr;
    // Taken before the new preset is loaded, together with the name shown at that time; these two
    // are what undo brings back. The path or the default marker describes the preset about to
    // come.
    const std::vector<uint8_t> state = moduleState(module);
    // Three words: code, index and state size, the layout that readModulePresetStep expects with
    // withCode set.
    const int32_t head[] = {kindCode, index, int32_t(state.size())};
    return pushModulePresetStep(kUndoPitchModEnvPreset, head, 3, pitchModEnvPresetName(core_, kindCode, index),
                                path, state.data(), int32_t(state.size()), text);
}

void CUndoHandler::applyPitchModEnvPreset(const uint8_t* data, int32_t size, bool redo)
{
    const ModulePresetStep step = readModulePresetStep(data, size, true);
    CBasicModule* module = step.ok ? pitchModEnvModule(core_, step.code, step.index) : nullptr;
    if (!module)
        return;
    // Three cases: undo loads the stored state and name; redo loads the defaults when the path is
    // the marker, and otherwise the file, whose title becomes the shown name.
    if (!redo) {
        Core::CDataStore store;
        store.load_from_memory(step.state, uint32_t(step.stateSize));
        underProcessingLock(core_, [&] { module->loadState(&store, -1, 0); });
        setPitchModEnvPresetName(core_, step.code, step.index, step.name.c_str());
    } else if (isDefaultMarker(step.path)) {
        loadPitchModEnvDefaults(core_, step.code, step.index);
    } else {
        loadPitchModEnvPresetFile(core_, module, step.path.c_str());
        setPitchModEnvPresetName(core_, step.code, step.index, Core::get_file_title_str(step.path.c_str()).c_str());
    }
    tell(Notify::PresetChanged);
}

// ---- Kind 5: a matrix slot's target -------------------------------------------------------------

undo_step_t* CUndoHandler::modMatrixTargetChanged(CModHandler* handler, int32_t slot, const char* oldTarget,
                                                  const char* newTarget)
{
    if (!handler)
        return nullptr;
    // The pointer, the slot and two text fields. Targets are kept as names and not as indices, so
    // the step does not depend on the order of the target list at the time of recording.
    constexpr int32_t total = int32_t(sizeof(CModHandler*)) + 4 + 2 * kTargetNameField;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return nullptr;
    PayloadWriter out(data);
    out.put(handler);
    out.put(slot);
    out.text(oldTarget, kTargetNameField);
    out.text(newTarget, kTargetNameField);
    return CUndoManager::createStep(this, kUndoModMatrixTarget, data, total, "Mod Matrix target changed");
}

void CUndoHandler::applyModMatrixTarget(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    CModHandler* handler = nullptr;
    int32_t slot = 0;
    in.get(&handler);
    in.get(&slot);
    const std::string oldTarget = in.text(kTargetNameField);
    const std::string newTarget = in.text(kTargetNameField);
    // Only this instance's matrix: a spilled payload may name any address.
    if (!in.ok() || !handler || !core_ || handler != core_->getModHandler())
        return;
    // The name is turned into an index now, in the current target list.
    handler->setSlotTarget(slot, handler->findTargetIndexByName((redo ? newTarget : oldTarget).c_str()));
    // The matrix works from a table derived from its slots, so it is rebuilt after the target has
    // changed.
    handler->rebuildRouteTable();
}

// ---- Kind 7: an arpeggiator's pattern -----------------------------------------------------------

static_assert(std::is_trivially_copyable_v<ArpPatternEvent>, "pattern events travel as plain bytes");

namespace {

// The number of event lists in a pattern. It also fixes the payload's layout, where each half
// starts with this many counts.
constexpr int32_t kArpLists = CArpSequence::kNumPatterns;

// Null when the core, the dispatcher or the arpeggiator is missing, so callers need only one test.
CPatternArpeggiator* patternArpeggiator(CQuorvel* core, int32_t index)
{
    CModuleDispatcher* dispatcher = core ? core->getDispatcher() : nullptr;
    return dispatcher ? dispatcher->getPatternArpeggiator(index) : nullptr;
}

// A stored event as a list event: links and play state of the time of the recording do not
// come back (nothing of it is sounding now), and its texts end inside their fields.
ArpPatternEvent* restoredEvent(const uint8_t* stored)
{
    ArpPatternEvent value;
    // Read into a local event first: the stored bytes may lie unaligned, and their pointers and
    // play state are old values that must not get into a live list.
    std::memcpy(static_cast<void*>(&value), stored, sizeof(ArpPatternEvent));
    auto* event = new ArpPatternEvent;
    event->copyFrom(value);
    // The stored text may fill its whole field, so its last byte is set to zero here.
    event->chord[ArpPatternEvent::kChordNameCapacity - 1] = 0;
    // With both countdowns at -1 and no sounding notes, the event starts as one that is not being
    // played.
    event->noteOnCountdown = -1;
    event->noteOffCountdown = -1;
    event->elapsedFrames = 0;
    event->soundingCount = 0;
    event->mutedSlots = 0;
    std::memset(event->soundingNotes, 0, sizeof(event->soundingNotes));
    std::memset(event->sourceNotes, 0, sizeof(event->sourceNotes));
    event->playedChord = CChord();
    // The caller owns the new event and puts it into a pattern list.
    return event;
}

}  // namespace

bool CUndoHandler::snapshotArpPattern(int32_t index, int32_t* counts, std::vector<ArpPatternEvent>& events) const
{
    CPatternArpeggiator* arp = patternArpeggiator(core_, index);
    if (!arp)
        return false;
    // As the lists will be after the next block: an edit still waiting for it belongs to the
    // pattern the step records.
    std::array<size_t, kArpLists> listed{};
    // All lists come out as one row of events, and the counts tell where each begins: counts of 3,
    // 0, 2, 0 mean that events 0 to 2 belong to the first list and 3 to 4 to the third.
    arp->getPattern().snapshotPatterns(events, listed);
    for (int32_t p = 0; p < kArpLists; ++p)
        counts[p] = int32_t(listed[size_t(p)]);
    return true;
}

ArpPatternUndoRecord* CUndoHandler::beginArpPatternEdit(int32_t index)
{
    // A C++ object and not a step buffer, since the size of the final payload is known only when
    // the edit ends. It is deleted on its own when there is no arpeggiator; otherwise the caller
    // gets it and must pass it to endArpPatternEdit.
    auto record = std::make_unique<ArpPatternUndoRecord>();
    record->index = index;
    if (!snapshotArpPattern(index, record->counts, record->events))
        return nullptr;
    return record.release();
}

undo_step_t* CUndoHandler::endArpPatternEdit(int32_t index, ArpPatternUndoRecord* record, const char* text)
{
    // Takes the record over at once, so it is deleted on every return. It still exists while
    // pushArpPatternStep copies from it.
    const std::unique_ptr<ArpPatternUndoRecord> before(record);
    int32_t counts[kArpLists] = {};
    std::vector<ArpPatternEvent> after;
    if (!record || !snapshotArpPattern(index, counts, after))
        return nullptr;
    return pushArpPatternStep(index, *record, counts, after, text);
}

// Produces the same flat form as snapshotArpPattern, but from lists the caller holds instead of
// the sequence's own. Each entry is followed, so the lists must not contain null.
void CUndoHandler::snapshotArpCopies(const ArpPatternCopies& lists, int32_t* counts, std::vector<ArpPatternEvent>& events)
{
    events.clear();
    for (int32_t p = 0; p < kArpLists; ++p) {
        counts[p] = int32_t(lists[p].size());
        for (const ArpPatternEvent* event : lists[p])
            events.push_back(*event);
    }
}

ArpPatternUndoRecord* CUndoHandler::beginArpPatternEdit(int32_t index, const ArpPatternCopies& lists)
{
    // The lists come from the caller, yet without an arpeggiator there would be nothing to apply
    // the step to, so no record is made.
    if (!patternArpeggiator(core_, index))
        return nullptr;
    auto record = std::make_unique<ArpPatternUndoRecord>();
    record->index = index;
    snapshotArpCopies(lists, record->counts, record->events);
    return record.release();
}

undo_step_t* CUndoHandler::endArpPatternEdit(int32_t index, ArpPatternUndoRecord* record, const ArpPatternCopies& lists,
                                             const char* text)
{
    const std::unique_ptr<ArpPatternUndoRecord> before(record);
    // The pair of the overload above: the pattern after the edit is read from the caller's lists,
    // not from the sequence. Both versions meet in pushArpPatternStep.
    if (!record || !patternArpeggiator(core_, index))
        return nullptr;
    int32_t counts[kArpLists] = {};
    std::vector<ArpPatternEvent> after;
    snapshotArpCopies(lists, counts, after);
    return pushArpPatternStep(index, *record, counts, after, text);
}

undo_step_t* CUndoHandler::pushArpPatternStep(int32_t index, const ArpPatternUndoRecord& before, const int32_t* counts,
                                              const std::vector<ArpPatternEvent>& after, const char* text)
{
    const ArpPatternUndoRecord* const record = &before;
    constexpr int64_t kEventBytes = sizeof(ArpPatternEvent);
    // The index and one count for each list in both halves: with four lists 4 + 2 * 4 * 4 = 36
    // bytes. The events follow as whole records.
    const int64_t header = 4 + 2 * kArpLists * 4;
    const int64_t beforeBytes = int64_t(record->events.size()) * kEventBytes;
    const int64_t afterBytes = int64_t(after.size()) * kEventBytes;
    if (!fitsPayload(header, beforeBytes, afterBytes))
        return nullptr;
    const auto total = int32_t(header + beforeBytes + afterBytes);
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return nullptr;
    PayloadWriter out(data);
    out.put(index);
    // Each half is written as its counts and then its events, so the reader knows the size of a
    // block of events before it reaches it.
    for (const int32_t count : record->counts)
        out.put(count);
    out.bytes(record->events.data(), size_t(beforeBytes));
    for (int32_t p = 0; p < kArpLists; ++p)
        out.put(counts[p]);
    out.bytes(after.data(), size_t(afterBytes));
    return CUndoManager::createStep(this, kUndoArpPattern, data, total, text ? text : "");
}

void CUndoHandler::applyArpPattern(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t index = 0;
    in.get(&index);
    int32_t counts[2][kArpLists] = {};
    const uint8_t* events[2] = {};
    for (int32_t half = 0; half < 2; ++half) {
        int64_t total = 0;
        for (int32_t& count : counts[half]) {
            in.get(&count);
            // Refused at once: a negative count could be evened out by another in the total and
            // then pass the size test. A count that could not be read stays 0 and is caught by
            // atEnd below.
            if (count < 0)
                return;
            total += count;
        }
        // The total is kept in 64 bits and take checks it against what is left, so large counts
        // can neither wrap nor reach past the payload.
        events[half] = in.take(total * int64_t(sizeof(ArpPatternEvent)));
    }
    // Sized by its content: counts that do not account for every byte are a damaged step.
    CPatternArpeggiator* arp = in.atEnd() ? patternArpeggiator(core_, index) : nullptr;
    if (!arp)
        return;
    const int32_t half = redo ? 1 : 0;
    // The new lists are built aside: the render waits for no allocation.
    CArpSequence::PatternLists prepared;
    // Runs on through the events of all lists; the counts alone decide when the next list starts.
    const uint8_t* at = events[half];
    for (int32_t p = 0; p < kArpLists; ++p) {
        prepared[p].reserve(size_t(counts[half][p]));
        for (int32_t i = 0; i < counts[half][p]; ++i, at += sizeof(ArpPatternEvent))
            prepared[p].push_back(restoredEvent(at));
    }
    CArpSequence& sequence = arp->getPattern();
    if (core_->isHostRendering()) {
        // All four lists go in with the next block, as one step: the engine is never held.
        // The restored events keep their ids, so the notes of those still there play on.
        sequence.postEdit((1u << kArpLists) - 1, prepared, sequence.getListVersion(), ArpEditKind::kReplacement);
        // postEdit leaves the prepared events with us, so they are destroyed here; in the other
        // branch the lists go into the sequence by a swap.
        for (CArpSequence::EventList& list : prepared)
            destroyArpEvents(list);
        tell(Notify::ARPChanged);
        return;
    }
    // The processing lock is re-entrant: each change below holds it, the swap's old events are
    // freed after it.
    underProcessingLock(core_, [&] { sequence.releaseAll(); });
    // Notes of the old events were released just before, while those events still existed. The
    // mask has one bit for each list: (1 << 4) - 1 = 15 replaces all four.
    sequence.replacePatterns(prepared, (1u << kArpLists) - 1);
    // Comes after the new lists are in, so that the arpeggiator takes its length over with the
    // restored pattern in place.
    underProcessingLock(core_, [&] { arp->applyPatternLength(); });
    tell(Notify::ARPChanged);
}

// ---- Kind 8: an arpeggiator preset --------------------------------------------------------------

undo_step_t* CUndoHandler::modulePresetChanged(int32_t index, const char* path, const char* text)
{
    CPatternArpeggiator* arp = patternArpeggiator(core_, index);
    if (!arp)
        return nullptr;
    // The whole saved state: the preset chunk keeps only one event per whole step and no note
    // numbers, so an undo from it would lose the pattern.
    const std::vector<uint8_t> state = moduleState(arp);
    // Two words, index and state size: this kind has no code, so it is read back with withCode
    // false.
    const int32_t head[] = {index, int32_t(state.size())};
    return pushModulePresetStep(kUndoArpPreset, head, 2, arp->presetName().c_str(), path, state.data(),
                                int32_t(state.size()), text);
}

void CUndoHandler::applyArpPreset(const uint8_t* data, int32_t size, bool redo)
{
    const ModulePresetStep step = readModulePresetStep(data, size, false);
    CPatternArpeggiator* arp = step.ok ? patternArpeggiator(core_, step.index) : nullptr;
    if (!arp)
        return;
    // Undo puts back the complete state and the old name. Redo loads the defaults or the file
    // again, and takes the name from the file's title in the latter case.
    if (!redo) {
        Core::CDataStore store;
        store.load_from_memory(step.state, uint32_t(step.stateSize));
        underProcessingLock(core_, [&] { arp->loadState(&store, -1, 0); });
        arp->presetName() = step.name;
    } else if (isDefaultMarker(step.path)) {
        loadArpDefaults(core_, step.index);
    } else {
        core_->getPresetHolder()->loadArpPreset(step.path.c_str(), step.index);
        arp->presetName() = Core::get_file_title_str(step.path.c_str());
    }
    tell(Notify::ARPChanged);
    tell(Notify::PresetChanged);
    // Needed after each of the three ways above, since all of them may change the pattern or its
    // settings.
    underProcessingLock(core_, [&] { arp->applyPatternLength(); });
}

// ---- Kind 9: an arpeggiator's key settings ------------------------------------------------------

undo_step_t* CUndoHandler::arpSettingsChanged(int32_t index, const int32_t* oldSettings, const int32_t* newSettings)
{
    if (!oldSettings || !newSettings)
        return nullptr;
    // One index and two sets of four words, 9 * 4 = 36 bytes. The caller supplies both sets, so
    // unlike the begin and end pairs this needs no call before the change.
    constexpr int32_t total = 9 * 4;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return nullptr;
    PayloadWriter out(data);
    out.put(index);
    out.bytes(oldSettings, 4 * sizeof(int32_t));
    out.bytes(newSettings, 4 * sizeof(int32_t));
    return CUndoManager::createStep(this, kUndoArpSettings, data, total, "Arp. settings");
}

void CUndoHandler::applyArpSettings(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t index = 0, words[2][4] = {};
    in.get(&index);
    for (auto& half : words)
        for (int32_t& word : half)
            in.get(&word);
    // The index addresses an array of the preset holder directly, so it is held to 0 to 7 here.
    if (!in.ok() || !core_ || index < 0 || index >= 8)
        return;
    const int32_t* w = words[redo ? 1 : 0];
    // The four words go into the setting's members in their order of declaration, so that order is
    // part of the payload's format.
    core_->getPresetHolder()->arpKeySettings[index] = ArpKeySetting{w[0], w[1], w[2], w[3]};
    // The preset holder only stores the settings; this call makes the arpeggiator follow them.
    core_->applyArpKeyRange(index);
    tell(Notify::ARPChanged);
    tell(Notify::PresetChanged);
}

// ---- Kind 10: a trance gate's step table --------------------------------------------------------

namespace {

// Both channels in one row: the left channel's steps first, then the right channel's.
constexpr int32_t kGateSteps = 2 * kTGMaxSteps;

// Refuses an index outside 0 to 7 itself, so callers may use the same index on the preset holder's
// per-gate names once a gate was found.
CTranceGateModule* tranceGate(CQuorvel* core, int32_t index)
{
    CModuleDispatcher* dispatcher = core ? core->getDispatcher() : nullptr;
    return dispatcher && index >= 0 && index < 8 ? dispatcher->getTranceGateModule(index) : nullptr;
}

// A stored step read field by field: its switch may hold any byte.
TranceGateStep storedGateStep(const uint8_t* stored)
{
    TranceGateStep step;
    uint8_t on = 0;
    // Fetched as a byte and compared with 0, because a bool that holds anything but 0 or 1 is
    // undefined behaviour. The other members are plain numbers and can be copied as they are.
    std::memcpy(&on, stored + offsetof(TranceGateStep, on), 1);
    step.on = on != 0;
    std::memcpy(&step.level, stored + offsetof(TranceGateStep, level), sizeof(step.level));
    std::memcpy(&step.auxValue, stored + offsetof(TranceGateStep, auxValue), sizeof(step.auxValue));
    std::memcpy(&step.tie, stored + offsetof(TranceGateStep, tie), sizeof(step.tie));
    std::memcpy(&step.tieLevel, stored + offsetof(TranceGateStep, tieLevel), sizeof(step.tieLevel));
    return step;
}

}  // namespace

void CUndoHandler::readTranceGateSteps(int32_t index, TranceGateStep* steps) const
{
    CTranceGateModule* gate = tranceGate(core_, index);
    if (!gate)
        return;
    CTranceGateEngine& engine = gate->getEngine();
    // Each step is read through loadTranceGateStep into a local copy before it is stored. Step i
    // of the right channel goes to position kTGMaxSteps + i. Without a gate the array is left as
    // it was.
    for (int32_t i = 0; i < kTGMaxSteps; ++i) {
        const TranceGateStep left = loadTranceGateStep(engine.stepsLeft[i]);
        const TranceGateStep right = loadTranceGateStep(engine.stepsRight[i]);
        std::memcpy(static_cast<void*>(&steps[i]), &left, sizeof(TranceGateStep));
        std::memcpy(static_cast<void*>(&steps[kTGMaxSteps + i]), &right, sizeof(TranceGateStep));
    }
}

TranceGateUndoRecord* CUndoHandler::beginTranceGateEdit(int32_t index)
{
    if (!tranceGate(core_, index))
        return nullptr;
    // Allocated as a step buffer, so endTranceGateEdit can use it as the step's data without a
    // copy. It belongs to the caller until it goes to endTranceGateEdit or freeTranceGateRecord.
    auto* record =
        static_cast<TranceGateUndoRecord*>(CUndoManager::allocBuffer(this, int32_t(sizeof(TranceGateUndoRecord))));
    if (!record)
        return nullptr;
    record->index = index;
    readTranceGateSteps(index, record->before);
    return record;
}

// Takes the record over in every case: it is freed when the gate no longer exists and becomes the
// step's data otherwise.
undo_step_t* CUndoHandler::endTranceGateEdit(int32_t index, TranceGateUndoRecord* record)
{
    if (!record)
        return nullptr;
    if (!tranceGate(core_, index)) {
        freeTranceGateRecord(record);
        return nullptr;
    }
    record->index = index;
    readTranceGateSteps(index, record->after);
    return CUndoManager::createStep(this, kUndoTranceGateEdit, record, int32_t(sizeof(TranceGateUndoRecord)),
                                    "Edit TranceGate");
}

void CUndoHandler::freeTranceGateRecord(TranceGateUndoRecord* record) { std::free(record); }

void CUndoHandler::applyTranceGateEdit(const uint8_t* data, int32_t size, bool redo)
{
    if (!data || size < int32_t(sizeof(TranceGateUndoRecord)))
        return;
    int32_t index = 0;
    // Only the index is read before the gate is known to exist; the steps are then read through
    // their offset in the chosen half.
    std::memcpy(&index, data + offsetof(TranceGateUndoRecord, index), sizeof(index));
    CTranceGateModule* gate = tranceGate(core_, index);
    if (!gate)
        return;
    const size_t half = redo ? offsetof(TranceGateUndoRecord, after) : offsetof(TranceGateUndoRecord, before);
    const uint8_t* steps = data + half;
    CTranceGateEngine& engine = gate->getEngine();
    // Decoded on the stack before the lock is taken, so the render waits only for the stores
    // themselves.
    TranceGateStep restored[kGateSteps];
    for (int32_t i = 0; i < kGateSteps; ++i)
        restored[i] = storedGateStep(steps + size_t(i) * sizeof(TranceGateStep));
    // A render sees the whole table or none of it.
    underProcessingLock(core_, [&] {
        // Undoes the layout of readTranceGateSteps: entry 3 is the left channel's step 3, entry
        // kTGMaxSteps + 3 the right channel's.
        for (int32_t i = 0; i < kGateSteps; ++i)
            storeTranceGateStep(i < kTGMaxSteps ? engine.stepsLeft[i] : engine.stepsRight[i - kTGMaxSteps], restored[i]);
        // Follows the last store and stays under the same lock, so the engine's pattern is brought
        // in line with the full table.
        syncTranceGatePattern(engine);
    });
    tell(Notify::TGPatternChanged);
    tell(Notify::PresetChanged);
}

// ---- Kind 11: a trance-gate preset --------------------------------------------------------------

undo_step_t* CUndoHandler::tranceGatePresetChanged(int32_t index, const char* path, const char* text)
{
    CTranceGateModule* gate = tranceGate(core_, index);
    if (!gate)
        return nullptr;
    // State and name are those of the preset still loaded, so the call has to come before the new
    // one is read. A gate was found, so the index also fits the array of names.
    const std::vector<uint8_t> state = moduleState(gate);
    const int32_t head[] = {index, int32_t(state.size())};
    const char* name = core_->getPresetHolder()->tranceGatePresetName[index].c_str();
    return pushModulePresetStep(kUndoTranceGatePreset, head, 2, name, path, state.data(), int32_t(state.size()),
                                text);
}

void CUndoHandler::applyTranceGatePreset(const uint8_t* data, int32_t size, bool redo)
{
    const ModulePresetStep step = readModulePresetStep(data, size, false);
    CTranceGateModule* gate = step.ok ? tranceGate(core_, step.index) : nullptr;
    if (!gate)
        return;
    std::string& shownName = core_->getPresetHolder()->tranceGatePresetName[step.index];
    // The same three cases as for an arpeggiator preset, except that the shown name lives in the
    // preset holder and not in the module.
    if (!redo) {
        Core::CDataStore store;
        store.load_from_memory(step.state, uint32_t(step.stateSize));
        underProcessingLock(core_, [&] { gate->loadState(&store, -1, 0); });
        shownName = step.name;
    } else if (isDefaultMarker(step.path)) {
        loadTranceGateDefaults(core_, step.index);
    } else {
        shownName = Core::get_file_title_str(step.path.c_str());
        // A file that cannot be read leaves the gate as it is.
        (void)gate->readSettingsBlob(step.path.c_str());
    }
    tell(Notify::TGPatternChanged);
    tell(Notify::PresetChanged);
}

// ---- Kind 15: an effect slot's bypass -----------------------------------------------------------

undo_step_t* CUndoHandler::fxBypassChanged(int32_t bus, int32_t slot, bool bypass)
{
    constexpr int32_t total = 2 * 4 + 2;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return nullptr;
    PayloadWriter out(data);
    out.put(bus);
    out.put(slot);
    // Only the new state is passed in and the old one is taken to be its opposite: switching the
    // bypass on stores 0 and then 1. The method should therefore be called only for a real change,
    // or undo would turn the state over.
    out.put(uint8_t(bypass ? 0 : 1));
    out.put(uint8_t(bypass ? 1 : 0));
    return CUndoManager::createStep(this, kUndoFXBypass, data, total, "FX bypass changed");
}

void CUndoHandler::applyFXBypass(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t bus = 0, slot = 0;
    uint8_t oldState = 0, newState = 0;
    in.get(&bus);
    in.get(&slot);
    in.get(&oldState);
    in.get(&newState);
    // A payload that is too short gives no host and so changes nothing.
    if (CFXManager* fx = in.ok() ? effectHost() : nullptr)
        fx->setSlotBypass(bus, slot, (redo ? newState : oldState) != 0);
}

// ---- Kind 20: the drum sequencer ----------------------------------------------------------------

std::vector<uint8_t> CUndoHandler::serialiseDrumSequence() const
{
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    if (!sequencer)
        return {};
    // The two settings have to match those of the store in applyDrumSequence, which reads this
    // block back.
    Core::CDataStore store;
    store.set_scramble(true);
    store.set_compress(true);
    sequencer->saveState(&store);
    return serialise(store);
}

DrumSequenceCapture* CUndoHandler::captureDrumSequence()
{
    if (!core_ || !core_->getDrumKitSequencer())
        return nullptr;
    // Handed to the caller, who gives it back to drumSequenceEdited, where it is deleted.
    auto* capture = new DrumSequenceCapture;
    capture->before = serialiseDrumSequence();
    return capture;
}

undo_step_t* CUndoHandler::drumSequenceEdited(DrumSequenceCapture* capture, const char* text)
{
    // Wrapped before the null test, so that no return below can leak the capture.
    const std::unique_ptr<DrumSequenceCapture> owned(capture);
    if (!capture)
        return nullptr;
    const std::vector<uint8_t> after = serialiseDrumSequence();
    // Both sides were serialised with the same settings, so equal sequences are recognised by
    // comparing the bytes and give no step.
    if (after == capture->before)
        return nullptr;
    const auto beforeSize = int32_t(capture->before.size()), afterSize = int32_t(after.size());
    if (!fitsPayload(2 * 4, beforeSize, afterSize))
        return nullptr;
    const int32_t total = 2 * 4 + beforeSize + afterSize;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return nullptr;
    // Two sizes, 8 bytes, then both sequences complete. Undo and redo each load one of them and do
    // not depend on the current sequence.
    PayloadWriter out(data);
    out.put(beforeSize);
    out.put(afterSize);
    out.bytes(capture->before.data(), capture->before.size());
    out.bytes(after.data(), after.size());
    return CUndoManager::createStep(this, kUndoDrumSequence, data, total, text ? text : "Seq. edit");
}

void CUndoHandler::applyDrumSequence(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t beforeSize = 0, afterSize = 0;
    in.get(&beforeSize);
    in.get(&afterSize);
    const uint8_t* before = in.take(beforeSize);
    const uint8_t* after = in.take(afterSize);
    CDrumKitSequencer* sequencer = in.ok() && core_ ? core_->getDrumKitSequencer() : nullptr;
    if (!sequencer)
        return;
    Core::CDataStore store;
    store.set_scramble(true);
    store.set_compress(true);
    store.load_from_memory(redo ? after : before, uint32_t(redo ? afterSize : beforeSize));
    {
        // Sequence edits and preset loads never interleave. The sequencer swaps its events in
        // under its own locks and tells the editor itself.
        Core::Threads::ScopedLock holder(&core_->getPresetHolder()->lock);
        sequencer->loadState(&store, -1, 0);
    }
    // Sent once the preset holder's lock is released, so a listener may take that lock itself.
    tell(Notify::PresetChanged);
}

// ---- Kinds 23 and 24: the shaper's split and model ----------------------------------------------

namespace {

// Bounds the index before it is used on the preset holder's array of model names.
constexpr int32_t kNumShapers = 4;

}  // namespace

void CUndoHandler::beginShaperSplitChange(int32_t index)
{
    CShaperModule* shaper = core_ ? core_->getShaperModule(index) : nullptr;
    shaperSplit_.index = index;
    // Reduced to 0 or 1, as the payload has one byte for it. A missing shaper is noted as 0, and
    // endShaperSplitChange then makes no step unless there is one.
    shaperSplit_.oldState = shaper && shaper->getSplitState() != 0 ? 1 : 0;
}

undo_step_t* CUndoHandler::endShaperSplitChange(int32_t index)
{
    CShaperModule* shaper = core_ ? core_->getShaperModule(index) : nullptr;
    if (index != shaperSplit_.index || !shaper)
        return nullptr;
    shaperSplit_.newState = shaper->getSplitState() != 0 ? 1 : 0;
    // Four bytes of index and one for each state. put writes the size of its argument, so both
    // states have to remain single bytes for this total to hold.
    constexpr int32_t total = 4 + 2;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return nullptr;
    PayloadWriter out(data);
    out.put(index);
    out.put(shaperSplit_.oldState);
    out.put(shaperSplit_.newState);
    return CUndoManager::createStep(this, kUndoShaperSplit, data, total, "Shaper split changed");
}

void CUndoHandler::applyShaperSplit(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t index = 0;
    uint8_t oldState = 0, newState = 0;
    in.get(&index);
    in.get(&oldState);
    in.get(&newState);
    CShaperModule* shaper = in.ok() && core_ ? core_->getShaperModule(index) : nullptr;
    if (!shaper)
        return;
    {
        // The split resets the voices' blocks that the audio thread is running.
        Core::Threads::ScopedLock processing(core_->getProcessingLock());
        shaper->setSplitState((redo ? newState : oldState) != 0);
    }
    // Sent outside the block above, after the processing lock is released, so the render does not
    // wait for the listeners.
    tell(Notify::ShaperSplitOrModeChanged);
}

void CUndoHandler::beginShaperModelChange(int32_t index)
{
    shaperModel_.index = index;
    // Cleared before the index is tested, so a bad index does not leave the name of an earlier
    // change behind.
    std::memset(shaperModel_.oldName, 0, sizeof(shaperModel_.oldName));
    if (core_ && index >= 0 && index < kNumShapers) {
        PayloadWriter out(reinterpret_cast<uint8_t*>(shaperModel_.oldName));
        out.text(core_->getPresetHolder()->shaperModelNames[index], kShaperModelField);
    }
}

undo_step_t* CUndoHandler::endShaperModelChange(int32_t index)
{
    if (index != shaperModel_.index || !core_ || index < 0 || index >= kNumShapers)
        return nullptr;
    // Cut to the field by the same rule as the old name, so that the comparison below sees what
    // the step would store. Names that differ only beyond the cut give no step.
    PayloadWriter name(reinterpret_cast<uint8_t*>(shaperModel_.newName));
    name.text(core_->getPresetHolder()->shaperModelNames[index], kShaperModelField);
    if (std::strcmp(shaperModel_.oldName, shaperModel_.newName) == 0)
        return nullptr;
    constexpr int32_t total = 4 + 2 * kShaperModelField;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return nullptr;
    PayloadWriter out(data);
    out.put(index);
    out.bytes(shaperModel_.oldName, kShaperModelField);
    out.bytes(shaperModel_.newName, kShaperModelField);
    return CUndoManager::createStep(this, kUndoShaperModel, data, total, "Shaper Model changed");
}

void CUndoHandler::applyShaperModel(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t index = 0;
    in.get(&index);
    const std::string oldName = in.text(kShaperModelField);
    const std::string newName = in.text(kShaperModelField);
    // The index is tested here as well as in the recording methods, because it comes from the
    // payload and is used on the preset holder's array.
    CShaperModule* shaper = in.ok() && core_ && index >= 0 && index < kNumShapers ? core_->getShaperModule(index)
                                                                                  : nullptr;
    if (!shaper)
        return;
    const std::string& name = redo ? newName : oldName;
    // The name is kept in two places: the preset holder gets it for display and saving, the shaper
    // for the curve it plays. Both have to change together.
    core_->getPresetHolder()->setShaperCurveName(index, name.c_str());
    shaper->setCurveById(name.c_str());
    tell(Notify::ShaperSplitOrModeChanged);
}

// ---- Kind 25: an oscillator's chorder -----------------------------------------------------------

void CUndoHandler::readChorderValues(int32_t index, float* values) const
{
    // The chorder's parameters lie next to each other from kFirstChorderParameter on. Their
    // normalised values are kept; a parameter that does not exist is recorded as 0.
    for (int32_t i = 0; i < kChorderValues; ++i) {
        Ostra::IPluginParameter* parameter =
            core_->getModuleParameter(kOscillatorParameterKind, index, kFirstChorderParameter + i);
        values[i] = parameter ? float(parameter->getNormalized()) : 0.0f;
    }
}

void CUndoHandler::beginChorderChange(int32_t index)
{
    // Stored before the range test: an end call with the same bad index matches it but is turned
    // away by the same test there.
    chorder_.index = index;
    if (!core_ || index < 0 || index >= 8)
        return;
    PayloadWriter name(reinterpret_cast<uint8_t*>(chorder_.oldName));
    name.text(core_->getPresetHolder()->chorderPresetName[index].c_str(), kPresetNameField);
    readChorderValues(index, chorder_.oldValues);
}

undo_step_t* CUndoHandler::endChorderChange(int32_t index, const char* text)
{
    if (index != chorder_.index || !core_ || index < 0 || index >= 8)
        return nullptr;
    PayloadWriter name(reinterpret_cast<uint8_t*>(chorder_.newName));
    name.text(core_->getPresetHolder()->chorderPresetName[index].c_str(), kPresetNameField);
    readChorderValues(index, chorder_.newValues);
    // The index, two names, then two rows of kChorderValues floats of 4 bytes each. Both names
    // stand before both rows, so applyChorder reads them in that order.
    constexpr int32_t total = 4 + 2 * kPresetNameField + 2 * kChorderValues * 4;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return nullptr;
    PayloadWriter out(data);
    out.put(index);
    out.bytes(chorder_.oldName, kPresetNameField);
    out.bytes(chorder_.newName, kPresetNameField);
    out.bytes(chorder_.oldValues, sizeof(chorder_.oldValues));
    out.bytes(chorder_.newValues, sizeof(chorder_.newValues));
    return CUndoManager::createStep(this, kUndoChorder, data, total, text ? text : "");
}

void CUndoHandler::applyChorder(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t index = 0;
    in.get(&index);
    const std::string oldName = in.text(kPresetNameField);
    const std::string newName = in.text(kPresetNameField);
    // Zeroed and read in full before anything is applied, so a short payload changes no parameter
    // at all.
    float values[2][kChorderValues] = {};
    for (auto& half : values)
        for (float& value : half)
            in.get(&value);
    if (!in.ok() || !core_ || index < 0 || index >= 8)
        return;
    // Row 0 holds the values from before the change and row 1 those from after it.
    const float* chosen = values[redo ? 1 : 0];
    for (int32_t i = 0; i < kChorderValues; ++i) {
        Ostra::IPluginParameter* parameter =
            core_->getModuleParameter(kOscillatorParameterKind, index, kFirstChorderParameter + i);
        // Normalised values; one that is none (NaN) is not set.
        if (parameter && std::isfinite(chosen[i]))
            parameter->setNormalized(std::clamp(double(chosen[i]), 0.0, 1.0), 4);
    }
    // The name is restored after the values, so the preset holder shows the chorder preset they
    // belong to when the message goes out.
    core_->getPresetHolder()->chorderPresetName[index] = redo ? newName : oldName;
    tell(Notify::CHORDChanged);
}
