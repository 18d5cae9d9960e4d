// Fuzz target of the preset tree reader: a state blob as a host, an undo step or a preset file
// hands it over.
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "fuzz/FuzzTargets.h"
#include "source/engine/CQuorvel.h"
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

// The engine's modules behind the preset holder, each loaded only when the input holds an entry
// in a folder that module alone writes: a whole engine's load per input would leave the fuzzer
// a few inputs a second, and a module's own section reaches its reader as well. Everything else
// goes to the engine as it is.
class InputModules : public IPresetModules {
public:
    explicit InputModules(CQuorvel& core) : engine_(&core)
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
    void setInput(Core::CDataStore* input) { input_ = input; }

    void loadModule(PresetModule module, int32_t index, Core::CDataStore* store) override
    {
        if (inputHolds(module, index))
            engine_.loadModule(module, index, store);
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
    void oscillatorActivityChanged(int32_t osc, bool active) override { engine_.oscillatorActivityChanged(osc, active); }
    void unlinkModulator(int32_t osc) override { engine_.unlinkModulator(osc); }
    void releaseStackSlots(int32_t osc) override { engine_.releaseStackSlots(osc); }
    void loadOscillatorParameters(int32_t osc, Core::CDataStore* store) override
    {
        engine_.loadOscillatorParameters(osc, store);
    }
    void setArpQuantize(int32_t arp, int32_t quantize) override { engine_.setArpQuantize(arp, quantize); }
    void activateDrumKit() override { engine_.activateDrumKit(); }
    int32_t getDrumSyncTrigger() override { return engine_.getDrumSyncTrigger(); }

private:
    bool inputHolds(PresetModule module, int32_t index)
    {
        const std::set<std::string>& folders = folders_[{module, index}];
        if (!input_ || folders.empty())
            return true;
        for (const std::string& folder : folders) {
            input_->set_folder("%s", folder.c_str());
            if (input_->folder_entry_count() > 0)
                return true;
        }
        return false;
    }

    CorePresetModules engine_;
    std::map<std::pair<PresetModule, int32_t>, std::set<std::string>> folders_;
    Core::CDataStore* input_ = nullptr;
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
    // The blob's plain form: the holder reads it as it reads the packed one, and packing every
    // input would cost more than reading it.
    store.set_scramble(true);
    void* blob = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&blob, &length);
    fuzz.modules.setInput(&store);
    const bool applied = presets->setDataChunk(blob, static_cast<int32_t>(length), true);
    // What was read must write again.
    if (applied) {
        void* written = nullptr;
        int32_t writtenSize = 0;
        presets->writePresetData(&written, &writtenSize);
    }
    fuzz.modules.setInput(nullptr);
}

namespace fuzz {

// A tree as a core writes it, cut into the root entries and the module states with one section
// (the first instance of one) each: every section then fits the fuzzer's input length.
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

    // A section is the folder's first part; the big ones are cut at their first instance.
    auto sectionOf = [](const std::string& folder) {
        const std::string top = folder.substr(0, folder.find('/'));
        if (top == "osc" || top == "TG")
            return folder.substr(0, folder.find('/', top.size() + 1));
        return top;
    };
    std::vector<StoreRecord> shared;
    std::map<std::string, std::vector<StoreRecord>> sections;
    std::vector<std::string> order;
    for (StoreRecord& record : plainRecords(whole)) {
        const std::string section = sectionOf(record.folder);
        if (section.empty() || section == "keeper" || section == "osc") {
            shared.push_back(std::move(record));
            continue;
        }
        if (!sections.count(section))
            order.push_back(section);
        sections[section].push_back(std::move(record));
    }
    // The instances of a section differ in their number only: the first one stands for all.
    auto withoutNumbers = [](std::string name) {
        std::erase_if(name, [](char c) { return c >= '0' && c <= '9'; });
        return name;
    };
    std::set<std::string> seen;
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& section : order) {
        if (!seen.insert(withoutNumbers(section)).second)
            continue;
        Core::CDataStore seed(0);
        for (const std::vector<StoreRecord>* part : {&shared, &sections[section]})
            for (const StoreRecord& record : *part)
                seed.set_data_in(record.folder.c_str(), record.key.c_str(), record.data.data(),
                                 static_cast<uint32_t>(record.data.size()));
        void* form = nullptr;
        uint32_t length = 0;
        seed.save_to_memory(&form, &length);
        const auto* bytes = static_cast<const uint8_t*>(form);
        seeds.emplace_back(bytes, bytes + length);
    }
    return seeds;
}

}  // namespace fuzz
