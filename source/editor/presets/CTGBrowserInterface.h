#pragma once

#include <cstdint>

#include "source/editor/presets/CPresetInterface.h"

class CQuorvel;
class CTranceGateModule;

// The trance-gate presets ("tgPreset" settings files in "settings/Trancegate") of one gate: built
// empty by its tab, set up once with the gate; every load and the default settings are recorded
// for undo and hand the gate's eleven host parameters to the host again. Editor thread.
class CTGBrowserInterface : public CPresetInterface {
public:
    CTGBrowserInterface() = default;
    // Called once, right after construction.
    void setup(int32_t index, CQuorvel* core);

    // The preset holder's name of the gate; empty before the set-up.
    const char* getCurrentPresetName() override;
    void loadDefaultSettings() override;
    void notify(Merra::CView* sender, const char* message) override;
    const Merra::CFileSelector::file_type_t* getFileType() override;
    int32_t getMenuFlags() override;
    bool savePresetFile(const char* path) override;
    // A missing or empty file changes nothing; one the gate refuses keeps name and messages.
    bool loadPresetFile(const char* path) override;
    void presetSelected(const char* path) override;

private:
    void setHolderName(const char* name);
    // Each of the gate's host parameters set to its own value: the core passes it to the gate
    // again and the host sees it as automation.
    void republishParameters();

    CQuorvel* core_ = nullptr;
    int32_t index_ = 0;
    CTranceGateModule* gate_ = nullptr;
};
