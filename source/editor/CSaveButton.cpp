/*
 * Loads, saves and initialises presets from a popup menu that is refilled each time the mouse is
 * released over the button. The button owns the menu and listens to it: a choice arrives in
 * valueChanged, which finds the entry and hands it to handle_context. Both ways of saving end in
 * saveTo. Loading and saving record the path under one configuration key, from which
 * loadDialogFolder later takes the folder a dialog starts in. The menu is not a child view, so its
 * frame and rectangle are set again before each opening.
 */
#include "source/editor/CSaveButton.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "CORE/PathUtils.h"
#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansionManager.h"
#include "source/editor/ViewMessageBox.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr char kLastPresetKey[] = "LastPreset";

// Where the load dialog starts: the folder of the last preset loaded through it, else the
// content folder.
std::string loadDialogFolder()
{
    const std::string last = CConfigStore::getValue(kLastPresetKey);
    // A stored value shorter than two characters counts as none, and the content folder is used.
    if (last.size() < 2)
        return CQuorvel::getContentPath(0);
    std::string path = last;
    if (CExpansionManager::isContentReference(path.c_str()))
        path = CExpansionManager::getInstance().resolvePath(path.c_str());
    return Core::get_file_directory_str(path.c_str());
}

// The file a plain save writes: the one the sound came from or was last saved to, when it is a
// preset file on disk (a content reference only into a folder, not into a container); empty
// when there is none. The save itself checks the place again.
std::string ownPresetFile(CQuorvelPreset& presets)
{
    // The origin is copied under the preset's lock and the lock is released before the path is
    // resolved and the disk is asked, so slow file access does not hold up others who need it.
    std::string origin;
    {
        Core::Threads::ScopedLock guard(&presets.lock);
        origin = presets.presetOrigin;
    }
    if (origin.empty() || !Core::has_extension(origin.c_str(), "qrvl"))
        return {};
    if (!CExpansionManager::isContentReference(origin.c_str()))
        return origin;
    const std::string resolved = CExpansionManager::getInstance().resolvePath(origin.c_str());
    // With an error code, a path that cannot be examined gives false instead of throwing. A
    // reference whose parent is a container file is no directory either, and Save is then
    // disabled.
    std::error_code error;
    if (resolved.empty() || !std::filesystem::is_directory(std::filesystem::path(resolved).parent_path(), error))
        return {};
    // The reference itself is returned, not the resolved path, so the save gets the same form the
    // preset was loaded under. folderOf resolves it when a real folder is needed.
    return origin;
}

// The folder of a preset file, a content reference resolved.
std::string folderOf(const std::string& file)
{
    const std::string path =
        CExpansionManager::isContentReference(file.c_str()) ? CExpansionManager::getInstance().resolvePath(file.c_str())
                                                            : file;
    return Core::get_file_directory_str(path.c_str());
}

}  // namespace

CSaveButton::CSaveButton(Merra::CFrame* parent, CQuorvel* core)
    : Merra::CView(Merra::CRect(477, 8, 477 + 86, 8 + kFrameHeight), parent), core_(core)
{
    if (Merra::CSkinFile* skin = Merra::getSkinFile())
        setBackground(skin->getElementBitmap(kElementId));
    const Merra::CRect& size = getViewSize();
    // One pixel in from each edge: 478 to 562 across and 9 to 49 down.
    setMouseableArea(Merra::CRect(size.left + 1, size.top + 1, size.right - 1, size.bottom - 1));
    makeMenu();
}

CSaveButton::CSaveButton(const CSaveButton& other)
    : Merra::CView(other), CControlListener(other), core_(other.core_), hover_(other.hover_), pressed_(other.pressed_)
{
    // menu_ is not copied and starts as null; the copy builds its own. A shared menu would be
    // released by both destructors and would report to only one of the buttons.
    makeMenu();
}

