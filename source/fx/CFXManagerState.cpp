// The stored form of the effect buses and slots, and putting effects into slots.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CORE/CDataStore.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/fx/CFXBusModule.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/FXBusViews.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"
#include "source/fx/IFXHostListener.h"
#include "source/presets/FormatStatic.h"

namespace {

constexpr float kMinGainDb = -12.0f;
constexpr float kMaxGainDb = 12.0f;

void putInt(Core::CDataStore* store, const char* key, int32_t value)
{
    store->set_data_in(store->get_folder(), key, &value, sizeof(value));
}

void putFloat(Core::CDataStore* store, const char* key, float value)
{
    store->set_data_in(store->get_folder(), key, &value, sizeof(value));
}

// A 4-byte key counts only with exactly 4 bytes; otherwise the value stays.
template <typename T>
bool readFour(Core::CDataStore* store, const char* key, T* value)
{
    static_assert(sizeof(T) == 4, "a stored value of four bytes");
    Core::CDataStore::Entry* entry = store->find_entry_in(store->get_folder(), key, 4);
    if (!entry)
        return false;
    std::memcpy(value, entry->data(), 4);
    return true;
}

}  // namespace

// ---- Effect table look-ups ----------------------------------------------------------------------

int32_t CFXManager::findEffectIdByText(const std::string& text) const
{
    for (const EffectTableRow& row : effectTable_)
        if (text == row.idString)
            return row.id;
    return kEffectNone;
}

const char* CFXManager::getEffectIdTextById(int32_t id) const
{
    for (const EffectTableRow& row : effectTable_)
        if (row.id == id)
            return row.idString;
    return "";
}

// ---- Writing ----------------------------------------------------------------------------------

void CFXManager::saveBusState(int32_t bus, Core::CDataStore* store)
{
    if (!isBus(bus) || !store)
        return;
    const FXBusRecord& record = buses_[bus];
    putInt(store, "currenteditor", record.currentEditorSlot);
    putInt(store, "masterbypass", record.bypass ? 1 : 0);
    putInt(store, "sendmode", record.sendMode ? 1 : 0);
    putInt(store, "route", record.route);
    for (int32_t s = 0; s < kNumSlots; ++s)
        writeSlotSnapshot(bus, s, store);
}

void CFXManager::writeSlotSnapshot(int32_t bus, int32_t slot, Core::CDataStore* store)
{
    if (!validSlot(bus, slot) || !store)
        return;
    const FXSlotRecord& record = buses_[bus].slots[slot];
    CInsertFX* effect = record.effect;
    if (!effect)
        return;
    putInt(store, formatStatic("FX_SLOT_%i_FX_ID", slot), record.effectId);
    store->set_text(formatStatic("FX_SLOT_%i_FX_ID_STRING", slot), getEffectIdTextById(record.effectId));
    putInt(store, formatStatic("FX_SLOT_%i_BYPASS", slot), record.bypass ? 1 : 0);
    putFloat(store, formatStatic("FX_SLOT_%i_GAIN_DB", slot), slotGainToDb(record.gain));
    const char* name = effect->getPresetName();
    store->set_data(formatStatic("FX_SLOT_%i_PRESETNAME", slot), name, uint32_t(std::strlen(name)));
    void* chunk = nullptr;
    int32_t size = 0;
    effect->getChunk(&chunk, &size);
    if (chunk && size > 0)
        store->set_data(formatStatic("FX_SLOT_%i_STATE", slot), chunk, uint32_t(size));
}

void CFXManager::writePresetTree(Core::CDataStore* store)
{
    if (!store)
        return;
    for (int32_t bus = 0; bus < kNumBuses; ++bus) {
        store->set_folder("FX_BUS_SETTINGS_%i", bus);
        saveBusState(bus, store);
    }
}

// ---- Reading ----------------------------------------------------------------------------------

void CFXManager::readPresetTree(Core::CDataStore* store)
{
    if (!store)
        return;
    Merra::CViewContainer* views[kNumBuses];
    for (int32_t bus = 0; bus < kNumBuses; ++bus) {
        views[bus] = buses_[bus].listView;
        // The reader may run on the host's thread: the shown editors leave their views under
        // the frame's lock. The new effects' editors join no view until the GUI shows them.
        FXBusViews::Lock frameLock(views[bus]);
        setListView(bus, nullptr);
    }
    for (int32_t bus = 0; bus < kNumBuses; ++bus) {
        store->set_folder("FX_BUS_SETTINGS_%i", bus);
        loadBusState(bus, store, true);
    }
    for (int32_t bus = 0; bus < kNumBuses; ++bus)
        setListView(bus, views[bus]);
}

