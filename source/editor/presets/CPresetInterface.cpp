/*
 * Keeps the list of preset files in one folder and its direct subfolders, together with the
 * current index and the shown name. Derived kinds supply the file type and do the actual reading
 * and writing. loadPreset() turns an index into a path, hands it to loadPresetFile(), then sets
 * the name and finds the file again through selectPreset(). A rescan replaces the owned entries,
 * so entry pointers and indices taken before it must not be used afterwards; code that needs a
 * path copies it first.
 */
#include "source/editor/presets/CPresetInterface.h"

#include <algorithm>
#include <cstring>

#include "CORE/CDirectoryIterator.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/Shell.h"
#include "CORE/StringUtils.h"
#include "Controls/Merra_CTextEdit.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CView.h"

namespace {

// The directory iterator's name buffer.
constexpr size_t kIteratorNameBytes = 260;

// Folds only the letters A to Z, so "BELL" equals "bell", while letters outside ASCII must match
// byte for byte.
bool equalsNoCaseAscii(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The scan and the group names look for '/' only, so paths are brought to that form first.
void backslashesToSlashes(std::string& text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
}

}  // namespace

CPresetInterface::CPresetInterface(const CPresetInterface& other)
    : IPresetBrowserInterface(other),
      CControlListener(other),
      menuEntries(other.menuEntries),
      folder(other.folder),
      currentName(other.currentName),
      currentIndex(other.currentIndex)
{
    copyEntriesFrom(other);
}

CPresetInterface& CPresetInterface::operator=(const CPresetInterface& other)
{
    // Without this test a self-assignment would clear the list in copyEntriesFrom() and then copy
    // nothing from it.
    if (this == &other)
        return *this;
    menuEntries = other.menuEntries;
    folder = other.folder;
    currentName = other.currentName;
    currentIndex = other.currentIndex;
    copyEntriesFrom(other);
    return *this;
}

// The entries are held by unique_ptr and cannot be shared, so each one is cloned and the two lists
// can then change separately.
void CPresetInterface::copyEntriesFrom(const CPresetInterface& other)
{
    entries.clear();
    entries.reserve(other.entries.size());
    for (const auto& entry : other.entries)
        entries.push_back(std::make_unique<preset_entry_t>(*entry));
}

CPresetInterface::~CPresetInterface() = default;

int32_t CPresetInterface::getNumPresets()
{
    return int32_t(entries.size());
}

// The pointer still belongs to the list and dies with the next rescan or clearPresets(). An index
// out of range, such as -1, gives null.
preset_entry_t* CPresetInterface::getPresetEntry(int32_t index)
{
    if (index < 0 || index >= getNumPresets() || size_t(index) >= entries.size())
        return nullptr;
    return entries[size_t(index)].get();
}

void CPresetInterface::setCurrentPresetName(const char* name)
{
    currentName = name ? name : "";
    // The display asks getCurrentPresetName(), which a kind may override, so the text shown can
    // come from somewhere other than currentName.
    updatePresetNameDisplay();
}

const char* CPresetInterface::getPresetName(int32_t index)
{
    preset_entry_t* entry = getPresetEntry(index);
    return entry ? entry->name.c_str() : nullptr;
}

const char* CPresetInterface::getCurrentPresetName()
{
    return currentName.c_str();
}

const char* CPresetInterface::getSelectorText()
{
    return selector ? selector->getText() : "NoName";
}

void CPresetInterface::renamePreset(const char* newName)
{
    if (currentIndex < 0 || size_t(currentIndex) >= entries.size())
        return;
    // The name comes from the user: it may only name a file beside the old one.
    if (!newName || !*newName || std::strpbrk(newName, "/\\") || std::strstr(newName, ".."))
        return;
    // Copied because rescanPresets() destroys the entry that holds it.
    const std::string oldPath = entries[size_t(currentIndex)]->path;
    // Folder and extension come from the old path: "settings/FX/Old.fxPreset" renamed to "New"
    // gives "settings/FX/New.fxPreset".
    const std::string newPath =
        Core::get_file_directory_str(oldPath.c_str()) + newName + Core::get_file_extension_str(oldPath.c_str());
    // Never over another preset: a taken name leaves the file as it is.
    (void)Core::move_file(oldPath, newPath, false);
    rescanPresets();
    selectPreset(newPath.c_str(), false);
}

int32_t CPresetInterface::getCurrentIndex()
{
    return currentIndex;
}

const char* CPresetInterface::getPresetFolder()
{
    return folder.c_str();
}

// A negative index only becomes current and loads nothing. For a valid one the index is set before
// the load and taken back when the kind refuses the file.
void CPresetInterface::loadPreset(int32_t index)
{
    const int32_t previousIndex = currentIndex;
    currentIndex = index;
    if (index < 0)
        return;
    preset_entry_t* entry = getPresetEntry(index);
    if (!entry) {
        // Past the end of the list: nothing to load, and nothing is current.
        currentIndex = -1;
        return;
    }
    // The scan below replaces the entries.
    const std::string path = entry->path;
    if (!loadPresetFile(path.c_str())) {
        // The kind refused the file: its name and place must not claim it was loaded.
        currentIndex = previousIndex;
        return;
    }
    setCurrentPresetName(Core::get_file_title_str(path.c_str()).c_str());
    // The rescan may have moved the file within the list, so the index is looked up again by path
    // and not kept from the call.
    selectPreset(path.c_str(), false);
}

bool CPresetInterface::confirmOverwrite(const char* name, bool relative, Merra::CView* owner)
{
    std::string target = name ? name : "";
    // Only a relative name gets the folder and extension: "Bell" in "settings/FX/" is tested as
    // "settings/FX/Bell.fxPreset". A full path is tested as given.
    if (relative)
        target = folder + target + dotExtension();
    Core::convert_slashes_str(0, &target);
    // A free name needs no question, so the caller may go ahead at once.
    if (!Core::file_exists(target.c_str()))
        return true;
    const std::string title = Core::get_file_title_str(target.c_str());
    return Core::message_box(ownerWindow(owner), 2, "Preset Exists", "File \"%s\" alread Exists, overwrite ?\n(%s)",
                             title.c_str(), target.c_str());
}

bool CPresetInterface::savePreset(const char* name, bool relative)
{
    const std::string given = name ? name : "";
    std::string path = relative ? folder + given : given;
    backslashesToSlashes(path);
    // The dot is dropped for the test and put back when appending: "Bell.fxPreset" stays, "Bell"
    // becomes "Bell.fxPreset", and "Bell.v2" becomes "Bell.v2.fxPreset".
    const std::string extension = dotExtension().substr(1);
    if (Core::get_file_extension_str(given.c_str()).find(extension) == std::string::npos)
        path += dotExtension();
    return savePresetFile(path.c_str());
}

void CPresetInterface::deletePreset(int32_t index, Merra::CView* owner)
{
    if (index < 0)
        return;
    if (preset_entry_t* entry = getPresetEntry(index)) {
        const std::string path = entry->path;
        const std::string title = Core::get_file_title_str(path.c_str());
        if (Core::message_box(ownerWindow(owner), 2, "Warning!", "Do you really want to delete \"%s\" ?\n(%s)",
                              title.c_str(), path.c_str()))
            (void)Core::remove_file(path.c_str());
    }
    // The scan frees the entry used above, so it has to come after that block.
    rescanPresets();
    currentIndex = -1;
}

// Makes a file current without loading it: the path is rebuilt on the preset folder, the list is
// scanned afresh and the entry is searched by path.
void CPresetInterface::selectPreset(const char* path, bool relative)
{
    const char* given = path ? path : "";
    // A full path is first reduced to its part below the folder, so both forms are joined to the
    // folder in the same way.
    const std::string name = relative ? std::string(given) : std::string(makeRelativePath(given));
    std::string full = std::string(getPresetFolder()) + name;
    const std::string dotExt = dotExtension();
    if (Core::get_file_extension_str(full.c_str()).find(dotExt) == std::string::npos)
        full += dotExt;
    backslashesToSlashes(full);
    rescanPresets();
    // Set after the rescan, which would otherwise have kept the former choice; it stays -1 when no
    // entry matches.
    currentIndex = -1;
    const int32_t count = getNumPresets();
    for (int32_t i = 0; i < count; ++i) {
        preset_entry_t* entry = getPresetEntry(i);
        if (entry && equalsNoCaseAscii(entry->path, full.c_str())) {
            currentIndex = i;
            break;
        }
    }
}

void CPresetInterface::rescanPresets()
{
    // The current preset stays the same file: a file added or removed meanwhile moves the others.
    const preset_entry_t* currentEntry = getPresetEntry(currentIndex);
    // The path is copied before clearPresets(), which frees the entry it belongs to.
    const std::string currentPath = currentEntry ? currentEntry->path : std::string();
    (void)Core::create_directories(folder.c_str());
    clearPresets();
    // Names are copied first: the walk may normalise the folder text it started from.
    std::vector<std::string> names;
    {
        Core::CDirectoryIterator it(folder.c_str(), false, 0);
        char name[kIteratorNameBytes];
        while (it.next(name))
            if (name[0])
                names.emplace_back(name);
    }
    // The iterator marks folders with a leading slash: "/Bass" is a folder to scan,
    // "Bell.fxPreset" a file to add.
    for (std::string& name : names) {
        if (name == "/." || name == "/..")
            continue;
        backslashesToSlashes(name);
        if (name.find('/') != std::string::npos) {
            std::string subfolder = folder;
            if (subfolder.empty() || (subfolder.back() != '/' && subfolder.back() != '\\'))
                subfolder += '/';
            // The leading slash is cut because the folder text already ends in one; "/Bass" below
            // "settings/FX/" gives "settings/FX/Bass".
            subfolder += name.substr(1);
            scanSubfolder(subfolder);
            continue;
        }
        backslashesToSlashes(folder);
        // addEntry() joins a top-level file to the folder without a separator, so the folder must
        // end in one.
        Core::add_trailing_slash(folder);
        addPresetEntry(folder.c_str(), name.c_str(), false);
    }
    std::sort(entries.begin(), entries.end(), comparePresetEntries);
    // An index of -1 stays -1. If entry 3 was current and a new file sorts before it, the path is
    // found again at 4; if its file is gone, the index becomes -1.
    if (currentIndex >= 0) {
        currentIndex = -1;
        for (size_t i = 0; i < entries.size() && !currentPath.empty(); ++i)
            if (entries[i]->path == currentPath) {
                currentIndex = int32_t(i);
                break;
            }
    }
}

void CPresetInterface::scanSubfolder(const std::string& subfolder)
{
    std::string path = subfolder;
    backslashesToSlashes(path);
    Core::CDirectoryIterator it(subfolder.c_str(), false, 0);
    char name[kIteratorNameBytes];
    while (it.next(name)) {
        std::string file = name;
        if (file.empty())
            continue;
        backslashesToSlashes(file);
        // One level only: folders inside a subfolder are not walked.
        if (file.find('/') != std::string::npos)
            continue;
        // This path has no slash at its end; the flag makes addEntry() insert one and use the last
        // folder name as the group.
        addPresetEntry(path.c_str(), file.c_str(), true);
    }
}

const Merra::CFileSelector::file_type_t* CPresetInterface::getFileType()
{
    // Static, so the returned pointer stays valid for callers. This is the fallback type for kinds
    // that do not override it.
    static const Merra::CFileSelector::file_type_t type =
        Merra::CFileSelector::file_type_t::fromExtension("Quorvel FX Preset", "corvaneFX", "corvaneFX");
    return &type;
}

const char* CPresetInterface::getDefaultPresetName()
{
    return "Default Preset";
}

void CPresetInterface::setPresetFolder(const char* path)
{
    // Setting the folder does not scan it; the list keeps its entries until the next rescan.
    folder = path ? path : "";
    if (!Core::directory_exists(folder.c_str()))
        (void)Core::create_directories(folder.c_str());
}

void CPresetInterface::clearPresets()
{
    entries.clear();
}

void CPresetInterface::addPresetEntryToGroup(const char* folderPath, const char* fileName, const char* groupName)
{
    // A null group name makes this a top-folder entry, without a group or an added separator.
    addEntry(folderPath, fileName, groupName != nullptr, groupName);
}

void CPresetInterface::addPresetEntry(const char* folderPath, const char* fileName, bool inSubfolder)
{
    addEntry(folderPath, fileName, inSubfolder, nullptr);
}

void CPresetInterface::addEntry(const char* folderPath, const char* fileName, bool inSubfolder, const char* groupName)
{
    const std::string folderText = folderPath ? folderPath : "";
    const std::string file = fileName ? fileName : "";
    const std::string title = Core::get_file_title_str(file.c_str());
    // The default preset of the top folder is what "Default Settings" loads, not a list entry.
    if (!inSubfolder && equalsNoCaseAscii(title, getDefaultPresetName()))
        return;
    const std::string dotExt = dotExtension();
    const size_t at = file.find(dotExt);
    // The extension must end the name: in "Bell.fxPreset" it starts at 4 and 4 + 9 is the full
    // length 13, while "Bell.fxPreset.bak" has 17 characters and is left out.
    if (file.find('/') != std::string::npos || at == std::string::npos || at + dotExt.size() != file.size())
        return;
    auto entry = std::make_unique<preset_entry_t>();
    entry->path = folderText + (inSubfolder ? "/" : "") + file;
    entry->name = title;
    if (groupName)
        entry->group = std::string(groupName);
    else if (inSubfolder)
        entry->group = folderText.substr(folderText.find_last_of('/') == std::string::npos
                                             ? 0
                                             : folderText.find_last_of('/') + 1);
    entries.push_back(std::move(entry));
}

void CPresetInterface::clearCurrentIndex()
{
    currentIndex = -1;
}

void CPresetInterface::valueChanged(Merra::CControl* control)
{
    // The null test matters when no selector is set: two null pointers would compare equal and the
    // selector would then be used.
    if (control && control == static_cast<Merra::CControl*>(selector))
        presetSelected(selector->getText());
}

void CPresetInterface::updatePresetNameDisplay()
{
    // A kind can change its name before a display has been attached; the text is then simply not
    // shown yet.
    if (display)
        display->setText(getCurrentPresetName());
}

void CPresetInterface::addMenuEntry(int32_t position, const char* label, std::function<void()> onSelect,
                                    std::function<bool()> isEnabled)
{
    PresetMenuEntry entry;
    entry.position = position;
    entry.label = label ? label : "";
    // The callbacks are moved in and live as long as the menu entry, so whatever they capture must
    // last that long too.
    entry.onSelect = std::move(onSelect);
    entry.isEnabled = std::move(isEnabled);
    menuEntries.push_back(std::move(entry));
}

const char* CPresetInterface::makeRelativePath(const char* path)
{
    return Core::get_relative_path(getPresetFolder(), path ? path : "");
}

bool CPresetInterface::comparePresetEntries(const std::unique_ptr<preset_entry_t>& a,
                                            const std::unique_ptr<preset_entry_t>& b)
{
    // Natural order puts "Bass 2" before "Bass 10". Whole paths are compared, so the folder counts
    // before the file name.
    return Core::compare_natural_nocase(a->path.c_str(), b->path.c_str()) < 0;
}

std::string CPresetInterface::dotExtension()
{
    const Merra::CFileSelector::file_type_t* type = getFileType();
    // The result has at least the dot, even without a file type, so savePreset() can always cut
    // the first character.
    return std::string(".") + (type ? type->getExtension(0) : "");
}

void* CPresetInterface::ownerWindow(Merra::CView* owner)
{
    // A view that is null or not yet in a frame gives a null window, which the message boxes
    // receive as their owner.
    Merra::CFrame* frame = owner ? owner->getFrame() : nullptr;
    return frame ? frame->getParentWindow() : nullptr;
}