CSaveButton::~CSaveButton()
{
    if (menu_) {
        // The popup is closed and the listener cleared before the reference is given up, so a menu
        // that outlives this call cannot report to a destroyed button.
        menu_->closePopup();
        menu_->setListener(nullptr);
        menu_->setFrame(nullptr);
        menu_->forget();
    }
}

void CSaveButton::makeMenu()
{
    menu_ = new Merra::CCustomOptionMenu(getViewSize(), getFrame(), nullptr, nullptr, 0);
    menu_->setListener(this);
}

void CSaveButton::draw(Merra::CDrawContext* context)
{
    // The bitmap holds both faces one above the other; starting 42 rows down picks the pressed
    // one.
    if (Merra::CBitmap* bitmap = getBackground())
        bitmap->drawAlphaBlend(context, getViewSize(), Merra::CPoint(0, pressed_ ? kFrameHeight : 0), 255);
    setDirty(false);
}

Merra::CMouseEventResult CSaveButton::onMouseDown(Merra::CPoint& /*where*/, const Merra::CButtonState& /*buttons*/)
{
    pressed_ = true;
    setDirty(true);
    return Merra::kMouseEventHandled;
}

Merra::CMouseEventResult CSaveButton::onMouseMoved(Merra::CPoint& /*where*/, const Merra::CButtonState& /*buttons*/)
{
    hover_ = true;
    setDirty(true);
    return Merra::kMouseEventHandled;
}

Merra::CMouseEventResult CSaveButton::onMouseExited(Merra::CPoint& /*where*/, const Merra::CButtonState& /*buttons*/)
{
    hover_ = false;
    setDirty(true);
    return Merra::kMouseEventHandled;
}

Merra::CMouseEventResult CSaveButton::onMouseUp(Merra::CPoint& /*where*/, const Merra::CButtonState& /*buttons*/)
{
    pressed_ = false;
    setDirty(true);
    // Refilled at each opening, because whether Save is enabled depends on where the present sound
    // came from.
    menu_->removeAllEntries();
    // "Save" writes back to the sound's own file, so it needs one a save may write.
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    const bool ownFile = presets && !ownPresetFile(*presets).empty();
    const struct {
        const char* text;
        bool enabled;
        int32_t tag;
    } rows[] = {
        {"Load preset...", true, kLoadTag},
        {"Save", ownFile, kSaveTag},
        {"Save as...", presets != nullptr, kSaveAsTag},
        {"-", false, -1},
        {"Initialize", true, kInitializeTag},
    };
    for (const auto& row : rows) {
        Merra::CMenuItem* item = menu_->addEntry(row.text, -1, row.enabled ? 0 : Merra::CMenuItem::kDisabled);
        // The separator gets no tag. The tags, not the row positions, tell handle_context what was
        // chosen, so rows can be moved freely.
        if (item && !item->isSeparator())
            item->setTag(row.tag);
    }
    // The menu is no child: it opens on the frame the button is in now.
    menu_->setFrame(getFrame());
    menu_->setViewSize(getViewSize(), false);
    // The menu is opened by a left press made up at the button's centre, (520, 29) at its usual
    // place, wherever the mouse was released.
    Merra::CPoint centre((getViewSize().left + getViewSize().right) / 2, (getViewSize().top + getViewSize().bottom) / 2);
    menu_->onMouseDown(centre, Merra::kLButton);
    return Merra::kMouseEventHandled;
}

void CSaveButton::valueChanged(Merra::CControl* control)
{
    if (!control || control != static_cast<Merra::CControl*>(menu_))
        return;
    int32_t index = -1;
    // The menu that took the choice is asked for its current entry; if none is reported, the
    // button's own menu is asked.
    Merra::COptionMenu* chosenIn = menu_->getLastResult(index);
    Merra::CMenuItem* entry = chosenIn ? chosenIn->getCurrent() : menu_->getCurrent();
    handle_context(entry);
    pressed_ = false;
    setDirty(true);
}

