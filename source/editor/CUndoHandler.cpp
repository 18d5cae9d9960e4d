#include "source/editor/CUndoHandler.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/Lock.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/routing/RouteTable.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/CSinglePresetFile.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

static_assert(CUndoHandler::kRouteTableBytes == kRouteTableUsed * int32_t(sizeof(route_t)),
              "a step keeps the used records of a route table");

// Appends plain values to a payload.
class PayloadWriter {
public:
    explicit PayloadWriter(uint8_t* data) : at_(data) {}
    template <typename T>
    void put(const T& value)
    {
        std::memcpy(at_, &value, sizeof(T));
        at_ += sizeof(T);
    }
    void bytes(const void* data, size_t size)
    {
        if (size)
            std::memcpy(at_, data, size);
        at_ += size;
    }

private:
    uint8_t* at_;
};

// Reads a payload back; every read past the end fails and leaves the reader failed.
class PayloadReader {
public:
    PayloadReader(const uint8_t* data, int32_t size) : at_(data), left_(data && size > 0 ? size_t(size) : 0) {}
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
        if (!ok_ || size < 0 || uint64_t(size) > left_) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t* start = at_;
        at_ += size;
        left_ -= size_t(size);
        return start;
    }
    bool ok() const { return ok_; }

private:
    const uint8_t* at_;
    size_t left_;
    bool ok_ = true;
};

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

CUndoHandler::CUndoHandler(CQuorvel* core, CUndoManager* manager) : core_(core) { undoManager = manager; }

CUndoHandler::~CUndoHandler() { std::free(pendingRouteEdit_); }

CFXManager* CUndoHandler::effectHost() const
{
    CModuleDispatcher* dispatcher = core_ ? core_->getDispatcher() : nullptr;
    return dispatcher ? dispatcher->getFXManager() : nullptr;
}

// ---- Recording --------------------------------------------------------------------------------

void CUndoHandler::fxAssigned(CFXManager* fx, int32_t bus, int32_t slot, int32_t effectId, const void* snapshot,
                              int32_t size)
{
    if (!fx)
        return;
    if (!snapshot || size < 0)
        size = 0;
    const bool rack = CFXManager::isSendRack(bus);
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    const bool withRoutes = rack && presets;
    const int32_t total = int32_t(sizeof(CFXManager*)) + 4 * 4 + 1 + 4 + 1 +
                          (withRoutes ? kRouteTables * kRouteTableBytes : 0) + size;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return;
    PayloadWriter out(data);
    out.put(fx);
    out.put(bus);
    out.put(slot);
    out.put(effectId);
    out.put(fx->getVisibleEditorSlot(bus));
    out.put(uint8_t(size == 0 ? 1 : 0));
    out.put(size);
    out.put(uint8_t(withRoutes ? 1 : 0));
    if (withRoutes)
        for (int32_t t = 0; t < kRouteTables; ++t)
            out.bytes(routeTable(presets, t), kRouteTableBytes);
    out.bytes(snapshot, size_t(size));
    const std::string text = std::string("assign FX ") + fx->getEffectNameById(effectId);
    CUndoManager::createStep(this, kUndoFXAssigned, data, total, text.c_str());
}

void CUndoHandler::fxSlotsSwapped(CFXManager* fx, int32_t bus, int32_t slotA, int32_t slotB, const void* snapshot,
                                  int32_t size, int32_t mode)
{
    if (!fx)
        return;
    if (!snapshot || size < 0)
        size = 0;
    const int32_t total = int32_t(sizeof(CFXManager*)) + 6 * 4 + size;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return;
    PayloadWriter out(data);
    out.put(fx);
    out.put(bus);
    out.put(fx->getVisibleEditorSlot(bus));
    out.put(slotA);
    out.put(slotB);
    out.put(mode);
    out.put(size);
    out.bytes(snapshot, size_t(size));
    CUndoManager::createStep(this, kUndoFXSlotsSwapped, data, total, "swap fx slot");
}

