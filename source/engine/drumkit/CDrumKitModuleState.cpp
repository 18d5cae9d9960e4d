// The drum kit's section of the preset tree and its kit files.

#include "source/engine/drumkit/CDrumKitModule.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentResolver.h"
#include "source/files/IContentFile.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/NPointEnvelopeBlock.h"
#include "source/presets/StoredValue.h"

// Channel data is stored as the float32 frames as they lie in memory.
static_assert(std::endian::native == std::endian::little, "stored channel data is little-endian");

namespace {

constexpr int32_t kKit = 0;  // the only kit index in folder names
constexpr int32_t kOwnerKindDrumSlot = 4;
constexpr int32_t kSectionVersion = 100;
constexpr int32_t kFirstSendRouteId = 100;
constexpr int32_t kLastSendRouteId = 119;
// Written by saveState as the marker that route tables are present. restoreRoutes tests just for
// the key and never reads the value, because each table's record count follows from its byte size.
constexpr const char* kMaxRouteItems = "drumkit/max_route_items";

// A key built in place and returned by value, so no heap is needed. snprintf cuts a longer key at
// the buffer's end and still terminates it. A temporary's text stays valid until the end of the
// full expression, which is why it can be passed straight into a store call.
struct Name {
    char text[Core::CDataStore::kMaxNameLength + 1];
};

Name gainIdKey(int32_t route)
{
    Name n;
    std::snprintf(n.text, sizeof n.text, "Route %i Gain ID", route);
    return n;
}

// Each slot's own copy of its send-route ids; the shared key above keeps only the last slot's.
Name slotGainIdKey(int32_t slot, int32_t route)
{
    Name n;
    std::snprintf(n.text, sizeof n.text, "drumkit/slot %i/Route %i Gain ID", slot, route);
    return n;
}

Name routeKey(int32_t slot)
{
    Name n;
    std::snprintf(n.text, sizeof n.text, "drumkit/slot %i/route", slot);
    return n;
}

// Succeeds for ids 100 to 119; a missing key, 99 or 120 all give false and leave *id untouched.
// restoreRoutes relies on the false result to move on to the next source of an id.
bool storedSendRouteId(Core::CDataStore* store, const char* key, int32_t* id)
{
    int32_t value = 0;
    if (!getStoredInt(store, key, &value) || value < kFirstSendRouteId || value > kLastSendRouteId)
        return false;
    *id = value;
    return true;
}

// Fills 16 bytes: kind at 0, index at 4, flag at 8, level at 12. The gain id and the target
// pointer are not part of the record: the id has its own keys, and the pointer is fetched again
// from the dispatcher on load.
void writeRouteRecord(uint8_t* out, const route_t& route)
{
    Core::write_le32(out, static_cast<uint32_t>(route.kind));
    Core::write_le32(out + 4, static_cast<uint32_t>(route.index));
    // The flag byte with its padding, or a gain stage's gain, as the record holds it.
    std::memcpy(out + 8, &route.flag, 4);
    uint32_t level;
    std::memcpy(&level, &route.level, 4);
    Core::write_le32(out + 12, level);
}

// Mirror of writeRouteRecord; the two offsets lists must change together, along with
// kStoredRouteSize. The target and gain id of the route are left as they were, and restoreRoutes
// fills them in for gain stages.
void readRouteRecord(const uint8_t* in, route_t* route)
{
    route->kind = static_cast<int32_t>(Core::read_le32(in));
    route->index = static_cast<int32_t>(Core::read_le32(in + 4));
    std::memcpy(&route->flag, in + 8, 4);
    const uint32_t level = Core::read_le32(in + 12);
    std::memcpy(&route->level, &level, 4);
}

// A rate the player can keep as an integer; anything else reads as unknown.
float usableSampleRate(float rate)
{
    // The limit of 1.0e9 lies below the int32 maximum of 2147483647, so a later conversion cannot
    // overflow. 44100 passes unchanged; NaN, infinity, -1 and 2.0e9 all become 0.
    return std::isfinite(rate) && rate >= 0.0f && rate < 1.0e9f ? rate : 0.0f;
}

// A kit file's store, read outside the processing lock; the file object goes with it. Data
// that cannot be read leaves the store empty: a kit without sections.
void readKitStore(std::unique_ptr<IContentFile> file, Core::CDataStore* kit)
{
    // Both modes have to be set before load_from_memory, since they tell the store how to read the
    // bytes.
    kit->set_compress(true);
    kit->set_scramble(true);
    uint32_t size = 0;
    void* data = file->readData(&size);
    kit->load_from_memory(data, data ? size : 0);
    IContentFile::freeData(data);
}

}  // namespace

