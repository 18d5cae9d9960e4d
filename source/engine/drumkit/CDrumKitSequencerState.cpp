// The drum sequencer's "sequencer" section: written into presets, host states and undo
// snapshots, and read back from them and from ".qvsq" sequence files.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "CORE/Lock.h"
#include "framework/IPluginParameter.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentResolver.h"
#include "source/files/IContentFile.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/drumkit/DrumSequencerParameterTable.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/StoredValue.h"

namespace {

constexpr int32_t kSectionVersion = 100;
// Module kind under which loadSection looks up the parameter that takes the stored shuffle.
constexpr int32_t kKindGlobal = 14;
// Event folders read at most: a stored count is outside input, and every event is one list swap.
constexpr int32_t kMaxStoredEvents = 16384;

// The bit pattern goes out low word first, so the stored bytes do not depend on the host's byte
// order: 1.0 (0x3FF0000000000000) becomes 00 00 00 00 00 00 F0 3F. The key lands in the store's
// current folder, so set_folder must come first.
void putStoredDouble(Core::CDataStore* store, const char* key, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    uint8_t bytes[8];
    Core::write_le32(bytes, static_cast<uint32_t>(bits));
    Core::write_le32(bytes + 4, static_cast<uint32_t>(bits >> 32));
    store->set_data_in(store->get_folder(), key, bytes, 8);
}

// A number that is not finite counts as missing.
bool getStoredDouble(Core::CDataStore* store, const char* key, double* value)
{
    const Core::CDataStore::Entry* entry = store->find_entry_in(store->get_folder(), key, 8);
    if (!entry)
        return false;
    // Each word is widened before the shift; shifting a 32-bit value by 32 would be undefined.
    const uint64_t bits = uint64_t(Core::read_le32(entry->data())) | uint64_t(Core::read_le32(entry->data() + 4)) << 32;
    double x;
    std::memcpy(&x, &bits, 8);
    // *value stays untouched on both failures, so what the caller put there serves as the default.
    if (!std::isfinite(x))
        return false;
    *value = x;
    return true;
}

bool getFiniteFloat(Core::CDataStore* store, const char* key, float* value)
{
    // Read into a local first, so that a NaN or infinity never reaches *value.
    float x = 0.0f;
    if (!getStoredFloat(store, key, &x) || !std::isfinite(x))
        return false;
    *value = x;
    return true;
}

// The by-value parameter doubles as the result: it is overwritten only when a finite number is
// found.
float storedFloatOr(Core::CDataStore* store, const char* key, float fallback)
{
    getFiniteFloat(store, key, &fallback);
    return fallback;
}

int32_t storedIntOr(Core::CDataStore* store, const char* key, int32_t fallback)
{
    getStoredInt(store, key, &fallback);
    return fallback;
}

// The section is present when its folder holds any entry.
bool enterSection(Core::CDataStore* store)
{
    // The folder stays selected on return; loadSection reads its two counts from it before
    // choosing another.
    store->set_folder("sequencer");
    return store->folder_entry_count() > 0;
}

}  // namespace

// ---- Saving -------------------------------------------------------------------------------------