void CUndoHandler::insertFXPresetChanged(int32_t bus, int32_t slot, const char* path, const char* text)
{
    CFXManager* fx = effectHost();
    CInsertFX* effect = fx ? fx->getEffect(bus, slot) : nullptr;
    if (!effect)
        return;
    Core::CDataStore store;
    store.set_scramble(false);
    store.set_compress(true);
    fx->writeSlotSnapshot(bus, slot, &store);
    void* snapshot = nullptr;
    uint32_t snapshotSize = 0;
    store.save_to_memory(&snapshot, &snapshotSize);
    const std::string file = path ? path : "";
    const int32_t size = int32_t(snapshotSize);
    const int32_t pathSize = int32_t(file.size());
    const int32_t total = 4 * 3 + kPresetNameBytes + 4 + pathSize + size;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    if (!data)
        return;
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
    CUndoManager::createStep(this, kUndoInsertFXPreset, data, total, text ? text : "");
}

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
    auto* record = static_cast<KeyZoneUndoRecord*>(CUndoManager::allocBuffer(this, int32_t(sizeof(KeyZoneUndoRecord))));
    if (record)
        readKeyZones(record->before);
    return record;
}

void CUndoHandler::endKeyzoneEdit(KeyZoneUndoRecord* record)
{
    if (!record)
        return;
    readKeyZones(record->after);
    if (std::memcmp(&record->before, &record->after, sizeof(KeyZoneUndoRecord::Half)) == 0) {
        freeKeyzoneRecord(record);
        return;
    }
    CUndoManager::createStep(this, kUndoKeyzoneEdit, record, int32_t(sizeof(KeyZoneUndoRecord)), "Keyzone edit");
}

void CUndoHandler::freeKeyzoneRecord(KeyZoneUndoRecord* record) { std::free(record); }

// ---- Applying ---------------------------------------------------------------------------------

void CUndoHandler::restoreStep(undo_step_t* step, bool redo)
{
    if (!step)
        return;
    switch (step->kind) {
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
    KeyZoneUndoRecord record;
    std::memcpy(&record, data, sizeof(record));
    const KeyZoneUndoRecord::Half& half = redo ? record.after : record.before;
    // Zone values are notes and velocities; a float that is none (NaN) cannot become an int.
    const auto key = [](int32_t value) { return std::clamp(value, 0, 127); };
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
    core_->notify(Notify::PresetChanged);
}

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
    const uint8_t* routes = withRoutes ? in.take(int64_t(kRouteTables) * kRouteTableBytes) : nullptr;
    const uint8_t* snapshot = in.take(snapshotSize);
    // The step names the host of this instance; anything else is a damaged step.
    if (!in.ok() || !fx || fx != effectHost() || !fx->getSlotRecord(bus, slot))
        return;
    if (!redo) {
        if (wasEmpty) {
            fx->assignEffect(bus, slot, -1);
        } else {
            restoreSlotSnapshot(fx, bus, slot, snapshot, snapshotSize);
        }
    } else {
        fx->assignEffect(bus, slot, effectId);
    }
    fx->selectEditorSlotWithView(bus, visible, fx->getListView(bus));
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

void CUndoHandler::applyPresetChange(const uint8_t* data, int32_t size, bool redo)
{
    PayloadReader in(data, size);
    int32_t bus = 0, slot = 0, snapshotSize = 0, pathSize = 0;
    in.get(&bus);
    in.get(&slot);
    in.get(&snapshotSize);
    in.take(kPresetNameBytes);
    in.get(&pathSize);
    const uint8_t* path = in.take(pathSize);
    const uint8_t* snapshot = in.take(snapshotSize);
    CFXManager* fx = effectHost();
    CInsertFX* effect = fx ? fx->getEffect(bus, slot) : nullptr;
    if (!in.ok() || !effect)
        return;
    if (!redo) {
        restoreSlotSnapshot(fx, bus, slot, snapshot, snapshotSize);
        return;
    }
    if (pathSize == 0) {
        effect->loadInitialPreset();
        return;
    }
    const std::string file(reinterpret_cast<const char*>(path), size_t(pathSize));
    CSinglePresetFile preset;
    if (preset.loadIntoEffect(effect, file.c_str()))
        effect->setPresetName(preset.getPresetName());
}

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

void CUndoHandler::presetNameChanged(const char* name)
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    if (!presets || !name)
        return;
    // Compared as the preset will keep it.
    char next[kPresetNameField] = {};
    std::strncpy(next, name, kPresetNameField - 1);
    char old[kPresetNameField] = {};
    std::memcpy(old, presets->presetName, strnlen(presets->presetName, kPresetNameField - 1));
    if (std::strcmp(old, next) == 0)
        return;
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, 2 * kPresetNameField));
    if (!data)
        return;
    std::memcpy(data, old, kPresetNameField);
    std::memcpy(data + kPresetNameField, next, kPresetNameField);
    CUndoManager::createStep(this, kUndoPresetName, data, 2 * kPresetNameField, "preset name changed");
}