void CFXManager::loadBusState(int32_t bus, Core::CDataStore* store, bool fullLoad)
{
    if (!isBus(bus) || !store)
        return;
    FXBusRecord& record = buses_[bus];
    if (bus == 5) {
        {
            Core::Threads::ScopedLock guard(lock_);
            record.route = kMainOutput;
        }
        updateBusOrder();
        return;
    }
    int32_t editor = record.currentEditorSlot;
    if (readFour(store, "currenteditor", &editor)) {
        // A slot number outside the bus names no editor.
        if (editor < -1 || editor >= kNumSlots)
            editor = -1;
        record.currentEditorSlot = editor;
    }
    int32_t bypass = 0;
    int32_t sendMode = 0;
    readFour(store, "masterbypass", &bypass);
    readFour(store, "sendmode", &sendMode);
    {
        // Straight into the record, without the bypass change's buffer reset; a bus pass reads
        // the flags.
        Core::Threads::ScopedLock guard(lock_);
        if (fullLoad)
            record.bypass = bypass != 0;
        record.sendMode = sendMode != 0;
    }
    if (fullLoad) {
        int32_t route = bus == 0 ? kMainOutput : 0;
        readFour(store, "route", &route);
        setBusRoute(bus, route);
    }
    recordUndo_ = false;
    for (int32_t s = 0; s < kNumSlots; ++s) {
        {
            // An empty slot changes no delay: the bus's delays are worked out once after its slots.
            Core::Threads::ScopedLock guard(lock_);
            if (takeEffectOut(bus, s) && !closing_)
                updateBusDelays(bus);
        }
        readSlotEffect(bus, s, store);
    }
    updateBusDelays(bus);
    if (editor < 0) {
        // The slots' own assignments showed their editors in an open view; a bus stored
        // without an editor shows none.
        FXBusViews::Lock frameLock(record.listView);
        for (FXSlotRecord& entry : record.slots) {
            entry.editorVisible = false;
            if (IFXEditor* shown = entry.effect ? entry.effect->getEditor() : nullptr)
                shown->detachFromContainer();
        }
        FXBusViews::changed(record.listView);
    }
    selectEditorSlotWithView(bus, editor, record.listView);
    updateBusOrder();
}

void CFXManager::loadSlotState(int32_t bus, int32_t slot, Core::CDataStore* store)
{
    if (!validSlot(bus, slot) || !store)
        return;
    // A load is no edit of the user's: it records nothing.
    recordUndo_ = false;
    removeEffect(bus, slot);
    readSlotEffect(bus, slot, store);
}

void CFXManager::readSlotEffect(int32_t bus, int32_t slot, Core::CDataStore* store)
{
    int32_t id = kEffectNone;
    readFour(store, formatStatic("FX_SLOT_%i_FX_ID", slot), &id);
    std::string text;
    store->get_string(formatStatic("FX_SLOT_%i_FX_ID_STRING", slot), &text);
    // The id text is the stable key; the number only stands in when no text was stored.
    if (!text.empty())
        id = findEffectIdByText(text);
    if (id == kEffectNone) {
        buses_[bus].slots[slot].effectId = kEffectNone;
        return;
    }
    StoredSlot stored;
    void* chunk = nullptr;
    uint32_t chunkSize = 0;
    store->get_data(formatStatic("FX_SLOT_%i_STATE", slot), &chunk, &chunkSize);
    stored.chunk = chunk;
    stored.chunkSize = chunk ? chunkSize : 0;
    stored.hasSettings = true;
    float db = 0.0f;
    if (!readFour(store, formatStatic("FX_SLOT_%i_GAIN_DB", slot), &db) || !std::isfinite(db))
        db = 0.0f;
    db = db <= kMinGainDb ? kMinGainDb : db > kMaxGainDb ? kMaxGainDb : db;
    stored.gain = (db + 12.0f) / 24.0f;
    int32_t bypass = 0;
    readFour(store, formatStatic("FX_SLOT_%i_BYPASS", slot), &bypass);
    stored.bypass = bypass != 0;
    std::string name;
    store->get_string(formatStatic("FX_SLOT_%i_PRESETNAME", slot), &name);
    stored.presetName = name.c_str();
    placeEffect(bus, slot, id, &stored);
}

// ---- Putting effects into slots ---------------------------------------------------------------