void CDrumKitSequencer::saveState(Core::CDataStore* store)
{
    if (!store)
        return;
    const int32_t n = int32_t(events_.size());
    store->set_folder("sequencer");
    putStoredInt(store, "version", kSectionVersion);
    putStoredInt(store, "num_params", kNumParams);
    putStoredInt(store, "num_events", n);

    store->set_folder("sequencer/midi map");
    uint8_t map[8];
    // Low key in bytes 0 to 3, high key in 4 to 7: a range of 48 to 59 is stored as 30 00 00 00 3B
    // 00 00 00. The casts carry a negative key through unchanged, as loadSection casts back.
    Core::write_le32(map, static_cast<uint32_t>(keyLow_));
    Core::write_le32(map + 4, static_cast<uint32_t>(keyHigh_));
    store->set_data_in(store->get_folder(), "map", map, 8);
    putStoredInt(store, "sync_mode", syncMode_.load());

    for (int32_t i = 0; i < n; ++i) {
        const DrumSeqEvent& e = *events_[size_t(i)];
        // Folders are numbered without gaps from event0, which lets the load walk them by
        // num_events alone.
        store->set_folder("sequencer/event%i", i);
        putStoredDouble(store, "ppq", e.position);
        putStoredInt(store, "slot", e.slot);
        putStoredFloat(store, "velo", e.velocity);
        putStoredFloat(store, "pan", e.pan);
        putStoredFloat(store, "pitch", e.pitch);
        putStoredFloat(store, "gate", e.gate);
        putStoredInt(store, "flam", e.flam);
        // Both alternative positions are saved beside the current one, since the load hands them
        // back to addEvent; without them it can only repeat ppq.
        putStoredDouble(store, "ppq_triplet", e.positionTriplet);
        putStoredDouble(store, "ppq_normal", e.positionNormal);
    }

    store->set_folder("sequencer/parameters");
    // The same values are stored twice, as one block here and through the parameter table on the
    // next line.
    putStoredFloats(store, "quick_load", values_, kNumParams);
    saveModuleParameters(store, values_, drumSequencerParameterTable(), kNumParams, 0, 0, 1);
    // Shuffle has no row in the parameter table, so it gets its own key; loadSection reads it from
    // this same folder.
    putStoredFloat(store, "shuffle", shuffle_);
}

// ---- Loading ------------------------------------------------------------------------------------

void CDrumKitSequencer::loadState(Core::CDataStore* store, int32_t /*index*/, int32_t /*flags*/)
{
    if (!store)
        return;
    setLoading(true);
    // A store without the section leaves the present pattern alone. The loading mark has to be
    // cleared here, because otherwise loadSection does it.
    if (!enterSection(store)) {
        setLoading(false);
        return;
    }
    loadSection(store, true, false);
}

// Resolves and parses the file, then shares loadSection with loadState, but leaves the key range
// and sync mode as they are. Each failure returns before loadSection empties the list, so the
// present pattern survives it.
Core::CResult CDrumKitSequencer::loadSequenceFile(const char* reference, int32_t options)
{
    if (!reference || !ContentResolver::get().isContentReference(reference))
        return Core::CResult(1, 0, "not a content reference: %s", reference ? reference : "");
    std::unique_ptr<IContentFile> file(ContentResolver::get().resolveContentReference(reference));
    if (!file)
        return Core::CResult(1, 0, "cannot find the sequence %s", reference);
    uint32_t size = 0;
    void* bytes = file->readData(&size);
    if (!bytes)
        return Core::CResult(1, 0, "cannot read the sequence %s", reference);

    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    store.load_from_memory(bytes, size);
    IContentFile::freeData(bytes);

    setLoading(true);
    // Also catches bytes from which the store got no "sequencer" entries.
    if (!enterSection(&store)) {
        setLoading(false);
        return Core::CResult(1, 0, "no drum sequence in %s", reference);
    }
    loadSection(&store, false, (options & kKeepVelocity) != 0);
    return Core::CResult::ok_result;
}

