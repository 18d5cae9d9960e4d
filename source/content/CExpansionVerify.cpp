// The verification report for people who build expansions: what each preset names is checked,
// and the content files that no preset of the expansion uses are listed.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CDirectoryIterator.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"

namespace {

constexpr int32_t kOscillatorCount = 8;
constexpr int32_t kStackerCount = 3;
constexpr int kListingDepth = 5;

bool beginsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

// Generated oscillator contents name no file.
bool isGeneratedContent(const std::string& text) { return beginsWith(text, "#FREEFORM") || beginsWith(text, "#RESAMPLE"); }

int32_t readStoredInt(Core::CDataStore& store, const char* key)
{
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key, &data, &size);
    int32_t value = 0;
    if (data != nullptr && size == sizeof(value))
        std::memcpy(&value, data, sizeof(value));
    return value;
}

std::string readStoredText(Core::CDataStore& store, const char* key)
{
    std::string text;
    store.get_string(key, &text);
    return text;
}

CExpansionManager& managerOf(const CExpansion& expansion)
{
    return expansion.manager ? *expansion.manager : CExpansionManager::getInstance();
}

}  // namespace

void addUsedFile(const std::string& text, std::vector<std::string>& used)
{
    if (std::find(used.begin(), used.end(), text) == used.end())
        used.push_back(text);
}

void CExpansion::writeUnusedContentReport(std::vector<std::string>& report)
{
    std::vector<std::string> presets;
    collectPresets(presets);
    std::vector<std::string> used;
    for (const std::string& preset : presets) {
        std::string problems;
        if (!verifyPreset(preset.c_str(), problems, used))
            report.push_back(problems);
    }
    report.emplace_back("\r\n");

    std::vector<std::string> content;
    content.emplace_back("\r\n-[unused shapes]--------------");
    collectContentReferences(shapesPath, content, "wt");
    content.emplace_back("\r\n-[multi samples]--------------");
    collectContentReferences(samplesPath, content, "qvms");
    collectContentReferences(specialSamplesPath, content, "qvms");
    content.emplace_back("\r\n-[unused granular]--------------");
    collectContentReferences(granularPath, content, "grnlr");
    content.emplace_back("\r\n-[unused wavetables]--------------");
    collectContentReferences(waveTablesPath, content, "table");
    content.emplace_back("\r\n-[unused drumkits]--------------");
    collectContentReferences(rootPath + drumKitsFolder, content, "qvdk");

    for (const std::string& text : used) {
        const auto found = std::find(content.begin(), content.end(), text);
        if (found != content.end())
            content.erase(found);
    }
    report.emplace_back(38, '-');
    report.emplace_back("unused sound files (NOT a problem)");
    for (const std::string& text : content)
        report.push_back(" " + text);
}

bool CExpansion::verifyPreset(const char* presetReference, std::string& problems, std::vector<std::string>& used)
{
    const char* reference = presetReference ? presetReference : "";
    problems += reference;
    problems += ": ";
    std::unique_ptr<ExpansionFile> file(managerOf(*this).resolveContentReference(reference, false));
    if (!file) {
        problems += "cannot open file!";
        return false;
    }
    uint64_t size = 0;
    void* data = file->readData(&size);
    Core::CDataStore store(0);
    store.set_compress(true);
    store.set_scramble(true);
    if (data != nullptr && size > 0 && size <= UINT32_MAX)
        store.load_from_memory(data, static_cast<uint32_t>(size));
    ExpansionFile::freeData(data);
    bool passed = true;

    store.set_folder("arp/arp0/sequences");
    if (store.folder_entry_count() > 0)
        std::printf("New Arp Version: %s\n", reference);

    uint8_t active[kOscillatorCount] = {};
    CModuleKeeper keeper(nullptr);
    keeper.readStoredModuleState(&store, kModuleOscillator, active, kOscillatorCount);
    for (int32_t osc = 0; osc < kOscillatorCount; ++osc) {
        if (!active[osc])
            continue;
        store.set_folder("osc/OSC%i/wavetable", osc);
        std::string label = Core::format("OSC%d ", osc + 1);
        const std::string fileId = readStoredText(store, "file_id");
        addUsedFile(fileId, used);
        if (!checkContentReference(fileId, label)) {
            problems += label;
            passed = false;
        }
        if (isGeneratedContent(fileId) || readStoredInt(store, "generator_mode_sample") == 0)
            continue;
        for (int32_t stacker = 1; stacker <= kStackerCount; ++stacker) {
            const std::string key = Core::format("file_id%d", stacker + 1);
            const std::string stacked = readStoredText(store, key.c_str());
            std::string stackerLabel = Core::format("OSC%d Stacker%d ", osc + 1, stacker);
            if (!checkContentReference(stacked, stackerLabel)) {
                problems += stackerLabel;
                passed = false;
            }
            addUsedFile(stacked, used);
        }
    }

    std::string kit;
    readDrumKitPresetFileId(&store, &kit);
    if (Core::has_extension(kit.c_str(), "qvdk")) {
        std::string label;
        if (!checkContentReference(kit, label)) {
            problems += "Drumkit: " + label;
            passed = false;
        }
        addUsedFile(kit, used);
    }
    return passed;
}

bool CExpansion::checkContentReference(const std::string& text, std::string& label)
{
    if (!CExpansionManager::isContentReference(text.c_str()))
        return true;
    CExpansionManager& manager = managerOf(*this);
    const CExpansion* named = manager.findExpansionOfReference(text.c_str());
    if (named == nullptr) {
        label += "expansion not found:" + text + "\n";
        return false;
    }
    if (named != this && named->getId() != CExpansionManager::getFactoryExpansionId()) {
        label += std::string("different expansion(") + named->infoName + ") - " + text + "\n";
        return false;
    }
    if (manager.referenceExists(text.c_str()))
        return true;
    std::unique_ptr<ExpansionFile> resolved(manager.resolveContentReference(text.c_str(), false));
    if (resolved)
        return true;
    label += "file not found: " + text + "\n";
    return false;
}

void CExpansion::collectContentReferences(const std::string& folder, std::vector<std::string>& list,
                                          const char* extension)
{
    // Only a folder expansion's content lies on disk; a container's paths are no disk paths.
    if (folder.empty() || kind != kFolder)
        return;
    std::vector<std::string> files;
    Core::list_files_recursive(folder.c_str(), files, kListingDepth);
    std::string relative = Core::get_relative_path(rootPath.c_str(), folder.c_str());
    std::replace(relative.begin(), relative.end(), '\\', '/');
    Core::add_trailing_slash(relative);
    char reference[kReferenceCapacity];
    for (const std::string& listed : files) {
        // Files of sub-folders come as "/Sub/File": joined with one separator, so that the
        // reference equals the one a preset stores.
        const std::string inside = listed[0] == '/' ? listed.substr(1) : listed;
        if (!Core::has_extension(inside.c_str(), extension) || Core::directory_exists((folder + "/" + inside).c_str()))
            continue;
        makeContentReference((relative + inside).c_str(), reference);
        if (reference[0])
            list.emplace_back(reference);
    }
}
