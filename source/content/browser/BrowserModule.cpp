/*
 * Builds the browser's tab view and fills its three tabs one after the other, taking positions,
 * pictures and fonts from the skin. The order of the calls matters: the first tab added is the one
 * that the search button selects by number, and the tab view enters the frame while the second tab
 * is being built, after the search panel. Pressing the search button goes through
 * showSearchFromInfoPage, which switches the tab and then sends the tab view a message.
 */
#include "source/content/browser/BrowserModule.h"

#include <cmath>
#include <string>

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/browser/CBrowserScrollBarDrawer.h"
#include "source/content/browser/CFileView.h"
#include "source/content/browser/CFolderView.h"
#include "source/content/browser/CInfoViews.h"
#include "source/content/browser/GUI_DrivedFolderSource.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/expansionbrowser/ExpansionBrowserNotifications.h"
#include "source/content/browser/CContentSearchContainer.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/engine/CQuorvel.h"
#include "source/skin/SkinViewFactories.h"

using namespace Merra;

namespace {

// Holds as long as createBrowserModule adds CONTENT before the other tabs; selectTab is called
// with it.
constexpr int32_t kContentTab = 0;
constexpr int32_t kNoModuleKind = -1;

// The tab is added before the page is looked up, so without a core, an editor or a page it still
// exists, just empty, and the tabs after it keep their places.
void addContentTab(CDynamicTabView* tabs, CFrame* frame, CQuorvel* core, const CRect& content)
{
    const int32_t tab = tabs->addTab("CONTENT", 0);
    auto* editor = core ? dynamic_cast<CQuorvelEditor*>(core->getEditor()) : nullptr;
    CExpansionBrowser* page = editor ? editor->getSharedObject() : nullptr;
    if (!page)
        return;
    page->setViewSize(content, true);
    page->setMouseableArea(content);
    tabs->addViewToTab(tab, page);
    // The panel lies in the frame, placed by its own rectangle, below the tab view.
    if (CView* panel = page->getSearchPanel())
        frame->addView(panel);
}

void addInfoTab(CDynamicTabView* tabs, CFrame* frame, CQuorvel* core, const CRect& content)
{
    CSkinFile* skin = getSkinFile();
    const int32_t tab = tabs->addTab("INFO", 0);
    tabs->addViewToTab(tab, new CTagView("browser.info.tags", frame, core));
    // The page's own picture starts at its top-left; the page's default offset is for the tab
    // view's shared background.
    tabs->setTabBitmap(tab, skin->getBitmap("browser.container.info.bitmap_path"), CPoint(0, 0));
    tabs->addViewToTab(tab, createLabelLayer(skin->getLabelItem("browser.info.labels"),
                                             CRect(0, 0, content.getWidth(), content.getHeight())));
    tabs->addViewToTab(tab, new CCommentView("browser.info.comment", frame, core, CCommentView::kComment));
    tabs->addViewToTab(tab, new CCommentView("browser.info.artist", frame, core, CCommentView::kArtist));
    // The one place where the tab view enters the frame. It follows addContentTab, which has
    // already added the search panel, so the panel comes first in the frame's order.
    frame->addView(tabs);

    const CSkinFile::bitmap_item_t item = skin->getBitmapItem("browser.info.button.search");
    CBitmap* strip = skin->getBitmapByPath(item.bitmap_path.c_str());
    auto* button = new Merra_ActionButton(item.pos, frame, nullptr, 0, strip, item.height_of_one, false, 1.0f);
    button->setAlpha(1.0f);
    button->setMode(Merra_ActionButton::kMomentary);
    // Captured by value below: the click handler outlives this function, so it needs its own copy
    // of the two pointers.
    const showSearchFromInfoPage callback{tabs, button};
    button->clickCallback = [callback](int32_t) { callback(); };
    tabs->addViewToTab(tab, button);
}

void addFilesTab(CDynamicTabView* tabs, CFrame* frame, CQuorvel* core, const CRect& content)
{
    CSkinFile* skin = getSkinFile();
    const int32_t tab = tabs->addTab("FILES", 0);
    auto* container = new CViewContainer(content, frame, nullptr);
    container->setTransparency(true);
    container->setBackground(skin->getBitmap("browser.container.content.bitmap_path"));

    // With left 10 and right 311 the width is 301 and the split 160.5; the file list then starts
    // at 161.5, leaving a gap of 1 between the two lists.
    const CRect area = skin->getRect("browser.files", ".pos");
    // An odd width puts the split on a half pixel; it stays there.
    const double split = area.left + std::trunc(area.right - area.left) * 0.5;
    IScrollViewScrollbarDrawer* drawer = getBrowserScrollBarDrawer();
    auto* folders = new CFolderView(CRect(area.left, area.top, split, area.bottom), frame, drawer,
                                    new GUI_DrivedFolderSource);
    auto* files = new CFileView(CRect(split + 1, area.top, area.right, area.bottom), frame, drawer, core);
    folders->setFileView(files);
    container->addView(folders);
    container->addView(files);
    // At most 1023 bytes of the stored path are used; with nothing stored, the default is an empty
    // path.
    const std::string last = CQuorvel::readProductRegistryString("LastBrowserPath", "").substr(0, 1023);
    folders->revealPath(last.c_str());
    tabs->addViewToTab(tab, container);
}

}  // namespace

// Puts the button back to 0 first, then shows the tab before the message asks for the search. The
// two pointers are checked separately, so a missing button does not stop the switch.
void showSearchFromInfoPage::operator()() const
{
    if (button)
        button->setValue(0.0f);
    if (!tabs)
        return;
    tabs->selectTab(kContentTab);
    tabs->notify(nullptr, Notify::ShowSeachMessageFromInfoPage);
}

Merra::CViewContainer* createBrowserModule(Merra::CFrame* frame, CQuorvel* core)
{
    if (!frame)
        return nullptr;
    const CSkinFile::tabs_item_t item = getSkinFile()->getTabsItem("browser.container");
    auto* tabs = new CDynamicTabView(item.pos, item.tabs_pos, frame, core, kNoModuleKind, 0);
    tabs->setTabsItem(item);
    tabs->setDefaultTabWidth(item.default_tab_width);
    // Relative to the tab view, and shorter by the tab strip: a height of 600 with a strip of 30
    // leaves 570.
    const CRect content(0, 0, item.pos.getWidth(), item.pos.getHeight() - item.tabs_pos.getHeight());
    addContentTab(tabs, frame, core, content);
    addInfoTab(tabs, frame, core, content);
    addFilesTab(tabs, frame, core, content);
    tabs->updateTabBar();
    return tabs;
}
