// The oscillator's part of the state tree (presets, undo steps, the host's state chunk and
// copies between oscillators): its folders under "osc/OSC<index>", the default and the initial
// state. Runs on the thread that loads or saves presets, the engine muted by the caller; the
// operations called here take the dispatcher's, the pool's and the processor's locks.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentResolver.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/modmatrix/ModRelaxed.h"
#include "source/files/CMultiSample.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CustomSamplePcm.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/NPointEnvelopeBlock.h"
#include "source/presets/StoredValue.h"

namespace {

constexpr int32_t kOwnerKindOscillator = 3;
constexpr int32_t kNumPresetOscillators = 8;
constexpr int32_t kRouteWords = 16;
// The ids a gain route may claim again on load, both ends included; an id outside them gets no
// target.
constexpr int32_t kFirstSendSlot = 100;
constexpr int32_t kLastSendSlot = 119;
constexpr int32_t kSpectrumFloats = 2048;
// The load kind passed on for stack layers; the single table of generator mode 0 is loaded with
// the other one.
constexpr int32_t kSampleLoadKind = 2;
constexpr int32_t kTableLoadKind = -1;
constexpr int32_t kParamSubOscEnabled = 70;
constexpr int32_t kParamSubOscVolume = 71;
constexpr int32_t kParamSampleDelay = 76;
constexpr int32_t kParamSampleRandomOffset = 77;
constexpr int32_t kDefaultMaxVoices = 32;
constexpr int32_t kDefaultGridSize = 16;
constexpr int32_t kGpsMin = 5;
constexpr int32_t kGpsMax = 100;
constexpr float kDefaultStoredTempo = 120.0f;
constexpr const char kCopyOwner[] = "copy_osc";

// The position in this list is the source kind, and the text is what the state stores. Reordering
// changes what a saved kind means, and renaming an entry makes older states fall back to kind 0.
constexpr const char* kFreeformModes[] = {"off", "freeform", "resample", "wavetable"};
// The order of the stored mapping: low, low fade, high, high fade for the keys, then the same four
// for velocity. The defaults span the whole range of 0..127.
constexpr int32_t kZoneDefaults[8] = {0, 0, 127, 127, 0, 0, 127, 127};

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

bool readInt(Core::CDataStore* store, const char* key, int32_t* value) { return getStoredInt(store, key, value); }

// The fallback is put in place first and stays unless the read replaces it, so callers need no
// check for a missing key.
int32_t readIntOr(Core::CDataStore* store, const char* key, int32_t fallback)
{
    int32_t value = fallback;
    readInt(store, key, &value);
    return value;
}

// A tempo from a state counts only when it is a real one.
bool readTempo(Core::CDataStore* store, const char* key, float* tempo)
{
    // Missing, non-finite, zero and negative tempos are refused and leave the caller's value
    // untouched, which lets loadGranularState try a second source and still end on its default.
    float value = 0.0f;
    if (!getStoredFloat(store, key, &value) || !std::isfinite(value) || value <= 0.0f)
        return false;
    *tempo = value;
    return true;
}

void putRaw(Core::CDataStore* store, const char* key, const std::string& text)
{
    // "file_id" is written without its zero; an empty one is a single zero byte.
    if (text.empty()) {
        // Text is stored without a terminator, so the reader has to bound it by the entry's size,
        // as loadWavetableFolder does.
        const uint8_t zero = 0;
        store->set_data(key, &zero, 1);
    } else {
        store->set_data(key, text.data(), static_cast<uint32_t>(text.size()));
    }
}

void putFloatBlock(Core::CDataStore* store, const char* key, const float* values, int32_t count)
{
    // The block is reserved inside the store and filled in place, four bytes per float: the 2048
    // spectrum values take 8192 bytes. If the reservation fails, nothing is written.
    auto* bytes = static_cast<uint8_t*>(store->reserve_data(key, static_cast<uint32_t>(4 * count)));
    if (!bytes)
        return;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], 4);
        // Writing the bits in little-endian order makes the block independent of the host's byte
        // order.
        Core::write_le32(bytes + 4 * i, bits);
    }
}

// The preset holder that keeps the oscillator's names, files and granular settings: the core's
// for the oscillators the preset models, null for the others.
CQuorvelPreset* modelHolderOf(CQuorvel* core, int32_t own)
{
    CQuorvelPreset* holder = core ? core->getPresetHolder() : nullptr;
    // Both halves matter: the holder's arrays are indexed with this oscillator's number, so an
    // index outside 0..7 must not get a holder.
    return holder && own >= 0 && own < kNumPresetOscillators ? holder : nullptr;
}

}  // namespace

