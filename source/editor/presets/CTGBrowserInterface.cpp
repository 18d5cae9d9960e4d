/*
 * Ties the preset browser of one trance gate to the engine. Loading a file and loading the
 * defaults follow a similar path: record an undo step, change the gate, store the name in the
 * core's preset holder, send a message and set the host parameters again. The name is kept in that
 * holder and read from there on request. Until setup has run with a valid index, gate_ is null,
 * and loading, saving and the defaults do nothing.
 */
#include "source/editor/presets/CTGBrowserInterface.h"

#include "framework/IPluginParameter.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/presets/ModuleDefaultSettings.h"
#include "source/editor/presets/ModulePresetKind.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr int32_t kTranceGateParameterKind = 12;
constexpr int32_t kTranceGateParameters = 11;  // "TG%i_Enabled" .. "TG%i_FadeIn"
constexpr int32_t kParameterOrigin = 1;

}  // namespace

void CTGBrowserInterface::setup(int32_t index, CQuorvel* core)
{
    // A refused index leaves core_ and gate_ null, which the name lookup, loading and saving test
    // before they go on.
    if (!core || index < 0 || index > 7)
        return;
    core_ = core;
    index_ = index;
    gate_ = core->getDispatcher()->getTranceGateModule(index);
    modulepresetkind::setUpFolder(this, modulepresetkind::kTranceGateContent);
    setCurrentPresetName(getCurrentPresetName());
}

const char* CTGBrowserInterface::getCurrentPresetName()
{
    return core_ ? core_->getPresetHolder()->tranceGatePresetName[index_].c_str() : "";
}

void CTGBrowserInterface::setHolderName(const char* name)
{
    // A null name is stored as empty text, since a std::string must not be assigned from a null
    // pointer.
    if (core_)
        core_->getPresetHolder()->tranceGatePresetName[index_] = name ? name : "";
}

void CTGBrowserInterface::republishParameters()
{
    // core_ needs no test here: both callers return early while gate_ is null, and setup sets
    // gate_ only after core_.
    for (int32_t p = 0; p < kTranceGateParameters; ++p)
        if (Ostra::IPluginParameter* parameter = core_->getModuleParameter(kTranceGateParameterKind, index_, p))
            parameter->setNormalized(parameter->getNormalized(), kParameterOrigin);
}

bool CTGBrowserInterface::loadPresetFile(const char* path)
{
    // Tested before the undo step is recorded, so a missing or empty file leaves no step behind.
    if (!gate_ || !modulepresetkind::holdsBytes(path))
        return false;
    // Recorded ahead of the read, while the gate still holds the settings it had before the load.
    if (CUndoHandler* undo = core_->getUndoHandler())
        undo->tranceGatePresetChanged(index_, path, "TG. preset changed");
    const bool loaded = gate_->readSettingsBlob(path);
    if (loaded) {
        setHolderName(modulepresetkind::fileTitle(path).c_str());
        core_->notify(Notify::PresetChanged);
    }
    republishParameters();
    return loaded;
}

bool CTGBrowserInterface::savePresetFile(const char* path)
{
    return gate_ && path && gate_->writeSettingsBlob(path);
}

void CTGBrowserInterface::loadDefaultSettings()
{
    if (!gate_)
        return;
    clearCurrentIndex();
    if (CUndoHandler* undo = core_->getUndoHandler())
        undo->tranceGatePresetChanged(index_, CUndoHandler::kDefaultPresetMarker, "TG. default settings");
    // Named before the first message goes out, because notify answers TGPatternChanged by writing
    // the current name into the display.
    setHolderName(kDefaultPresetName);
    setCurrentPresetName(kDefaultPresetName);
    // The default file of the kind's folder, else the step table reset.
    loadTranceGateDefaults(core_, index_);
    // The gate's own message: the arpeggiator pages keep their patterns.
    core_->notify(Notify::TGPatternChanged);
    setHolderName(kDefaultPresetName);
    setCurrentPresetName(kDefaultPresetName);
    core_->notify(Notify::PresetChanged);
    republishParameters();
}

void CTGBrowserInterface::notify(Merra::CView* /*sender*/, const char* message)
{
    if (message == Notify::TGPatternChanged || message == Notify::PresetChanged)
        updatePresetNameDisplay();
}

const Merra::CFileSelector::file_type_t* CTGBrowserInterface::getFileType()
{
    return modulepresetkind::fileType("Trance Gate Preset", "tgPreset");
}

int32_t CTGBrowserInterface::getMenuFlags() { return modulepresetkind::kMenuFlags; }

void CTGBrowserInterface::presetSelected(const char* path) { setHolderName(modulepresetkind::fileTitle(path).c_str()); }
