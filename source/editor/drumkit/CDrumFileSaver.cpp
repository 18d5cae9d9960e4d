/*
 * Writes the current drum kit or sequence to a file and asks before an existing one is replaced.
 * save takes a name or gets one from askForName, resolves it into rememberedPath_ and then either
 * calls write at once or puts up a message box whose handler calls onOverwriteConfirmed. The
 * target and the owner view are kept in members because that answer comes back through a callback
 * that carries just the saver. After a successful write the frame is notified, which is how the
 * browser list and the name display learn to refresh.
 */
#include "source/editor/drumkit/CDrumFileSaver.h"

#include <vector>

#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "Controls/Merra_CFileSelector.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CView.h"
#include "source/content/CExpansionManager.h"
#include "source/editor/ViewMessageBox.h"
#include "source/editor/drumkit/DrumKitNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

struct KindTexts {
    const char* dialogTitle;
    const char* fileType;
    const char* extension;
    const char* lastSetting;
    const char* failure;
};

// A kind other than kDrumKit gets the sequence texts. Both tables are static, so the returned
// reference stays valid.
const KindTexts& textsOf(CDrumFileSaver::Kind kind)
{
    static const KindTexts kDrumKit{"Save Drumkit", "Quorvel Drumkit", "qvdk", "LastDrumKit",
                                    "The drum kit could not be written to"};
    static const KindTexts kSequence{"Save Sequence", "Quorvel Sequence", "qvsq", "LastSequence",
                                     "The sequence could not be written to"};
    return kind == CDrumFileSaver::kDrumKit ? kDrumKit : kSequence;
}

}  // namespace

// Empty when there is no core, no preset or no name, so callers have one case to test.
std::string CDrumFileSaver::currentName() const
{
    CQuorvelPreset* preset = core_ ? core_->getPresetHolder() : nullptr;
    if (!preset)
        return {};
    const char* name = kind_ == kDrumKit ? preset->getDrumKitName() : preset->getSequenceName();
    return name ? name : "";
}

bool CDrumFileSaver::canSaveCurrent() const
{
    const std::string name = currentName();
    if (name.empty())
        return false;
    // Only a file of this kind is written over; the name could be one of the user's other files.
    const std::string resolved = CExpansionManager::getInstance().resolvePath(name.c_str());
    return Core::has_extension(resolved.c_str(), textsOf(kind_).extension) && Core::file_exists_str(resolved);
}

// save copies the name before it does anything else, so the temporary string lasts long enough. As
// the file exists, the overwrite question follows here too.
void CDrumFileSaver::saveCurrent(CView* owner)
{
    if (canSaveCurrent())
        save(owner, currentName().c_str());
}

std::string CDrumFileSaver::askForName(CView* owner) const
{
    const KindTexts& texts = textsOf(kind_);
    CExpansionManager& expansions = CExpansionManager::getInstance();
    CFileSelector selector(owner ? owner->getFrame() : nullptr);
    selector.setTitle(texts.dialogTitle);
    selector.addFileType(CFileSelector::file_type_t(texts.fileType, 1, texts.extension));
    const std::string last = CConfigStore::getValue(texts.lastSetting);
    const std::string resolved = last.empty() ? std::string() : expansions.resolvePath(last.c_str());
    // The dialog starts in the folder of the last file with its title filled in; both stay empty
    // when nothing was stored or it does not resolve.
    selector.setInitialPath(resolved.empty() ? "" : Core::get_file_directory_str(resolved.c_str()).c_str(), false);
    selector.setDefaultFileName(resolved.empty() ? "" : Core::get_file_title_str(resolved.c_str()).c_str());
    if (!selector.run(0))
        return {};
    std::vector<std::string> paths;
    selector.getSelectedPaths(paths);
    if (paths.empty() || paths.front().empty())
        return {};
    std::string chosen = paths.front();
    // For a kit, beat becomes beat.qvdk and beat.txt becomes beat.txt.qvdk, because just the
    // kind's own extension counts.
    if (!Core::has_extension(chosen.c_str(), texts.extension))
        chosen = chosen + "." + texts.extension;
    return chosen;
}

void CDrumFileSaver::save(CView* owner, const char* name)
{
    owner_ = owner;
    const std::string chosen = name ? std::string(name) : askForName(owner);
    if (chosen.empty())
        return;
    rememberedPath_ = CExpansionManager::getInstance().resolvePath(chosen.c_str());
    if (rememberedPath_.empty())
        return;
    if (!Core::file_exists_str(rememberedPath_)) {
        write();
        return;
    }
    // The message puts its own dot between title and extension, so a leading one is dropped: .qvdk
    // becomes qvdk.
    std::string extension = Core::get_file_extension_str(rememberedPath_.c_str());
    if (!extension.empty() && extension.front() == '.')
        extension.erase(0, 1);
    const std::string title = Core::get_file_title_str(rememberedPath_.c_str());
    // The handler has no capture and gets the saver back through the pointer argument, so the
    // saver must still exist when the user answers.
    showMessageBoxWithHandler(
        owner, "OK|Cancel",
        [](int32_t, int32_t button, void* saver) { static_cast<CDrumFileSaver*>(saver)->onOverwriteConfirmed(button); },
        0, this, "Warning!", "This will overwrite the file %s.%s\nAre you sure?", title.c_str(), extension.c_str());
}

// Button 0 is OK, the first in "OK|Cancel"; with another answer the file stays as it is.
void CDrumFileSaver::onOverwriteConfirmed(int32_t button)
{
    if (button == 0)
        write();
}

void CDrumFileSaver::write()
{
    CQuorvelPreset* preset = core_ ? core_->getPresetHolder() : nullptr;
    const char* path = rememberedPath_.c_str();
    const bool written = preset && !rememberedPath_.empty() &&
                         (kind_ == kDrumKit ? preset->saveDrumKitFile(path) : preset->saveSequenceFile(path));
    if (written) {
        if (kind_ == kDrumKit) {
            // The next kit dialog starts from this path.
            CConfigStore::getValue(textsOf(kind_).lastSetting) = rememberedPath_;
            CConfigStore::save();
        }
        if (CFrame* frame = owner_ ? owner_->getFrame() : nullptr)
            frame->notify(owner_, Notify::DrumKitSaved);
        return;
    }
    // A failed write is said, not reported as saved.
    showMessageBox(owner_, "OK", nullptr, 0, nullptr, "Error!", "%s\n%s", textsOf(kind_).failure, path);
}

}  // namespace Merra
