/*
 * Assembles the browser page as a tree of views: an outer container holds the menu bar and, below
 * it, a fading container with the expansion list and the folder view. The search panel is created
 * alongside that tree and handed to the menu by pointer. build() makes the parts, lets
 * updateListFromManager() refresh the entries and choose the selected index, and then uses the
 * shown flag to decide whether the menu is told of the search panel or the panel is hidden. The
 * entry list and the flag are reached through the set-up's pointers, so changes made here are seen
 * by their holder.
 */
#include "source/editor/browsers/CExpansionBrowser.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansionManager.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CConfigStore.h"

namespace Notify {
const char ShowSeachMessageFromInfoPage[] = "Notify:ShowSeachMessageFromInfoPage";
}  // namespace Notify

namespace Merra {

namespace {

// Shared by all pages and incremented before use, so the first page gets number 1.
std::atomic<int32_t> pageBuilds{0};

CRect sized(double width, double height) { return CRect(0, 0, width, height); }

}  // namespace

// ---- CFadingContainer -----------------------------------------------------------------------

CFadingContainer::CFadingContainer(const CRect& size, CFrame* frame) : CViewContainer(size, frame, nullptr) {}

void CFadingContainer::setVisible(bool visible) { setVisibleRecursive(visible, false); }

CMouseEventResult CFadingContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // The children's result is dropped: a click that no child takes is still reported as handled.
    CViewContainer::onMouseDown(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CFadingContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CViewContainer::onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

// ---- The parts ------------------------------------------------------------------------------

CContentSearchContainer::CContentSearchContainer(const char* prefix, CFrame* frame, CQuorvel* core,
                                                 CTagDatabase* tagDatabase, CExpansionBrowser* page, bool* shownFlag)
    : CFadingContainer(CRect(), frame), prefix_(prefix ? prefix : ""), core_(core), tagDatabase_(tagDatabase),
      page_(page), shownFlag_(shownFlag)
{
}

void CContentSearchContainer::setVisible(bool visible)
{
    CFadingContainer::setVisible(visible);
    // Written on each call, hiding included, so a caller that needs the earlier state must read
    // the flag first. A null flag means nothing is recorded.
    if (shownFlag_)
        *shownFlag_ = visible;
}

CExpansionBrowser_Menu::CExpansionBrowser_Menu(const CRect& size, CFrame* frame, CExpansionBrowser* page_,
                                               CQuorvel* core_)
    : CViewContainer(size, frame, nullptr), page(page_), core(core_)
{
}

CMessageResult CExpansionBrowser_Menu::notify(CBaseObject* sender, const char* message)
{
    // A null message is kept as an empty string, since std::string must not be built from null.
    receivedMessages.emplace_back(message ? message : "");
    return CViewContainer::notify(sender, message);
}

CExpansionBrowser_XPView::CExpansionBrowser_XPView(const CRect& size, CFrame* frame, CExpansionBrowser* page_)
    : CViewContainer(size, frame, nullptr), page(page_)
{
}

CExpansionBrowser_FolderViewContainer::CExpansionBrowser_FolderViewContainer(const CRect& size, CFrame* frame,
                                                                             CExpansionManager* manager_,
                                                                             CExpansionBrowser* page_)
    : CViewContainer(size, frame, nullptr), manager(manager_), page(page_)
{
}

// ---- The page -------------------------------------------------------------------------------

CExpansionBrowser::CExpansionBrowser() : CViewContainer(CRect(0, 0, 5, 5), nullptr, nullptr), buildNumber_(++pageBuilds)
{
    setTransparency(true);
}

CExpansionBrowser::~CExpansionBrowser()
{
    // Gives back the page's own reference. The other parts were passed to containers through
    // addView and get no forget() here.
    if (searchPanel)
        searchPanel->forget();
    searchPanel = nullptr;
}

int32_t CExpansionBrowser::expansionsPerRowExponent(const std::string& value)
{
    // Parsing stops at the first character that is no digit: "4x" gives 4, while "" and "abc" give
    // 0. The check that follows also keeps zero and negative values away from the logarithm.
    const long count = std::strtol(value.c_str(), nullptr, 10);
    if (count <= 0)
        return 0;
    const float exponent = std::log(float(count)) / 0.6931472f;
    // The 0.02 keeps an exact power of two from being cut down by float rounding: 8 gives about
    // 3.02, so 3. It also lifts values just under a power: 127 gives about 7.009, so 7, while 6
    // gives about 2.6, so 2.
    return int32_t(exponent + 0.02f);
}

CExpansionBrowser* CExpansionBrowser::build(const ExpansionBrowserSetUp& setUp)
{
    auto* page = new CExpansionBrowser();
    page->core = setUp.core;
    page->entryList = setUp.entryList;
    page->expansionsPerRowLog2 = expansionsPerRowExponent(CConfigStore::getValue("BrowserNumExpansions"));

    CSkinFile* skin = getSkinFile();
    CRect pos = skin->getRect("browser.content.display.pos");
    auto* outer = new CViewContainer(pos, nullptr, nullptr);
    outer->setTransparency(true);
    page->addView(outer);

    // One less than the skin rectangle's extent, cut to a whole number: left 10 and right 811 give
    // 800.
    const double w = double(int32_t(pos.right - 1 - pos.left));
    const double h = double(int32_t(pos.bottom - 1 - pos.top));
    const double m = skin->getInt("browser.content.display.menu_height");

    page->menu = new CExpansionBrowser_Menu(sized(w, m), nullptr, page, setUp.core);
    page->menu->setViewMode(0);
    outer->addView(page->menu);

    // Moves the rectangle without resizing it, placing the container at the outer view's left
    // edge, directly under the menu.
    pos.moveTo(CPoint(0, m));
    auto* listContainer = new CFadingContainer(pos, nullptr);
    listContainer->animation.duration = 1;
    listContainer->flag = 1;
    listContainer->setTransparency(true);
    outer->addView(listContainer);

    // With h 600 and m 40 this spans 1 to 560. The folder view takes the same rectangle.
    page->expansionList = new CExpansionBrowser_XPView(CRect(0, 1, w, h - m), nullptr, page);
    listContainer->addView(page->expansionList);
    page->folderView =
        new CExpansionBrowser_FolderViewContainer(CRect(0, 1, w, h - m), nullptr, &CExpansionManager::getInstance(), page);
    listContainer->addView(page->folderView);

    // The browser page puts the panel into the frame; the page only keeps it.
    page->searchPanel = new CContentSearchContainer("browser.search", nullptr, setUp.core, setUp.tagDatabase, page,
                                                    setUp.searchPanelShown);
    page->searchPanel->setBlendMode(10);
    // Both pointers are set before the notify below, so the menu already has them when the message
    // arrives.
    page->menu->searchPanel = page->searchPanel;
    page->menu->listContainer = listContainer;

    page->selectedIndex = page->updateListFromManager();
    // Has to be read before any setVisible on the panel, which would overwrite it.
    if (setUp.searchPanelShown && *setUp.searchPanelShown)
        page->menu->notify(page, Notify::ShowSeachMessageFromInfoPage);
    else
        page->searchPanel->setVisible(false);

    page->setBackground(skin->getBitmap("browser.container.content.bitmap_path"));
    return page;
}

int32_t CExpansionBrowser::updateListFromManager()
{
    if (!core || !entryList)
        return 0;
    const std::string& current = core->getPresetHolder()->presetOrigin;
    // Leaves before the refresh, so the entries stay as they are for a preset that is no content
    // reference.
    if (!CExpansionManager::isContentReference(current.c_str()))
        return 0;
    CExpansionManager& manager = CExpansionManager::getInstance();
    std::vector<ContentListEntry> listed;
    manager.presetFolderList.copyEntries(listed);
    // Only the counts are compared: 12 against 13 swaps the new entries in, 12 against 12 keeps
    // the present ones. After a swap the old entries die with the local vector, so pointers into
    // them must not be kept.
    if (listed.size() != entryList->size())
        entryList->swap(listed);
    // The first match wins if a reference occurs twice.
    for (size_t i = 0; i < entryList->size(); ++i)
        if (strcasecmp((*entryList)[i].reference, current.c_str()) == 0)
            return int32_t(i);
    // 0 also stands for "not found", so callers can't tell it from a match on the first entry, and
    // the list may be empty.
    return 0;
}

}  // namespace Merra