// ---- Save --------------------------------------------------------------------------------------

void COscillator::saveState(Core::CDataStore* store)
{
    // Each set_folder below selects where the writes after it land, so a value must stay under its
    // own folder call. loadState looks for the same keys in the same folders.
    if (!store)
        return;
    const int32_t own = getIndex();
    CQuorvel* core = getPluginCore();
    CQuorvelPreset* const holder = modelHolderOf(core, own);
    const bool modelled = holder != nullptr;

    store->set_folder("osc/OSC%i", own);
    putStoredString(store, "chorder_preset", modelled ? holder->chorderPresetName[own] : std::string());
    // An oscillator outside the preset model has no custom label, so its module name is stored
    // instead; its other names are stored empty.
    putStoredString(store, "custom_label", modelled ? holder->oscName[own] : std::string(getName()));
    putStoredInt(store, "fm_phase_lock", playerMode ? 1 : 0);
    putStoredInt(store, "noise_phase_lock", perVoiceNoise ? 1 : 0);

    store->set_folder("osc/OSC%i/midi mapping", own);
    int32_t zone[8];
    std::copy(std::begin(kZoneDefaults), std::end(kZoneDefaults), zone);
    // Without a core the defaults are saved, so the entry is present with full ranges either way.
    if (core) {
        zone[0] = core->getKeyZoneLow(own);
        zone[1] = core->getKeyZoneFadeLow(own);
        zone[2] = core->getKeyZoneHigh(own);
        zone[3] = core->getKeyZoneFadeHigh(own);
        zone[4] = core->getVelocityZoneLow(own);
        zone[5] = core->getVelocityZoneFadeLow(own);
        zone[6] = core->getVelocityZoneHigh(own);
        zone[7] = core->getVelocityZoneFadeHigh(own);
    }
    uint8_t mapping[32];
    // Eight 32-bit words fill the 32 bytes exactly; loadState asks for the entry with that same
    // size.
    for (int32_t i = 0; i < 8; ++i)
        Core::write_le32(mapping + 4 * i, static_cast<uint32_t>(zone[i]));
    store->set_data("mapping", mapping, sizeof mapping);
    putStoredInt(store, "max_voices", dispatcher ? dispatcher->getMaxVoices(own) : kDefaultMaxVoices);
    putStoredInt(store, "mono_flag", dispatcher ? dispatcher->getMonoFlag(own) : 0);

    store->set_folder("osc/OSC%i/Parameters", own);
    // Marks a state whose sub-oscillator volume stands on its own. loadParameterValues sets that
    // volume to 0 when the mark is missing and the sub-oscillator is off.
    putStoredInt(store, "new_sub", 1);
    // The render writes the value cells (host automation between blocks): one relaxed read each,
    // into a copy both records are written from.
    float values[kNumParameters] = {};
    if (paramValues)
        loadRelaxed(paramValues, values, kNumParameters);
    // The block has its full size even without parameter values, in which case it holds zeros.
    uint8_t quick[4 * kNumParameters] = {};
    for (int32_t j = 0; paramValues && j < kNumParameters; ++j) {
        uint32_t bits;
        std::memcpy(&bits, &values[j], 4);
        Core::write_le32(quick + 4 * j, bits);
    }
    store->set_data("quick_load", quick, sizeof quick);
    if (paramValues)
        saveModuleParameters(store, values, OscillatorParameterTable, kNumParameters, own, kNumPresetOscillators,
                             0);

    store->set_folder("osc/OSC%i/Route", own);
    if (route_t* routes = core ? core->getRouteTable(kOwnerKindOscillator, own) : nullptr) {
        char key[48];
        // The table is written up to its end marker, and the position becomes part of the key, as
        // in "Route 0". On load, positions without an entry are zeroed.
        for (int32_t k = 0; k < kRouteTableUsed && routes[k].kind != kRouteEnd; ++k) {
            uint8_t words[kRouteWords];
            std::memcpy(words, &routes[k], kRouteWords);
            std::snprintf(key, sizeof key, "Route %i", k);
            store->set_data(key, words, kRouteWords);
            // The gain id is also stored on its own, because loadState uses that key to claim the
            // same send slot again.
            if (routes[k].kind == kRouteGain) {
                std::snprintf(key, sizeof key, "Route %i Gain ID", k);
                putStoredInt(store, key, static_cast<int32_t>(routes[k].gainId));
            }
        }
    }

    store->set_folder("osc/OSC%i/wavetable", own);
    // loadState reads this folder only when this value is 0; a missing one reads as -1 and leaves
    // the stack empty.
    putStoredInt(store, "osc_type", 0);
    putRaw(store, "file_id", modelled ? holder->oscFileName[own][0] : std::string());
    // The mode is written for modes 1 and 2 alone. On load a missing key reads as 0, the table
    // generator.
    if (generatorMode == 1 || generatorMode == 2) {
        putStoredInt(store, "generator_mode_sample", generatorMode);
        for (int32_t slot = 0; slot < kStackSlots; ++slot) {
            if (slot > 0) {
                char key[24];
                // The first slot uses the plain "file_id" above and the others count from 2: slot
                // 1 is "file_id2" and slot 3 is "file_id4".
                std::snprintf(key, sizeof key, "file_id%i", slot + 1);
                putStoredString(store, key, modelled ? holder->oscFileName[own][slot] : std::string());
            }
            // The audio itself goes into the state only for a custom sample that is still in its
            // slot; other layers are stored by name.
            if (modelled && holder->hasCustomSample(own, slot) && stackSlots[slot])
                saveCustomSamplePcm(slot, store, stackSlots[slot]);
        }
    }
    putStoredInt(store, "spectral_size", kSpectrumFloats);
    float spectrum[kSpectrumFloats] = {};
    manipulator.readSpectrum(spectrum);
    putFloatBlock(store, "spectral_data", spectrum, kSpectrumFloats);
    putStoredInt(store, "spectral_mode", manipulatorMode);

    // This moves the store to the granular folders, so the freeform part has to select its own
    // folder again afterwards.
    saveGranularState(store);

    store->set_folder("osc/OSC%i/freeform", own);
    // A kind outside the list is saved as "off", which also keeps the array access below in range.
    const int32_t kind = sourceKind >= 0 && sourceKind < 4 ? sourceKind : 0;
    putStoredString(store, "freeform_mode", kFreeformModes[kind]);
    if (kind != 0) {
        putStoredInt(store, "normalize", tableProcessor->normalize ? 1 : 0);
        putStoredInt(store, "reverse", tableProcessor->reverse ? 1 : 0);
        putStoredInt(store, "spectral_view", tableProcessor->spectralView ? 1 : 0);
    }
    if (kind == 1)
        tableProcessor->writeFreeformData(*store);
    if (kind == 2)
        tableProcessor->writeResamplerData(*store);
    // Kinds 2 and 3 both carry the volume envelope, while the resampler data belong to kind 2 and
    // the freeform data to kind 1.
    if (kind == 2 || kind == 3)
        tableProcessor->writeVolumeEnvelope(*store);

    store->set_folder("osc/OSC%i/freeform/wt_envelope", own);
    envSequencer->writeState(store);
    putStoredFloat(store, "wt_env_velocurve", velocityCurve);
}

