/*
 * Builds the content page of the browser and keeps its views, the loaded preset and the preset
 * ring in step. The ring is a sorted copy of the manager's preset list that belongs to the editor,
 * together with its sort mode and a dirty flag; the page holds a pointer to it and an index into
 * it. Notifications either step through the ring and load a preset, find the loaded preset again,
 * or mark the ring dirty. A dirty ring is only brought up to date at the next step or lookup.
 */
#include "source/content/expansionbrowser/CExpansionBrowser.h"

#include <algorithm>
#include <cstring>

#include "CORE/Lock.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/CFadingContainer.h"
#include "source/content/SharedContentLock.h"
#include "source/content/browser/CBrowserScrollBarDrawer.h"
#include "source/content/expansionbrowser/CExpansionBrowser_FolderView.h"
#include "source/content/expansionbrowser/CExpansionBrowser_Menu.h"
#include "source/editor/presets/CFileNameParts.h"
#include "source/content/expansionbrowser/ExpansionBrowserNotifications.h"
#include "source/content/expansionbrowser/CExpansionBrowser_XPView.h"
#include "source/content/browser/CContentSearchContainer.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

// The hidden game's preset: stepping never loads it.
constexpr const char* kSkippedTitle = "xx run zapfield";

bool isUpperAZ(char c) { return c >= 'A' && c <= 'Z'; }

// The name without a leading category tag such as "LD ".
const char* withoutCategoryTag(const char* name)
{
    // "LD Saw" becomes "Saw", while "Ld Saw" and "LD" stay as they are. The result points into the
    // caller's text and lives no longer than it.
    if (std::strlen(name) > 2 && isUpperAZ(name[0]) && isUpperAZ(name[1]) && name[2] == ' ')
        return name + 3;
    return name;
}

// Only A to Z are folded; other bytes, such as those of UTF-8 letters, must match exactly. A
// shorter text fails at its terminator, so a zero that passes the comparison means both have
// ended.
bool equalIgnoringAsciiCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const auto ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        const auto la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca, lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
        if (la != lb)
            return false;
        if (ca == 0)
            return true;
    }
}

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return text;
}

}  // namespace

// Mode 1 skips the category tags, so "LD Alpha" sorts before "BA Beta"; other modes compare the
// whole names. A null name is never reported as less.
bool lessContentName(const char* a, const char* b, int32_t mode)
{
    if (!a || !b)
        return false;
    if (mode == 1) {
        a = withoutCategoryTag(a);
        b = withoutCategoryTag(b);
    }
    return Core::compare_natural_nocase(a, b) < 0;
}

// The folder decides first and the title only within one folder, so the sort mode never moves a
// preset out of its folder's group. Without a page, mode 0 applies.
bool lessListEntry(const CExpansionBrowser* page, const ContentListEntry& a, const ContentListEntry& b)
{
    const CFileNameParts first(a.reference), second(b.reference);
    const int folders = Core::compare_natural_nocase(first.folder.c_str(), second.folder.c_str());
    if (folders != 0)
        return folders < 0;
    return lessContentName(first.title.c_str(), second.title.c_str(), page ? page->sortMode : 0);
}

// ---- The page -------------------------------------------------------------------------------

CExpansionBrowser::CExpansionBrowser() : CViewContainer(CRect(0, 0, 5, 5), nullptr, nullptr)
{
    setTransparency(true);
}

CExpansionBrowser::~CExpansionBrowser()
{
    // The panel may outlive the page in a frame.
    if (searchPanel) {
        // The panel drops its link to the page before the page gives up its reference, after which
        // the panel may already be gone.
        searchPanel->detachPage();
        searchPanel->forget();
    }
    searchPanel = nullptr;
}

bool CExpansionBrowser::removeView(CView* view, bool withForget) { return CViewContainer::removeView(view, withForget); }

bool CExpansionBrowser::removeAll(bool withForget) { return CViewContainer::removeAll(withForget); }