void CUndoHandler::applyPresetName(const uint8_t* data, int32_t size, bool redo)
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    if (!presets || !data || size < 2 * kPresetNameField)
        return;
    char name[kPresetNameField] = {};
    std::memcpy(name, data + (redo ? kPresetNameField : 0), kPresetNameField - 1);
    presets->setPresetName(name);
    core_->notify(Notify::PresetChanged);
}


// ---- Envelope points ----------------------------------------------------------------------------

namespace {

std::vector<uint8_t> envelopeSnapshot(libFX::CNPointEnvelope* envelope)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(CUndoHandler::kEnvelopeSnapshotHeader) +
                  size_t(std::max(envelope->numPoints, 0)) * CUndoHandler::kEnvelopePointBytes);
    const auto put = [&bytes](const auto& value) {
        const auto* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof(value));
    };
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
    if (ownerKind == 10)
        return "Edit Mod.Envelope points";
    if (ownerKind == 18)
        return "Edit Granular Envelope points";
    return "Edit Pitch-Envelope points";
}

}  // namespace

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

EnvelopePointsCapture* CUndoHandler::captureEnvelopePoints(int32_t ownerKind, int32_t index,
                                                           libFX::CNPointEnvelope* envelope)
{
    // A step may only ever write into the envelope its kind and index name.
    if (!envelope || envelope != findEnvelope(ownerKind, index))
        return nullptr;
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
    const std::unique_ptr<EnvelopePointsCapture> owned(capture);
    const std::vector<uint8_t> after = envelopeSnapshot(capture->envelope);
    if (after == capture->before)
        return nullptr;
    const auto beforeSize = int32_t(capture->before.size()), afterSize = int32_t(after.size());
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
    if (!in.ok() || !envelope || envelope != findEnvelope(ownerKind, index))
        return;
    PayloadReader snapshot(redo ? after : before, redo ? afterSize : beforeSize);
    float startLevel = 0.0f;
    int32_t count = 0;
    snapshot.get(&startLevel);
    snapshot.get(&count);
    const int32_t snapshotSize = redo ? afterSize : beforeSize;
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
            libFX::NPoint point;
            snapshot.get(&point.index);
            snapshot.get(&point.timeMs);
            snapshot.get(&point.level);
            snapshot.get(&point.curve);
            snapshot.get(&point.flag);
            envelope->insertPoint(-1, point);
        }
    }
    core_->notify(Notify::PresetChanged);
}

// ---- Envelope sources and curve values ---------------------------------------------------------

int32_t CUndoHandler::currentAssignment(int32_t kind, int32_t index, int32_t fallback) const
{
    if (kind == kSourceAmplifier)
        return core_->getAmpEnvelopeAssignment(index);
    if (kind == kSourceFilter)
        return core_->getFilterEnvelopeAssignment(index);
    return fallback;
}

void CUndoHandler::beginExternalSourceChange(int32_t kind, int32_t index)
{
    externalSource_.kind = kind;
    externalSource_.index = index;
    externalSource_.oldValue = currentAssignment(kind, index, externalSource_.oldValue);
}

