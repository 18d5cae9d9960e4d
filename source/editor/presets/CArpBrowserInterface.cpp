/*
 * Connects the preset browser to one of eight arpeggiator slots. The slot's preset name lives in
 * the core's preset holder, and the methods here read and write it there. Loading informs the undo
 * handler, fills the slot, resyncs the running arpeggiator and only then renames the slot and
 * notifies the core.
 */
#include "source/editor/presets/CArpBrowserInterface.h"

#include <algorithm>

#include "CORE/Lock.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/presets/ModuleDefaultSettings.h"
#include "source/editor/presets/ModulePresetKind.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr const char* kLastArpPresetKey = "LastArpPreset";

}  // namespace

// An index outside 0 to 7 is clamped, so 9 addresses slot 7, and arpPresetName is indexed with the
// clamped value.
CArpBrowserInterface::CArpBrowserInterface(int32_t index, CQuorvel* core)
    : core_(core), index_(std::clamp(index, 0, 7))
{
    modulepresetkind::setUpFolder(this, modulepresetkind::kArpContent);
    setCurrentPresetName(presetName().c_str());
}

std::string& CArpBrowserInterface::presetName() { return core_->getPresetHolder()->arpPresetName[index_]; }

void CArpBrowserInterface::setCurrentPresetName(const char* name)
{
    // A null name is stored as an empty string, since assigning null to a std::string is
    // undefined.
    presetName() = name ? name : "";
    CPresetInterface::setCurrentPresetName(name);
}

const char* CArpBrowserInterface::getCurrentPresetName() { return presetName().c_str(); }

const char* CArpBrowserInterface::getLastPresetPath()
{
    // Kept in a member so that the returned pointer outlives this call; the next call replaces it.
    lastPresetPath_ = CQuorvel::readRegistryString(kLastArpPresetKey, nullptr);
    return lastPresetPath_.empty() ? nullptr : lastPresetPath_.c_str();
}

bool CArpBrowserInterface::loadPresetFile(const char* path)
{
    if (!modulepresetkind::holdsBytes(path))
        return false;
    // The undo handler is told before loadArpPreset overwrites the slot.
    if (CUndoHandler* undo = core_->getUndoHandler())
        undo->modulePresetChanged(index_, path, "Arp preset changed");
    if (!core_->getPresetHolder()->loadArpPreset(path, index_))
        return false;
    if (CPatternArpeggiator* arp = core_->getDispatcher()->getPatternArpeggiator(index_)) {
        // The lock taken here covers the clock resync alone, not the file access before it.
        Core::Threads::ScopedLock guard(core_->getProcessingLock());
        arp->syncStepClock();
    }
    // Reached only after a successful load, so a failed one keeps the old name.
    presetName() = modulepresetkind::fileTitle(path);
    core_->notify(Notify::ARPPresetChanged);
    return true;
}

bool CArpBrowserInterface::savePresetFile(const char* path)
{
    const bool saved = path && core_->getPresetHolder()->saveArpPresetFile(path, index_);
    // Only a written file is worth offering next time.
    if (saved)
        CQuorvel::writeRegistryString(kLastArpPresetKey, path);
    return saved;
}

void CArpBrowserInterface::loadDefaultSettings()
{
    clearCurrentIndex();
    // The marker stands in the path argument, as no preset file was chosen.
    if (CUndoHandler* undo = core_->getUndoHandler())
        undo->modulePresetChanged(index_, CUndoHandler::kDefaultPresetMarker, "Arp. default settings");
    // The default file of the kind's folder, else the four step banks reset.
    loadArpDefaults(core_, index_);
    core_->notify(Notify::ARPPresetChanged);
    presetName() = kDefaultPresetName;
    setCurrentPresetName(kDefaultPresetName);
}

void CArpBrowserInterface::notify(Merra::CView* /*sender*/, const char* message)
{
    if (message == Notify::ARPChanged || message == Notify::PresetChanged)
        updatePresetNameDisplay();
}

const Merra::CFileSelector::file_type_t* CArpBrowserInterface::getFileType()
{
    return modulepresetkind::fileType("Arpeggiator Preset", "arpPreset");
}

int32_t CArpBrowserInterface::getMenuFlags() { return modulepresetkind::kMenuFlags; }

// Changes the slot's stored name only; the pattern itself is loaded by loadPresetFile.
void CArpBrowserInterface::presetSelected(const char* path)
{
    presetName() = modulepresetkind::fileTitle(path);
}
