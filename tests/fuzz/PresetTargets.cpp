// Fuzz target of the preset tree reader: a state blob as a host, an undo step or a preset file
// hands it over.
#include <algorithm>
#include <bitset>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "fuzz/FuzzTargets.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/arpeggiator/ArpParameterTable.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/shaper/ShaperParameterTable.h"
#include "source/modmatrix/CMMX_LFO.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/LFOParameterTable.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CorePresetModules.h"

namespace {

// One record of a store's plain form: "subc", folder, key, data.
struct StoreRecord {
    std::string folder;
    std::string key;
    std::vector<uint8_t> data;
};

// The records of a plain form in their order; parsing stops at the first damaged record.
std::vector<StoreRecord> plainRecords(const uint8_t* form, size_t length)
{
    std::vector<StoreRecord> records;
    constexpr size_t kHeaderLength = 16;
    if (length < kHeaderLength || std::memcmp(form, "core", 4) != 0)
        return records;
    size_t at = kHeaderLength;
    auto name = [&](std::string& out) {
        if (at >= length || length - at - 1 < form[at])
            return false;
        out.assign(reinterpret_cast<const char*>(form + at + 1), form[at]);
        at += 1 + form[at];
        return true;
    };
    while (length - at >= 4 && std::memcmp(form + at, "subc", 4) == 0) {
        at += 4;
        StoreRecord record;
        if (!name(record.folder) || !name(record.key) || length - at < 4)
            break;
        const uint32_t size = Core::read_le32(form + at);
        at += 4;
        if (length - at < size)
            break;
        record.data.assign(form + at, form + at + size);
        at += size;
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<StoreRecord> plainRecords(Core::CDataStore& store)
{
    void* form = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&form, &length);
    return plainRecords(static_cast<const uint8_t*>(form), length);
}

constexpr std::pair<PresetModule, int32_t> kModuleCounts[] = {
    {PresetModule::kOscillator, 8},     {PresetModule::kAmplifier, 4},     {PresetModule::kFilter, 4},
    {PresetModule::kMasterFilter, 1},   {PresetModule::kAnalogEnvelope, 8}, {PresetModule::kLFO, 4},
    {PresetModule::kArpeggiator, 8},    {PresetModule::kPitch, 8},         {PresetModule::kShaper, 4},
    {PresetModule::kDrumKit, 1},        {PresetModule::kModEnvelope, 8},   {PresetModule::kTranceGate, 8},
    {PresetModule::kMasterMixer, 1},    {PresetModule::kDrumSequencer, 1},
};

// The modules whose stored rows the engine's refresh after a load applies: their setters and
// where the dispatcher keeps them.
struct RowRefresh {
    PresetModule module;
    int32_t instances;
    void (CModuleDispatcher::*apply)(int32_t instance, int32_t row);
    int32_t rows;
    CBasicModule* (*find)(CModuleDispatcher& dispatcher, int32_t instance);
};
constexpr RowRefresh kRowRefreshes[] = {
    {PresetModule::kOscillator, 8, &CModuleDispatcher::setOscillatorParam, kNumOscillatorParameters,
     [](CModuleDispatcher& d, int32_t i) -> CBasicModule* { return d.getOscillator(i); }},
    {PresetModule::kAmplifier, 4, &CModuleDispatcher::setAmpParam, CAmpModule::kNumParams,
     [](CModuleDispatcher& d, int32_t i) -> CBasicModule* { return d.getAmpModule(i); }},
    {PresetModule::kPitch, 8, &CModuleDispatcher::setPitchParam, CPitchModule::kNumParams,
     [](CModuleDispatcher& d, int32_t i) -> CBasicModule* { return d.getPitchModule(i); }},
    {PresetModule::kArpeggiator, 8, &CModuleDispatcher::setArpParam, kNumArpParams,
     [](CModuleDispatcher& d, int32_t i) -> CBasicModule* { return d.getArpeggiatorModule(i); }},
    {PresetModule::kAnalogEnvelope, 8, &CModuleDispatcher::setAnalogEnvelopeParam, CAnalogEnvelopeBase::kNumParams,
     [](CModuleDispatcher& d, int32_t i) -> CBasicModule* { return d.getVoiceEnvelope(i); }},
    {PresetModule::kFilter, 4, &CModuleDispatcher::setFilterParam, CFilterModule::kNumParameters,
     [](CModuleDispatcher& d, int32_t i) -> CBasicModule* { return d.getFilterModule(i); }},
    {PresetModule::kLFO, 4, &CModuleDispatcher::setLFOParam, kNumLFOParams,
     [](CModuleDispatcher& d, int32_t i) -> CBasicModule* { return d.getLFO(i); }},
    {PresetModule::kShaper, 4, &CModuleDispatcher::setShaperParam, kNumShaperParams,
     [](CModuleDispatcher& d, int32_t i) -> CBasicModule* { return d.getShaperModule(i); }},
};

// What the routing rebuild compiles from: the generators' route tables and the activity of the
// modules their routes name.
class RoutingInputs {
public:
    // True when they differ from the ones kept, which are then these.
    bool update(CQuorvel& core, CModuleDispatcher& dispatcher)
    {
        CQuorvelPreset& holder = *core.getPresetHolder();
        std::bitset<kActivityBits> active;
        for (int32_t i = 0; i < 8; ++i) {
            active[size_t(i)] = isActive(dispatcher.getOscillator(i));
            active[size_t(8 + i)] = isActive(dispatcher.getArpeggiatorModule(i));
            active[size_t(16 + i)] = isActive(dispatcher.getTranceGate(i));
        }
        active[24] = isActive(dispatcher.getDrumKitModule());
        const bool changed = !known_ || active != active_ ||
                             std::memcmp(oscTables_, holder.oscRouteTable, sizeof(oscTables_)) != 0 ||
                             std::memcmp(drumTables_, holder.drumRouteTable, sizeof(drumTables_)) != 0;
        if (changed) {
            known_ = true;
            active_ = active;
            std::memcpy(oscTables_, holder.oscRouteTable, sizeof(oscTables_));
            std::memcpy(drumTables_, holder.drumRouteTable, sizeof(drumTables_));
        }
        return changed;
    }

private:
    static constexpr size_t kActivityBits = 25;
    static bool isActive(CBasicModule* module) { return module && module->isActive(); }

    bool known_ = false;
    std::bitset<kActivityBits> active_;
    route_t oscTables_[8][kRouteTableCapacity] = {};
    route_t drumTables_[12][kRouteTableCapacity] = {};
};

// The engine's modules behind the preset holder, each loaded only when the input holds an entry
// in a folder that module alone writes: a whole engine's load per input would leave the fuzzer
// a few inputs a second, and a module's own section reaches its reader as well. Everything else
// goes to the engine as it is.
class InputModules : public IPresetModules {
    static constexpr int32_t kMaxInstances = 8;
    static constexpr size_t kModuleKinds = static_cast<size_t>(PresetModule::kDrumSequencer) + 1;
    using ModuleBits = std::bitset<kModuleKinds * kMaxInstances>;

public:
    explicit InputModules(CQuorvel& core) : core_(core), engine_(&core), dispatcher_(*core.getDispatcher())
    {
        std::map<std::string, int32_t> writers;
        for (const auto& [module, count] : kModuleCounts)
            for (int32_t index = 0; index < count; ++index) {
                Core::CDataStore scratch(0);
                engine_.saveModule(module, index, &scratch);
                std::set<std::string>& folders = folders_[{module, index}];
                for (const StoreRecord& record : plainRecords(scratch))
                    if (folders.insert(record.folder).second)
                        ++writers[record.folder];
            }
        for (auto& [module, folders] : folders_)
            std::erase_if(folders, [&](const std::string& folder) { return writers[folder] > 1; });
    }

    // The input's own store, in its plain form, for the next load and its write-back; none: every
    // module.
    void setInput(Core::CDataStore* input)
    {
        input_ = input;
        if (!input)
            return;
        held_ = modulesHeldBy(*input);
        holdsModuleStates_ = holdsTree(*input, "keeper");
        holdsMatrix_ = holdsTree(*input, "mod matrix");
        // An oscillator's values are read from every input: one that a load before changed
        // goes back to what this input holds, so its rows apply again.
        reached_.reset();
        for (int32_t osc = 0; osc < kMaxInstances; ++osc)
            if (parametersChanged_[osc])
                markReached(PresetModule::kOscillator, osc);
        parametersChanged_.reset();
        activityChanged_ = false;
        activeBefore_ = activeModules();
    }

    void loadModule(PresetModule module, int32_t index, Core::CDataStore* store) override
    {
        if (inputHolds(module, index)) {
            markReached(module, index);
            if (module == PresetModule::kOscillator)
                parametersChanged_.set(index);
            engine_.loadModule(module, index, store);
        }
    }

    // The engine's refresh after a load, for what this input reached: every other module holds
    // the rows an earlier refresh applied, and the whole refresh (every oscillator row for all
    // voices, routing and matrix rebuilds) would leave the fuzzer a few dozen inputs a second.
    void refreshReached()
    {
        // A module that the input switched on or off takes its rows as well.
        const ModuleBits switched = activeModules() ^ activeBefore_;
        for (const RowRefresh& refresh : kRowRefreshes)
            for (int32_t index = 0; index < refresh.instances; ++index)
                if (reached(refresh.module, index) || switched.test(bitOf(refresh.module, index)))
                    applyRows(refresh, index);
        // Routes live in the oscillators and the drum kit; the matrix reads every module's
        // activity and its own slots.
        const bool routesRead = reachedAny(PresetModule::kOscillator) || reachedAny(PresetModule::kDrumKit);
        const bool activityRead = activityChanged_ || holdsModuleStates_ || switched.any();
        // A rebuild from the tables and activity the last one compiled compiles the same entries;
        // the matrix's read marks its targets again, which only a rebuild marks used.
        if ((routesRead || activityRead) && (lastRouting_.update(core_, dispatcher_) || holdsMatrix_))
            dispatcher_.rebuildRoutingTable();
        if (activityRead || holdsMatrix_)
            dispatcher_.getModHandler()->refreshActiveFlags();
    }
    // The write-back skips the modules this input left alone: they hold what the last input that
    // reached them left, which its own write-back wrote.
    void saveModule(PresetModule module, int32_t index, Core::CDataStore* store) override
    {
        if (inputHolds(module, index))
            engine_.saveModule(module, index, store);
    }
    void saveModuleStates(Core::CDataStore* store) override { engine_.saveModuleStates(store); }
    void loadModuleStates(Core::CDataStore* store) override { engine_.loadModuleStates(store); }
    bool isOscillatorActive(int32_t osc) override { return engine_.isOscillatorActive(osc); }
    void oscillatorActivityChanged(int32_t osc, bool active) override
    {
        activityChanged_ = true;
        engine_.oscillatorActivityChanged(osc, active);
    }
    void unlinkModulator(int32_t osc) override { engine_.unlinkModulator(osc); }
    void releaseStackSlots(int32_t osc) override { engine_.releaseStackSlots(osc); }
    void loadOscillatorParameters(int32_t osc, Core::CDataStore* store) override
    {
        if (inputHolds(PresetModule::kOscillator, osc)) {
            markReached(PresetModule::kOscillator, osc);
            parametersChanged_.set(osc);
        }
        engine_.loadOscillatorParameters(osc, store);
    }
    void setArpQuantize(int32_t arp, int32_t quantize) override { engine_.setArpQuantize(arp, quantize); }
    // The kit is part of the drum kit's load: its activation (a matrix rebuild) comes with it.
    void activateDrumKit() override
    {
        if (inputHolds(PresetModule::kDrumKit, 0))
            engine_.activateDrumKit();
    }
    int32_t getDrumSyncTrigger() override { return engine_.getDrumSyncTrigger(); }

private:
    // An oscillator's rows as one pass, as the engine's refresh applies them.
    void applyRows(const RowRefresh& refresh, int32_t index)
    {
        std::optional<COscillator::WholeRowPass> pass;
        if (COscillator* oscillator = refresh.module == PresetModule::kOscillator ? dispatcher_.getOscillator(index)
                                                                                   : nullptr)
            pass.emplace(*oscillator);
        for (int32_t row = 0; row < refresh.rows; ++row)
            (dispatcher_.*refresh.apply)(index, row);
    }
    // Worked out once per input: the holder asks for every module at its load and again at the
    // write-back.
    ModuleBits modulesHeldBy(Core::CDataStore& input) const
    {
        ModuleBits held;
        for (const auto& [module, folders] : folders_) {
            bool holds = folders.empty();
            for (auto folder = folders.begin(); !holds && folder != folders.end(); ++folder) {
                input.set_folder("%s", folder->c_str());
                holds = input.folder_entry_count() > 0;
            }
            if (holds)
                held.set(bitOf(module.first, module.second));
        }
        return held;
    }
    bool inputHolds(PresetModule module, int32_t index) const
    {
        if (!input_ || index < 0 || index >= kMaxInstances || !folders_.count({module, index}))
            return true;
        return held_.test(bitOf(module, index));
    }
    // An entry in the folder or in one below it.
    static bool holdsTree(const Core::CDataStore& store, std::string_view top)
    {
        const std::vector<std::string> folders = store.folder_names();
        return std::any_of(folders.begin(), folders.end(), [top](const std::string& folder) {
            return folder.starts_with(top) && (folder.size() == top.size() || folder[top.size()] == '/');
        });
    }
    // Bits, not a set: libFuzzer takes what an input leaves allocated for a leak and runs it again.
    static size_t bitOf(PresetModule module, int32_t index)
    {
        return static_cast<size_t>(module) * kMaxInstances + static_cast<size_t>(index);
    }
    void markReached(PresetModule module, int32_t index)
    {
        if (index >= 0 && index < kMaxInstances)
            reached_.set(bitOf(module, index));
    }
    bool reached(PresetModule module, int32_t index) const { return reached_.test(bitOf(module, index)); }
    bool reachedAny(PresetModule module) const
    {
        for (int32_t index = 0; index < kMaxInstances; ++index)
            if (reached(module, index))
                return true;
        return false;
    }

    ModuleBits activeModules()
    {
        ModuleBits active;
        for (const RowRefresh& refresh : kRowRefreshes)
            for (int32_t index = 0; index < refresh.instances; ++index)
                if (CBasicModule* module = refresh.find(dispatcher_, index); module && module->isActive())
                    active.set(bitOf(refresh.module, index));
        return active;
    }

    CQuorvel& core_;
    CorePresetModules engine_;
    CModuleDispatcher& dispatcher_;
    RoutingInputs lastRouting_;
    std::map<std::pair<PresetModule, int32_t>, std::set<std::string>> folders_;
    Core::CDataStore* input_ = nullptr;
    bool holdsModuleStates_ = false;
    bool holdsMatrix_ = false;
    ModuleBits held_;
    ModuleBits reached_;
    ModuleBits activeBefore_;
    std::bitset<kMaxInstances> parametersChanged_;
    bool activityChanged_ = false;
};

struct FuzzCore {
    std::unique_ptr<CQuorvel> core = std::make_unique<CQuorvel>(nullptr);
    InputModules modules{*core};
    FuzzCore() { core->getPresetHolder()->setModuleSet(&modules); }
    ~FuzzCore() { core->getPresetHolder()->setModuleSet(nullptr); }
};

// One core for every input: building one per input would bury the reader in set-up.
FuzzCore& fuzzCore()
{
    static FuzzCore shared;
    return shared;
}

// A tree of a newer version is answered with the init preset, whatever else it holds: the
// first one in a process goes the whole way, later ones stop at the version check: the rest of
// such a load reads nothing more of the input than the version it names in its message.
// Loading the init preset for each would cost as much as an oscillator's section.
bool refusalReachedBefore(Core::CDataStore& store)
{
    static bool reached = false;
    if (CQuorvelPreset::checkVersion(&store, nullptr))
        return false;
    const bool before = reached;
    reached = true;
    return before;
}

// Any folder but a drum slot's other than the first.
bool isFirstDrumSlotOrKit(std::string_view folder)
{
    constexpr std::string_view kSlots = "drumkit0/slot";
    if (!folder.starts_with(kSlots))
        return true;
    const std::string_view slot = folder.substr(kSlots.size(), folder.find('/', kSlots.size()) - kSlots.size());
    return slot == "0";
}

}  // namespace

// The input is the store's plain form: it is wrapped into the blob form so that the fuzzer
// reaches the reader's sections. Bytes that are no plain form are handed over as they came,
// as the holder may read them as a blob.
QV_FUZZ_TARGET(presetTree, "preset-tree")
{
    FuzzCore& fuzz = fuzzCore();
    CQuorvelPreset* presets = fuzz.core->getPresetHolder();
    Core::CDataStore store(0);
    store.load_from_memory(data, static_cast<uint32_t>(size));
    store.set_folder(nullptr);
    if (store.entry_count() == 0) {
        std::vector<uint8_t> raw = fuzz::copyOf(data, size);
        fuzz.modules.setInput(nullptr);
        (void)presets->setDataChunk(raw.data(), static_cast<int32_t>(raw.size()), true);
        return;
    }
    if (refusalReachedBefore(store))
        return;
    // The blob's plain form: the holder reads it as it reads the packed one, and packing every
    // input would cost more than reading it.
    store.set_scramble(true);
    void* blob = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&blob, &length);
    fuzz.modules.setInput(&store);
    presets->suppressRefresh = true;
    const bool applied = presets->setDataChunk(blob, static_cast<int32_t>(length), true);
    presets->suppressRefresh = false;
    // What was read must write again. Into a store of this input's own, in its plain form: the
    // holder's store would keep the tree's entries until the next write, which libFuzzer takes
    // for a leak and answers with a second run, and packing adds nothing to the reader's search.
    if (applied) {
        fuzz.modules.refreshReached();
        Core::CDataStore written(0);
        presets->writePresetTree(&written);
        void* form = nullptr;
        uint32_t formLength = 0;
        written.save_to_memory(&form, &formLength);
    }
    fuzz.modules.setInput(nullptr);
}

