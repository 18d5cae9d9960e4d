/*
 * Loads, saves and resets the state of one pitch module or modulation envelope, chosen by a kind
 * code and index fixed at construction. The kind selects the folder, file extension, undo texts
 * and the settings key for the last path. The shown name is not kept here: reads and writes go
 * through the holder functions, and the display is refreshed by message or by an explicit update.
 * The module pointer may be null, which turns loading, saving and defaults into no-ops.
 */
#include "source/editor/presets/CPitchModEnvBrowserInterface.h"

#include <algorithm>

#include "CORE/CDataStore.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/presets/ModuleDefaultSettings.h"
#include "source/editor/presets/ModulePresetKind.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"

CPitchModEnvBrowserInterface::CPitchModEnvBrowserInterface(int32_t kindCode, int32_t index, CQuorvel* core)
    : core_(core), index_(std::clamp(index, 0, 7)), kindCode_(kindCode),
      module_(pitchModEnvModule(core, kindCode, std::clamp(index, 0, 7))),
      settingsKey_(kindCode == kPitchKind ? "LastPitchPreset" : "LastModEnvPreset")
{
    modulepresetkind::setUpFolder(this, isPitch() ? modulepresetkind::kPitchContent : modulepresetkind::kModEnvContent);
}

void CPitchModEnvBrowserInterface::setCurrentPresetName(const char* name)
{
    setPitchModEnvPresetName(core_, kindCode_, index_, name ? name : "");
}

const char* CPitchModEnvBrowserInterface::getCurrentPresetName()
{
    return pitchModEnvPresetName(core_, kindCode_, index_);
}

const char* CPitchModEnvBrowserInterface::getLastPresetPath()
{
    // The text is kept in a member because a pointer to it is returned; the next call replaces it,
    // so a caller must not hold on to the old pointer.
    lastPresetPath_ = CQuorvel::readRegistryString(settingsKey_.c_str(), nullptr);
    return lastPresetPath_.empty() ? nullptr : lastPresetPath_.c_str();
}

bool CPitchModEnvBrowserInterface::loadPresetFile(const char* path)
{
    if (!module_ || !modulepresetkind::holdsBytes(path))
        return false;
    // The step is recorded before the file is read, while the module still holds its previous
    // state.
    if (CUndoHandler* undo = core_->getUndoHandler())
        undo->pitchModEnvPresetChanged(kindCode_, index_, path,
                                       isPitch() ? "Pitch preset changed" : "ModEnv preset changed");
    // The lowest stored index's section, read with the module-preset flag.
    if (!loadPitchModEnvPresetFile(core_, module_, path))
        return false;
    // The name changes before the message is sent, because notify() reads it back for the display.
    setPitchModEnvPresetName(core_, kindCode_, index_, modulepresetkind::fileTitle(path).c_str());
    core_->notify(Notify::PresetChanged);
    return true;
}

bool CPitchModEnvBrowserInterface::savePresetFile(const char* path)
{
    if (!module_ || !path)
        return false;
    // The state is written compressed and scrambled, in the same store format as the freeform
    // presets use.
    Core::CDataStore store(0);
    store.set_compress(true);
    store.set_scramble(true);
    module_->saveState(&store);
    if (!store.save_to_file(path))
        return false;
    // selectPreset() rescans the folder and looks for the path, so the file has to be on disk by
    // now. It sets the index only, which is why the name and the display are updated separately
    // below.
    selectPreset(path, false);
    setPitchModEnvPresetName(core_, kindCode_, index_, modulepresetkind::fileTitle(path).c_str());
    updatePresetNameDisplay();
    CQuorvel::writeRegistryString(settingsKey_.c_str(), path);
    return true;
}

void CPitchModEnvBrowserInterface::loadDefaultSettings()
{
    if (!module_)
        return;
    clearCurrentIndex();
    // The marker takes the place of a file path, so the step stands for the defaults and not for a
    // preset file.
    if (CUndoHandler* undo = core_->getUndoHandler())
        undo->pitchModEnvPresetChanged(kindCode_, index_, CUndoHandler::kDefaultPresetMarker,
                                       isPitch() ? "Pitch default settings" : "ModEnv default settings");
    // The default file of the kind's folder, else the module's part of the init preset.
    loadPitchModEnvDefaults(core_, kindCode_, index_);
    core_->notify(Notify::PresetChanged);
    setPitchModEnvPresetName(core_, kindCode_, index_, kDefaultPresetName);
    setCurrentPresetName(kDefaultPresetName);
}

void CPitchModEnvBrowserInterface::notify(Merra::CView* /*sender*/, const char* message)
{
    if (message == Notify::PresetChanged)
        updatePresetNameDisplay();
}

const Merra::CFileSelector::file_type_t* CPitchModEnvBrowserInterface::getFileType()
{
    return isPitch() ? modulepresetkind::fileType("Pitch Preset", "pitchPreset")
                     : modulepresetkind::fileType("ModEnv Preset", "modenvPreset");
}

int32_t CPitchModEnvBrowserInterface::getMenuFlags() { return modulepresetkind::kMenuFlags; }

void CPitchModEnvBrowserInterface::presetSelected(const char* path)
{
    // The base passes the selector's text from valueChanged(). Only the name is stored; the module
    // keeps its state.
    setPitchModEnvPresetName(core_, kindCode_, index_, modulepresetkind::fileTitle(path).c_str());
}