// Moves the store's current folder to the kit section and leaves it there. The text is cleared
// first, so a null store gives "" and not the caller's old value.
void readDrumKitPresetFileId(Core::CDataStore* store, std::string* id)
{
    if (!id)
        return;
    id->clear();
    if (!store)
        return;
    store->set_folder("drumkit%i", kKit);
    *id = getStoredText(store, "preset_file_id");
}

// Bit n set means slot n is locked. Without a core or a preset holder the result is 0, so all
// slots count as open.
int32_t CDrumKitModule::lockMask() const
{
    const CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    return presets ? presets->drumSlotLockMask : 0;
}

void CDrumKitModule::emptyUnlockedSlots()
{
    Core::Threads::ScopedLock hold(core_ ? core_->getProcessingLock() : nullptr);
    // Voices read the slots' sample buffers, so they are stopped before emptySlot can free any of
    // them. The lock is held across both steps so that no new voice starts in between.
    stopAllVoices();
    const int32_t locked = lockMask();
    for (int32_t slot = 0; slot < kNumSlots; ++slot)
        if (!(locked & (1 << slot)))
            emptySlot(slot);
}

// ---- Saving ---------------------------------------------------------------------------------

void CDrumKitModule::saveState(Core::CDataStore* store)
{
    if (!store)
        return;
    // The lock mask doubles as the data mask: a locked slot may differ from the kit file that
    // loadState reopens, so its frames travel in the preset. Open slots are written without
    // frames.
    saveSlots(store, lockMask());
    saveUserSamples(store);

    // saveSlots leaves slot 11's envelope folder current and saveUserSamples puts that same folder
    // back. Without this line the keys below and the route tables would land there instead of in
    // the kit section.
    store->set_folder("drumkit%i", kKit);
    putStoredInt(store, "lock_state", lockMask());
    int32_t filled = 0;
    for (int32_t slot = 0; slot < kNumSlots; ++slot) {
        // Refreshes the cached flag from the player's own length before the mask is built. With
        // samples in slots 0 and 3 the stored mask is 1 + 8 = 9.
        hasSample_[slot] = getSlotSampleLength(slot) != 0;
        if (hasSample_[slot])
            filled |= 1 << slot;
    }
    putStoredInt(store, "has_sample", filled);
    putStoredInt(store, kMaxRouteItems, kNumStoredRoutes);
    saveRoutes(store);
}

void CDrumKitModule::saveKitFile(Core::CDataStore* store)
{
    if (!store)
        return;
    // (1 << 12) - 1 is 4095, one bit for each of the twelve slots, so lock state plays no part in
    // what a kit file contains.
    saveSlots(store, (1 << kNumSlots) - 1);
}

