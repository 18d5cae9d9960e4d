// The expansion list of the expansion browser page in an open editor's frame on the fake window
// system, with the built factory skin: its grid, the hover, click and fade animations on the
// fake tick, the carousel's arrows, clicks and right clicks, the context menu's actions on a
// scratch content location (create, rename, delete, explorer) and the verification report.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/FileSystem.h"
#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "content/expansionbrowser/ExpansionPageWindowFixture.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollView.h"
#include "support/FakeTextField.h"
#include "platform/gui/textfield/TextField.h"
#include "platform/os/OsProcess.h"
#include "platform/os/OsRegistry.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/expansionbrowser/CExpansionBrowser_FolderView.h"
#include "source/content/expansionbrowser/CExpansionBrowser_XPView.h"
#include "source/engine/CQuorvel.h"
#include "support/ContentLocation.h"
#include "support/DisplayCanvas.h"
#include "support/FakeGuiTick.h"
#include "support/InEditorWindowFixtures.h"
#include "support/TestSupport.h"

using Merra::CExpansionBrowser_XPView;
using Merra::CPoint;
using Merra::CRect;

// ---- Grid -----------------------------------------------------------------------------------

TEST(ExpansionListGrid, ColumnsRowsAndCellSizesFollowTheCountAndMode)
{
    // Scans a location without expansions, so the tile counts come from the table alone.
    testsupport::ContentLocation location;
    location.scan();
    topbartest::FactorySkinEditor world;
    // Stands alone, without a page or frame, so the test holds the only reference and gives it
    // back with forget() at the end.
    auto* list = new CExpansionBrowser_XPView(CRect(0, 0, 412, 316), nullptr, nullptr);
    // The usable area is 400 by 300, the view less 12 across and 16 down. In mode 2 a cell is
    // therefore 200 by 150, while mode 0 takes the full width and a fixed row of 72.
    const double w = 412 - 12, h = 316 - 16;
    struct Case {
        int n, mode, columns, rows;
        double width, height;
    } const cases[] = {
        {0, 0, 1, 0, w, 72},          {3, 0, 1, 3, w, 72},          {5, 0, 1, 5, w, 72},
        {0, 1, 0, 0, w, h},           {3, 1, 3, 1, w, h},           {5, 1, 5, 1, w, h},
        {0, 2, 1, 0, w / 2, h / 2},   {3, 2, 2, 2, w / 2, h / 2},   {5, 2, 2, 3, w / 2, h / 2},
        {0, 8, 1, 0, w / 8, h / 8},   {3, 8, 3, 1, w / 8, h / 8},   {5, 8, 5, 1, w / 8, h / 8},
        // Out of range: the columns as 0 and 8; sizes below 0 as the list, above 8 as given.
        {3, -1, 1, 3, w, 72},         {5, 9, 5, 1, w / 9, h / 9},   {0, 9, 1, 0, w / 9, h / 9},
    };
    // The layout needs only the number of tiles, so empty ones will do. Five in mode 2 fill two
    // columns and three rows; three in mode 8 use only three columns. With no tiles one column
    // remains, except in mode 1, where the columns equal the tiles.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " mode " << c.mode);
        list->tiles.clear();
        list->tiles.resize(size_t(c.n));
        list->viewMode = c.mode;
        EXPECT_EQ(list->dbGetNumColumns(list), c.columns);
        EXPECT_EQ(list->dbGetNumRows(list), c.rows);
        EXPECT_DOUBLE_EQ(list->dbGetCurrentColumnWidth(0, list), c.width);
        EXPECT_DOUBLE_EQ(list->dbGetDefaultRowHeight(list), c.height);
    }
    list->tiles.resize(5);
    list->viewMode = 2;
    // Tiles are numbered row by row: row 2 and column 0 give 2 * 2 + 0 = 4, the last of five. The
    // cell beside it would be 5 and is empty.
    EXPECT_EQ(list->tileAt(2, 0), 4);
    EXPECT_EQ(list->tileAt(2, 1), -1) << "past the last tile";
    list->forget();
}

// ---- In the page ----------------------------------------------------------------------------