void COscillator::saveGranularState(Core::CDataStore* store)
{
    if (!store)
        return;
    const int32_t own = getIndex();
    CQuorvelPreset* const holder = modelHolderOf(getPluginCore(), own);
    const bool modelled = holder != nullptr;

    store->set_folder("osc/OSC%i/granular", own);
    putStoredInt(store, "granular_loop", getGranularLoop());
    putStoredInt(store, "granular_cut", getGranularCut() ? 1 : 0);
    putStoredInt(store, "granular_gridsize", modelled ? holder->granularGridSize[own] : kDefaultGridSize);
    putStoredInt(store, "granular_gps_min", kGpsMin);
    putStoredInt(store, "granular_gps_max", kGpsMax);
    putStoredInt(store, "envelope_speed_mode", getEnvelopeSpeedMode() ? 1 : 0);
    putStoredString(store, "envelope_prestname", modelled ? holder->granularEnvelopePresetName[own] : std::string());
    putStoredInt(store, "granular_root_note", granularRootNote);
    putStoredFloat(store, "granular_velocity_curve", granularEnvelopeVelocityCurve);
    // The envelope's times belong to the tempo at the moment of saving. loadGranularState needs it
    // to rescale a synced envelope when the tempo differs.
    putStoredFloat(store, "stored_tempo", getTempo());

    store->set_folder("osc/OSC%i/granular/envelope", own);
    saveNPointEnvelope(&granularEnvelope->envelope, store, true);
}

// ---- Load --------------------------------------------------------------------------------------

void COscillator::releaseStackSlots()
{
    // With a dispatcher, the slots are released through it by oscillator and slot number; without
    // one, they are just emptied here.
    for (int32_t slot = 0; slot < kStackSlots; ++slot) {
        if (dispatcher)
            dispatcher->releaseSample(getIndex(), slot);
        else
            setStackSample(slot, nullptr);
    }
}