void CUndoHandler::endExternalSourceChange(int32_t kind, int32_t index)
{
    externalSource_.newValue = currentAssignment(kind, index, externalSource_.newValue);
    if (kind != externalSource_.kind || index != externalSource_.index)
        return;
    constexpr int32_t total = 4 * int32_t(sizeof(int32_t));
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    PayloadWriter out(data);
    out.put(externalSource_.oldValue);
    out.put(externalSource_.newValue);
    out.put(externalSource_.kind);
    out.put(externalSource_.index);
    CUndoManager::createStep(this, kUndoExternalSource, data, total, "External source changed");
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
    const int32_t value = redo ? newValue : oldValue;
    if (kind == kSourceAmplifier) {
        core_->setAmpEnvelopeAssignment(index, value);
        core_->notify(Notify::AmpExternalChanged);
    } else {
        core_->setFilterEnvelopeAssignment(index, value);
        core_->notify(Notify::FilterExternalChanged);
    }
}

bool CUndoHandler::isCurveCell(const float* value) const
{
    if (!value)
        return false;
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

void CUndoHandler::beginVelocityCurveChange(float* value)
{
    velocityCurve_.value = value;
    if (value)
        velocityCurve_.oldValue = *value;
}

void CUndoHandler::endVelocityCurveChange(float* value)
{
    if (!value)
        return;
    velocityCurve_.newValue = *value;
    // A NaN on either side compares unequal: a change.
    const bool same = velocityCurve_.newValue == velocityCurve_.oldValue;
    if (value != velocityCurve_.value || same)
        return;
    constexpr int32_t total = int32_t(sizeof(float*) + 2 * sizeof(float));
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, total));
    PayloadWriter out(data);
    out.put(velocityCurve_.value);
    out.put(velocityCurve_.oldValue);
    out.put(velocityCurve_.newValue);
    CUndoManager::createStep(this, kUndoVelocityCurve, data, total, "Velocity curve changed");
}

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

route_t* CUndoHandler::routeTableOf(int32_t kind, int32_t index) const
{
    if (!core_ || (kind != 3 && kind != 4))
        return nullptr;
    return core_->getRouteTable(kind, index);
}

void CUndoHandler::beginRouteEdit(int32_t kind, int32_t index)
{
    std::free(pendingRouteEdit_);
    pendingRouteEdit_ = static_cast<RouteUndoRecord*>(CUndoManager::allocBuffer(this, int32_t(sizeof(RouteUndoRecord))));
    if (!pendingRouteEdit_)
        return;
    pendingRouteEdit_->index = index;
    pendingRouteEdit_->kind = kind;
    if (const route_t* table = routeTableOf(kind, index))
        std::memcpy(pendingRouteEdit_->before, table, kRouteTableBytes);
}

void CUndoHandler::routeEdited()
{
    RouteUndoRecord* record = pendingRouteEdit_;
    pendingRouteEdit_ = nullptr;
    if (!record)
        return;
    if (const route_t* table = routeTableOf(record->kind, record->index))
        std::memcpy(record->after, table, kRouteTableBytes);
    if (std::memcmp(record->before, record->after, kRouteTableBytes) == 0) {
        std::free(record);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%s%d route edit", record->kind == 3 ? "OSC" : "DK Slot", record->index + 1);
    CUndoManager::createStep(this, kUndoRouteEdit, record, int32_t(sizeof(RouteUndoRecord)), text);
}

void CUndoHandler::applyRouteEdit(const uint8_t* data, int32_t size, bool redo)
{
    if (!data || size < int32_t(sizeof(RouteUndoRecord)))
        return;
    int32_t index = 0, kind = 0;
    std::memcpy(&index, data + offsetof(RouteUndoRecord, index), sizeof(index));
    std::memcpy(&kind, data + offsetof(RouteUndoRecord, kind), sizeof(kind));
    route_t* table = routeTableOf(kind, index);
    if (!table)
        return;
    const size_t half = redo ? offsetof(RouteUndoRecord, after) : offsetof(RouteUndoRecord, before);
    std::memcpy(static_cast<void*>(table), data + half, kRouteTableBytes);
    core_->notify(Notify::OscRouteChanged);
    core_->notify(Notify::PresetChanged);
    core_->rebuildRouting();
}