class ExpansionListPage : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before the window opens, so that what the editor reads and writes in the registry
        // stays in this test's scratch folder.
        os::setRegistryRoot((location.config().root() / "registry").string());
        window.open(900000);
    }
    void TearDown() override
    {
        // The window closes while the replacements are still in place. They hold for the whole
        // process, so they are taken out after every test, including those that installed none.
        window.close();
        os::installProcessStarter(nullptr);
        Merra::CFileSelector::installBackend(nullptr);
        gui::installTextFieldMaker(nullptr);
        os::setRegistryRoot("");
    }

    CExpansionBrowser_XPView& list() { return *window.page->expansionList; }
    // The id also makes up the name and the file name: 41 gives E41 in E41.qvxp. A folder
    // expansion can be edited through the context menu, a container cannot. Nothing shows in the
    // list until rescan().
    void install(int id, bool container = false, const testsupport::ContentLocation::Entries& files = {})
    {
        const std::string name = "E" + std::to_string(id) + ".qvxp";
        const std::string info = "Name=E" + std::to_string(id) + "\r\nUID=" + std::to_string(id) + "\r\nPresets=/presets\r\n";
        if (container)
            location.containerExpansion(name, info, files);
        else
            location.folderExpansion(name, info, files);
    }
    // The order matters: the manager finds the expansions, the list makes its tiles from them, and
    // the layout then places cells according to the number of tiles.
    void rescan()
    {
        location.scan();
        list().updateExpansionList();
        list().recalculateLayout(false);
    }
    // A cell's centre in frame coordinates.
    CPoint cellCentre(int32_t row, int32_t column)
    {
        // Cell bounds are relative to the scrolled content, so the scroll container does the
        // conversion to the frame. Rounding down first gives a whole pixel, as the fake input
        // takes integers.
        const CRect cell = list().getCellBounds(row, column);
        CPoint p(std::floor((cell.left + cell.right) / 2), std::floor((cell.top + cell.bottom) / 2));
        list().getScrollContainer()->localToFrame(p);
        return p;
    }
    CPoint inFrame(CPoint p)
    {
        // Points in the list's parent's coordinates.
        if (auto* parent = list().getParentView())
            parent->localToFrame(p);
        return p;
    }
    void click(const CPoint& p, uint32_t button = 1)
    {
        window.input->send(gui::RawInput::kButtonPress, int(p.x), int(p.y), button, 0);
        window.input->send(gui::RawInput::kButtonRelease, int(p.x), int(p.y), button,
                           button == 1 ? testsupport::FakeWindowInput::kLeftHeld
                                       : testsupport::FakeWindowInput::kRightHeld,
                           50);
    }
    Merra::CCustomOptionMenu& menu() { return *list().contextMenu; }
    std::vector<bool> enabledEntries()
    {
        std::vector<bool> enabled;
        // Goes by tag and not by position, so the flags keep their meaning wherever the entries
        // stand in the menu.
        for (int32_t tag = 1; tag <= 6; ++tag)
            enabled.push_back(menu().findEntryByTag(tag)->isEnabled());
        return enabled;
    }
    void choose(int32_t tag)
    {
        // Stands in for a click on an entry: the popup is closed and its callback is called with
        // the item. The assertion leaves only this helper, so a missing entry does not stop the
        // calling test.
        Merra::CMenuItem* item = menu().findEntryByTag(tag);
        ASSERT_NE(item, nullptr);
        menu().closePopup();
        menu().getSelectCallback()(item);
    }
    Merra::CBasicMessageBox* topBox() const
    {
        Merra::CFrame* frame = window.frame;
        // The view added last lies on top. If that is not a message box the cast gives null, which
        // is how a test sees that no box is open.
        return dynamic_cast<Merra::CBasicMessageBox*>(frame->getView(frame->getNbViews() - 1));
    }
    // Lays the box out by painting, then clicks the caption's button.
    void pressBoxButton(const char* caption)
    {
        // The button rectangles are set by drawing, so without this paint there would be no place
        // to click.
        windowtest::paintFrame(*window.frame, displaytest::Backend::kSoftware);
        Merra::CBasicMessageBox* box = topBox();
        ASSERT_NE(box, nullptr);
        for (const auto& button : box->getButtons())
            if (std::string(button.text) == caption) {
                // Pressing the button can close the box and take its list of buttons along, so the
                // loop is left right after and the box is not touched again.
                click(CPoint(std::floor((button.rect.left + button.rect.right) / 2),
                             std::floor((button.rect.top + button.rect.bottom) / 2)));
                windowtest::paintFrame(*window.frame, displaytest::Backend::kSoftware);
                return;
            }
        FAIL() << "no button " << caption;
    }
    std::vector<std::string> tileNames()
    {
        std::vector<std::string> names;
        for (const auto& tile : list().tiles)
            names.push_back(tile.name);
        return names;
    }

    // Declared before the window and so destroyed after it, which keeps the files there for as
    // long as the editor may use them.
    testsupport::ContentLocation location;
    expansionbrowsertest::ExpansionPageWindow window;
};

