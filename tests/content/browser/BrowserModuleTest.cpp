// The editor's browser page as an opened editor builds it over the built factory skin: its three
// tabs, the editor's expansion browser page under CONTENT with its search panel in the frame,
// the INFO views and search button, the FILES lists split side by side and opened at the last
// browser path, and the editor's page outliving a closed window.
#include "source/content/browser/BrowserModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Controls/Merra_ActionButton.h"
#include "editor/CenterAreaFixtures.h"
#include "lib/Merra_CFrame.h"
#include "source/content/browser/CFileView.h"
#include "source/content/browser/CFolderItem.h"
#include "source/content/browser/CFolderView.h"
#include "source/content/browser/CInfoViews.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/browser/CContentSearchContainer.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CTabContainer.h"
#include "source/engine/CQuorvel.h"

namespace {

using Merra::CView;
using Merra::CViewContainer;

// Fixture for the page of an opened editor. Its helpers look views up by type, name and position
// at the time of the call, so a test can use them again after reopen() without holding on to views
// of the closed window.
class BrowserPage : public centerareatest::CenterAreaTest {
protected:
    void SetUp() override
    {
        // The last test stores a path here and leaves it stored. It is emptied before the base
        // class sets up, because a page built from then on would otherwise open at that folder and
        // the test of the empty state would find a selected row.
        CQuorvel::writeProductRegistryString("LastBrowserPath", "");
        CenterAreaTest::SetUp();
    }
    // The frame's tab view whose first tab is CONTENT.
    CDynamicTabView* page()
    {
        // The count is tested before the first tab is read, so a tab view without tabs is passed
        // over. The result is null when no direct child of the frame fits, which each caller
        // asserts against.
        for (int32_t i = 0; i < frame()->getNbViews(); ++i)
            if (auto* tabs = dynamic_cast<CDynamicTabView*>(frame()->getView(i)))
                if (tabs->getTabCount() > 0 && std::string(tabs->getTab(0).name) == "CONTENT")
                    return tabs;
        return nullptr;
    }
    template <typename T>
    static T* find(CViewContainer* container)
    {
        // Searches depth first and returns the first match in child order; a view that matches is
        // returned before its own children are looked at. A null container ends the loop at once
        // and gives null.
        for (int32_t i = 0; container && i < container->getNbViews(); ++i) {
            CView* view = container->getView(i);
            if (auto* wanted = dynamic_cast<T*>(view))
                return wanted;
            if (auto* inner = dynamic_cast<CViewContainer*>(view))
                if (T* found = find<T>(inner))
                    return found;
        }
        return nullptr;
    }
    int32_t frameIndexOf(const CView* view)
    {
        // Compares the frame's direct children only. A view nested deeper gives -1, which is lower
        // than every real index, so a test of order needs the parent checked as well.
        for (int32_t i = 0; i < frame()->getNbViews(); ++i)
            if (frame()->getView(i) == view)
                return i;
        return -1;
    }
};

TEST_F(BrowserPage, ThreeTabsHoldTheEditorsExpansionBrowserTheInfoViewsAndTheFileLists)
{
    CDynamicTabView* tabs = page();
    ASSERT_NE(tabs, nullptr) << "the browser page replaces its stand-in";
    ASSERT_EQ(tabs->getTabCount(), 3);
    EXPECT_STREQ(tabs->getTab(1).name, "INFO");
    EXPECT_STREQ(tabs->getTab(2).name, "FILES");

    Merra::CExpansionBrowser* expansions = editor()->getExpansionBrowser();
    ASSERT_NE(expansions, nullptr);
    EXPECT_EQ(expansions->getParentView(), tabs->getTabPage(0)) << "the editor's own page";
    const Merra::CRect content = expansions->getViewSize();
    EXPECT_EQ(content.getWidth(), tabs->getViewSize().getWidth());
    // The page fills the tab view except for the strip of tabs, so its height is the tab view's
    // less that of tabs_pos.
    EXPECT_EQ(content.getHeight(), tabs->getViewSize().getHeight() - tabs->getStyle().tabs_pos.getHeight());
    Merra::CContentSearchContainer* panel = expansions->getSearchPanel();
    ASSERT_NE(panel, nullptr);
    panel->forget();  // the reference getSearchPanel added
    EXPECT_EQ(panel->getParentView(), frame()) << "the panel lies in the frame";
    EXPECT_LT(frameIndexOf(panel), frameIndexOf(tabs)) << "added before the tab view";

    // Each tab is selected before its pictures are written, at full and at half scale. The loop
    // ends on FILES; the lookups below reach the INFO page all the same, since getTabPage does not
    // depend on the selection.
    for (int32_t tab = 0; tab < 3; ++tab) {
        tabs->selectTab(tab);
        const std::string name = std::string("browser-page-") + tabs->getTab(tab).name;
        centerareatest::writeFramePngIfAsked(frame(), name.c_str(), 1.0);
        centerareatest::writeFramePngIfAsked(frame(), (name + "-half").c_str(), 0.5);
    }
    EXPECT_NE(find<Merra::CTagView>(tabs->getTabPage(1)), nullptr);
    EXPECT_NE(find<Merra::Merra_ActionButton>(tabs->getTabPage(1)), nullptr);

    auto* folders = find<Merra::CFolderView>(tabs->getTabPage(2));
    auto* files = find<Merra::CFileView>(tabs->getTabPage(2));
    ASSERT_NE(folders, nullptr);
    ASSERT_NE(files, nullptr);
    const Merra::CRect area = Merra::getSkinFile()->getRect("browser.files", ".pos");
    // The folder list gets the left half and the file list starts one pixel further on. With an
    // area from 10 to 210 the split is 110: folders span 10 to 110, files 111 to 210.
    const double split = area.left + area.getWidth() * 0.5;
    EXPECT_DOUBLE_EQ(folders->getViewSize().left, area.left);
    EXPECT_DOUBLE_EQ(folders->getViewSize().right, split);
    EXPECT_DOUBLE_EQ(files->getViewSize().left, split + 1);
    EXPECT_DOUBLE_EQ(files->getViewSize().right, area.right);
    // No saved path: the drive alone, nothing selected, the root in the file list.
    ASSERT_EQ(folders->getRows().size(), 1u);
    EXPECT_STREQ(static_cast<Merra::CFolderItem*>(folders->getRows()[0].item)->getName(), "Drive (/)");
    EXPECT_EQ(folders->getSelectedRow(), -1);
    EXPECT_EQ(files->getFolder(), folders->getSource()->getRoot());
}

TEST_F(BrowserPage, TheInfoPagePictureStartsAtThePageTopSoThatTheArtistFieldSitsInsideItsFrame)
{
    CDynamicTabView* tabs = page();
    ASSERT_NE(tabs, nullptr);
    tabs->selectTab(1);
    fake->pump();
    const Merra::CRect pageRect = centerareatest::rectInFrame(tabs->getTabPage(1));
    Merra::CCommentView* artist = nullptr;
    CViewContainer* info = tabs->getTabPage(1);
    // The loop runs on after a match so that the last comment view wins; find() would stop at the
    // first one.
    for (int32_t i = 0; i < info->getNbViews(); ++i)
        if (auto* view = dynamic_cast<Merra::CCommentView*>(info->getView(i)))
            artist = view;  // the artist's field is added after the comment's
    ASSERT_NE(artist, nullptr);
    const Merra::CRect field = centerareatest::rectInFrame(artist);
    // Keeps the lower sample inside the page. With the page's bottom at 400 the field may end at
    // 396 at most, and the row three below it, 399, is still the page's last.
    ASSERT_LE(field.bottom, pageRect.bottom - 4);

    // Between the field and the page's bottom frame line lies the page's own ground, as above the
    // field; drawn from the tab bar's offset, the picture ended 22 pixels early there.
    const testsupport::RgbaImage image = centerareatest::drawFrameOnCanvas(frame(), 1.0);
    // All samples share one column, so only their height can make them differ.
    const int x = int((field.left + field.right) / 2);
    const uint8_t* above = image.at(x, int(field.top) - 3);
    const uint8_t* below = image.at(x, int(field.bottom) + 3);
    // Red, green and blue are compared, alpha is not; a difference of 2 allows for rounding.
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(below[channel], above[channel], 2) << "channel " << channel;
    // The page's last row must stand out from the ground. The red and blue differences are added:
    // 8 and 6 make 14, which passes, while 5 and 5 do not.
    const uint8_t* frameLine = image.at(x, int(pageRect.bottom) - 1);
    EXPECT_GT(std::abs(int(frameLine[0]) - int(above[0])) + std::abs(int(frameLine[2]) - int(above[2])), 10)
        << "the picture's frame line at the page's bottom";
}

TEST_F(BrowserPage, TheSearchButtonGoesBackToContentAndOpensTheSearchPanel)
{
    CDynamicTabView* tabs = page();
    ASSERT_NE(tabs, nullptr);
    // Starts on FILES, so that ending on CONTENT proves a change of tab.
    tabs->selectTab(2);
    auto* button = find<Merra::Merra_ActionButton>(tabs->getTabPage(1));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->clickCallback);
    Merra::CContentSearchContainer* panel = editor()->getExpansionBrowser()->getSearchPanel();
    ASSERT_NE(panel, nullptr);
    panel->forget();
    ASSERT_FALSE(panel->isVisible());
    // Puts the button in its pressed state and calls the callback directly, without mouse input.
    // The value of 0 at the end must therefore come from the callback itself.
    button->setValue(1.0f);
    button->clickCallback(Merra::kLButton);
    EXPECT_EQ(tabs->getSelected(), 0) << "CONTENT";
    EXPECT_TRUE(panel->isVisible()) << "the menu bar opened the search panel";
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f) << "released again at once";
}

