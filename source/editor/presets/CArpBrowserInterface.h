#pragma once

#include <cstdint>
#include <string>

#include "source/editor/presets/CPresetInterface.h"

class CQuorvel;

// The arpeggiator presets ("arpPreset" files in "settings/Arpeggiator") of one arpeggiator: load,
// save and default settings, each load recorded for undo; the shown name is the preset holder's.
// Editor thread.
class CArpBrowserInterface : public CPresetInterface {
public:
    CArpBrowserInterface(int32_t index, CQuorvel* core);
    ~CArpBrowserInterface() override = default;

    void setCurrentPresetName(const char* name) override;
    const char* getCurrentPresetName() override;
    // "LastArpPreset", one value for every arpeggiator and instance; null when empty.
    const char* getLastPresetPath() override;
    void loadDefaultSettings() override;
    void notify(Merra::CView* sender, const char* message) override;
    const Merra::CFileSelector::file_type_t* getFileType() override;
    int32_t getMenuFlags() override;
    bool savePresetFile(const char* path) override;
    // A missing or empty file, or one the loader refuses, changes nothing (no step, no name, no
    // message).
    bool loadPresetFile(const char* path) override;
    void presetSelected(const char* path) override;

private:
    std::string& presetName();

    CQuorvel* core_;
    int32_t index_;
    std::string lastPresetPath_;
};
