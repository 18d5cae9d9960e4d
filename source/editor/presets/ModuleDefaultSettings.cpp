/*
 * Puts one arpeggiator, trance gate, pitch module or modulation envelope back to its defaults.
 * Each loader finds the module through the core, builds the path of the default file, loads that
 * file when it exists or applies the built-in defaults when it does not, and then sets the preset
 * name. The result tells only whether a file was loaded, so false also follows a reset to the
 * built-in defaults that went through. Built-in resets and state loads made here hold the core's
 * processing lock.
 */
#include "source/editor/presets/ModuleDefaultSettings.h"

#include <cstdint>

#include "CORE/CDataStore.h"
#include "CORE/FileSystem.h"
#include "CORE/Lock.h"
#include "CORE/PathUtils.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr int32_t kPitchKindCode = 9;
constexpr int32_t kArpContentKind = 1;
constexpr int32_t kPitchContentKind = 2;
constexpr int32_t kModEnvContentKind = 3;
constexpr int32_t kTranceGateContentKind = 5;
constexpr int32_t kModEnvelopeModuleType = 10;
// A module-preset load: the module keeps its own time scale (pitch) or envelope speed.
constexpr int32_t kModulePresetLoadFlags = 0x400;

bool isModuleIndex(int32_t index) { return index >= 0 && index < 8; }

// The first stored index whose section the module reads; -1 for none (its own index then).
int32_t storedSourceIndex(Core::CDataStore& store, CBasicModule* module)
{
    // The two kinds are recognised by different keys: an envelope section by "version", a pitch
    // section by "num_points". For example, a pitch file whose only section is
    // pitch/pitch3/envelope fails the test for n = 0, 1 and 2 and gives 3.
    const bool envelope = module->getModuleType() == kModEnvelopeModuleType;
    for (int32_t n = 0; n < 8; ++n) {
        if (envelope)
            store.set_folder("mod.envelope%i", n);
        else
            store.set_folder("pitch/pitch%i/envelope", n);
        if (store.has_key(envelope ? "version" : "num_points"))
            return n;
    }
    return -1;
}

// The module's own section of the init preset. The pitch modules and modulation envelopes read
// their section from a whole preset tree, which the init preset is.
void loadInitPresetSection(CQuorvel* core, CBasicModule* module)
{
    uint64_t size = 0;
    uint8_t* data = CQuorvelPreset::buildInitPresetData(&size, false);
    // The size is checked against UINT32_MAX because the store takes a 32-bit size and the cast
    // below would cut a larger one short.
    if (data && size > 0 && size <= UINT32_MAX) {
        Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
        store.load_from_memory(data, uint32_t(size));
        // Taken only once the store is filled, so the lock is not held while the init preset is
        // built and unpacked.
        Core::Threads::ScopedLock guard(core->getProcessingLock());
        // Index -1 selects the module's own section. The flags are 0, so unlike a module-preset
        // load this one does not ask to keep the time scale or envelope speed.
        module->loadState(&store, -1, 0);
    }
    // The buffer belongs to this function and is freed on every path; delete[] accepts null.
    delete[] data;
}

}  // namespace

// With a content path ending in "Trancegate" and the extension "tgPreset", the result ends in
// "Trancegate/Default Preset.tgPreset".
std::string defaultPresetPath(int32_t contentKind, const char* extension)
{
    std::string path = CQuorvel::getContentPath(contentKind);
    Core::add_trailing_slash(path);
    return path + kDefaultPresetName + "." + extension;
}