TEST_F(BrowserPage, ASavedPathIsRevealedAtTheNextOpeningAndTheEditorsPageOutlivesTheWindow)
{
    const std::string folder = location.expansions().string();
    // Written while the first window is open and before reopen(), since the path takes effect when
    // the next page is built.
    CQuorvel::writeProductRegistryString("LastBrowserPath", folder.c_str());
    Merra::CExpansionBrowser* before = editor()->getExpansionBrowser();
    reopen();
    EXPECT_NE(editor()->getExpansionBrowser(), nullptr) << "the editor keeps a page across windows";
    (void)before;
    CDynamicTabView* tabs = page();
    ASSERT_NE(tabs, nullptr);
    auto* folders = find<Merra::CFolderView>(tabs->getTabPage(2));
    ASSERT_NE(folders, nullptr);
    // -1 means no selection and would turn into a huge index in the cast to size_t below.
    ASSERT_GE(folders->getSelectedRow(), 0);
    auto* shown = static_cast<Merra::CFolderItem*>(folders->getRows()[size_t(folders->getSelectedRow())].item);
    // A row shows only the last part of its path, so the full folder path is cut to its file name
    // for the comparison.
    EXPECT_STREQ(shown->getName(), location.expansions().filename().string().c_str());
}

}  // namespace
