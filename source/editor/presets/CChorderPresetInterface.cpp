/*
 * Ties the presets of one chorder to the base class's list: the base picks a path, and the
 * overrides here let the preset holder read or write the chord file for this index. The name lives
 * twice, in the holder and in the base, and notify() copies the holder's over the base's. A load
 * and the default settings both open an undo change before they touch a value and close it after
 * the name is set, so the two undo calls must stay paired.
 */
#include "source/editor/presets/CChorderPresetInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/IPluginParameter.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorStates.h"
#include "source/editor/presets/ModuleDefaultSettings.h"
#include "source/editor/presets/ModulePresetKind.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr int32_t kOscillatorParameterKind = 3;
constexpr int32_t kParameterOrigin = 1;

// The chord file's tag; a file without it is no chorder preset.
bool isChordFile(const char* path)
{
    char tag[4] = {};
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    const size_t read = std::fread(tag, 1, sizeof(tag), file);
    std::fclose(file);
    // A file of fewer than four bytes fails on the count, so a partly filled tag is never
    // compared.
    return read == sizeof(tag) && std::memcmp(tag, "CHRD", sizeof(tag)) == 0;
}

}  // namespace

// The index is clamped before it picks a slot in the holder's name array: 9 serves slot 7, -1
// serves slot 0.
CChorderPresetInterface::CChorderPresetInterface(int32_t index, CQuorvel* core)
    : editor_(core ? core->getQuorvelEditor() : nullptr), core_(core), index_(std::clamp(index, 0, 7))
{
    modulepresetkind::setUpFolder(this, modulepresetkind::kChorderContent);
    setCurrentPresetName(core_->getPresetHolder()->chorderPresetName[index_].c_str());
}

CChorderPresetInterface::~CChorderPresetInterface()
{
    const int32_t chosen = CPresetInterface::getCurrentIndex();
    Merra::storeEditorState(editor_, &chosen, "CHORDER_%i_PRESET_INDEX", index_);
}

bool CChorderPresetInterface::loadPresetFile(const char* path)
{
    // Both tests come before the undo change is opened, so a refused file leaves no step half
    // open.
    if (!modulepresetkind::holdsBytes(path) || !isChordFile(path))
        return false;
    CUndoHandler* undo = core_->getUndoHandler();
    if (undo)
        undo->beginChorderChange(index_);
    core_->getPresetHolder()->loadChordFile(path, index_);
    // Only the holder's name is set here; the base's loadPreset() sets its own copy once this
    // returns true.
    core_->getPresetHolder()->chorderPresetName[index_] = modulepresetkind::fileTitle(path);
    if (undo)
        undo->endChorderChange(index_, "load chorder preset");
    return true;
}

bool CChorderPresetInterface::savePresetFile(const char* path)
{
    return path && core_->getPresetHolder()->saveChordFile(path, index_);
}

void CChorderPresetInterface::loadDefaultSettings()
{
    clearCurrentIndex();
    CUndoHandler* undo = core_->getUndoHandler();
    if (undo)
        undo->beginChorderChange(index_);
    const std::string path = modulepresetkind::fileInFolder(this, "Default Preset.chordPreset");
    if (modulepresetkind::holdsBytes(path.c_str())) {
        core_->getPresetHolder()->loadChordFile(path.c_str(), index_);
    } else {
        // Without a default file each value goes back to its own default; a parameter the core
        // does not return is skipped.
        for (int32_t i = 0; i < CUndoHandler::kChorderValues; ++i)
            if (Ostra::IPluginParameter* parameter = core_->getModuleParameter(
                    kOscillatorParameterKind, index_, CUndoHandler::kFirstChorderParameter + i))
                parameter->setNormalized(parameter->getDefaultNormalized(), kParameterOrigin);
    }
    core_->notify(Notify::CHORDChanged);
    // The holder and the base each keep a name, so both are written; otherwise the next message
    // would bring the old one back.
    core_->getPresetHolder()->chorderPresetName[index_] = kDefaultPresetName;
    setCurrentPresetName(kDefaultPresetName);
    clearCurrentIndex();
    if (undo)
        undo->endChorderChange(index_, "load chorder default settings");
}

void CChorderPresetInterface::notify(Merra::CView* /*sender*/, const char* message)
{
    if (message == Notify::PresetChanged || message == Notify::CHORDChanged) {
        setCurrentPresetName(core_->getPresetHolder()->chorderPresetName[index_].c_str());
        updatePresetNameDisplay();
    }
}

const Merra::CFileSelector::file_type_t* CChorderPresetInterface::getFileType()
{
    return modulepresetkind::fileType("Chorder Preset", "chordPreset");
}

int32_t CChorderPresetInterface::getMenuFlags() { return modulepresetkind::kMenuFlags; }

// The base's valueChanged() calls this with the selector's text. No file is read, and the base's
// copy of the name follows on the next message.
void CChorderPresetInterface::presetSelected(const char* path)
{
    core_->getPresetHolder()->chorderPresetName[index_] = modulepresetkind::fileTitle(path);
}