namespace {

// A square white picture.
std::unique_ptr<Merra::CBitmap> expansionListIcon()
{
    auto bitmap = std::make_unique<Merra::CBitmap>();
    bitmap->setSize(100, 100);
    // Full white on the black canvas makes the red channel a direct measure of how opaque the icon
    // was drawn.
    bitmap->ctx.clear(Merra::CColor(255, 255, 255, 255));
    // The pixels were drawn straight into the bitmap's context, so the change is marked by hand.
    bitmap->pixelsChanged = true;
    return bitmap;
}

// Making one of these draws the cell once, and drawing is what moves the list's animations on. It
// therefore stands for one screen refresh at the present fake tick and changes the list's zoom and
// fade.
struct TileDrawing {
    TileDrawing(CExpansionBrowser_XPView& list, const CRect& cell) : canvas(int(cell.right) + 10, int(cell.bottom) + 10)
    {
        canvas.paint(Merra::CColor(0, 0, 0, 255));
        list.dbDrawCell(canvas.context(), cell, 0, 0, 0, &list);
        canvas.finish();
    }
    // The first column from the left with bright ink on the row.
    int inkLeft(int y) const
    {
        // Only pixels more than half bright count, so a soft edge shifts the result by a pixel at
        // most. Without any ink the answer is -1.
        for (int x = 0; x < canvas.width; ++x)
            if (canvas.at(x, y).red > 128)
                return x;
        return -1;
    }
    displaytest::AggCanvas canvas;
};

}  // namespace

// Time passes only through fakeTick, and its effect appears only at the next drawing; the test
// therefore always moves the clock first and draws after.
TEST_F(ExpansionListPage, AHoveredIconGrowsAClickedTileHidesTheListAndAShownListFadesIn)
{
    install(41);
    rescan();
    window.page->viewMode = 2;
    list().updateViewMode();
    ASSERT_EQ(list().tiles.size(), 1u);
    auto icon = expansionListIcon();
    list().tiles[0].icon = icon.get();
    list().tiles[0].name.clear();  // the icon's edge alone
    const CRect cell(0, 0, 200, 150);
    // The icon is centred at x = 100 with half the cell's height, 75, as its radius, so its left
    // edge rests at 25. The scale s is 150 / 218, about 0.688.
    const double r = 75, s = 2 * r / 218;
    const int y = 75;
    EXPECT_EQ(TileDrawing(list(), cell).inkLeft(y), int(100 - r)) << "at rest";

    list().dbOnMouseMoved(CPoint(), 0, 0, 0, &list());
    guitest::fakeTick += 400;  // t = 0.5 of 800 ms
    // The curve rises fast and then levels out: halfway through the time it is already at 10.5 /
    // 11, about 0.955, and it reaches 1 at the end. The edge then lies near 25 - 15 * 0.955 *
    // 0.688, about 15.1.
    const double zoom = 21 * 0.5 / (20 * 0.5 + 1);
    EXPECT_NEAR(TileDrawing(list(), cell).inkLeft(y), 100 - r - 15 * zoom * s, 1.0);
    EXPECT_NEAR(list().tiles[0].zoom, zoom, 1e-4);

    // A click opens the expansion and hides the list once its 200 ms have passed.
    list().dbOnMouseDown(CPoint(), Merra::kLButton, 0, 0, &list());
    // The folder area shows at once, while the list stays visible until its fade has run out; for
    // a short time both are on screen.
    EXPECT_TRUE(window.page->folderViewContainer->isVisible());
    EXPECT_EQ(list().selectedExpansionId, 41u);
    guitest::fakeTick += 100;
    TileDrawing halfway(list(), cell);
    EXPECT_TRUE(list().isVisible());
    EXPECT_NEAR(list().fade, 0.5f, 0.01f);
    // Together with the 100 before, 201 ms have passed, just over the 200. The list is checked
    // after two drawings, as it is the drawing that ends the fade.
    guitest::fakeTick += 101;
    TileDrawing ended(list(), cell);
    TileDrawing after(list(), cell);
    EXPECT_FALSE(list().isVisible());

    // Shown again: the icons fade in over 500 ms.
    list().resetAndShow();
    EXPECT_TRUE(list().isVisible());
    // The point (100, 40) lies well inside the icon, clear of its edges. Red there goes from 0 to
    // 255 over the 500 ms, so 250 ms give about 127.
    const auto centreRed = [&] { return int(TileDrawing(list(), cell).canvas.at(100, 40).red); };
    EXPECT_LT(centreRed(), 10) << "transparent at the start";
    guitest::fakeTick += 250;
    EXPECT_NEAR(centreRed(), 127, 6);
    guitest::fakeTick += 250;
    EXPECT_GT(centreRed(), 250);
}