// The index names the folders to read, while the results go to this oscillator: index 0 on
// oscillator 3 reads "osc/OSC0" and sets the zones and routes of oscillator 3. A negative index
// reads the oscillator's own folders.
void COscillator::loadState(Core::CDataStore* store, int32_t index, int32_t /*flags*/)
{
    if (!store)
        return;
    const int32_t own = getIndex();
    const int32_t from = index < 0 ? own : index;
    CQuorvel* core = getPluginCore();
    CQuorvelPreset* const holder = modelHolderOf(core, own);
    const bool modelled = holder != nullptr;

    // 1-2: nothing of the previous state survives.
    resetVoiceStates();
    // The old samples go before any new content is read, since the loads further down fill the
    // same slots.
    releaseStackSlots();
    tableProcessor->releaseTables();
    // These two values stand when the state lacks the keys; the reads below replace them only on
    // success.
    playerMode = 1;
    perVoiceNoise = 0;
    manipulator.resetSpectra();
    if (modelled)
        holder->setOscFlag(0, own, -1);

    // 3
    store->set_folder("osc/OSC%i", from);
    if (modelled) {
        holder->chorderPresetName[own] = getStoredText(store, "chorder_preset");
        // The key is tested, not the text, so a label saved as empty stays empty and a missing one
        // becomes the module name.
        holder->setOscName(own, store->has_key("custom_label") ? getStoredText(store, "custom_label").c_str() : getName());
    }
    int32_t flag = 0;
    if (readInt(store, "fm_phase_lock", &flag))
        playerMode = flag > 0 ? 1 : 0;
    if (readInt(store, "noise_phase_lock", &flag))
        perVoiceNoise = flag > 0 ? 1 : 0;

    // 4
    store->set_folder("osc/OSC%i/midi mapping", from);
    int32_t zone[8];
    std::copy(std::begin(kZoneDefaults), std::end(kZoneDefaults), zone);
    // Without the entry the defaults remain. Stored words are limited one by one, so 300 becomes
    // 127 and a negative value 0.
    if (const Core::CDataStore::Entry* entry = store->find_entry_in(store->get_folder(), "mapping", 32))
        for (int32_t i = 0; i < 8; ++i)
            zone[i] = std::clamp(static_cast<int32_t>(Core::read_le32(entry->data() + 4 * i)), 0, 127);
    if (core) {
        core->setKeyZoneLow(own, zone[0]);
        core->setKeyZoneFadeLow(own, zone[1]);
        core->setKeyZoneHigh(own, zone[2]);
        core->setKeyZoneFadeHigh(own, zone[3]);
        core->setVelocityZoneLow(own, zone[4]);
        core->setVelocityZoneFadeLow(own, zone[5]);
        core->setVelocityZoneHigh(own, zone[6]);
        core->setVelocityZoneFadeHigh(own, zone[7]);
    }
    const int32_t maxVoices = readIntOr(store, "max_voices", kDefaultMaxVoices);
    const int32_t mono = readIntOr(store, "mono_flag", 0);
    if (dispatcher) {
        dispatcher->setMaxVoices(own, maxVoices);
        dispatcher->setMonoFlag(own, mono);
    }

    // 5
    store->set_folder("osc/OSC%i/Route", from);
    if (route_t* routes = core ? core->getRouteTable(kOwnerKindOscillator, own) : nullptr) {
        // The sends this oscillator held are given back before the loop claims new ones, so a
        // repeated load does not start from the previous claims.
        if (dispatcher)
            dispatcher->resetSendRoutes(kOwnerKindOscillator, own, false);
        char key[48];
        for (int32_t k = 0; k < kRouteTableUsed; ++k) {
            route_t& route = routes[k];
            // Each position is cleared before its entry is looked up, so routes of the previous
            // state do not survive beyond a shorter saved list.
            std::memset(&route, 0, sizeof route);
            std::snprintf(key, sizeof key, "Route %i", k);
            if (const Core::CDataStore::Entry* entry = store->find_entry_in(store->get_folder(), key, kRouteWords))
                std::memcpy(&route, entry->data(), kRouteWords);
            // Gain routes need a live target, which a saved entry cannot supply; the code below
            // looks it up again from the id.
            if (route.kind != kRouteGain)
                continue;
            std::snprintf(key, sizeof key, "Route %i Gain ID", k);
            if (store->has_key(key)) {
                const int32_t id = readIntOr(store, key, 0);
                route.gainId = id;
                const bool inRange = id >= kFirstSendSlot && id <= kLastSendSlot;
                // Id 105 claims its send slot and gets that slot's target. Id 99 lies outside the
                // range, so the route keeps its id but has a null target.
                route.target = dispatcher && inRange
                                   ? dispatcher->setSendRouteActive(kOwnerKindOscillator, own, id, true)
                                   : nullptr;
            } else if (dispatcher) {
                // With no saved id the dispatcher picks the slot and reports it through id, which
                // the route then keeps so that a later save can name it.
                int64_t id = 0;
                route.target = dispatcher->allocateSendRoute(kOwnerKindOscillator, own, &id);
                route.gainId = id;
            }
        }
    }

    // 6
    manipulatorMode = 0;
    // Done outside the condition below, so the slots are empty even when the wavetable folder is
    // not read.
    clearStackSamples();

    // 7
    store->set_folder("osc/OSC%i/wavetable", from);
    if (readIntOr(store, "osc_type", -1) == 0)
        loadWavetableFolder(store, modelled ? holder : nullptr);

    // 8
    loadGranularState(store, from);

    // 9
    store->set_folder("osc/OSC%i/freeform", from);
    // The three switches are set back first, because a state with kind 0 or without the mode key
    // does not reach the reads that set them.
    tableProcessor->setNormalize(false);
    tableProcessor->setReverse(false);
    tableProcessor->setSpectralView(false);
    if (store->has_key("freeform_mode")) {
        const std::string mode = getStoredText(store, "freeform_mode");
        // A text outside the four known ones plays the basic shape.
        int32_t kind = 0;
        for (int32_t i = 0; i < int32_t(std::size(kFreeformModes)); ++i)
            if (mode == kFreeformModes[i])
                kind = i;
        setWaveSourceKind(kind);
        if (kind == 1)
            tableProcessor->readFreeformData(*store);
        if (kind == 2)
            tableProcessor->readResamplerData(*store);
        // Mirrors saveState, which writes these switches only for a kind other than 0.
        if (kind != 0) {
            tableProcessor->setNormalize(readIntOr(store, "normalize", 0) > 0);
            tableProcessor->setReverse(readIntOr(store, "reverse", 0) > 0);
            tableProcessor->setSpectralView(readIntOr(store, "spectral_view", 0) > 0);
        }
    } else {
        // Without the mode key the state has no freeform part: the envelope steps are reset and
        // the basic shape plays.
        envSequencer->resetSteps();
        setWaveSourceKind(0);
    }
    // Runs for both branches, and the freeform folder has to be the current one still.
    tableProcessor->readVolumeEnvelope(*store);

    // 10
    store->set_folder("osc/OSC%i/freeform/wt_envelope", from);
    envSequencer->readState(store, true);
    velocityCurve = 0.0f;
    float curve = 0.0f;
    // A missing or non-finite curve leaves the 0 set just above.
    if (getStoredFloat(store, "wt_env_velocurve", &curve) && std::isfinite(curve))
        velocityCurve = curve;

    // 11-12
    loadParameterValues(store, from);

    // 13-14
    for (int32_t v = 0; v < kNumVoices; ++v) {
        // The voices still hold modulation for these two rows from before the load. It is cleared
        // for each voice before the slot options are applied with the loaded delay.
        for (int32_t p : {kParamSampleDelay, kParamSampleRandomOffset}) {
            paramMods[p].valuesA[v] = 0.0f;
            paramMods[p].valuesB[v] = 0.0f;
        }
        if (hasLayerPlayers() && paramValues)
            applyStackSlotOptions(v, modulatedParamValue(kParamSampleDelay, v));
    }
    // Last on purpose: the tables are refreshed once the source kind, the spectrum and the
    // parameter values of the new state are in place.
    if (voiceMemory)
        refreshAllVoiceTables();
}

