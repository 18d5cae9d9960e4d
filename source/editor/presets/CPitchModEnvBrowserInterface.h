#pragma once

#include <cstdint>
#include <string>

#include "source/editor/presets/CPresetInterface.h"

class CBasicModule;
class CQuorvel;

// The presets of a pitch module (kind code 9: "pitchPreset" files in "settings/Pitch") or a
// modulation envelope (any other code, 10 by the pages: "modenvPreset" files in
// "settings/ModEnv"): the module's own saved state as a scrambled, compressed data store. A file
// saved from any module of the type loads into the one served, which keeps its own time scale
// (pitch) or envelope speed. Loads and the default settings are recorded for undo; the shown name
// is the preset holder's. Editor thread.
class CPitchModEnvBrowserInterface : public CPresetInterface {
public:
    static constexpr int32_t kPitchKind = 9;
    static constexpr int32_t kModEnvKind = 10;

    CPitchModEnvBrowserInterface(int32_t kindCode, int32_t index, CQuorvel* core);
    ~CPitchModEnvBrowserInterface() override = default;

    // Stores the holder's name; the display follows on the next "Notify:PresetChanged".
    void setCurrentPresetName(const char* name) override;
    const char* getCurrentPresetName() override;
    // "LastPitchPreset" or "LastModEnvPreset"; null when empty.
    const char* getLastPresetPath() override;
    void loadDefaultSettings() override;
    void notify(Merra::CView* sender, const char* message) override;
    const Merra::CFileSelector::file_type_t* getFileType() override;
    int32_t getMenuFlags() override;
    // Only a written file becomes the chosen entry, the name and the last path.
    bool savePresetFile(const char* path) override;
    // A missing or empty file, or one that is no data store, changes nothing.
    bool loadPresetFile(const char* path) override;
    void presetSelected(const char* path) override;

    CBasicModule* getModule() const { return module_; }

private:
    bool isPitch() const { return kindCode_ == kPitchKind; }

    CQuorvel* core_;
    int32_t index_;
    int32_t kindCode_;
    std::string lastPresetPath_;
    CBasicModule* module_;
    std::string settingsKey_;
};