TEST_F(ExpansionListPage, TheCarouselShowsOnlyTheArrowsThatLeadSomewhere)
{
    for (int id = 51; id <= 55; ++id)
        install(id);
    rescan();
    // In mode 1 each tile fills the view, so five expansions make one row of five columns and
    // currentPage runs from 0 to 4.
    window.page->setViewMode(1);
    ASSERT_EQ(list().dbGetNumColumns(&list()), 5);
    ASSERT_EQ(list().dbGetNumRows(&list()), 1);
    const CRect view = list().getViewSize();
    // Draws the list and reports whether the left and the right arrow were drawn. An arrow counts
    // as shown with more than 20 nearly white pixels in its rectangle; the grey ground of 40 stays
    // far below the limit of 240.
    const auto arrows = [&] {
        displaytest::AggCanvas canvas(int(view.right) + 10, int(view.bottom) + 10);
        canvas.paint(Merra::CColor(40, 40, 40, 255));
        list().drawRect(canvas.context(), view);
        canvas.finish();
        const auto whiteIn = [&](const CRect& r) {
            int n = 0;
            for (int y = int(r.top); y < int(r.bottom); ++y)
                for (int x = int(r.left); x < int(r.right); ++x) {
                    const Merra::CColor c = canvas.at(x, y);
                    n += c.red > 240 && c.green > 240 && c.blue > 240 ? 1 : 0;
                }
            return n;
        };
        return std::make_pair(whiteIn(list().leftArrowRect) > 20, whiteIn(list().rightArrowRect) > 20);
    };
    EXPECT_EQ(arrows(), std::make_pair(false, true)) << "the first tile";
    for (int step = 0; step < 4; ++step) {
        const CRect right = list().rightArrowRect;
        click(inFrame(CPoint(right.left + 12, right.top + 25)));
        // Draws again between the clicks, result unused: the next round reads the arrow's
        // rectangle afresh from the list.
        arrows();
    }
    // Four clicks lead from 0 to 4, the last tile, where only the way back is offered.
    EXPECT_EQ(list().currentPage, 4);
    EXPECT_EQ(arrows(), std::make_pair(true, false)) << "the fifth tile";
    const CRect left = list().leftArrowRect;
    click(inFrame(CPoint(left.left + 12, left.top + 25)));
    EXPECT_EQ(list().currentPage, 3);

    window.page->setViewMode(2);
    EXPECT_EQ(list().currentPage, 0) << "a new mode starts over";
    // Both tiles of a row are visible at once in this mode and the list scrolls instead, so
    // neither arrow is drawn.
    EXPECT_EQ(arrows(), std::make_pair(false, false));
}