void CExpansionBrowser::drawBackground(CDrawContext* context, const CRect& track, int32_t direction,
                                       CScrollViewScrollbar* bar)
{
    CBrowserScrollBarDrawer::shared().drawBackground(context, track, direction, bar);
}

void CExpansionBrowser::drawScroller(CDrawContext* context, const CRect& scroller, int32_t direction,
                                     CScrollViewScrollbar* bar)
{
    CBrowserScrollBarDrawer::shared().drawScroller(context, scroller, direction, bar);
}

// Builds the view tree and wires it up. Core, editor and ring are set first because the list
// lookup near the end uses them. Views added to a container belong to it from then on; the search
// panel is not added here, so the page keeps its own reference until its destructor.
CExpansionBrowser* CExpansionBrowser::build(CQuorvelEditor* editor, CQuorvel* core)
{
    auto* page = new CExpansionBrowser();
    page->core = core;
    page->editor = editor;
    page->presetRing = editor ? &editor->presetRing : nullptr;

    CSkinFile* skin = getSkinFile();
    // The sizes leave out the last pixel and any fraction: edges at 10 and 411 give a width of
    // 400.
    CRect pos = skin->getRect("browser.content.display.pos");
    const double w = double(int32_t(pos.right - 1 - pos.left));
    const double h = double(int32_t(pos.bottom - 1 - pos.top));
    auto* display = new CViewContainer(pos, nullptr, nullptr);
    display->setTransparency(true);
    page->addView(display);

    const double m = skin->getInt("browser.content.display.menu_height");
    page->menuBar = new CExpansionBrowser_Menu(CRect(0, 0, w, m), nullptr, page, core);
    page->menuBar->setFolderMode(0);
    display->addView(page->menuBar);

    // The rectangle keeps its size but moves below the menu bar, in coordinates of the display
    // container.
    pos.moveTo(CPoint(0, m));
    auto* contentContainer = new CFadingContainer(pos, nullptr);
    contentContainer->animation.duration = 1;
    contentContainer->flag = 1;
    contentContainer->setTransparency(true);
    display->addView(contentContainer);

    page->expansionList = new CExpansionBrowser_XPView(CRect(0, 1, w, h - m), nullptr, page);
    contentContainer->addView(page->expansionList);
    page->folderViewContainer = new CExpansionBrowser_FolderViewContainer(
        CRect(0, 1, w, h - m), nullptr, &CExpansionManager::getInstance(), page);
    contentContainer->addView(page->folderViewContainer);

    // The browser page puts the panel into the frame; the page only keeps it.
    page->searchPanel = new CContentSearchContainer("browser.search", nullptr, core,
                                                    editor ? &editor->getTagDatabase() : nullptr, page);
    page->searchPanel->setBlendMode(10);
    page->menuBar->searchPanel = page->searchPanel;
    page->menuBar->contentContainer = contentContainer;

    // Must come before the page is used for stepping, since the index is what the first step
    // starts from.
    page->currentIndex = page->updateListFromManager();
    if (editor && editor->searchPanelVisible)
        page->menuBar->notify(page, Notify::ShowSeachMessageFromInfoPage);
    else
        page->searchPanel->setVisible(false);

    page->setBackground(skin->getBitmap("browser.container.content.bitmap_path"));
    return page;
}

std::string CExpansionBrowser::currentPresetPath() const
{
    if (!core)
        return {};
    CQuorvelPreset* holder = core->getPresetHolder();
    // The lock is held until the returned string has been copied, as a load may replace the origin
    // meanwhile.
    Core::Threads::ScopedLock guard(&holder->lock);
    return holder->presetOrigin;
}

// A cheap test for a stale ring. It misses changes that leave the number of presets equal, which
// is why the dirty flag exists beside it.
bool CExpansionBrowser::countsDiffer() const
{
    if (!presetRing)
        return false;
    CExpansionManager& manager = CExpansionManager::getInstance();
    SharedContentReadGuard reading(manager.lock);
    return manager.presetFolderList.entries.size() != presetRing->size();
}

