#pragma once

#include "source/editor/presets/CPresetInterface.h"

class CInsertFX;

// The presets of one insert effect: ".fxPreset" files in a folder of their own per effect type
// ("settings/FX/<effect name>/"). The shown name is the effect's own preset name; loads and the
// default settings are recorded for undo through the effect's core. Editor thread.
class CInsertFXPresetInterface : public CPresetInterface {
public:
    // An effect that has no preset name yet is named "untitled".
    explicit CInsertFXPresetInterface(CInsertFX* effect);

    void setCurrentPresetName(const char* name) override;
    const char* getCurrentPresetName() override;
    // Two steps with "Default Preset.fxPreset" (the default settings, then the file), one
    // without it (the effect's initial preset).
    void loadDefaultSettings() override;
    const Merra::CFileSelector::file_type_t* getFileType() override;
    int32_t getMenuFlags() override;
    bool savePresetFile(const char* path) override;
    // A missing or empty file changes nothing.
    bool loadPresetFile(const char* path) override;

private:
    void recordStep(const char* path);

    CInsertFX* effect_;
};