TEST_F(ExpansionListPage, AClickOpensTheExpansionAndRightClicksOfferWhatTheKindAllows)
{
    rescan();
    ASSERT_TRUE(list().tiles.empty());
    click(inFrame(CPoint(list().getViewSize().left + 50, list().getViewSize().top + 50)), 3);
    // Of the nine entries only those with tags 1 to 6 are compared below.
    ASSERT_EQ(menu().getNbEntries(), 9);
    EXPECT_EQ(menu().getFrame(), window.frame);
    EXPECT_EQ(enabledEntries(), (std::vector<bool>{true, false, false, false, false, false}))
        << "with no expansions only creating";
    menu().closePopup();

    install(61);
    install(62, true);
    rescan();
    window.page->setViewMode(2);
    ASSERT_EQ(list().tiles.size(), 2u);
    // Does not rely on the order of the tiles: the container is found by its id and the folder is
    // the other of the two. In mode 2 both lie in row 0.
    const int32_t container = list().tiles[0].id == 62 ? 0 : 1;
    click(cellCentre(0, container), 3);
    EXPECT_EQ(enabledEntries(), (std::vector<bool>{true, false, false, false, false, false}))
        << "a container allows only creating";
    menu().closePopup();
    click(cellCentre(0, 1 - container), 3);
    // A folder expansion can be changed on disk, so all six actions are open to it.
    EXPECT_EQ(enabledEntries(), (std::vector<bool>(6, true)));
    Merra::CMenuItem* first = menu().getEntry(0);
    EXPECT_STREQ(first->getTitle(), "Create new Customer Expansion");
    menu().closePopup();

    click(cellCentre(0, 1 - container));
    EXPECT_EQ(list().selectedExpansionId, 61u);
    EXPECT_TRUE(window.page->folderViewContainer->isVisible());
    EXPECT_EQ(window.page->folderViewContainer->folderView->currentExpansionId, 61u);
}

// One run through the whole life of a customer expansion. The steps build on each other: the
// rename needs the one created first, and the tile counts include what earlier steps left behind.
TEST_F(ExpansionListPage, CustomerExpansionsAreMadeNamedAndRemovedFromTheMenu)
{
    rescan();
    auto fields = std::make_unique<gui::FakeTextFields>();
    // The maker is handed over on the next line; the plain pointer stays behind to reach the field
    // that has the focus.
    gui::FakeTextFields* typed = fields.get();
    gui::installTextFieldMaker(std::move(fields));
    constexpr uint32_t kReturn = 0x0D, kEscape = 0x1B;
    const std::filesystem::path expansions = location.expansions();
    // Counts the folders at every depth, not including the root itself.
    const auto subFolders = [](const std::filesystem::path& root) {
        int n = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            n += entry.is_directory() ? 1 : 0;
        return n;
    };
    // Opens the menu directly, without a click. Null stands for a click beside the tiles, where
    // only creating makes sense.
    const auto openMenu = [&](CExpansion* on) { list().handleContext(CPoint(10, 10), on); };

    openMenu(nullptr);
    choose(CExpansionBrowser_XPView::kCreate);
    Merra::Merra_TextEdit* edit = list().getNameEdit();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isEditing());
    EXPECT_EQ(edit->getViewSize().getHeight(), 40);
    EXPECT_EQ(edit->editFontSize(), 20);
    ASSERT_NE(typed->focused(), nullptr);
    EXPECT_EQ(typed->focused()->text(), u"Custom 1") << "the first free number";
    typed->press(kReturn);
    EXPECT_TRUE(std::filesystem::is_directory(expansions / "Custom 1.qvxp"));
    EXPECT_EQ(subFolders(expansions / "Custom 1.qvxp"), 25);
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"Custom 1"}));
    EXPECT_FALSE(edit->isVisible()) << "the entry goes once confirmed";

    // A name that climbs out is cleaned into one inside the expansions folder.
    openMenu(nullptr);
    choose(CExpansionBrowser_XPView::kCreate);
    // The climbing part is dropped and the rest is used as the name, so the folder is made in the
    // expansions folder. The check of the parent folder shows that nothing was written outside.
    typed->focused()->setText(u"../evil");
    typed->press(kReturn);
    EXPECT_TRUE(std::filesystem::is_directory(expansions / "evil.qvxp"));
    EXPECT_FALSE(std::filesystem::exists(expansions.parent_path() / "evil.qvxp"));
    EXPECT_EQ(tileNames().size(), 2u);

    openMenu(nullptr);
    choose(CExpansionBrowser_XPView::kCreate);
    typed->focused()->setText(u"Never");
    typed->press(kEscape);
    EXPECT_FALSE(std::filesystem::exists(expansions / "Never.qvxp")) << "Escape makes nothing";
    EXPECT_EQ(tileNames().size(), 2u);

    // Rename moves the folder; the tile follows the manager's message.
    CExpansionManager& manager = CExpansionManager::getInstance();
    std::vector<CExpansion*> listed;
    manager.getExpansionList(listed);
    CExpansion* custom = nullptr;
    for (CExpansion* expansion : listed)
        if (std::string(expansion->infoName) == "Custom 1")
            custom = expansion;
    ASSERT_NE(custom, nullptr);
    // The id stays the same through the rename, while the object may be replaced when the manager
    // reads its folders again. From here on the expansion is looked up by id each time.
    const int64_t customId = custom->getId();
    openMenu(custom);
    choose(CExpansionBrowser_XPView::kRename);
    EXPECT_EQ(typed->focused()->text(), u"Custom 1");
    typed->focused()->setText(u"Strings");
    typed->press(kReturn);
    EXPECT_TRUE(std::filesystem::is_directory(expansions / "Strings.qvxp"));
    EXPECT_FALSE(std::filesystem::exists(expansions / "Custom 1.qvxp"));
    // The order ignores case: compared by bytes, the capital S would come before the small e.
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"evil", "Strings"})) << "the folder's name, never the typed climb";

    // Delete asks first; only OK removes the folder and the tile.
    CExpansion* strings = manager.findExpansionById(customId);
    ASSERT_NE(strings, nullptr);
    openMenu(strings);
    choose(CExpansionBrowser_XPView::kDelete);
    ASSERT_NE(topBox(), nullptr);
    EXPECT_EQ(topBox()->getTitle(), "Warning!");
    EXPECT_EQ(topBox()->getText(), "This will remove the Expansion called Strings");
    // Cancelling has to leave both the folder and the tile. The menu is opened again afterwards,
    // as the question belongs to one choice only.
    pressBoxButton("CANCEL");
    EXPECT_TRUE(std::filesystem::is_directory(expansions / "Strings.qvxp"));
    EXPECT_EQ(tileNames().size(), 2u);
    openMenu(manager.findExpansionById(customId));
    choose(CExpansionBrowser_XPView::kDelete);
    pressBoxButton("OK");
    EXPECT_FALSE(std::filesystem::exists(expansions / "Strings.qvxp"));
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"evil"}));
    // The manager must forget the expansion as well, or the id would still lead to a folder that
    // no longer exists.
    EXPECT_EQ(manager.findExpansionById(customId), nullptr);
}

