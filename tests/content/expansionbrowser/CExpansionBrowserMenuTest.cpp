// The expansion browser's menu bar in an open editor's frame on the fake window system, with the
// built factory skin: the buttons' hits by edge and mode, back and search with the two panes,
// the menus' choices written to the settings, the favourites switch, the menus let go at close,
// the panes following the page's visibility; and the bar's indicators on the software canvas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Controls/Merra_CustomOptionMenu.h"
#include "editor/TopBarFixtures.h"
#include "CORE/TickCount.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/content/CExpansionManager.h"
#include "source/content/CFadingContainer.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/expansionbrowser/CExpansionBrowser_FolderView.h"
#include "source/content/expansionbrowser/CExpansionBrowser_Menu.h"
#include "source/content/expansionbrowser/ExpansionBrowserNotifications.h"
#include "source/content/expansionbrowser/CExpansionBrowser_XPView.h"
#include "source/content/browser/CContentSearchContainer.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorFonts.h"
#include "source/presets/CConfigStore.h"
#include "support/ContentLocation.h"
#include "support/DisplayCanvas.h"
#include "support/FakeGuiTick.h"
#include "support/FakeWindowInput.h"
#include "support/MessageRecorderView.h"
#include "content/expansionbrowser/ExpansionPageWindowFixture.h"

using Merra::CExpansionBrowser;
using Merra::CExpansionBrowser_Menu;
using Merra::CRect;

