#pragma once

// A preset kind as the preset browser drives it: a folder of preset files, their list, the
// current preset and the load, save, rename and delete commands. GUI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Controls/Merra_CFileSelector.h"

namespace Merra {
class CView;
}

// One listed preset file; every text is the entry's own copy.
struct preset_entry_t {
    std::string path;  // the folder it was found in, '/' and the file name for a subfolder; '/' separators
    std::string name;  // the file title: no folder, no last extension
    // The first-level subfolder's name, or the group it was added with; none at the top.
    std::optional<std::string> group;
};

// An extra entry a kind adds to its preset menu, after the menu's own commands.
struct PresetMenuEntry {
    int32_t position = -1;  // handed to the menu's add-entry operation; -1 appends
    std::string label;      // "-" makes a separator
    std::function<void()> onSelect;   // may be empty
    std::function<bool()> isEnabled;  // asked each time the menu is built; empty means enabled
};

// Bits of getMenuFlags: which commands the preset menu offers.
enum PresetMenuFlags : int32_t {
    kPresetMenuFactory = 0x02,  // "Restore Factory Presets"
    kPresetMenuFolder = 0x04,   // "Go to Preset folder"
    kPresetMenuEdit = 0x08,     // "Delete Preset" and "Rename Preset"
    kPresetMenuDefault = 0x10,  // "Default Settings"
    kPresetMenuNoSave = 0x20,   // hides "Save Preset" and "Save Preset as.."
};

// The operations in their virtual-table order. Objects are destroyed through their concrete
// class (or the control-listener base of CPresetInterface), never through this interface.
class IPresetBrowserInterface {
public:
    virtual int32_t getNumPresets() = 0;
    // Null for an index outside the list.
    virtual preset_entry_t* getPresetEntry(int32_t index) = 0;
    virtual void setCurrentPresetName(const char* name) = 0;
    virtual const char* getPresetName(int32_t index) = 0;
    virtual const char* getCurrentPresetName() { return ""; }
    virtual const char* getLastPresetPath() { return nullptr; }
    virtual const char* getSelectorText() { return "NoName"; }
    virtual void renamePreset(const char* newName) = 0;
    virtual int32_t getCurrentIndex() = 0;
    virtual const char* getPresetFolder() = 0;
    virtual void loadPreset(int32_t index) = 0;
    virtual void loadDefaultSettings() {}
    // True when nothing is in the way or the user agreed to overwrite it.
    virtual bool confirmOverwrite(const char* name, bool relative, Merra::CView* owner) = 0;
    virtual bool savePreset(const char* name, bool relative) = 0;
    virtual void deletePreset(int32_t index, Merra::CView* owner) = 0;
    virtual void selectPreset(const char* path, bool relative) = 0;
    virtual void rescanPresets() = 0;
    // Every message the browser receives; kinds refresh their name display on their module's.
    virtual void notify(Merra::CView* /*sender*/, const char* /*message*/) {}
    virtual const Merra::CFileSelector::file_type_t* getFileType() = 0;
    virtual int32_t getMenuFlags() { return 0; }
    virtual void restoreFactoryPresets(Merra::CView* /*owner*/) {}

protected:
    IPresetBrowserInterface() = default;
    IPresetBrowserInterface(const IPresetBrowserInterface&) = default;
    IPresetBrowserInterface& operator=(const IPresetBrowserInterface&) = default;
    ~IPresetBrowserInterface() = default;
};