TEST_F(ExpansionListPage, TheExplorerEntryHandsTheFolderToTheProcessSeamAsOneArgumentVector)
{
    install(71);
    rescan();
    std::vector<std::vector<std::string>> started;
    // Records the call instead of starting a program; returning true reports a successful start.
    os::installProcessStarter([&](const std::vector<std::string>& arguments) {
        started.push_back(arguments);
        return true;
    });
    list().handleContext(CPoint(10, 10), CExpansionManager::getInstance().findExpansionById(71));
    choose(CExpansionBrowser_XPView::kExplorer);
    ASSERT_EQ(started.size(), 1u);
    // Program and folder arrive as two separate arguments, not as one command line, so blanks or
    // quotes in a folder's name need no escaping.
    ASSERT_EQ(started[0].size(), 2u);
    EXPECT_EQ(started[0][0], "xdg-open");
    EXPECT_EQ(started[0][1], (location.expansions() / "E71.qvxp").string() + "/");
}

// ---- Verification report ----------------------------------------------------------------

namespace {

// A preset whose first oscillator names a wavetable the expansion lacks.
std::string presetNamingAMissingTable(int64_t id)
{
    // Builds the preset in memory: one module marked as active and a wavetable reference such as
    // #ID#81/tables/Gone.wt. The expansion is installed without that file, so the verification has
    // something to report.
    Core::CDataStore store(0);
    store.set_folder("keeper/%s", "OscModule");
    const int32_t active = 1;
    store.set_data("ModuleState_0", &active, sizeof(active));
    store.set_folder("osc/OSC%i/wavetable", 0);
    const std::string missing = "#ID#" + std::to_string(id) + "/tables/Gone.wt";
    store.set_data("file_id", missing.data(), uint32_t(missing.size()));
    // Both settings apply to the saving and therefore come before it.
    store.set_compress(true);
    store.set_scramble(true);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    // The size is passed along because the packed bytes may contain zeros, at which a plain C
    // string would end. The bytes are copied while the store still exists.
    return std::string(static_cast<const char*>(data), size);
}

}  // namespace

