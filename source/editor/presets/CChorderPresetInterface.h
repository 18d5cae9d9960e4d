#pragma once

#include <cstdint>

#include "source/editor/presets/CPresetInterface.h"

class CQuorvel;
class CQuorvelEditor;

// The chorder presets ("chordPreset" files in "settings/Chorder") of one oscillator's chorder:
// its four chord voices (the oscillator's parameters 49 to 68). Every load and the default
// settings are one undo step; the kind shows its own copy of the holder's chord name, refreshed
// on the chorder's messages. Editor thread.
class CChorderPresetInterface : public CPresetInterface {
public:
    CChorderPresetInterface(int32_t index, CQuorvel* core);
    // Leaves the chosen list entry behind as "CHORDER_<index>_PRESET_INDEX".
    ~CChorderPresetInterface() override;

    // The default file, else the twenty chorder parameters at their own defaults.
    void loadDefaultSettings() override;
    void notify(Merra::CView* sender, const char* message) override;
    const Merra::CFileSelector::file_type_t* getFileType() override;
    int32_t getMenuFlags() override;
    bool savePresetFile(const char* path) override;
    // A missing, empty or untagged file changes nothing.
    bool loadPresetFile(const char* path) override;
    void presetSelected(const char* path) override;

private:
    CQuorvelEditor* editor_;
    CQuorvel* core_;
    int32_t index_;
};