bool CExpansionBrowser::ringDirty() const { return editor && editor->presetRingDirty.load(); }

void CExpansionBrowser::setRingDirty(bool dirty)
{
    if (editor)
        editor->presetRingDirty.store(dirty);
}

// Replaces the ring with a fresh copy of the manager's list and sorts it in this page's mode.
// Positions move, so an index taken before no longer fits; callers that need one look it up again.
void CExpansionBrowser::resortRing()
{
    if (!presetRing)
        return;
    // The copy is taken under the manager's lock: a rescan may rebuild the list meanwhile.
    CExpansionManager::getInstance().presetFolderList.copyEntries(*presetRing);
    // Recorded beside the ring, so that later checks can tell which order it is in.
    if (editor)
        editor->presetRingSortMode = sortMode;
    std::sort(presetRing->begin(), presetRing->end(),
              [this](const ContentListEntry& a, const ContentListEntry& b) { return lessListEntry(this, a, b); });
}

// Brings the ring up to date if needed and returns the loaded preset's position. The result is 0
// when the preset is not in the ring or is no content reference, so 0 does not prove a match.
int32_t CExpansionBrowser::updateListFromManager()
{
    const std::string current = currentPresetPath();
    if (!presetRing || !CExpansionManager::isContentReference(current.c_str()))
        return 0;
    if (countsDiffer() || ringDirty()) {
        if (ringDirty())
            CExpansionManager::getInstance().updateExpansionNameList(true);
        setRingDirty(false);
        // Counted again, because the update just above may have changed the manager's list. The
        // editor exists whenever the ring does, since the ring is a member of it.
        if (sortMode != editor->presetRingSortMode || countsDiffer())
            resortRing();
    }
    for (size_t i = 0; i < presetRing->size(); ++i)
        if (equalIgnoringAsciiCase((*presetRing)[i].reference, current.c_str()))
            return int32_t(i);
    return 0;
}

// Re-sorts only for a changed mode, a changed count or on force. It leaves the current index
// alone.
void CExpansionBrowser::refreshList(bool force)
{
    if (!presetRing)
        return;
    if (sortMode == editor->presetRingSortMode && !countsDiffer() && !force)
        return;
    resortRing();
}

void CExpansionBrowser::setSortMode(int32_t mode)
{
    // Set before the views are told, because comparisons made through this page read the mode from
    // it.
    sortMode = mode;
    if (folderViewContainer)
        folderViewContainer->notify(this, Notify::ExpansionsChanged);
    if (searchPanel)
        searchPanel->notify(this, Notify::ExpansionsChanged);
    if (presetRing && (sortMode != editor->presetRingSortMode || countsDiffer()))
        resortRing();
    // The sort has moved the entries, so the position is looked up anew before the preset is
    // shown.
    currentIndex = updateListFromManager();
    revealCurrentPreset();
}

void CExpansionBrowser::setViewMode(int32_t mode)
{
    viewMode = mode;
    if (expansionList)
        expansionList->updateViewMode();
}

void CExpansionBrowser::showExpansion(CExpansion* expansion)
{
    if (folderViewContainer) {
        folderViewContainer->setExpansion(expansion);
        folderViewContainer->setVisible(true);
    }
    if (menuBar) {
        menuBar->setExpansionName(expansion);
        menuBar->setFolderMode(1);
        menuBar->setDirty(true);
    }
}

void CExpansionBrowser::showExpansionList()
{
    if (folderViewContainer)
        folderViewContainer->hide();
    if (expansionList)
        expansionList->resetAndShow();
    if (menuBar) {
        menuBar->setFolderMode(0);
        menuBar->setDirty(true);
    }
}

void CExpansionBrowser::loadPreset(CExpansion* /*expansion*/, const char* reference)
{
    if (!core || !reference)
        return;
    // The undo handler is told before the load starts, while the previous preset is still the
    // current one.
    if (CUndoHandler* undo = core->getUndoHandler())
        undo->presetLoaded(reference);
    core->getPresetHolder()->loadPresetFile(reference);
}

