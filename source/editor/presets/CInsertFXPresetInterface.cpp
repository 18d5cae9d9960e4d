/*
 * Connects the base class's preset list to one insert effect, which does the file reading and
 * writing itself and owns the shown name. Loads and defaults first record an undo step with the
 * path, then change the effect. The default settings go through the same file load when a default
 * file exists, so the steps and names of both paths have to be read together.
 */
#include "source/editor/presets/CInsertFXPresetInterface.h"

#include <string>

#include "CORE/PathUtils.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/presets/ModulePresetKind.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CInsertFX.h"

namespace {

constexpr const char* kUndoText = "load fx preset";

}  // namespace

CInsertFXPresetInterface::CInsertFXPresetInterface(CInsertFX* effect) : effect_(effect)
{
    std::string folder = CQuorvel::getContentPath(modulepresetkind::kFXContent);
    Core::add_trailing_slash(folder);
    // The effect's name is a folder level, so each effect type lists only its own files. The
    // slashes are added on both sides of it because the pieces are simply joined.
    folder += effect_->getName();
    Core::add_trailing_slash(folder);
    modulepresetkind::setUpFolder(this, folder);
    // A preset loaded before this editor was built keeps its name.
    const char* name = effect_->getPresetName();
    if (!name || !*name)
        effect_->setPresetName("untitled");
}

void CInsertFXPresetInterface::setCurrentPresetName(const char* name) { effect_->setPresetName(name); }

const char* CInsertFXPresetInterface::getCurrentPresetName() { return effect_->getPresetName(); }

void CInsertFXPresetInterface::recordStep(const char* path)
{
    CQuorvel* core = effect_->getOwner();
    // An effect without a core, or a core without an undo handler, still loads; it just records
    // nothing.
    if (CUndoHandler* undo = core ? core->getUndoHandler() : nullptr)
        undo->insertFXPresetChanged(effect_->getBusIndex(), effect_->getSlotIndex(), path, kUndoText);
}

bool CInsertFXPresetInterface::loadPresetFile(const char* path)
{
    if (!modulepresetkind::holdsBytes(path))
        return false;
    // The step is recorded while the effect still holds its previous state.
    recordStep(path);
    // A file of another effect type leaves the effect and its name as they were.
    const bool loaded = CInsertFX::loadPresetFile(effect_, path);
    setCurrentPresetName(effect_->getPresetName());
    return loaded;
}

bool CInsertFXPresetInterface::savePresetFile(const char* path)
{
    return path && CInsertFX::savePresetFile(effect_, path);
}

void CInsertFXPresetInterface::loadDefaultSettings()
{
    // The empty path marks the default settings.
    recordStep("");
    clearCurrentIndex();
    std::string path = modulepresetkind::fileInFolder(this, getDefaultPresetName());
    // getDefaultPresetName() gives "Default Preset", so the path normally gains ".fxPreset" here;
    // a name that already has it is not extended twice.
    if (!Core::has_extension(path.c_str(), "fxPreset"))
        path += ".fxPreset";
    if (modulepresetkind::holdsBytes(path.c_str()))
        loadPresetFile(path.c_str());
    else
        effect_->loadInitialPreset();
    if (IFXEditor* editor = effect_->getEditor())
        editor->refreshDisplay();
    // This comes last because the file load above sets a name of its own.
    setCurrentPresetName("Default Preset");
}

const Merra::CFileSelector::file_type_t* CInsertFXPresetInterface::getFileType()
{
    return modulepresetkind::fileType("Insert FX Preset", "fxPreset");
}

int32_t CInsertFXPresetInterface::getMenuFlags() { return modulepresetkind::kMenuFlags; }