void CDrumKitModule::saveSlots(Core::CDataStore* store, int32_t sampleDataMask)
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    store->set_folder("drumkit%i", kKit);
    putStoredInt(store, "version", kSectionVersion);
    putStoredInt(store, "num_slot", kNumSlots);
    putStoredInt(store, "num_param_per_slot", kNumSlotParams);
    putStoredString(store, "preset_file_id", presets ? presets->getDrumKitName() : "");

    const param_descriptor_t* table = descriptorTable();
    for (int32_t slot = 0; slot < kNumSlots; ++slot) {
        const DrumKitSlot& record = slots_[slot];
        store->set_folder("drumkit%i/slot%i", kKit, slot);
        // Stored as raw bytes with their size and without a terminating zero; an empty location
        // gives an entry of size 0.
        store->set_data("sample", record.location.data(), static_cast<uint32_t>(record.location.size()));
        if (sampleDataMask & (1 << slot))
            writeSlotSampleData(store, slot);
        putStoredInt(store, "voice_mode", getSlotVoiceMode(slot));

        // The preset holder's values come first, then the host array set by setParamValues, then
        // the table defaults in normalised form. The host array is flat: slot 2, parameter 3 is
        // entry 23.
        float values[kNumSlotParams];
        for (int32_t p = 0; p < kNumSlotParams; ++p)
            values[p] = presets ? presets->drumKitParams[slot][p]
                        : paramValues_ ? paramValues_[slot * kNumSlotParams + p]
                                       : table[p].toNormalized(table[p].defaultValue);
        store->set_folder("drumkit%i/slot%i/parameters", kKit, slot);
        putStoredFloats(store, "quick_load", values, kNumSlotParams);
        saveModuleParameters(store, values, table, kNumSlotParams, slot, 0, kParamNamingNotes);

        store->set_folder("drumkit%i/slot%i/envelope", kKit, slot);
        saveNPointEnvelope(getSlotEnvelope(slot), store, false);
    }
}

// Writes into whatever folder is current, so the caller selects it first: a slot folder or a user
// sample folder. A slot with nothing to store writes no key at all, and loadSlots takes the
// missing "has_sample_data" as no stored sample.
void CDrumKitModule::writeSlotSampleData(Core::CDataStore* store, int32_t slot)
{
    const DrumKitSlot& record = slots_[slot];
    // Computed in 64 bits because the store takes 32-bit sizes. 1073741823 frames give 4294967292
    // bytes and still fit; one frame more gives 4294967296, and the slot is skipped instead of
    // being written with a wrapped size.
    const uint64_t bytes = static_cast<uint64_t>(std::max(record.length, 0)) * 4u;
    if (!record.left || !record.right || record.length <= 0 || bytes > std::numeric_limits<uint32_t>::max())
        return;
    putStoredInt(store, "has_sample_data", 1);
    putStoredInt(store, "sample_length", record.length);
    putStoredFloat(store, "sample_rate", record.sampleRate);
    store->set_data("channel_left", record.left, static_cast<uint32_t>(bytes));
    store->set_data("channel_right", record.right, static_cast<uint32_t>(bytes));
}

void CDrumKitModule::saveUserSamples(Core::CDataStore* store)
{
    const std::string remembered = store->get_folder();
    for (int32_t slot = 0; slot < kNumSlots; ++slot) {
        if (!slots_[slot].userSample)
            continue;
        store->set_folder("drumkit/user_sample %i", slot);
        putStoredString(store, "location", slots_[slot].location);
        writeSlotSampleData(store, slot);
    }
    // The folder name is passed as an argument, not as the format, so a percent sign in it is not
    // interpreted.
    store->set_folder("%s", remembered.c_str());
}

// Writes to the current folder, which saveState has set to the kit section. Each slot gives one
// block of 100 x 16 = 1600 bytes, plus separate id keys for its gain stages.
void CDrumKitModule::saveRoutes(Core::CDataStore* store)
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    if (!presets)
        return;
    for (int32_t slot = 0; slot < kNumSlots; ++slot) {
        const route_t* table = presets->drumRouteTable[slot];
        uint8_t buffer[kNumStoredRoutes * kStoredRouteSize] = {};
        for (int32_t k = 0; k < kNumStoredRoutes; ++k) {
            writeRouteRecord(buffer + k * kStoredRouteSize, table[k]);
            if (table[k].kind != kRouteGain)
                continue;
            const auto id = static_cast<uint32_t>(static_cast<uint64_t>(table[k].gainId));
            uint8_t word[4];
            Core::write_le32(word, id);
            // One shared key per route index: a later slot's id takes the earlier one's place.
            const Name shared = gainIdKey(k);
            // If slot 0 has id 101 and slot 5 has id 104 at route 3, "Route 3 Gain ID" ends up as
            // 104, while the keys with the slot number keep both.
            if (!store->update_data(shared.text, word, 4))
                store->set_data(shared.text, word, 4);
            store->set_data(slotGainIdKey(slot, k).text, word, 4);
        }
        store->set_data(routeKey(slot).text, buffer, sizeof buffer);
    }
}