void CFXManager::assignEffect(int32_t bus, int32_t slot, int32_t effectId)
{
    Core::Threads::ScopedLock load(loadLock());
    if (!validSlot(bus, slot))
        return;
    if (recordUndo_)
        recordSlotUndo(bus, slot, effectId);
    recordUndo_ = false;
    placeEffect(bus, slot, effectId, nullptr);
}

void CFXManager::recordSlotUndo(int32_t bus, int32_t slot, int32_t effectId)
{
    IFXHostListener* listener = FXEditorRegistry::getHostListener();
    if (!listener)
        return;
    Core::CDataStore store;
    store.set_scramble(false);
    store.set_compress(true);
    void* snapshot = nullptr;
    uint32_t size = 0;
    if (buses_[bus].slots[slot].effect) {
        writeSlotSnapshot(bus, slot, &store);
        store.save_to_memory(&snapshot, &size);
    }
    listener->fxAssigned(this, bus, slot, effectId, snapshot, int32_t(size));
}

void CFXManager::placeEffect(int32_t bus, int32_t slot, int32_t effectId, const StoredSlot* stored)
{
    FXBusRecord& record = buses_[bus];
    FXSlotRecord& entry = record.slots[slot];
    if (effectId == kEffectEqualizerAlias)
        effectId = 19;
    // Made and holding its default preset before any bus pass can see it.
    CInsertFX* effect = effectId == kEffectNone ? nullptr : createEffect(uint32_t(effectId));
    if (effect)
        effect->setBypass(false);
    {
        Core::Threads::ScopedLock guard(lock_);
        removeEffect(bus, slot);
        if (!effect) {
            // Nothing made (none asked for, or an id this build has no effect for): empty.
            entry.effectId = kEffectNone;
            return;
        }
        std::snprintf(entry.presetName, sizeof(entry.presetName), "%s", getEffectNameById(effectId));
        entry.effectId = effectId;
        entry.effect = effect;
        refreshOccupiedSlots(bus);
        // The ramp starts from the gain field's number itself.
        entry.currentGain = entry.gain;
        effect->setBusIndex(bus);
        effect->refreshView();
        effect->setSlotIndex(slot);
        effect->refreshView();
        if (stored) {
            if (stored->chunk && stored->chunkSize > 0)
                effect->setChunk(stored->chunk, int32_t(stored->chunkSize));
            if (stored->hasSettings) {
                entry.gain = stored->gain;
                // Only the slot's byte: the effect stays on, so its latency still counts
                // until the next bypass change.
                entry.bypass = stored->bypass;
                effect->setPresetName(stored->presetName);
            }
        }
    }
    if (bus == kSendRack) {
        CFXSendBusModule* send = record.sendModules[slot].get();
        send->setName("SFX%i: %s", slot + 1, effect->getName());
        if (keeper_)
            keeper_->setModuleActive(send, true);
        effect->setSendMode(true);
    }
    if (modHandler_)
        registerSlotTargets(bus, slot, effect);
    {
        // The render already runs the effect, and some effects feed their editor from it.
        Core::Threads::ScopedLock guard(lock_);
        effect->createEditor();
    }
    IFXEditor* editor = effect->getEditor();
    if (editor && bus == kSendRack)
        editor->setSendMode(true);
    if (editor && stored && stored->hasSettings) {
        // The editor came after the stored state: it learns of the chunk and the name now.
        if (stored->chunk && stored->chunkSize > 0)
            editor->presetChanged();
        editor->showPresetName(effect->getPresetName());
    }
    if (record.listView)
        selectEditorSlotWithView(bus, slot, record.listView);
    // The delays it sets are what the next bus pass runs with.
    Core::Threads::ScopedLock guard(lock_);
    updateBusLatency(bus);
    updateLatencyCompensation();
}

void CFXManager::selectEditorSlotWithView(int32_t bus, int32_t slot, Merra::CViewContainer* view)
{
    if (!isBus(bus))
        return;
    FXBusRecord& record = buses_[bus];
    FXBusViews::Lock frameLock(view);
    if (slot < 0 || slot >= kNumSlots) {
        record.currentEditorSlot = -1;
        return;
    }
    clearEditorView(record, slot, view);
    CInsertFX* effect = record.slots[slot].effect;
    if (!effect) {
        FXBusViews::changed(view);
        return;
    }
    record.slots[slot].editorVisible = true;
    effect->attachEditorContext(view);
    FXBusViews::editorShown(view);
    record.currentEditorSlot = slot;
    FXBusViews::changed(view);
}