TEST_F(ExpansionListPage, AVerifyReportIsWrittenByteForByteAndTheNextDialogStartsInItsFolder)
{
    location.folderExpansion("Demo.qvxp", "Name=Demo\r\nUID=81\r\nPresets=/presets\r\nWaveTables=/tables\r\n",
                             {{"presets/Pads/Lost.qrvl", presetNamingAMissingTable(81)}});
    rescan();
    CExpansion* demo = CExpansionManager::getInstance().findExpansionById(81);
    ASSERT_NE(demo, nullptr);
    std::vector<std::string> lines;
    // The expected lines come from the expansion itself. The test thus checks how the report is
    // written to the file, and apart from the missing table it does not fix the wording.
    demo->writeUnusedContentReport(lines);
    ASSERT_FALSE(lines.empty());

    const std::filesystem::path reports = location.config().root() / "reports";
    std::filesystem::create_directories(reports);
    std::vector<Merra::CFileSelector::Request> asked;
    std::string answer = (reports / "Demo result.txt").string();
    // Takes the place of the file dialog: it notes each request and answers with a path. The
    // answer is captured by reference, so a new value given later applies to the next dialog.
    Merra::CFileSelector::installBackend([&](const Merra::CFileSelector::Request& request, std::vector<std::string>& paths) {
        asked.push_back(request);
        paths = {answer};
        return true;
    });
    // The whole way from the menu entry through the box to its Save button. It is used twice:
    // first with a folder that can be written, then with one that does not exist.
    const auto verify = [&] {
        list().handleContext(CPoint(10, 10), CExpansionManager::getInstance().findExpansionById(81));
        choose(CExpansionBrowser_XPView::kVerify);
        ASSERT_NE(topBox(), nullptr);
        EXPECT_EQ(topBox()->getTitle(), "Verify Expansion");
        EXPECT_EQ(topBox()->getText(), "Verification done. Click 'Save' to store a report file");
        pressBoxButton("Save");
    };
    verify();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, 0);
    EXPECT_EQ(asked[0].fileName, "Quorvel XP verify result.txt");
    ASSERT_EQ(asked[0].types.size(), 1u);
    EXPECT_EQ(asked[0].types[0].description, "Text File");
    char desktop[2048] = {};
    Core::get_special_folder(desktop, Core::kFolderDesktop, nullptr, sizeof(desktop));
    std::string desktopFolder = desktop;
    // The folder may come with a slash at its end, while the dialog's start folder has none, so it
    // is cut off before comparing.
    if (!desktopFolder.empty() && desktopFolder.back() == '/')
        desktopFolder.pop_back();
    EXPECT_EQ(asked[0].startFolder, desktopFolder) << "without a saved folder, the desktop";

    // A heading and then the lines, each ended by CR and LF, the last one included. Comparing the
    // whole text also catches a terminating zero written by mistake.
    std::string expected = "Demo - result from expansion verification\r\n";
    for (const std::string& line : lines)
        expected += line + "\r\n";
    const std::vector<uint8_t> written = testsupport::readFileBytes(answer);
    EXPECT_EQ(std::string(written.begin(), written.end()), expected);
    EXPECT_EQ(expected.find('\0'), std::string::npos);
    EXPECT_NE(expected.find("Gone.wt"), std::string::npos) << "the missing table is reported";
    // The folder is remembered with a slash at the end, yet the next dialog is given it without
    // one.
    EXPECT_EQ(CQuorvel::readRegistryString("verify_last_path", ""), reports.string() + "/");

    // The folder is missing, so the file cannot be created. The user must be told, with the full
    // path, in a new box under the same title; the dialog itself still starts in the folder of the
    // last successful report.
    answer = (location.config().root() / "no such folder" / "x.txt").string();
    verify();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].startFolder, reports.string()) << "the last report's folder";
    ASSERT_NE(topBox(), nullptr);
    EXPECT_EQ(topBox()->getTitle(), "Verify Expansion");
    EXPECT_EQ(topBox()->getText(), "The report file could not be written:\n" + answer);
}