// Loads the next preset in the direction of delta, wrapping at both ends and passing over the
// skipped title. The ring is refreshed first if it is stale, with the frame locked meanwhile.
void CExpansionBrowser::stepPreset(int32_t delta)
{
    if (!presetRing)
        return;
    if (countsDiffer() || ringDirty()) {
        CFrameLock lock(getFrame());
        // Remembered, because the flag is cleared before the index lookup below depends on it.
        const bool wasDirty = ringDirty();
        if (wasDirty)
            CExpansionManager::getInstance().updateExpansionNameList(true);
        setRingDirty(false);
        if (sortMode != editor->presetRingSortMode || countsDiffer())
            resortRing();
        if (wasDirty)
            currentIndex = updateListFromManager();
    }
    const auto n = int32_t(presetRing->size());
    if (n == 0)
        return;
    // At most one round: a ring of nothing but skipped entries loads nothing.
    int32_t i = currentIndex;
    for (int32_t tried = 0; tried < n; ++tried) {
        // With 5 entries, 4 + 1 gives 5 and wraps to 0, and 0 - 1 gives -1 and wraps to 4. The
        // modulo also brings back an index left over from a longer ring: 9 + 1 becomes 0. A
        // negative delta must not go below minus the ring's size.
        i += delta;
        if (i >= n)
            i %= n;
        if (i < 0)
            i += n;
        // A copy, so the text stays valid even if the ring is rebuilt during the load.
        const std::string reference = (*presetRing)[size_t(i)].reference;
        // The title is lower-cased because the constant is written in lower case.
        if (lowerAscii(Core::get_file_title_str(reference.c_str())) == kSkippedTitle)
            continue;
        notifyFrame(this, Notify::ShowLoadProgress);
        loadPreset(nullptr, reference.c_str());
        currentIndex = i;
        return;
    }
}

// Shows the loaded preset in the lists without loading anything. Presets from outside the content,
// or whose expansion is not found, leave the views as they are.
void CExpansionBrowser::revealCurrentPreset()
{
    const std::string current = currentPresetPath();
    if (!CExpansionManager::isContentReference(current.c_str()))
        return;
    CExpansion* expansion = CExpansionManager::getInstance().findExpansionOfReference(current.c_str());
    if (!expansion || !expansionList || !folderViewContainer)
        return;
    expansionList->selectExpansion(uint64_t(expansion->getId()));
    folderViewContainer->showFile(current.c_str());
}

void CExpansionBrowser::stepFolder(int32_t delta)
{
    if (folderViewContainer)
        folderViewContainer->stepFolder(delta);
}

CContentSearchContainer* CExpansionBrowser::getSearchPanel()
{
    // The caller receives a reference of its own and must release it with forget().
    if (searchPanel)
        searchPanel->remember();
    return searchPanel;
}

CMessageResult CExpansionBrowser::notify(CBaseObject* sender, const char* message)
{
    // Messages are compared by address, so senders must pass the Notify constants themselves; an
    // equal text stored elsewhere does not match.
    if (message == Notify::NextPreset || message == Notify::PreviousPreset) {
        // While the flag is set, a preset change reported back during the load is not handled
        // again here; the step sets the index itself and the preset is revealed once afterwards.
        stepping = true;
        stepPreset(message == Notify::NextPreset ? 1 : -1);
        revealCurrentPreset();
        stepping = false;
    } else if ((message == Notify::PresetChanged || message == Notify::RevealPresetInBrowser) && !stepping) {
        currentIndex = updateListFromManager();
        revealCurrentPreset();
    } else if (message == Notify::ExpansionsChanged || message == Notify::PresetSaved) {
        // Only marked here, so several changes in a row cost a single update later.
        setRingDirty(true);
    }
    return CViewContainer::notify(sender, message);
}

}  // namespace Merra
