// The expansion browser page as the editor assembles it from the skin: the parts' rectangles
// and order, the exponent of "BrowserNumExpansions", the search panel's shown flag carried over
// a rebuild, the replaced page released; and the installation guide at the window's build.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/content/CContentInstallationGuide.h"
#include "source/content/CExpansionManager.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/presets/CConfigStore.h"
#include "support/ContentLocation.h"
#include "support/EditorFixtures.h"
#include "support/TestSupport.h"

using Merra::CExpansionBrowser;
using Merra::CRect;

namespace {

// The display area (10, 20) of 301 x 201: the parts are 300 wide, the lists 200 - 30 high.
const char kPageSkin[] =
    "browser.content.display.pos=(10,20),(301,201)\n"
    "browser.content.display.menu_height=30\n";

std::string rectOf(const Merra::CView* view) { return editortest::text(view->getViewSize()); }

// Counts its instances: a page that is released takes it along.
class PageMarker : public Merra::CView {
public:
    PageMarker() : CView(CRect(0, 0, 1, 1)) { ++alive; }
    ~PageMarker() override { --alive; }
    static inline int alive = 0;
};

}  // namespace

class ExpansionBrowserPage : public testing::Test {
protected:
    ExpansionBrowserPage()
    {
        CConfigStore::registerSetting("BrowserNumExpansions", "4", "", 0, nullptr);
        skin.load({{"editor/skin.txt", kPageSkin}});
    }
    CExpansionBrowser* build()
    {
        return CExpansionBrowser::build({nullptr, nullptr, &entries, &searchShown});
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    std::vector<ContentListEntry> entries;
    bool searchShown = false;
};

TEST_F(ExpansionBrowserPage, ThePartsLieAsTheSkinSaysWithTheFolderViewOnTop)
{
    CExpansionBrowser* page = build();
    EXPECT_EQ(rectOf(page), editortest::text(CRect(0, 0, 5, 5)));
    EXPECT_TRUE(page->getTransparency());
    ASSERT_EQ(page->getNbViews(), 1);
    auto* outer = dynamic_cast<Merra::CViewContainer*>(page->getView(0));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(rectOf(outer), editortest::text(CRect(10, 20, 311, 221)));
    ASSERT_EQ(outer->getNbViews(), 2);
    EXPECT_EQ(outer->getView(0), page->menu);
    EXPECT_EQ(rectOf(page->menu), editortest::text(CRect(0, 0, 300, 30)));
    EXPECT_EQ(page->menu->viewMode, 0);
    auto* lists = dynamic_cast<Merra::CFadingContainer*>(outer->getView(1));
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(rectOf(lists), editortest::text(CRect(0, 30, 301, 231)));
    EXPECT_EQ(lists->animation.duration, 1);
    EXPECT_EQ(lists->flag, 1);
    ASSERT_EQ(lists->getNbViews(), 2);
    EXPECT_EQ(lists->getView(0), page->expansionList);
    EXPECT_EQ(lists->getView(1), page->folderView) << "the folder view lies above the list";
    EXPECT_EQ(rectOf(page->expansionList), editortest::text(CRect(0, 1, 300, 170)));
    EXPECT_EQ(rectOf(page->folderView), editortest::text(CRect(0, 1, 300, 170)));
    EXPECT_EQ(page->folderView->manager, &CExpansionManager::getInstance());

    // The panel is kept by the page, not placed: the browser page puts it into the frame.
    ASSERT_NE(page->searchPanel, nullptr);
    EXPECT_EQ(page->searchPanel->getParentView(), nullptr);
    EXPECT_EQ(page->searchPanel->getPrefix(), "browser.search");
    EXPECT_EQ(page->searchPanel->getBlendMode(), 10);
    EXPECT_EQ(page->menu->searchPanel, page->searchPanel);
    EXPECT_EQ(page->menu->listContainer, lists);
    EXPECT_EQ(page->entryList, &entries);
    EXPECT_EQ(page->selectedIndex, 0) << "no current preset in an expansion";
    page->forget();
}

TEST_F(ExpansionBrowserPage, ThePerRowExponentIsTheLogarithmOfAPositiveSetting)
{
    struct Row {
        const char* value;
        int32_t exponent;
    } const rows[] = {{"1", 0}, {"2", 1}, {"3", 1}, {"4", 2}, {"8", 3}, {"0", 0}, {"x", 0}, {"-4", 0}, {"", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        CConfigStore::getValue("BrowserNumExpansions") = row.value;
        CExpansionBrowser* page = build();
        EXPECT_EQ(page->expansionsPerRowLog2, row.exponent);
        page->forget();
    }
}

TEST_F(ExpansionBrowserPage, AShownSearchPanelIsOpenedThroughTheMenuBarOtherwiseHidden)
{
    CExpansionBrowser* hidden = build();
    EXPECT_FALSE(hidden->searchPanel->isVisible());
    EXPECT_TRUE(hidden->menu->receivedMessages.empty());
    EXPECT_FALSE(searchShown);

    // The panel writes the flag it was given whenever it is shown or hidden.
    hidden->searchPanel->setVisible(true);
    EXPECT_TRUE(searchShown);
    CExpansionBrowser* shown = build();
    EXPECT_EQ(shown->menu->receivedMessages, std::vector<std::string>{"Notify:ShowSeachMessageFromInfoPage"});
    EXPECT_TRUE(shown->searchPanel->isVisible());
    hidden->forget();
    shown->forget();
}

// The editor with the factory skin: (4, 4) of 412 x 472, a menu bar 28 high.
TEST(ExpansionBrowserEditor, ARebuildReplacesAndReleasesThePageAndKeepsTheSearchPanelsState)
{
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    CConfigStore::registerSetting("SkinFile", "", "", 0, nullptr);
    auto editor = std::make_unique<CQuorvelEditor>(nullptr);
    CExpansionBrowser* first = editor->createExpansionBrowser();
    ASSERT_EQ(editor->getExpansionBrowser(), first);
    EXPECT_EQ(rectOf(first->menu), editortest::text(CRect(0, 0, 411, 28)));
    EXPECT_EQ(rectOf(first->folderView), editortest::text(CRect(0, 1, 411, 443)));
    EXPECT_EQ(first->entryList, &editor->getExpansionBrowserState().entries);
    ASSERT_NE(first->getBackground(), nullptr);
    EXPECT_GT(first->getBackground()->getWidth(), 0.0);

    first->addView(new PageMarker());
    first->searchPanel->setVisible(true);
    EXPECT_TRUE(editor->getExpansionBrowserState().searchPanelVisible);
    CExpansionBrowser* second = editor->createExpansionBrowser();
    EXPECT_EQ(PageMarker::alive, 0) << "the replaced page is released";
    EXPECT_EQ(editor->getExpansionBrowser(), second);
    EXPECT_EQ(second->menu->receivedMessages, std::vector<std::string>{"Notify:ShowSeachMessageFromInfoPage"});

    // A page shown in a frame leaves it when it is replaced.
    editortest::RecordingEditor host(nullptr, 500, 500);
    Merra::CFrame frame(CRect(0, 0, 500, 500), nullptr, &host);
    editor->createExpansionBrowser_2(&frame);
    CExpansionBrowser* shown = editor->getExpansionBrowser();
    shown->addView(new PageMarker());
    EXPECT_TRUE(frame.isChild(shown));
    editor->createExpansionBrowser();
    EXPECT_FALSE(frame.isChild(shown));
    EXPECT_EQ(PageMarker::alive, 0);
}

TEST(ExpansionBrowserEditor, TheWindowShowsTheInstallationGuideOnlyWithoutTheFactoryLibrary)
{
    testsupport::ContentLocation location;
    skinmodeltest::InstalledModel skin{""};
    CConfigStore::registerSetting("SkinFile", "", "", 0, nullptr);
    auto guidesIn = [](Merra::CFrame* frame) {
        int guides = 0;
        for (int32_t i = 0; i < frame->getNbViews(); ++i)
            guides += dynamic_cast<Merra::CContentInstallationGuide*>(frame->getView(i)) ? 1 : 0;
        return guides;
    };
    auto editor = std::make_unique<CQuorvelEditor>(nullptr);
    int parent = 0;
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        location.scan();
        ASSERT_FALSE(CExpansionManager::getInstance().isFactoryLibraryInstalled());
        editor->open(&parent);
        EXPECT_EQ(guidesIn(editor->getFrame()), 1) << "each time the window is built";
        editor->close();
    }
    location.folderExpansion("Factory.qvxp", "Name=Factory\r\nUID=763165\r\n");
    location.scan();
    ASSERT_TRUE(CExpansionManager::getInstance().isFactoryLibraryInstalled());
    editor->open(&parent);
    EXPECT_EQ(guidesIn(editor->getFrame()), 0);
    editor->close();
}
