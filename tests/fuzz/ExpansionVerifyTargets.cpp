// Fuzz target of the expansion verification: the bytes are a preset of a fixture expansion,
// which is then verified as the expansion browser does it.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "CORE/CDataStore.h"
#include "fuzz/FuzzTargets.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/DeferredPassClock.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr int64_t kFixtureId = 763191;
const char kFixtureInfo[] = "Name=Verify\r\nUID=763191\r\nPresets=/presets\r\nShapes=/shapes\r\nSamples=/samples\r\n"
                            "DrumKits=/kits\r\nGranular=/granular\r\nWaveTables=/tables\r\n";

void writeFile(const std::filesystem::path& path, const void* data, size_t size)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A content location holding only the fixture expansion, with its ".info" and one file of each
// kind, where the scratch files are (every input writes its preset and the verification scans
// the folder), removed at exit.
class FixtureFolder {
public:
    FixtureFolder()
        : root_(fuzz::scratchBase() / ("quorvel-fuzz-verify-" + std::to_string(getpid()))),
          expansion_(root_ / "expansions" / "Verify.qvxp")
    {
        writeFile(expansion_ / ".info", kFixtureInfo, sizeof kFixtureInfo - 1);
        for (const char* file : {"shapes/Saw.wt", "samples/Piano.qvms", "kits/Kit.qvdk", "granular/G.grnlr",
                                 "tables/T.table"})
            writeFile(expansion_ / file, "x", 1);
    }
    ~FixtureFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    FixtureFolder(const FixtureFolder&) = delete;
    FixtureFolder& operator=(const FixtureFolder&) = delete;
    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& expansion() const { return expansion_; }

private:
    std::filesystem::path root_;
    std::filesystem::path expansion_;
};

const FixtureFolder& fixtureFolder()
{
    static const FixtureFolder folder;
    return folder;
}

// Time stands still for the manager's deferred pass, which then stops at once.
class StillClock : public DeferredPassClock {
public:
    uint64_t nowMs() override { return 0; }
    void sleepMs(int32_t) override { std::this_thread::yield(); }
};

// The manager scanned with "ContentLocation" pointing at the folder, and scanned again at the
// location it had when the scope ends.
class ScannedContentLocation {
public:
    explicit ScannedContentLocation(const std::filesystem::path& folder)
    {
        CConfigStore::registerSetting("ContentLocation", "", "", 0, nullptr);
        std::string& value = CConfigStore::getValue("ContentLocation");
        kept_ = value;
        value = folder.string() + "/";
        scan();
    }
    ~ScannedContentLocation()
    {
        CConfigStore::getValue("ContentLocation") = kept_;
        scan();
    }
    ScannedContentLocation(const ScannedContentLocation&) = delete;
    ScannedContentLocation& operator=(const ScannedContentLocation&) = delete;

private:
    static void scan()
    {
        static StillClock clock;
        CExpansionManager& manager = CExpansionManager::getInstance();
        manager.setDeferredPassClock(&clock);
        manager.rescan();
        manager.stopDeferredPass();
        manager.setDeferredPassClock(nullptr);
    }

    std::string kept_;
};

std::vector<uint8_t> storeBytes(Core::CDataStore& store)
{
    store.set_compress(true);
    store.set_scramble(true);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

void putText(Core::CDataStore& store, const char* key, const std::string& text)
{
    store.set_data(key, text.data(), static_cast<uint32_t>(text.size()));
}

// A preset that reaches every check: active oscillators with stackers, a kit and arp sequences.
std::vector<uint8_t> checkedPresetSeed()
{
    const std::string own = "#ID#" + std::to_string(kFixtureId);
    Core::CDataStore store(0);
    const int32_t on = 1;
    store.set_folder("keeper/%s", "OscModule");
    store.set_data("ModuleState_1", &on, sizeof on);
    store.set_folder("osc/OSC%i/wavetable", 0);
    putText(store, "file_id", own + "/shapes/Saw.wt");
    store.set_data("generator_mode_sample", &on, sizeof on);
    putText(store, "file_id2", own + "/samples/Piano.qvms");
    putText(store, "file_id3", "#ID#4711/samples/Gone.qvms");
    putText(store, "file_id4", own + "/samples/Gone.qvms");
    store.set_folder("osc/OSC%i/wavetable", 1);
    putText(store, "file_id", "#FREEFORM");
    store.set_folder("drumkit%i", 0);
    putText(store, "preset_file_id", own + "/kits/Kit.qvdk");
    store.set_folder("arp/arp0/sequences");
    store.set_data("seq", &on, sizeof on);
    return storeBytes(store);
}

}  // namespace

QV_FUZZ_TARGET(expansionVerify, "expansion-verify")
{
    const FixtureFolder& folder = fixtureFolder();
    writeFile(folder.expansion() / "presets" / "Bass" / "Fuzz.qrvl", data, size);
    // Nothing stays listed after the input.
    const ScannedContentLocation location(folder.root());
    if (CExpansion* expansion = CExpansionManager::getInstance().findExpansionById(kFixtureId)) {
        std::vector<std::string> report;
        expansion->writeUnusedContentReport(report);
    }
}

namespace fuzz {

void addExpansionVerifySeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    std::vector<uint8_t> written;
    {
        // The preset writer's own form of a fresh instance.
        CQuorvel core(nullptr);
        void* data = nullptr;
        int32_t size = 0;
        core.getPresetHolder()->writePresetData(&data, &size);
        if (data && size > 0)
            written.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    seeds["expansion-verify"] = {written, checkedPresetSeed()};
}

}  // namespace fuzz
