#include "source/modmatrix/CModHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CORE/CDataStore.h"
#include "source/presets/NPointEnvelopeBlock.h"
#include "source/presets/StoredValue.h"

namespace {

const char kFolder[] = "mod matrix";

struct SlotKey {
    char text[64];
    SlotKey(int32_t slot, const char* field) { std::snprintf(text, sizeof(text), "mmx_slot_%i_%s", slot, field); }
};

// A name without its terminating zero; one zero byte for none.
void putName(Core::CDataStore* store, const char* key, const char* name, size_t field)
{
    const size_t length = name ? strnlen(name, field) : 0;
    if (length == 0)
        store->set_data(key, "", 1);
    else
        store->set_data(key, name, static_cast<uint32_t>(length));
}

// Not-a-number and infinities count as absent.
bool getFiniteFloat(Core::CDataStore* store, const char* key, float* value)
{
    float v;
    if (!getStoredFloat(store, key, &v) || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// A stored name, read within its entry and no further than its record field: the bytes up to
// the first zero, at most field bytes (one more than a record name holds, so a longer stored
// name never matches a shorter record's).
std::string getName(Core::CDataStore* store, const char* key, size_t field)
{
    void* data = nullptr;
    uint32_t size = 0;
    store->get_data(key, &data, &size);
    if (!data)
        return {};
    const auto* bytes = static_cast<const char*>(data);
    const size_t limit = std::min<size_t>(size, field);
    return std::string(bytes, strnlen(bytes, limit));
}

}  // namespace

void CModHandler::writeStoredForm(Core::CDataStore* store)
{
    if (!store)
        return;
    store->set_folder(kFolder);
    putStoredInt(store, "num_slots", slotCount_);
    putStoredInt(store, "master_bypass", getBypass() ? 1 : 0);
    for (int32_t i = 0; i < slotCount_; ++i)
        writeStoredSlot(store, i);
}

void CModHandler::writeStoredSlot(Core::CDataStore* store, int32_t i)
{
    const mod_slot_t& slot = slots_[i];
    putStoredInt(store, SlotKey(i, "state").text, slot.state != 0 ? 1 : 0);
    putStoredInt(store, SlotKey(i, "curve").text, slot.curve);
    putStoredFloat(store, SlotKey(i, "interia").text, slot.inertia);
    putStoredFloat(store, SlotKey(i, "strength").text, slot.strength);
    putStoredInt(store, SlotKey(i, "mode").text, slot.mode);
    putName(store, SlotKey(i, "source").text, slot.source ? slot.source->name : nullptr, mod_source_t::kNameCapacity);
    if (slot.source) {
        putStoredInt(store, SlotKey(i, "source_group_state").text, slot.source->enabled ? 1 : 0);
        putStoredInt(store, SlotKey(i, "gui_sort_index").text, slot.source->guiSortIndex);
    }
    putName(store, SlotKey(i, "target").text, slot.target ? slot.target->name.c_str() : nullptr,
            mod_target_t::kNameCapacity);
    if (slot.shape) {
        store->set_folder("%s/mmx_slot_%i_shape", kFolder, i);
        saveNPointEnvelope(slot.shape, store, false);
        store->set_folder(kFolder);
    }
}

void CModHandler::readStoredForm(Core::CDataStore* store)
{
    if (!store)
        return;
    store->set_folder(kFolder);
    // Compiled once after the last slot instead of after each: no table points into the slots
    // meanwhile.
    freeRouteTable();
    clearAllSlots();
    int32_t stored = 0;
    getStoredInt(store, "num_slots", &stored);
    // Every slot needs a strength target of its own: what lies beyond 256 is not read.
    stored = std::clamp(stored, 0, static_cast<int32_t>(kNumSlots));
    for (int32_t i = 0; i < stored; ++i)
        readStoredSlot(store, i);
    rebuildRouteTable();
    int32_t bypass = 0;
    getStoredInt(store, "master_bypass", &bypass);
    setBypass(bypass != 0);
}

void CModHandler::readStoredSlot(Core::CDataStore* store, int32_t i)
{
    mod_slot_description_t description{};
    int32_t groupState = 1;
    int32_t guiSortIndex = i;
    int32_t mode = 0;
    // Only the two modes exist; anything else is treated as not stored.
    const bool modeStored = getStoredInt(store, SlotKey(i, "mode").text, &mode) && (mode == 0 || mode == 1);
    description.mode = modeStored ? mode : 0;
    getStoredInt(store, SlotKey(i, "state").text, &description.state);
    getStoredInt(store, SlotKey(i, "curve").text, &description.curve);
    // The editor's range; far outside it the smoothing would diverge.
    if (getFiniteFloat(store, SlotKey(i, "interia").text, &description.inertia))
        description.inertia = std::clamp(description.inertia, 0.0f, 1.0f);
    getFiniteFloat(store, SlotKey(i, "strength").text, &description.strength);
    getStoredInt(store, SlotKey(i, "source_group_state").text, &groupState);
    getStoredInt(store, SlotKey(i, "gui_sort_index").text, &guiSortIndex);

    const std::string sourceName = getName(store, SlotKey(i, "source").text, mod_source_t::kNameCapacity);
    if (!sourceName.empty())
        if (mod_source_t* source = findSourceByName(sourceName.c_str())) {
            description.source = source;
            source->enabled = groupState != 0 ? 1 : 0;
            source->guiSortIndex = guiSortIndex;
        }
    const std::string targetName = getName(store, SlotKey(i, "target").text, mod_target_t::kNameCapacity);
    if (!targetName.empty())
        if (mod_target_t* target = findTargetByName(targetName.c_str())) {
            description.target = target;
            if (!modeStored)
                description.mode = target->defaultSlotMode;
        }

    const int32_t n = placeSlotFromRecord(description);
    if (n < 0)
        return;
    CModMatrixShapeEnv* shape = slots_[n].shape;
    store->set_folder("%s/mmx_slot_%i_shape", kFolder, i);
    // A shape that reads has its points updated and its table drawn by the read.
    if (!loadNPointEnvelope(shape, store, false)) {
        shape->resetToLinear();
        shape->updateAllPoints();
    }
    store->set_folder(kFolder);
}