namespace fuzz {

// A tree as a core writes it, cut into sections: the root entries with the module states, then
// every other section with only the version and the oscillators' row count beside it. The
// sections of modules with instances are cut at the instance, with the section's own entries
// beside it; instances that hold the same keys stand for each other. Every section then fits
// the fuzzer's input length, and an input spends its time in one module's reader instead of
// loading its seven siblings the same way.
std::vector<std::vector<uint8_t>> presetTreeSeeds()
{
    auto core = std::make_unique<CQuorvel>(nullptr);
    core->getPresetHolder()->setPresetName("Seed");
    void* data = nullptr;
    int32_t size = 0;
    core->getPresetHolder()->writePresetData(&data, &size);
    Core::CDataStore whole(0);
    whole.set_compress(true);
    whole.set_scramble(true);
    whole.load_from_memory(data, static_cast<uint32_t>(size));
    whole.set_compress(false);
    whole.set_scramble(false);

    // The drum kit stays one section: its reader goes through every slot it counts, held or not.
    // It counts one: the slots' sections are alike, and each slot renders its envelope's table,
    // a reset one as well, so a whole kit costs a drum input twelve renders.
    static const std::set<std::string> kInstanced = {"osc",   "TG",    "amp",   "filter", "analog env",
                                                     "mmx lfo", "arp", "pitch", "shaper"};
    auto topOf = [](const std::string& folder) { return folder.substr(0, folder.find('/')); };
    auto sectionOf = [&](const std::string& folder) {
        const std::string top = topOf(folder);
        if (kInstanced.count(top) && folder.size() > top.size())
            return folder.substr(0, folder.find('/', top.size() + 1));
        return top;
    };
    std::vector<StoreRecord> shared;
    std::vector<StoreRecord> root;
    std::map<std::string, std::vector<StoreRecord>> sections;
    std::map<std::string, std::vector<StoreRecord>> ownEntries;
    std::vector<std::string> order;
    for (StoreRecord& record : plainRecords(whole)) {
        if (!isFirstDrumSlotOrKit(record.folder))
            continue;
        if (record.folder == "drumkit0" && record.key == "num_slot" && record.data.size() == 4)
            Core::write_le32(record.data.data(), 1);
        const std::string section = sectionOf(record.folder);
        if (section == "osc" || (section.empty() && record.key == "version_string"))
            shared.push_back(record);
        if (section.empty() || section == "keeper" || section == "osc") {
            root.push_back(std::move(record));
            continue;
        }
        if (kInstanced.count(section)) {
            ownEntries[section].push_back(std::move(record));
            continue;
        }
        if (!sections.count(section))
            order.push_back(section);
        sections[section].push_back(std::move(record));
    }
    auto withoutNumbers = [](std::string name) {
        std::erase_if(name, [](char c) { return c >= '0' && c <= '9'; });
        return name;
    };
    // What an instance holds, its number aside.
    auto keysOf = [&](const std::string& section) {
        std::set<std::string> keys{withoutNumbers(section)};
        for (const StoreRecord& record : sections[section])
            keys.insert(withoutNumbers(record.folder) + '\n' + withoutNumbers(record.key));
        return keys;
    };
    auto formOf = [](std::initializer_list<const std::vector<StoreRecord>*> parts) {
        Core::CDataStore seed(0);
        for (const std::vector<StoreRecord>* part : parts)
            for (const StoreRecord& record : *part)
                seed.set_data_in(record.folder.c_str(), record.key.c_str(), record.data.data(),
                                 static_cast<uint32_t>(record.data.size()));
        void* form = nullptr;
        uint32_t length = 0;
        seed.save_to_memory(&form, &length);
        const auto* bytes = static_cast<const uint8_t*>(form);
        return std::vector<uint8_t>(bytes, bytes + length);
    };
    std::vector<std::vector<uint8_t>> seeds{formOf({&root})};
    std::set<std::set<std::string>> seen;
    std::set<std::string> withInstances;
    for (const std::string& section : order) {
        withInstances.insert(topOf(section));
        if (seen.insert(keysOf(section)).second)
            seeds.push_back(formOf({&shared, &ownEntries[topOf(section)], &sections[section]}));
    }
    for (const auto& [top, entries] : ownEntries)
        if (!withInstances.count(top))
            seeds.push_back(formOf({&shared, &entries}));
    return seeds;
}

}  // namespace fuzz
