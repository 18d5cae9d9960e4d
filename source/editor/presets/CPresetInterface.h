#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CControl.h"
#include "source/editor/presets/IPresetBrowserInterface.h"

namespace Merra {
class CTextEdit;
}

// A preset kind complete but for its file write and read: the folder scan (one subfolder level),
// the current preset, and load, save, rename, delete and overwrite with their questions. Every
// module, effect and editor preset kind derives from it. The base's operations call each other
// through the virtual table, so a kind's override takes part. GUI thread only.
class CPresetInterface : public IPresetBrowserInterface, public CControlListener {
public:
    CPresetInterface() = default;
    // Copies own their entries and menu entries; the display and selector links stay behind.
    CPresetInterface(const CPresetInterface& other);
    CPresetInterface& operator=(const CPresetInterface& other);
    ~CPresetInterface() override;

    int32_t getNumPresets() override;
    preset_entry_t* getPresetEntry(int32_t index) override;
    void setCurrentPresetName(const char* name) override;
    const char* getPresetName(int32_t index) override;
    const char* getCurrentPresetName() override;
    const char* getSelectorText() override;
    // Same folder and extension; refuses an empty name and one holding a separator or "..".
    void renamePreset(const char* newName) override;
    int32_t getCurrentIndex() override;
    const char* getPresetFolder() override;
    void loadPreset(int32_t index) override;
    bool confirmOverwrite(const char* name, bool relative, Merra::CView* owner) override;
    bool savePreset(const char* name, bool relative) override;
    void deletePreset(int32_t index, Merra::CView* owner) override;
    void selectPreset(const char* path, bool relative) override;
    void rescanPresets() override;
    const Merra::CFileSelector::file_type_t* getFileType() override;

    // Writes the kind's current state to the path; true when written.
    virtual bool savePresetFile(const char* path) = 0;
    // Reads the file into the kind's module; false when the kind refused it (nothing changed).
    virtual bool loadPresetFile(const char* path) = 0;
    virtual const char* getDefaultPresetName();
    // Makes the folder (and its missing parents) when it does not exist.
    virtual void setPresetFolder(const char* path);
    // The current index stays.
    virtual void clearPresets();
    virtual void addPresetEntryToGroup(const char* folderPath, const char* fileName, const char* groupName);
    virtual void addPresetEntry(const char* folderPath, const char* fileName, bool inSubfolder);
    virtual void clearCurrentIndex();
    // The selector's text after it changed; kinds override it.
    virtual void presetSelected(const char* /*text*/) {}

    void valueChanged(Merra::CControl* control) override;

    // Writes the current preset name into the linked display.
    void updatePresetNameDisplay();
    void addMenuEntry(int32_t position, const char* label, std::function<void()> onSelect,
                      std::function<bool()> isEnabled);
    // The path relative to the preset folder when it lies there, else the path itself.
    const char* makeRelativePath(const char* path);

    // Expires with the kind: views that link to it check it before they reach it.
    std::weak_ptr<const bool> getLifeToken() const { return life_; }

    // a before b when their paths compare naturally, ASCII case ignored.
    static bool comparePresetEntries(const std::unique_ptr<preset_entry_t>& a,
                                     const std::unique_ptr<preset_entry_t>& b);

    Merra::CTextEdit* display = nullptr;  // not owned; the browser's name field
    std::vector<PresetMenuEntry> menuEntries;
    std::string folder;
    std::string currentName;
    std::vector<std::unique_ptr<preset_entry_t>> entries;  // as the last scan sorted them
    int32_t currentIndex = -1;
    Merra::CTextEdit* selector = nullptr;  // not owned

private:
    std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);  // never copied

    // "." and the file type's first extension.
    std::string dotExtension();
    // The native window that owns the questions asked for the view.
    static void* ownerWindow(Merra::CView* owner);
    void copyEntriesFrom(const CPresetInterface& other);
    void addEntry(const char* folderPath, const char* fileName, bool inSubfolder, const char* groupName);
    void scanSubfolder(const std::string& subfolder);
};
