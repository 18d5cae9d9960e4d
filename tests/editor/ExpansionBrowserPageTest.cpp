// The expansion browser page as the editor assembles it from the skin: the parts' rectangles
// and order, the view and sort modes read from the settings, the search panel's shown flag
// carried over a rebuild, the replaced page released; and the installation guide at the
// window's build.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/content/CContentInstallationGuide.h"
#include "source/content/CExpansionManager.h"
#include "source/content/CFadingContainer.h"
#include "source/content/expansionbrowser/CExpansionBrowser_Menu.h"
#include "source/content/expansionbrowser/CExpansionBrowser_FolderView.h"
#include "source/content/expansionbrowser/CExpansionBrowser_XPView.h"
#include "source/content/browser/CContentSearchContainer.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/editor/CQuorvelEditor.h"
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

// Compared as text, so a failed check prints both rectangles. The coordinates are those of the
// view's parent, so the expected values below start again from 0 inside each container.
std::string rectOf(const Merra::CView* view) { return editortest::text(view->getViewSize()); }

// Counts its instances: a page that is released takes it along.
class PageMarker : public Merra::CView {
public:
    PageMarker() : CView(CRect(0, 0, 1, 1)) { ++alive; }
    ~PageMarker() override { --alive; }
    // One count for the whole test program, never reset. A test that adds a marker has to see its
    // page destroyed, or the next check for 0 fails.
    static inline int alive = 0;
};

}  // namespace

// The members are built in the order config, skin, editor before the constructor body runs, and
// destroyed in reverse. The editor therefore exists before the settings are registered and the
// skin text is loaded; both only have to be in place when build() is called.
class ExpansionBrowserPage : public testing::Test {
protected:
    ExpansionBrowserPage()
    {
        CConfigStore::registerSetting("BrowserNumExpansions", "4", "", 0, nullptr);
        CConfigStore::registerSetting("BrowserFileSort", "0", "", 0, nullptr);
        skin.load({{"editor/skin.txt", kPageSkin}});
    }
    // The page is not registered with the editor here, so the caller holds the reference and each
    // test ends with forget().
    CExpansionBrowser* build() { return CExpansionBrowser::build(editor.get(), nullptr); }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    std::unique_ptr<CQuorvelEditor> editor = std::make_unique<CQuorvelEditor>(nullptr);
};