bool loadArpDefaults(CQuorvel* core, int32_t index)
{
    CModuleDispatcher* dispatcher = core ? core->getDispatcher() : nullptr;
    CPatternArpeggiator* arp = dispatcher ? dispatcher->getPatternArpeggiator(index) : nullptr;
    if (!arp)
        return false;
    const std::string path = defaultPresetPath(kArpContentKind, "arpPreset");
    bool loaded = false;
    if (Core::file_exists(path.c_str())) {
        loaded = core->getPresetHolder()->loadArpPreset(path.c_str(), index);
    } else {
        // Defaults without a file are an empty pattern on the default grid, not the old notes.
        Core::Threads::ScopedLock guard(core->getProcessingLock());
        // All patterns are cleared and the grid is reset under the one guard above, so other
        // holders of the lock never meet a half-finished reset.
        for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p)
            arp->getPattern().clearEventsUnlocked(p);
        arp->resetStepGrid();
    }
    // Set after either branch, and also when an existing file failed to load; that case returns
    // false without falling back to the empty pattern.
    arp->presetName() = kDefaultPresetName;
    return loaded;
}

bool loadTranceGateDefaults(CQuorvel* core, int32_t index)
{
    CModuleDispatcher* dispatcher = core ? core->getDispatcher() : nullptr;
    CTranceGateModule* gate = dispatcher ? dispatcher->getTranceGateModule(index) : nullptr;
    // The index is checked here as well because it also subscripts the holder's name array below;
    // the arpeggiator keeps its name itself.
    if (!gate || !isModuleIndex(index))
        return false;
    const std::string path = defaultPresetPath(kTranceGateContentKind, "tgPreset");
    bool loaded = false;
    if (Core::file_exists(path.c_str())) {
        loaded = gate->readSettingsBlob(path.c_str());
    } else {
        // The render reads the table: the reset is one change between two blocks.
        Core::Threads::ScopedLock guard(core->getProcessingLock());
        gate->getEngine().resetStepTable();
    }
    core->getPresetHolder()->tranceGatePresetName[index] = kDefaultPresetName;
    return loaded;
}

CBasicModule* pitchModEnvModule(CQuorvel* core, int32_t kindCode, int32_t index)
{
    if (!core || !isModuleIndex(index))
        return nullptr;
    if (kindCode == kPitchKindCode)
        return core->getPitchModule(index);
    // Any code other than 9 means an envelope, the same rule as in the two name functions below.
    return core->getModEnvelope(index);
}

const char* pitchModEnvPresetName(CQuorvel* core, int32_t kindCode, int32_t index)
{
    if (!core)
        return "";
    return kindCode == kPitchKindCode ? core->getPitchPresetName(index) : core->getModEnvelopePresetName(index);
}

void setPitchModEnvPresetName(CQuorvel* core, int32_t kindCode, int32_t index, const char* name)
{
    if (!core)
        return;
    if (kindCode == kPitchKindCode)
        core->setPitchPresetName(index, name);
    else
        core->setModEnvelopePresetName(index, name);
}

bool loadPitchModEnvPresetFile(CQuorvel* core, CBasicModule* module, const char* path)
{
    if (!core || !module || !path)
        return false;
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    // The file is read and its source index searched before the lock is taken, so processing does
    // not wait for the disk.
    if (!store.load_from_file(path))
        return false;
    const int32_t source = storedSourceIndex(store, module);
    Core::Threads::ScopedLock guard(core->getProcessingLock());
    module->loadState(&store, source, kModulePresetLoadFlags);
    // True means that the file was read; the outcome of loadState is not reported.
    return true;
}

bool loadPitchModEnvDefaults(CQuorvel* core, int32_t kindCode, int32_t index)
{
    CBasicModule* module = pitchModEnvModule(core, kindCode, index);
    if (!module)
        return false;
    // Kind code 9 pairs content kind 2 with "pitchPreset"; every other code pairs kind 3 with
    // "modenvPreset".
    const bool pitch = kindCode == kPitchKindCode;
    const std::string path =
        defaultPresetPath(pitch ? kPitchContentKind : kModEnvContentKind, pitch ? "pitchPreset" : "modenvPreset");
    bool loaded = false;
    if (Core::file_exists(path.c_str())) {
        loaded = loadPitchModEnvPresetFile(core, module, path.c_str());
    } else {
        loadInitPresetSection(core, module);
    }
    setPitchModEnvPresetName(core, kindCode, index, kDefaultPresetName);
    return loaded;
}