// ---- Loading --------------------------------------------------------------------------------

void CDrumKitModule::loadState(Core::CDataStore* store, int32_t /*index*/, int32_t /*flags*/)
{
    // The order matters throughout: unlock, empty, kit samples, preset sections, user samples,
    // filled mask, routes, and the lock mask last. A mask restored earlier would make loadSlots
    // skip the locked slots, and their stored data would never be read.
    if (!store)
        return;
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    // Every slot is open while the kit is rebuilt; the preset's own mask returns at the end.
    if (presets)
        presets->setDrumKitState(0);
    store->set_folder("drumkit%i", kKit);
    int32_t locked = 0;
    getStoredInt(store, "lock_state", &locked);
    const std::string kitName = getStoredText(store, "preset_file_id");
    std::unique_ptr<IContentFile> file(
        kitName.empty() ? nullptr : ContentResolver::get().resolveContentReference(kitName.c_str()));

    // Needed even though loadSlots empties the slots again: when no kit file resolves, that call
    // does not happen and the previous preset's samples would stay.
    emptyUnlockedSlots();
    if (file) {
        Core::CDataStore kit(0);
        readKitStore(std::move(file), &kit);
        // Only samples and voice modes come from the kit: the preset's own sections follow.
        loadSlots(&kit, kSkipParameters | kSkipEnvelopes, 0);
    }
    // kKeepSlots preserves the samples just taken from the kit, and the mask lets the preset's own
    // data replace those of its locked slots. Parameters and envelopes are read in this pass, as
    // is a second voice mode that overrides the kit's.
    loadSlots(store, kKeepSlots, locked);
    if (presets)
        presets->setDrumKitName(kitName.c_str());
    loadUserSamples(store);

    store->set_folder("drumkit%i", kKit);
    // -1 has all bits set, so a preset without the key keeps every slot. A stored 9 keeps slots 0
    // and 3 and clears the others, including those the kit file has just filled.
    int32_t filled = -1;
    getStoredInt(store, "has_sample", &filled);
    for (int32_t slot = 0; slot < kNumSlots; ++slot) {
        const bool keep = (filled >> slot) & 1;
        if (!keep)
            clearSlot(slot);
        hasSample_[slot] = keep;
    }

    restoreRoutes(store);
    if (presets)
        presets->setDrumKitState(locked);
    // The player's slot settings are what the voices read while they render.
    Core::Threads::ScopedLock hold(core_ ? core_->getProcessingLock() : nullptr);
    applyAllParameters();
}

void CDrumKitModule::loadKitFile(const char* reference, int32_t flags)
{
    // Resolving happens before any lock is taken, so file access does not hold up the audio
    // thread. A null or empty reference skips the resolver but still empties the open slots below.
    std::unique_ptr<IContentFile> file(reference && *reference
                                           ? ContentResolver::get().resolveContentReference(reference)
                                           : nullptr);
    emptyUnlockedSlots();
    if (!file)
        return;
    Core::CDataStore kit(0);
    readKitStore(std::move(file), &kit);
    loadSlots(&kit, flags, 0);
}