void COscillator::loadParameterValues(Core::CDataStore* store, int32_t index)
{
    if (!store || !paramValues)
        return;
    const int32_t from = index < 0 ? getIndex() : index;
    // The stored parameter count lies one level above the oscillators, so it is read before the
    // folder changes. A state without it is taken to hold the current number.
    store->set_folder("osc");
    const int32_t storedCount = readIntOr(store, "num_param_per_osc", kNumParameters);
    store->set_folder("osc/OSC%i/Parameters", from);
    loadModuleParameters(paramValues, store, storedCount, OscillatorParameterTable, kNumParameters, from,
                         kNumPresetOscillators, 0, nullptr, nullptr);
    // States from before the sub-oscillator volume counted on its own.
    if (readIntOr(store, "new_sub", 0) == 0 && paramValues[kParamSubOscEnabled] == 0.0f)
        paramValues[kParamSubOscVolume] = 0.0f;
}

// Reads from the folder the caller has selected and leaves the slots, their names and the
// generator mode set. The holder may be null; embedded samples can then still go through the
// dispatcher, while named files are not loaded.
void COscillator::loadWavetableFolder(Core::CDataStore* store, CQuorvelPreset* holder)
{
    const int32_t own = getIndex();
    if (holder)
        for (int32_t slot = 0; slot < kStackSlots; ++slot)
            holder->clearOscFileName(own, slot);
    std::string fileId;
    {
        void* data = nullptr;
        uint32_t size = 0;
        store->get_data("file_id", &data, &size);
        // The entry may lack a terminator, so the search for one stops at the stored size. A lone
        // zero byte gives an empty name.
        if (data)
            fileId.assign(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), size));
    }

    // A layer's content that does not load keeps its name, so the next save still names it, and
    // is marked missing; a layer that loads is not.
    auto assigned = [&](int32_t slot, const std::string& name, const Core::CResult& result) {
        if (!holder)
            return;
        holder->oscFileName[own][slot] = name;
        // The flag is set for a named layer whose load returned an error. An empty name clears it,
        // since there is nothing to miss.
        holder->setOscFlag(!name.empty() && result.equals(Core::CResult::error_result) ? 1 : 0, own, slot);
    };
    auto loadUser = [&](int32_t slot) {
        sample_zone_t zone{};
        std::string path;
        loadCustomSamplePcm(slot, store, &zone, &path);
        // A mono sample gets a second buffer with a copy of the left channel, because the code
        // after this needs both. If that allocation fails, the next check frees the left one and
        // marks the layer missing.
        if (zone.left && !zone.right) {
            zone.right = allocPaddedFloatBuffer(zone.numFrames + 10);
            if (zone.right)
                std::memcpy(zone.right, zone.left, sizeof(float) * zone.numFrames);
        }
        if (!zone.left || !zone.right) {
            if (zone.left)
                freePaddedBuffer(zone.left, sizeof(float));
            if (zone.right)
                freePaddedBuffer(zone.right, sizeof(float));
            if (holder)
                holder->setOscFlag(1, own, slot);
            return;
        }
        if (holder) {
            // From here on this function no longer frees the two buffers, whatever the result; the
            // last branch, where nobody takes the zone, has to free them itself.
            const Core::CResult result = holder->assignUserSample(own, slot, &zone, path.c_str(), true, kSampleLoadKind);
            holder->setOscFlag(result.equals(Core::CResult::error_result) ? 1 : 0, own, slot);
        } else if (dispatcher) {
            (void)dispatcher->loadUserSample(own, slot, &zone, path.c_str(), true, kSampleLoadKind);
        } else {
            freePaddedBuffer(zone.left, sizeof(float));
            freePaddedBuffer(zone.right, sizeof(float));
        }
    };

    // These prefixes stand for content kept in the freeform folder, so no file is loaded and the
    // table generator is chosen. An id shorter than nine characters cannot match.
    if (fileId.compare(0, 9, "#FREEFORM") == 0 || fileId.compare(0, 9, "#RESAMPLE") == 0) {
        setGeneratorMode(0);
    } else {
        const int32_t mode = readIntOr(store, "generator_mode_sample", 0);
        if (mode == 0) {
            if (holder)
                assigned(0, fileId, holder->assignOscillatorSampleByPath(own, fileId.c_str(), 0, kTableLoadKind));
        } else {
            std::string named[kStackSlots];
            for (int32_t slot = 0; slot < kStackSlots; ++slot) {
                // Embedded audio takes precedence over a stored file name. Its entry in named
                // stays empty, so the loop further down does not overwrite the name of a user
                // sample.
                if (findCustomSample(slot, store)) {
                    loadUser(slot);
                    continue;
                }
                std::string name;
                if (slot == 0) {
                    name = fileId;
                    // The first layer's id may be a plain path. It is turned into a content
                    // reference where one can be made and otherwise used as it is.
                    if (!name.empty() && !ContentResolver::get().isContentReference(name.c_str())) {
                        const std::string reference =
                            ContentResolver::get().makeContentReference(name.c_str());
                        if (!reference.empty())
                            name = reference;
                    }
                } else {
                    char key[24];
                    std::snprintf(key, sizeof key, "file_id%i", slot + 1);
                    name = getStoredText(store, key);
                    // Empty upper layers are skipped, while the first layer is assigned even with
                    // an empty name.
                    if (name.empty())
                        continue;
                }
                if (holder) {
                    assigned(slot, name, holder->assignOscillatorSampleByPath(own, name.c_str(), slot, kSampleLoadKind));
                    named[slot] = name;
                }
            }
            // A layer that falls back to a basic shape renames layer 0 and drops the stacked
            // samples: every layer keeps the name its state gives, and the samples that did load
            // go back to the oscillator.
            for (int32_t slot = 0; holder && slot < kStackSlots; ++slot) {
                if (!named[slot].empty())
                    holder->oscFileName[own][slot] = named[slot];
                if (dispatcher)
                    setStackSample(slot, dispatcher->getStackSample(own, slot));
            }
            // A damaged mode plays the table generator rather than an unknown generator.
            setGeneratorMode(mode == 1 || mode == 2 ? mode : 0);
        }
    }

    // The count is later limited to the floats present: 2048 announced with 4000 bytes stored
    // gives 1000. A count of 0 or less leaves the spectrum untouched.
    int32_t count = readIntOr(store, "spectral_size", 0);
    void* data = nullptr;
    uint32_t size = 0;
    store->get_data("spectral_data", &data, &size);
    // The count never reaches past the stored floats.
    count = std::min<int64_t>(count, size / 4);
    if (data && count > 0) {
        std::vector<float> values(static_cast<size_t>(count));
        std::memcpy(values.data(), data, sizeof(float) * values.size());
        manipulator.setSpectrumData(values.data(), count);
    }
    manipulatorMode = readIntOr(store, "spectral_mode", 0);
}