TEST_F(ExpansionBrowserPage, ThePartsLieAsTheSkinSaysWithTheFolderViewOnTop)
{
    CExpansionBrowser* page = build();
    // The page keeps a small fixed rectangle of its own; the position from the skin goes to its
    // single child, checked next.
    EXPECT_EQ(rectOf(page), editortest::text(CRect(0, 0, 5, 5)));
    EXPECT_TRUE(page->getTransparency());
    ASSERT_EQ(page->getNbViews(), 1);
    auto* outer = dynamic_cast<Merra::CViewContainer*>(page->getView(0));
    ASSERT_NE(outer, nullptr);
    // The skin gives origin and size, the view holds edges: 10 + 301 = 311 and 20 + 201 = 221.
    EXPECT_EQ(rectOf(outer), editortest::text(CRect(10, 20, 311, 221)));
    ASSERT_EQ(outer->getNbViews(), 2);
    EXPECT_EQ(outer->getView(0), page->menuBar);
    // One less than the display width, 301 - 1 = 300, and as high as menu_height.
    EXPECT_EQ(rectOf(page->menuBar), editortest::text(CRect(0, 0, 300, 30)));
    EXPECT_TRUE(page->menuBar->buttons[Merra::CExpansionBrowser_Menu::kViewMode].visible) << "list mode";
    EXPECT_FALSE(page->menuBar->buttons[Merra::CExpansionBrowser_Menu::kBack].visible);
    auto* lists = dynamic_cast<CFadingContainer*>(outer->getView(1));
    ASSERT_NE(lists, nullptr);
    // Moved down by the bar's height but not shortened: 30 + 201 = 231, past the outer container's
    // height of 201. The lists inside are what is cut to the room left.
    EXPECT_EQ(rectOf(lists), editortest::text(CRect(0, 30, 301, 231)));
    EXPECT_EQ(lists->animation.duration, 1);
    EXPECT_EQ(lists->flag, 1);
    ASSERT_EQ(lists->getNbViews(), 2);
    EXPECT_EQ(lists->getView(0), page->expansionList);
    EXPECT_EQ(lists->getView(1), page->folderViewContainer) << "the folder view lies above the list";
    // The bottom edge is 201 - 1 - 30 = 170, measured inside the fading container, which already
    // starts below the bar.
    EXPECT_EQ(rectOf(page->expansionList), editortest::text(CRect(0, 1, 300, 170)));
    EXPECT_EQ(rectOf(page->folderViewContainer), editortest::text(CRect(0, 1, 300, 170)));
    EXPECT_EQ(page->folderViewContainer->manager, &CExpansionManager::getInstance());
    EXPECT_FALSE(page->folderViewContainer->isVisible()) << "hidden until an expansion opens";

    // The panel is kept by the page, not placed: the browser page puts it into the frame.
    ASSERT_NE(page->searchPanel, nullptr);
    // Having no parent, the panel is reached only through the pointers that the page and its menu
    // bar hold; both must name the same object, as checked below.
    EXPECT_EQ(page->searchPanel->getParentView(), nullptr);
    EXPECT_EQ(page->searchPanel->getPrefix(), "browser.search");
    EXPECT_EQ(page->searchPanel->getBlendMode(), 10);
    EXPECT_EQ(page->searchPanel->getTagDatabase(), &editor->getTagDatabase());
    EXPECT_EQ(page->menuBar->searchPanel, page->searchPanel);
    EXPECT_EQ(page->menuBar->contentContainer, lists);
    EXPECT_EQ(page->presetRing, &editor->presetRing);
    EXPECT_EQ(page->currentIndex, 0) << "no current preset in an expansion";
    // The page draws its lists' scroll bars through the shared drawer.
    EXPECT_NE(dynamic_cast<Merra::IScrollViewScrollbarDrawer*>(page), nullptr);
    page->forget();
}

TEST_F(ExpansionBrowserPage, TheBarStartsThePagesViewAndSortModesFromTheSettings)
{
    struct Row {
        const char* perRow;
        const char* sort;
        int32_t viewMode;
        // The rows cover ordinary values, numbers beyond the usual modes (12, 7), a negative one,
        // and text without a number, which reads as 0. Nothing is clamped, so code that uses the
        // modes has to cope with such values.
        int32_t sortMode;
    } const rows[] = {{"4", "0", 4, 0}, {"1", "1", 1, 1}, {"12", "7", 12, 7}, {"-3", "x", -3, 0}, {"", "", 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.perRow) + " / " + row.sort);
        // getValue gives a reference, so this assignment changes the stored setting itself. It has
        // to come before build(), which reads the modes.
        CConfigStore::getValue("BrowserNumExpansions") = row.perRow;
        CConfigStore::getValue("BrowserFileSort") = row.sort;
        CExpansionBrowser* page = build();
        EXPECT_EQ(page->viewMode, row.viewMode) << "passed on unchanged";
        EXPECT_EQ(page->sortMode, row.sortMode);
        page->forget();
    }
}

TEST_F(ExpansionBrowserPage, AShownSearchPanelIsOpenedThroughTheMenuBarOtherwiseHidden)
{
    CExpansionBrowser* hidden = build();
    EXPECT_FALSE(hidden->searchPanel->isVisible());
    EXPECT_FALSE(hidden->menuBar->searchShown);
    EXPECT_FALSE(editor->searchPanelVisible);

    // The panel writes the editor's flag whenever it is shown or hidden.
    hidden->searchPanel->setVisible(true);
    EXPECT_TRUE(editor->searchPanelVisible);
    CExpansionBrowser* shown = build();
    EXPECT_TRUE(shown->menuBar->searchShown);
    EXPECT_TRUE(shown->searchPanel->isVisible());
    // Search results and lists take turns: opening the search through the bar also hides the
    // container with the lists.
    EXPECT_FALSE(shown->menuBar->contentContainer->isVisible());
    hidden->forget();
    shown->forget();
}