// Entered with the loading mark set and the store's current folder "sequencer".
void CDrumKitSequencer::loadSection(Core::CDataStore* store, bool readMidiMap, bool keepVelocity)
{
    Core::Threads::Lock* lock = owner_ ? owner_->getProcessingLock() : nullptr;
    // Declared outside the locked block so that the old events are released after the lock is
    // dropped; the audio thread waits for the swap, not for the frees.
    std::vector<std::shared_ptr<DrumSeqEvent>> previous;
    {
        Core::Threads::ScopedLock guard(lock);
        previous.swap(events_);
    }

    // A missing count reads as 0 and gives an empty pattern, since the old events are already out.
    const int32_t storedEvents = storedIntOr(store, "num_events", 0);
    const int32_t storedParams = storedIntOr(store, "num_params", 0);

    if (readMidiMap) {
        store->set_folder("sequencer/midi map");
        // Without a stored map the range is the full span of MIDI keys, 0 to 127.
        int32_t low = 0;
        int32_t high = 127;
        if (const Core::CDataStore::Entry* map = store->find_entry_in(store->get_folder(), "map", 8)) {
            low = static_cast<int32_t>(Core::read_le32(map->data()));
            high = static_cast<int32_t>(Core::read_le32(map->data() + 4));
        }
        // Read before the lock is taken, like the map, so that the lock covers just the setters.
        const int32_t sync = storedIntOr(store, "sync_mode", kSyncGlobal);
        // The audio thread reads the key range and sync mode when a key arrives.
        Core::Threads::ScopedLock guard(lock);
        if (owner_) {
            owner_->setDrumKitKeyLow(low);
            owner_->setDrumKitKeyHigh(high);
        } else {
            setKeyLow(low);
            setKeyHigh(high);
        }
        setSyncMode(sync);
    }

    // A count of 20000 is cut to 16384; a negative one makes the loop run zero times.
    const int32_t n = std::min(storedEvents, kMaxStoredEvents);
    for (int32_t i = 0; i < n; ++i) {
        store->set_folder("sequencer/event%i", i);
        double ppq = 0.0;
        getStoredDouble(store, "ppq", &ppq);
        const int32_t slot = storedIntOr(store, "slot", 0);
        // A slot outside the kit has nothing to play and cannot be edited: it is left out.
        if (slot < 0 || slot >= kNumSlots)
            continue;
        // Data with ppq alone, say 1.5, gives 1.5 for all three positions.
        double triplet = ppq;
        double normal = ppq;
        getStoredDouble(store, "ppq_triplet", &triplet);
        getStoredDouble(store, "ppq_normal", &normal);
        // The braces fill the fields by position: normal goes before triplet, the reverse of the
        // order of the reads above.
        const StoredEventFields fields{normal, triplet, storedFloatOr(store, "gate", 0.0f),
                                       storedFloatOr(store, "pan", 0.0f), storedFloatOr(store, "pitch", 0.0f),
                                       storedIntOr(store, "flam", 0)};
        addEvent(ppq, slot, storedFloatOr(store, "velo", 0.0f), &fields);
    }

    store->set_folder("sequencer/parameters");
    // Taken before loadModuleParameters overwrites values_. With keepVelocity, a present 0.8
    // outlasts a stored 0.5 and is what applyParameter(kVelocity) applies below.
    const float velocity = values_[kVelocity];
    loadModuleParameters(values_, store, storedParams, drumSequencerParameterTable(), kNumParams, 0, 0, 1, nullptr,
                         nullptr);
    if (keepVelocity)
        values_[kVelocity] = velocity;

    {
        // An undo step or a sequence file loads while the audio thread plays: the clock's
        // settings change between two blocks.
        Core::Threads::ScopedLock guard(lock);
        applyParameter(kEnabled);
        applyParameter(kLength);
        applySpeed();  // while still loading: the events keep their stored positions
        applyParameter(kVelocity);
    }
    setLoading(false);

    // A locked shuffle keeps its present value; otherwise a missing or non-finite one loads as 0.
    if (!(owner_ && owner_->isShuffleLocked())) {
        const float shuffle = storedFloatOr(store, "shuffle", 0.0f);
        // The owner's global parameter takes the value when there is one; setShuffle is the direct
        // way for a sequencer without it.
        Ostra::IPluginParameter* global = owner_ ? owner_->getModuleParameter(kKindGlobal, 0, 0) : nullptr;
        if (global)
            global->setNormalized(shuffle, 1);
        else
            setShuffle(shuffle);
    }
    // Sent last, after the locks taken above are released and the new pattern, settings and
    // shuffle are in place.
    if (owner_)
        owner_->notify(Notify::DrumSequenceChanged);
}