namespace {

// Reads the settings file from disk on each call, as raw bytes. A file that cannot be opened gives
// an empty text, so a lookup in it simply finds nothing.
std::string menuBarConfigText()
{
    std::ifstream in(CConfigStore::getPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Searches for the element's opening up to the closing quote of its value, so anything after the
// attribute is ignored, while value 1 cannot match a saved 12. It shows that a choice reached the
// disk, which CConfigStore::getValue alone does not prove.
bool menuBarConfigHolds(const std::string& key, const std::string& value)
{
    return menuBarConfigText().find("<" + key + " value=\"" + value + "\"") != std::string::npos;
}

}  // namespace

// Each test gets its own content location and open window. The raw pointers are shortcuts into
// what the window fixture holds; they are set in SetUp and nothing here deletes through them.
class ExpansionBrowserMenuBar : public testing::Test {
protected:
    void SetUp() override
    {
        // The library has to be there before the window opens, because tests look up its expansion
        // 763165 by id and hand the result straight to the page.
        location.installFactoryLibrary();
        window.open(500000);
        // A fatal assertion inside open() returns only from open(). Without this check the lines
        // below would go on with a window that is only partly set up.
        if (HasFatalFailure())
            return;
        input = window.input.get();
        world = window.world.get();
        frame = window.frame;
        page = window.page;
        bar = page->menuBar;
        // Sits among the frame's views to count the messages they are sent. It counts from here
        // on, so tests compare with an earlier count rather than with zero.
        recorder = new testsupport::MessageRecorderView();
        frame->addView(recorder);
    }
    void TearDown() override { window.close(); }

    // A button's rectangle in frame coordinates: the display area lies at (4, 4).
    CRect inFrame(int32_t id) const
    {
        // Example: the search button (325, 2, 341, 26) becomes (329, 6, 345, 30). The rectangle is
        // read anew on each call, so it follows the bar's present layout.
        CRect r = bar->buttons[id].rect;
        return CRect(r.left + 4, r.top + 4, r.right + 4, r.bottom + 4);
    }
    void press(int x, int y, uint32_t button = 1) { input->send(gui::RawInput::kButtonPress, x, y, button, 0); }
    void click(int x, int y)
    {
        // The press is sent with no button held and the release with the left one held: the state
        // as it was just before each event.
        press(x, y);
        input->send(gui::RawInput::kButtonRelease, x, y, 1, testsupport::FakeWindowInput::kLeftHeld);
        // The fake clock moves on by a second, so two clicks on the same button lie too far apart
        // to pass for a double click.
        guitest::fakeTick += 1000;
    }
    void clickButton(int32_t id)
    {
        // The centre is cut to whole pixels: the search button at (329, 6, 345, 30) is clicked at
        // (337, 18).
        const CRect r = inFrame(id);
        click(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
    }
    // The bar holds the pane by a more general type. The cast gives null for any other kind of
    // view, and the tests use the result unchecked.
    CFadingContainer* contentPane() const { return dynamic_cast<CFadingContainer*>(bar->contentContainer); }
    // Closes both menus without asking which one is open, so a test can call it after either
    // button.
    void closeMenus()
    {
        bar->viewModeMenu->closePopup();
        bar->sortMenu->closePopup();
    }

    // Declared before the window and therefore destroyed after it: the content folder outlives the
    // editor that reads from it.
    testsupport::ContentLocation location;
    expansionbrowsertest::ExpansionPageWindow window;
    testsupport::FakeWindowInput* input = nullptr;
    topbartest::FactorySkinEditor* world = nullptr;
    Merra::CFrame* frame = nullptr;
    CExpansionBrowser* page = nullptr;
    CExpansionBrowser_Menu* bar = nullptr;
    testsupport::MessageRecorderView* recorder = nullptr;
};

// The buttons are inset by 2: search ends at 341 = 343 - 2 and at 26 = 28 - 2. A hit includes the
// right and bottom edges, unlike a half-open pixel range, so a click exactly on (right, bottom)
// still counts.
TEST_F(ExpansionBrowserMenuBar, ButtonsLieInsetInTheBarAndAClickOnAnEdgeHits)
{
    // The bar is 343 wide and 28 high.
    EXPECT_EQ(editortest::text(bar->buttons[CExpansionBrowser_Menu::kSearch].rect),
              editortest::text(CRect(325, 2, 341, 26)));
    EXPECT_EQ(editortest::text(bar->buttons[CExpansionBrowser_Menu::kName].rect),
              editortest::text(CRect(22, 2, 260, 26)));
    EXPECT_FALSE(bar->buttons[CExpansionBrowser_Menu::kBack].visible) << "the expansion list shows";
    ASSERT_TRUE(bar->showRating) << "seeded from the setting's default when the window opened";
    // Each hit flips showRating, so the three clicks read true to false, false to true, and then
    // no change for the miss. A hit on the last click would show as false.
    const CRect favourites = inFrame(CExpansionBrowser_Menu::kFavourites);
    click(int(favourites.left), int(favourites.top));
    EXPECT_FALSE(bar->showRating) << "the top-left corner";
    click(int(favourites.right), int(favourites.bottom));
    EXPECT_TRUE(bar->showRating) << "the bottom-right corner";
    click(int(favourites.left) - 1, int(favourites.top));
    EXPECT_TRUE(bar->showRating) << "one pixel outside";
}

// One point is clicked in both modes, so only the change of mode can explain the different result.
TEST_F(ExpansionBrowserMenuBar, TheNameLabelCoversTheSortButtonsLeftEdgeOnlyInFolderMode)
{
    // In the bar's own coordinates this is (253, 14). The name label spans 22 to 260, so the point
    // lies inside it, 7 pixels from its right edge, and also inside the sort button.
    const int x = 4 + 343 - 90, y = 18;
    page->showExpansion(CExpansionManager::getInstance().findExpansionById(763165));
    ASSERT_TRUE(bar->buttons[CExpansionBrowser_Menu::kName].visible);
    EXPECT_EQ(bar->title, "Factory");
    click(x, y);
    EXPECT_EQ(bar->sortMenu->getOpenContainer(), nullptr) << "the label has no action";

    page->showExpansionList();
    click(x, y);
    EXPECT_NE(bar->sortMenu->getOpenContainer(), nullptr);
    // Opening the menu is what ties it to the frame; the test of closing the window relies on
    // this.
    EXPECT_EQ(bar->sortMenu->getFrame(), frame);
    closeMenus();
}

// One button has two jobs, and the open search comes first: leaving the expansion takes a second
// click when the search was open.
TEST_F(ExpansionBrowserMenuBar, BackClosesAnOpenSearchFirstThenLeavesTheExpansion)
{
    page->showExpansion(CExpansionManager::getInstance().findExpansionById(763165));
    clickButton(CExpansionBrowser_Menu::kSearch);
    ASSERT_TRUE(bar->searchShown);
    EXPECT_TRUE(page->searchPanel->isVisible());
    EXPECT_FALSE(contentPane()->isVisible());
    // The editor keeps its own copy of the choice, from which a page built later starts.
    EXPECT_TRUE(world->editor().searchPanelVisible);

    clickButton(CExpansionBrowser_Menu::kBack);
    EXPECT_FALSE(bar->searchShown);
    EXPECT_FALSE(page->searchPanel->isVisible());
    EXPECT_TRUE(contentPane()->isVisible());
    EXPECT_TRUE(bar->buttons[CExpansionBrowser_Menu::kBack].visible) << "still in the expansion";

    clickButton(CExpansionBrowser_Menu::kBack);
    EXPECT_FALSE(bar->buttons[CExpansionBrowser_Menu::kBack].visible);
    EXPECT_TRUE(bar->buttons[CExpansionBrowser_Menu::kViewMode].visible);
    // Leaving the expansion swaps the two views: the folder area hides and the list of expansions
    // shows in its place.
    EXPECT_FALSE(page->folderViewContainer->isVisible());
    EXPECT_TRUE(page->expansionList->isVisible()) << "the expansion list shows again";
}

// Button 3 is the right one. The toggle must happen at the press alone: if the release toggled
// too, the search would be closed again and the click would seem to do nothing.
TEST_F(ExpansionBrowserMenuBar, ARightClickOnSearchTogglesAtThePress)
{
    const CRect search = inFrame(CExpansionBrowser_Menu::kSearch);
    press(int(search.left) + 4, int(search.top) + 4, 3);
    EXPECT_TRUE(bar->searchShown);
    EXPECT_TRUE(page->searchPanel->isVisible());
    input->send(gui::RawInput::kButtonRelease, int(search.left) + 4, int(search.top) + 4, 3,
                testsupport::FakeWindowInput::kRightHeld);
    EXPECT_TRUE(bar->searchShown) << "the release changes nothing";
}

// Follows a choice through four places: the page's field, the stored value, the file on disk and a
// page built afterwards.
TEST_F(ExpansionBrowserMenuBar, MenuChoicesGoToThePageAndAreSaved)
{
    clickButton(CExpansionBrowser_Menu::kSortMode);
    ASSERT_NE(bar->sortMenu->getOpenContainer(), nullptr);
    // The argument is the entry's position. Here position and mode agree, while in the view menu
    // below position 6 stands for mode 5, which is why its title is checked first.
    bar->sortMenu->choose(1, nullptr);  // "Alphabetic"
    closeMenus();
    EXPECT_EQ(page->sortMode, 1);
    EXPECT_EQ(CConfigStore::getValue("BrowserFileSort"), "1");
    EXPECT_TRUE(menuBarConfigHolds("BrowserFileSort", "1")) << menuBarConfigText();

    clickButton(CExpansionBrowser_Menu::kViewMode);
    ASSERT_NE(bar->viewModeMenu->getOpenContainer(), nullptr);
    ASSERT_STREQ(bar->viewModeMenu->getEntry(6)->getTitle(), "5 per row");
    bar->viewModeMenu->choose(6, nullptr);
    closeMenus();
    EXPECT_EQ(page->viewMode, 5);
    // The list keeps a view mode of its own, so the page has to pass the choice on; a change of
    // the page's field alone would leave the grid as it was.
    EXPECT_EQ(page->expansionList->viewMode, 5);
    EXPECT_EQ(CConfigStore::getValue("BrowserNumExpansions"), "5");
    EXPECT_TRUE(menuBarConfigHolds("BrowserNumExpansions", "5"));

    // A new bar starts from the saved choices.
    CExpansionBrowser* rebuilt = world->editor().createExpansionBrowser();
    EXPECT_EQ(rebuilt->viewMode, 5);
    EXPECT_EQ(rebuilt->sortMode, 1);
    // The menu's marked entry must also start from the saved setting, or it would show a different
    // order from the one in use.
    EXPECT_EQ(rebuilt->menuBar->sortMenu->getCurrentIndex(true), 1);
}

// The switch is kept twice: as a byte, 0 or 1, in the editor's state and as the word true or false
// in the settings. Both must change on each click, with exactly one message to the views.
TEST_F(ExpansionBrowserMenuBar, TheFavouritesSwitchWritesStateAndSettingAndTellsTheViews)
{
    const int before = recorder->count(Notify::ShowRatingChanged);
    clickButton(CExpansionBrowser_Menu::kFavourites);
    // Starts at 9, which is neither of the two valid values, so a call that leaves the byte
    // untouched cannot pass for a written 0.
    uint8_t state = 9;
    ASSERT_NE(world->editor().getEditorState(&state, "browser.show_rating"), nullptr);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(CConfigStore::getValue("browser.show_rating"), "false");
    EXPECT_TRUE(menuBarConfigHolds("browser.show_rating", "false"));
    EXPECT_EQ(recorder->count(Notify::ShowRatingChanged), before + 1);

    clickButton(CExpansionBrowser_Menu::kFavourites);
    world->editor().getEditorState(&state, "browser.show_rating");
    EXPECT_EQ(state, 1);
    EXPECT_EQ(CConfigStore::getValue("browser.show_rating"), "true");
    EXPECT_TRUE(menuBarConfigHolds("browser.show_rating", "true"));
    EXPECT_EQ(recorder->count(Notify::ShowRatingChanged), before + 2);
}

// Both menus are opened once, since that gives them the frame. After the close neither may keep
// it, because the pointer would lead to a frame that is gone.
TEST_F(ExpansionBrowserMenuBar, ClosingTheWindowTakesTheFrameFromBothMenus)
{
    clickButton(CExpansionBrowser_Menu::kSortMode);
    closeMenus();
    clickButton(CExpansionBrowser_Menu::kViewMode);
    closeMenus();
    ASSERT_EQ(bar->viewModeMenu->getFrame(), frame);
    ASSERT_EQ(bar->sortMenu->getFrame(), frame);
    // The extra reference keeps the page, and with it the bar and its menus, alive past the close
    // so that they can still be read. The forget() at the end gives it back.
    page->remember();
    world->close();
    EXPECT_EQ(bar->viewModeMenu->getFrame(), nullptr);
    EXPECT_EQ(bar->sortMenu->getFrame(), nullptr);
    page->forget();
}

// Two things decide whether a pane shows: the page's own visibility and the bar's choice between
// search and content. Hiding the page hides both panes but must not touch the choice, or showing
// it again would bring back the wrong one.
TEST_F(ExpansionBrowserMenuBar, HidingThePageHidesBothPanesAndShowingRestoresTheChosenOne)
{
    page->setVisible(false);
    EXPECT_FALSE(page->searchPanel->isVisible());
    EXPECT_FALSE(contentPane()->isVisible());
    page->setVisible(true);
    EXPECT_FALSE(page->searchPanel->isVisible());
    EXPECT_TRUE(contentPane()->isVisible());

    clickButton(CExpansionBrowser_Menu::kSearch);
    page->setVisible(false);
    EXPECT_FALSE(page->searchPanel->isVisible());
    EXPECT_FALSE(contentPane()->isVisible());
    EXPECT_TRUE(bar->searchShown) << "the choice stays";
    page->setVisible(true);
    EXPECT_TRUE(page->searchPanel->isVisible());
    EXPECT_FALSE(contentPane()->isVisible());
}

// The choice outlives the page because the editor holds it: the rebuilt page reads
// searchPanelVisible and comes up with the search shown and the content pane hidden.
TEST_F(ExpansionBrowserMenuBar, AShownSearchOpensAgainInARebuiltPage)
{
    clickButton(CExpansionBrowser_Menu::kSearch);
    ASSERT_TRUE(world->editor().searchPanelVisible);
    CExpansionBrowser* rebuilt = world->editor().createExpansionBrowser();
    EXPECT_TRUE(rebuilt->menuBar->searchShown);
    EXPECT_TRUE(rebuilt->searchPanel->isVisible());
    EXPECT_FALSE(rebuilt->menuBar->contentContainer->isVisible());
}

// ---- Indicators on the software canvas --------------------------------------------------------

namespace {

// The bar alone, drawn at its place in its parent's coordinates on a black canvas.
std::unique_ptr<displaytest::AggCanvas> drawMenuBar(CExpansionBrowser_Menu* bar)
{
    // 420 by 40 leaves room round the bar of 343 by 28. On the black ground any bright pixel was
    // drawn by the bar, and finish() comes before the pixels are read.
    auto canvas = std::make_unique<displaytest::AggCanvas>(420, 40);
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    bar->draw(canvas->context());
    canvas->finish();
    return canvas;
}

bool menuBarInkAt(const displaytest::Canvas& canvas, int x, int y)
{
    // Bright means an average above 100 per channel: (100, 100, 100) adds up to 300 and does not
    // count, (101, 100, 100) does.
    const Merra::CColor c = canvas.at(x, y);
    return c.red + c.green + c.blue > 300;
}

std::vector<Merra::CColor> menuBarPixels(const displaytest::Canvas& canvas, const CRect& area)
{
    // Collects row by row, leaving out the right and bottom edges. Two lists can be compared pixel
    // for pixel only when their areas have the same width and height.
    std::vector<Merra::CColor> pixels;
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x)
            pixels.push_back(canvas.at(x, y));
    return pixels;
}

// Compares colour only and leaves alpha out. Areas of different size are never equal.
bool samePixels(const std::vector<Merra::CColor>& a, const std::vector<Merra::CColor>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue)
            return false;
    return true;
}

}  // namespace

TEST_F(ExpansionBrowserMenuBar, TheViewModeButtonDrawsItsGridOfSquares)
{
    // Button 1 is (2, 2, 18, 26): 16 wide.
    page->viewMode = 3;
    auto three = drawMenuBar(bar);
    // Three squares and two gaps of 1 in 16 pixels give a side of 14 / 3, cut to 4, and a step of
    // 5. The squares start at 3, 8 and 13, and row 9 runs through the second row of them.
    for (int i = 0; i < 3; ++i) {
        const int left = 3 + i * 5;
        SCOPED_TRACE(left);
        for (int dx = 0; dx < 4; ++dx)
            EXPECT_TRUE(menuBarInkAt(*three, left + dx, 3 + 5 + 1)) << "side 4";
        EXPECT_FALSE(menuBarInkAt(*three, left + 4, 3 + 5 + 1)) << "a gap of one";
    }
    EXPECT_TRUE(menuBarInkAt(*three, 3, 3));
    EXPECT_FALSE(menuBarInkAt(*three, 3, 3 + 4)) << "the gap between rows";
    EXPECT_FALSE(menuBarInkAt(*three, 3, 3 + 15)) << "three rows only";

    page->viewMode = 8;
    auto eight = drawMenuBar(bar);
    // Eight squares and seven gaps leave a side of 9 / 8, cut to 1: ink at 3, 5 and so on up to
    // 17, gaps at 4 to 16. After the last square there is no gap to check.
    for (int offset = 1; offset <= 15; offset += 2) {
        SCOPED_TRACE(offset);
        EXPECT_TRUE(menuBarInkAt(*eight, 2 + offset, 3));
        EXPECT_TRUE(menuBarInkAt(*eight, 3, 2 + offset));
        if (offset < 15) {
            EXPECT_FALSE(menuBarInkAt(*eight, 2 + offset + 1, 3));
        }
    }
}

TEST_F(ExpansionBrowserMenuBar, OutOfRangeViewModesDrawTheLimitsAndTheSortButtonSaysItsMode)
{
    // "CAT" then "ABC", each as the text drawn alone in the button's font.
    const CRect sortButton = bar->buttons[CExpansionBrowser_Menu::kSortMode].rect;
    // Draws the expected picture with the same font, size, colour and alignment as the button. The
    // 2 pixels left out on each side keep the button's edge out of the comparison.
    const auto alone = [&](const char* text) {
        displaytest::AggCanvas canvas(420, 40);
        canvas.paint(Merra::CColor(0, 0, 0, 255));
        canvas.context()->setFont(&Merra::kFontOswald, sortButton.getHeight(), 1);
        canvas.context()->setFontColor(bar->fontColor);
        canvas.context()->drawString(text, sortButton, true, Merra::kCenterText);
        canvas.finish();
        return menuBarPixels(canvas, CRect(sortButton.left + 2, sortButton.top + 2, sortButton.right - 2,
                                           sortButton.bottom - 2));
    };
    const CRect inner(sortButton.left + 2, sortButton.top + 2, sortButton.right - 2, sortButton.bottom - 2);
    page->setSortMode(0);
    EXPECT_TRUE(samePixels(menuBarPixels(*drawMenuBar(bar), inner), alone("CAT")));
    clickButton(CExpansionBrowser_Menu::kSortMode);
    bar->sortMenu->choose(1, nullptr);
    closeMenus();
    EXPECT_TRUE(samePixels(menuBarPixels(*drawMenuBar(bar), inner), alone("ABC")));
    // Guards the two checks above: if no text were drawn at all, every picture would be equal and
    // they would pass for nothing.
    EXPECT_FALSE(samePixels(alone("ABC"), alone("CAT")));

    // The rebuilt pages below replace this one.
    const CRect viewButton(0, 0, 20, 28);
    // The pictures for 8 and for 0 are taken first as the references. They have to differ, or the
    // loop could not tell which limit was drawn.
    page->viewMode = 8;
    const auto eightGrid = menuBarPixels(*drawMenuBar(bar), viewButton);
    page->viewMode = 0;
    const auto list = menuBarPixels(*drawMenuBar(bar), viewButton);
    ASSERT_FALSE(samePixels(eightGrid, list));
    for (const char* setting : {"12", "-3"}) {
        SCOPED_TRACE(setting);
        // getValue gives a reference, so this overwrites the stored setting in place. The page
        // reads it while being built, hence a new page per value: 12 draws like 8 and -3 like 0.
        CConfigStore::getValue("BrowserNumExpansions") = setting;
        CExpansionBrowser* rebuilt = world->editor().createExpansionBrowser();
        const auto drawn = menuBarPixels(*drawMenuBar(rebuilt->menuBar), viewButton);
        EXPECT_TRUE(samePixels(drawn, std::string(setting) == "12" ? eightGrid : list));
    }

}