// Reads with the lock held from here to the end. emptyUnlockedSlots and clearSlot take the same
// lock again inside, so it has to be one that a thread can enter repeatedly.
void CDrumKitModule::loadSlots(Core::CDataStore* store, int32_t flags, int32_t mask)
{
    if (!store)
        return;
    Core::Threads::ScopedLock hold(core_ ? core_->getProcessingLock() : nullptr);
    stopAllVoices();
    store->set_folder("drumkit%i", kKit);
    if (!(flags & kKeepSlots))
        emptyUnlockedSlots();

    // A section with entries but no slot count is read as a full kit.
    int32_t slots = kNumSlots;
    int32_t params = kNumSlotParams;
    if (store->folder_entry_count() > 0) {
        getStoredInt(store, "version", &params);
        getStoredInt(store, "num_slot", &slots);
        getStoredInt(store, "num_param_per_slot", &params);
    }
    // Counts above the array sizes are cut down, so a section that claims 16 slots is read as 12.
    // A smaller count leaves the remaining slots untouched by the loop.
    slots = std::min(slots, kNumSlots);
    params = std::min(params, kNumSlotParams);

    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    const int32_t locked = lockMask();
    for (int32_t slot = 0; slot < slots; ++slot) {
        if (locked & (1 << slot))
            continue;
        store->set_folder("drumkit%i/slot%i", kKit, slot);
        if (store->has_key("has_sample_data")) {
            const bool fromMask = (mask >> slot) & 1;
            // Without kKeepSlots any stored data is taken. With it, a mask of 5 admits slots 0 and
            // 2, and data stored for other slots is ignored in favour of the sample already there.
            const bool takes = !(flags & kKeepSlots) || fromMask;
            int32_t stored = 0;
            if (takes && getStoredInt(store, "has_sample_data", &stored) && stored == 1) {
                readSlotSampleData(store, slot);
                hasSample_[slot] = true;
                // Set after the read, because setSlotSample replaces the whole record. A locked
                // slot's sample differs from the kit's, so it is marked to be stored with its data
                // at the next save.
                slots_[slot].userSample = fromMask && (flags & kKeepSlots);
            }
        }
        // The mode is set even when the key is missing, so a slot never carries over the mode of
        // the kit before it.
        int32_t voiceMode = 1;
        getStoredInt(store, "voice_mode", &voiceMode);
        setSlotVoiceMode(slot, voiceMode);

        if (!(flags & kSkipParameters) && presets) {
            store->set_folder("drumkit%i/slot%i/parameters", kKit, slot);
            loadModuleParameters(presets->drumKitParams[slot], store, params, descriptorTable(), kNumSlotParams, slot,
                                 0, kParamNamingNotes, nullptr, nullptr);
        }
        if (!(flags & kSkipEnvelopes)) {
            store->set_folder("drumkit%i/slot%i/envelope", kKit, slot);
            libFX::SampleSlotEnvelope* envelope = getSlotEnvelope(slot);
            loadNPointEnvelope(envelope, store, false);
            // An envelope without points, as after a missing section, is replaced by the player's
            // default shape. The slot's voices are then reset so that they start from the new
            // envelope.
            if (envelope->numPoints == 0)
                resetSlotEnvelope(slot);
            resetSlotVoices(slot);
        }
    }
    if (!(flags & kSkipParameters))
        applyAllParameters();
}

// Works on the current folder, like writeSlotSampleData. A sample already in the slot is cleared
// before the stored data is checked, so unusable data leaves such a slot empty.
bool CDrumKitModule::readSlotSampleData(Core::CDataStore* store, int32_t slot)
{
    if (slots_[slot].left && slots_[slot].right)
        clearSlot(slot);
    int32_t length = 0;
    float rate = 0.0f;
    getStoredInt(store, "sample_length", &length);
    getStoredFloat(store, "sample_rate", &rate);
    void* left = nullptr;
    void* right = nullptr;
    uint32_t leftSize = 0;
    uint32_t rightSize = 0;
    store->get_data("channel_left", &left, &leftSize);
    store->get_data("channel_right", &right, &rightSize);
    // The product is formed in 64 bits, so a large stored length cannot wrap into a matching size.
    // 48000 frames require exactly 192000 bytes in each channel; a shorter or longer entry is
    // refused, which keeps the copies below within the stored data.
    const int64_t expected = static_cast<int64_t>(length) * 4;
    if (!left || !right || length <= 0 || leftSize != expected || rightSize != expected)
        return false;

    const size_t frames = static_cast<size_t>(length);
    DrumKitSlot record;
    // The trailing () zeroes the buffers, so ten silent frames follow the copied ones;
    // record.length does not count them. nothrow gives null on failure, and deleting the other
    // pointer is harmless if it is null too.
    record.left = new (std::nothrow) float[frames + 10]();
    record.right = new (std::nothrow) float[frames + 10]();
    if (!record.left || !record.right) {
        delete[] record.left;
        delete[] record.right;
        return false;
    }
    std::memcpy(record.left, left, frames * 4);
    std::memcpy(record.right, right, frames * 4);
    record.length = length;
    record.sampleRate = usableSampleRate(rate);
    // pooled is still false in this record, so the kit takes ownership of both buffers and they
    // must not be freed here. The location is still empty; loadUserSamples fills it in for its
    // slots.
    setSlotSample(slot, record);
    return true;
}