void COscillator::loadGranularState(Core::CDataStore* store, int32_t index)
{
    if (!store)
        return;
    const int32_t own = getIndex();
    CQuorvelPreset* const holder = modelHolderOf(getPluginCore(), own);
    const bool modelled = holder != nullptr;

    store->set_folder("osc/OSC%i/granular", index);
    if (store->folder_entry_count() == 0) {
        // A state from before the granular section: the init preset's first oscillator stands
        // in, one level deep.
        if (granularStateGuard)
            return;
        // The call below runs this method again on the init preset. Were its granular folder empty
        // too, the guard ends the recursion at once instead of repeating it without end.
        granularStateGuard = 1;
        // Only the folders read below, from the decoded tree a module's reset keeps: copying
        // the whole tree for each oscillator of such a state cost a load a twentieth of its time.
        Core::CDataStore initial(0);
        // The modulation envelope's folder comes along because the tempo fallback further down
        // reads "env.bpm" from it. The nested call reads folder 0 but still writes to this
        // oscillator.
        if (CQuorvelPreset::copyInitPresetFolders(
                &initial, {"osc/OSC0/granular", "osc/OSC0/granular/envelope", "mod.envelope0/envelope"}))
            loadGranularState(&initial, 0);
        granularStateGuard = 0;
        return;
    }

    const int32_t loop = readIntOr(store, "granular_loop", 0);
    const int32_t cut = readIntOr(store, "granular_cut", 0);
    const int32_t grid = readIntOr(store, "granular_gridsize", kDefaultGridSize);
    if (modelled)
        holder->granularGridSize[own] = static_cast<uint8_t>(grid);
    setEnvelopeSpeedMode(readIntOr(store, "envelope_speed_mode", 1) > 0);
    if (modelled)
        holder->granularEnvelopePresetName[own] = getStoredText(store, "envelope_prestname");
    setGranularLoop(loop);
    setGranularCut(cut > 0 ? 1 : 0);
    setGranularTransient(1);
    // Stored as read; applyGranularRootNote limits its working copy to 0..127. That call acts only
    // in granular mode with a sample in slot 0, so loadState reads the wavetable folder before
    // this one.
    granularRootNote = readIntOr(store, "granular_root_note", 60);
    applyGranularRootNote();
    float velocityBend = 0.0f;
    granularEnvelopeVelocityCurve =
        getStoredFloat(store, "granular_velocity_curve", &velocityBend) && std::isfinite(velocityBend)
            ? std::clamp(velocityBend, -1.0f, 1.0f)
            : 0.0f;

    const float current = getTempo();
    float stored = kDefaultStoredTempo;
    // The saved tempo is sought in three steps: "stored_tempo", then "env.bpm" of the first
    // modulation envelope, then 120. The fallback changes the folder, which is why the envelope's
    // own folder is selected after it.
    if (!readTempo(store, "stored_tempo", &stored)) {
        store->set_folder("mod.envelope%i/envelope", 0);
        readTempo(store, "env.bpm", &stored);
    }

    store->set_folder("osc/OSC%i/granular/envelope", index);
    // An envelope that does not load is replaced by the default one, and the return skips the
    // rescaling, as the stored tempo says nothing about default times.
    if (!loadNPointEnvelope(&granularEnvelope->envelope, store, true)) {
        granularEnvelope->initDefaultEnvelope();
        return;
    }
    // Below 1 BPM after truncation there is no tempo to scale to.
    const float whole = std::isfinite(current) ? std::trunc(current) : 0.0f;
    // Free-running envelopes keep their stored times. For a synced one the current tempo is cut to
    // whole BPM first, so 127.6 scales to 127 and 0.9 counts as none.
    if (granularEnvelope->isTempoSynced() && whole >= 1.0f)
        granularEnvelope->envelope.scaleTimes(whole, stored);
}