// The editor with the factory skin: (4, 4) of 344 x 362, a menu bar 28 high.
TEST(ExpansionBrowserEditor, ARebuildReplacesAndReleasesThePageAndKeepsTheSearchPanelsState)
{
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    CConfigStore::registerSetting("SkinFile", "", "", 0, nullptr);
    auto editor = std::make_unique<CQuorvelEditor>(nullptr);
    CExpansionBrowser* first = editor->createExpansionBrowser();
    ASSERT_EQ(editor->getExpansionBrowser(), first);
    EXPECT_EQ(rectOf(first->menuBar), editortest::text(CRect(0, 0, 343, 28)));
    // The same sums as with the small skin: 344 - 1 = 343 wide, and a bottom edge of 362 - 1 - 28
    // = 333.
    EXPECT_EQ(rectOf(first->folderViewContainer), editortest::text(CRect(0, 1, 343, 333)));
    EXPECT_EQ(first->presetRing, &editor->presetRing);
    ASSERT_NE(first->getBackground(), nullptr);
    EXPECT_GT(first->getBackground()->getWidth(), 0.0);

    // The marker is a child of the page and dies only with it, so a count of 0 shows that the page
    // was destroyed and not merely replaced in the editor's pointer.
    first->addView(new PageMarker());
    first->searchPanel->setVisible(true);
    EXPECT_TRUE(editor->searchPanelVisible);
    // From here on first must not be used: the editor held the page and has released it.
    CExpansionBrowser* second = editor->createExpansionBrowser();
    EXPECT_EQ(PageMarker::alive, 0) << "the replaced page is released";
    EXPECT_EQ(editor->getExpansionBrowser(), second);
    EXPECT_TRUE(second->menuBar->searchShown) << "opened through the bar";

    // A page shown in a frame leaves it when it is replaced.
    editortest::RecordingEditor host(nullptr, 500, 500);
    Merra::CFrame frame(CRect(0, 0, 500, 500), nullptr, &host);
    editor->createExpansionBrowser_2(&frame);
    CExpansionBrowser* shown = editor->getExpansionBrowser();
    shown->addView(new PageMarker());
    EXPECT_TRUE(frame.isChild(shown));
    editor->createExpansionBrowser();
    // Here shown serves only as an address to look for among the frame's children; the page behind
    // it is gone, as the count below confirms.
    EXPECT_FALSE(frame.isChild(shown));
    EXPECT_EQ(PageMarker::alive, 0);
}

TEST(ExpansionBrowserEditor, TheWindowShowsTheInstallationGuideOnlyWithoutTheFactoryLibrary)
{
    testsupport::ContentLocation location;
    skinmodeltest::InstalledModel skin{""};
    CConfigStore::registerSetting("SkinFile", "", "", 0, nullptr);
    // Looks at the frame's direct children only, which is where the guide is placed.
    auto guidesIn = [](Merra::CFrame* frame) {
        int guides = 0;
        for (int32_t i = 0; i < frame->getNbViews(); ++i)
            guides += dynamic_cast<Merra::CContentInstallationGuide*>(frame->getView(i)) ? 1 : 0;
        return guides;
    };
    auto editor = std::make_unique<CQuorvelEditor>(nullptr);
    int parent = 0;
    // Two openings of the same editor show that the guide belongs to each build of the window and
    // is not a one-time notice.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        // The scan comes before open(), because the window decides on the guide from what the
        // manager knows at that moment.
        location.scan();
        ASSERT_FALSE(CExpansionManager::getInstance().isFactoryLibraryInstalled());
        editor->open(&parent);
        EXPECT_EQ(guidesIn(editor->getFrame()), 1) << "each time the window is built";
        editor->close();
    }
    location.folderExpansion("Factory.qvxp", "Name=Factory\r\nUID=763165\r\n");
    location.scan();
    // Stops the test if the library was not recognised, so that the count of 0 below can be put
    // down to it.
    ASSERT_TRUE(CExpansionManager::getInstance().isFactoryLibraryInstalled());
    editor->open(&parent);
    EXPECT_EQ(guidesIn(editor->getFrame()), 0);
    editor->close();
}