void CSaveButton::saveTo(const std::string& path)
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    if (!presets || path.empty())
        return;
    // The path is remembered only after a successful save, so a failed one does not change where
    // the next dialog starts.
    if (presets->savePresetFile(path.c_str(), true)) {
        CConfigStore::getValue(kLastPresetKey) = path;
        CConfigStore::save();
        return;
    }
    Merra::showMessageBox(this, "OK", nullptr, 0, nullptr, "ERROR!", "Could not save the preset to\n%s",
                          path.c_str());
}

void CSaveButton::saveAs()
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    if (!presets)
        return;
    Merra::CFileSelector dialog(getFrame());
    const std::string own = ownPresetFile(*presets);
    const std::string folder = own.empty() ? loadDialogFolder() : folderOf(own);
    if (!folder.empty())
        dialog.setInitialPath(folder.c_str(), true);
    dialog.addFileType(Merra::CFileSelector::file_type_t::fromExtension("Quorvel Preset", "qrvl", "qrvl"));
    dialog.setDefaultFileName(presets->presetName);
    dialog.setTitle("Save Preset as...");
    std::vector<std::string> paths;
    if (dialog.run(0))
        dialog.getSelectedPaths(paths);
    if (paths.empty() || paths[0].empty())
        return;
    std::string chosen = paths[0];
    // Added to what the user typed: "Bass.v2" becomes "Bass.v2.qrvl", while "Bass.qrvl" stays.
    // Without the extension, ownPresetFile would later refuse the file and Save would be disabled.
    if (!Core::has_extension(chosen.c_str(), "qrvl"))
        chosen += ".qrvl";
    saveTo(chosen);
}

void CSaveButton::handle_context(Merra::CMenuItem* entry)
{
    const int32_t chosenTag = entry ? entry->getTag() : -1;
    if (chosenTag == kSaveTag) {
        // The file is looked up again instead of being kept from when the menu opened. If there is
        // none by now, saveTo gets an empty path and returns.
        if (CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr)
            saveTo(ownPresetFile(*presets));
        return;
    }
    if (chosenTag == kSaveAsTag) {
        saveAs();
        return;
    }
    Merra::CFileSelector dialog(getFrame());
    // A reference that resolves to nothing gives no folder: the dialog starts where it likes,
    // not at the root of the file system.
    const std::string folder = loadDialogFolder();
    if (!folder.empty())
        dialog.setInitialPath(folder.c_str(), true);
    static const Merra::CFileSelector::file_type_t presetType =
        Merra::CFileSelector::file_type_t::fromExtension("Quorvel Preset", "qrvl", "qrvl");
    dialog.addFileType(presetType);
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    if (presets)
        dialog.setDefaultFileName(presets->presetName);
    const int32_t tag = entry ? entry->getTag() : -1;
    if (tag == kInitializeTag) {
        // The answer captures the core pointer and not the button, so it reads no member of the
        // button when it runs. Button 1 is YES, counted from 0 in "NO|YES".
        CQuorvel* core = core_;
        Merra::showMessageBox(
            this, "NO|YES",
            [core](int32_t button) {
                if (button != 1 || !core)
                    return;
                core->getPresetHolder()->loadInitPreset();
                core->getPresetHolder()->notifyChanged();
            },
            0, this, "Warning", "%s", "This will initialize all settings\nAre you sure?");
    } else if (tag == kLoadTag) {
        dialog.setTitle("Load Preset...");
        std::vector<std::string> paths;
        if (dialog.run(1))
            dialog.getSelectedPaths(paths);
        // A cancelled dialog leaves the list empty, and neither the sound nor the remembered path
        // changes.
        if (!paths.empty() && presets) {
            (void)presets->loadPresetFile(paths[0].c_str());
            CConfigStore::getValue(kLastPresetKey) = paths[0];
            CConfigStore::save();
        }
    }
}

bool CSaveButton::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CSaveButton") == 0 || std::strcmp(className, "CView") == 0);
}