// ---- Default, initial state and copies ----------------------------------------------------------

void COscillator::loadModulePreset(Core::CDataStore* store)
{
    if (!store)
        return;
    // The preset is read from the first oscillator's folders, whichever oscillator this is.
    loadState(store, 0, 0);
    // The first oscillator's send and shaper routes name effects this one does not own.
    CQuorvel* core = getPluginCore();
    if (route_t* routes = core ? core->getRouteTable(kOwnerKindOscillator, getIndex()) : nullptr) {
        removeRouteEntry(kRouteSend, routes);
        removeRouteEntry(kRouteShaper, routes);
    }
    // Comes after the removals so that the rebuilt routing reflects the routes that are left.
    if (dispatcher)
        dispatcher->rebuildRoutingTable();
}

void COscillator::resetToDefaults()
{
    prepareVoices();
    setGeneratorMode(0);
    setBasicShape(0);
    if (paramValues) {
        for (int32_t j = 0; j < kNumParameters; ++j) {
            const param_descriptor_t& d = OscillatorParameterTable[j];
            const float range = d.maxValue - d.minValue;
            // Descriptors hold plain values and the parameters normalized ones: limits of -12 and
            // 12 with an initial 0 give 0.5. Equal limits give 0 instead of a division by zero.
            paramValues[j] = range != 0.0f ? clamp01((d.initialValue - d.minValue) / range) : 0.0f;
        }
        // A second loop, so that each parameter is applied when all the values are already at
        // their defaults and none is left from before.
        for (int32_t j = 0; j < kNumParameters; ++j)
            applyParameter(j, nullptr, 0);
    }
    envSequencer->resetSteps();
    CBasicModule::resetToDefaults();
    const int32_t own = getIndex();
    if (CQuorvel* core = getPluginCore(); core && own >= 0 && own < kNumPresetOscillators) {
        CQuorvelPreset* holder = core->getPresetHolder();
        // Names count from 1, so index 0 becomes "OSC 1".
        const std::string name = "OSC " + std::to_string(own + 1);
        holder->setOscName(own, name.c_str());
        holder->formatOscLabel(own);
    }
    unlinkModulator();
}