TEST(ExpansionBrowserEditor, AStateByteIsRestoredOnlyWhenStoredAndOnlyItsFirstByte)
{
    testsupport::ScratchConfig config;
    auto editor = std::make_unique<CQuorvelEditor>(nullptr);
    // 7 is neither of the values stored below, so an unwanted write would show.
    uint8_t value = 7;
    editor->restoreEditorStateByte(&value, "browser.%s", "show_rating");
    EXPECT_EQ(value, 7) << "never stored: the byte keeps its value";
    const uint8_t on = 1;
    // The name is built printf-style from format and argument: "%s" with the full name here and
    // "browser.%s" with "show_rating" below both give "browser.show_rating", hence the same state.
    editor->storeEditorStateByte(&on, "%s", "browser.show_rating");
    editor->restoreEditorStateByte(&value, "browser.%s", "show_rating");
    EXPECT_EQ(value, 1);
    editor->restoreEditorStateByte(&value, "%s", "Browser.show_rating");
    EXPECT_EQ(value, 1) << "names are case-sensitive: nothing found, nothing changed";
    // A longer state under a name (a preset may carry one) gives its first byte only.
    const uint8_t block[8] = {0, 9, 9, 9, 9, 9, 9, 9};
    editor->setEditorState(block, sizeof(block), "WIDE_STATE");
    // The second element is a guard: copying more than one byte of the block would turn its 42
    // into 9.
    uint8_t guarded[2] = {5, 42};
    editor->restoreEditorStateByte(&guarded[0], "%s", "WIDE_STATE");
    EXPECT_EQ(guarded[0], 0);
    EXPECT_EQ(guarded[1], 42) << "nothing written past the byte";
}

TEST(ExpansionBrowserEditor, ACopiedMenuBarHasMenusOfItsOwnAndActsOnItself)
{
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    auto editor = std::make_unique<CQuorvelEditor>(nullptr);
    // The editor owns this page, so unlike the fixture's pages it is not released here; only the
    // copy is, at the end.
    CExpansionBrowser* page = editor->createExpansionBrowser();
    auto* copy = static_cast<Merra::CExpansionBrowser_Menu*>(page->menuBar->newCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->viewModeMenu, page->menuBar->viewModeMenu);
    EXPECT_NE(copy->sortMenu, page->menuBar->sortMenu);
    EXPECT_EQ(copy->sortMenu->getNbEntries(), 2);
    EXPECT_EQ(copy->viewModeMenu->getNbEntries(), 10);
    const bool shown = page->menuBar->showRating;
    // The action is a stored callable bound to one bar. Had the copy simply taken over the
    // original's, this call would switch the original's flag. The check on the copy also relies on
    // both bars starting with the same value.
    copy->buttons[Merra::CExpansionBrowser_Menu::kFavourites].action();
    EXPECT_NE(copy->showRating, shown);
    EXPECT_EQ(page->menuBar->showRating, shown) << "the original is left alone";
    EXPECT_TRUE(copy->isTypeOf("CView"));
    EXPECT_TRUE(copy->isTypeOf("CExpansionBrowser_Menu"));
    // isTypeOf answers for the class's own name and its bases; the bar is a plain view, not a
    // container.
    EXPECT_FALSE(copy->isTypeOf("CViewContainer"));
    copy->forget();
}