// The "location" key decides whether a slot has a stored user sample. Runs after loadSlots, so a
// user sample takes the place of whatever the kit file put into the slot.
void CDrumKitModule::loadUserSamples(Core::CDataStore* store)
{
    const std::string remembered = store->get_folder();
    for (int32_t slot = 0; slot < kNumSlots; ++slot) {
        store->set_folder("drumkit/user_sample %i", slot);
        if (!store->has_key("location"))
            continue;
        const std::string location = getStoredText(store, "location");
        // A pool entry without frames would lose its release once the slot stops being pooled.
        if (slots_[slot].pooled)
            clearSlot(slot);
        readSlotSampleData(store, slot);
        Core::Threads::ScopedLock hold(core_ ? core_->getProcessingLock() : nullptr);
        // The record is completed after the read because setSlotSample has replaced it. With
        // userSample set, the next saveState writes this location and data again.
        DrumKitSlot& record = slots_[slot];
        record.location = location;
        record.pooled = false;
        record.userSample = true;
        getSlotEnvelope(slot)->updateAllPoints();
    }
    store->set_folder("%s", remembered.c_str());
}

void CDrumKitModule::restoreRoutes(Core::CDataStore* store)
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    if (!presets)
        return;
    // Older trees hold the route keys in the folder that was current when they were written.
    store->set_folder("drumkit%i/slot11/envelope", kKit);
    if (!store->has_key(kMaxRouteItems)) {
        store->set_folder("drumkit%i", kKit);
        if (!store->has_key(kMaxRouteItems))
            return;
    }
    // core_ needs no check here: presets is non-null, and it can come only from a non-null core_.
    CModuleDispatcher* dispatcher = core_->getDispatcher();
    for (int32_t slot = 0; slot < kNumSlots; ++slot) {
        // Reset first, so that a missing or short entry leaves the remaining routes at their
        // defaults and not at the previous preset's values.
        presets->resetDrumSlotRouteTable(slot);
        route_t* table = presets->drumRouteTable[slot];
        void* data = nullptr;
        uint32_t size = 0;
        store->get_data(routeKey(slot).text, &data, &size);
        if (data && size > 0) {
            // A short entry gives only its whole records.
            const uint32_t records = std::min<uint32_t>(size / kStoredRouteSize, kNumStoredRoutes);
            for (uint32_t k = 0; k < records; ++k)
                readRouteRecord(static_cast<const uint8_t*>(data) + k * kStoredRouteSize, &table[k]);
        }
        for (int32_t k = 0; k < kNumStoredRoutes; ++k) {
            route_t& route = table[k];
            if (route.kind != kRouteGain)
                continue;
            int32_t id = 0;
            // The slot's own key is tried first, then the shared one, which is all that a tree
            // without slot keys offers. A stored id is activated again under its number, so
            // whatever refers to that send by id still matches.
            if (storedSendRouteId(store, slotGainIdKey(slot, k).text, &id) ||
                storedSendRouteId(store, gainIdKey(k).text, &id)) {
                route.gainId = id;
                route.target = dispatcher ? dispatcher->setSendRouteActive(kOwnerKindDrumSlot, slot, id, true) : nullptr;
            } else {
                // With no usable stored id the dispatcher hands out a new one. Without a
                // dispatcher the id stays 0 and the target null.
                int64_t fresh = 0;
                route.target = dispatcher ? dispatcher->allocateSendRoute(kOwnerKindDrumSlot, slot, &fresh) : nullptr;
                route.gainId = fresh;
            }
        }
    }
}