void COscillator::copyFrom(CBasicModule* other)
{
    auto* source = dynamic_cast<COscillator*>(other);
    // Copying onto itself would release the very samples it is about to copy, so that case ends
    // here, as does a module of another type.
    if (!source || source == this)
        return;
    Core::CDataStore store(0);
    source->saveState(&store);
    // The store was written under the source's number, so that index is passed and the values
    // still land in this oscillator.
    loadState(&store, source->getIndex(), 0);

    CQuorvel* core = getPluginCore();
    CSamplePool* pool = core ? core->getSamplePool() : nullptr;
    for (int32_t slot = 0; slot < kStackSlots; ++slot) {
        CMultiSample* sample = source->stackSlots[slot];
        // The copy shares the source's sample instead of duplicating it. It is retained before the
        // slot takes it, because setStackSample itself does not; an empty source slot empties the
        // one here.
        if (sample && pool)
            pool->retainSample(sample, kCopyOwner);
        setStackSample(slot, sample);
    }

    if (dispatcher) {
        const int32_t own = getIndex();
        const int32_t from = source->getIndex();
        dispatcher->setKeyZoneLow(own, dispatcher->getKeyZoneLow(from));
        dispatcher->setKeyZoneFadeLow(own, dispatcher->getKeyZoneFadeLow(from));
        dispatcher->setKeyZoneHigh(own, dispatcher->getKeyZoneHigh(from));
        dispatcher->setKeyZoneFadeHigh(own, dispatcher->getKeyZoneFadeHigh(from));
        dispatcher->setVelocityZoneLow(own, dispatcher->getVelocityZoneLow(from));
        dispatcher->setVelocityZoneFadeLow(own, dispatcher->getVelocityZoneFadeLow(from));
        dispatcher->setVelocityZoneHigh(own, dispatcher->getVelocityZoneHigh(from));
        dispatcher->setVelocityZoneFadeHigh(own, dispatcher->getVelocityZoneFadeHigh(from));
    }
    // Applied last, with the values, the samples and the zones of the source already in place.
    if (paramValues)
        for (int32_t j = 0; j < kNumParameters; ++j)
            applyParameter(j, nullptr, 0);
}
