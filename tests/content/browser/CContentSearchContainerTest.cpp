// The search panel in an open editor's frame over the built factory skin, on the fake window
// system, over a tag database of its own read from an index file of fixture entries: clicks on
// categories and results, typed text, the arrow keys, the random button, the clear and rated
// buttons, the artist menu, the database's update reaching the panel as posted work, and the
// pixels of a selected category row and of the empty result list.
#include "source/content/browser/CContentSearchContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "editor/CenterAreaFixtures.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "support/FakeTextField.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "source/content/CExpansionManager.h"
#include "source/content/CRatingDatabase.h"
#include "source/content/browser/CInfoViews.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/ContentLocation.h"
#include "support/TestSupport.h"

namespace {

using Merra::CContentSearchContainer;
using Merra::CPoint;
using Merra::CRect;
using Merra::CTagDatabase;

// Keysyms for key(), which sends them through the window system. The return code below is a
// virtual key for the fake text field's press(); the two kinds of number cannot be exchanged.
constexpr uint32_t kSearchKeyUp = 0xff52, kSearchKeyRight = 0xff53, kSearchKeyDown = 0xff54;
constexpr uint32_t kSearchVkReturn = 0x0D;

// Counts the load-progress messages; a preset load's worker broadcasts its own from its thread.
class SearchPanelLoadCounter : public Merra::CView {
public:
    // One pixel in size, as the view is in the frame to hear messages and not to be seen.
    SearchPanelLoadCounter() : CView(CRect(0, 0, 1, 1)) {}
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        if (message == Notify::ShowLoadProgress)
            ++count;
        // The message goes on to the base class, so counting it does not swallow it.
        return CView::notify(sender, message);
    }
    std::atomic<int> count{0};
};

std::string searchRectText(const CRect& r)
{
    // Rectangles are compared as text so that a failure prints all four edges of both.
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// searchRef("Bass/Alpha") gives "#ID#31/presets/Bass/Alpha.qrvl". The number and the folder must
// match the UID and the Presets line of the expansion that SetUp writes, or the entries would not
// lead to its files.
std::string searchRef(const std::string& file) { return "#ID#31/presets/" + file + ".qrvl"; }

// Four presets of expansion 31, listed by name as Alpha, Beta, Delta, Gamma.
const std::vector<CTagDatabase::preset_entry_t> kSearchPanelEntries = {
    CTagDatabase::makeEntry(searchRef("Bass/Alpha"), "Bass", "MR. X"),
    CTagDatabase::makeEntry(searchRef("Pads/Gamma"), "Pad|Analog/Warm", ""),
    CTagDatabase::makeEntry(searchRef("Pads/Beta"), "Pad", "MR. X"),
    CTagDatabase::makeEntry(searchRef("Leads/Delta"), "Lead", "ANNA"),
};

// Fixture that puts a real expansion on disk and, through build(), a panel over a database of its
// own in the editor's frame. Input helpers send window events and pump them at once, so a test can
// check the result right after the call. The filters and the results live in the editor and are
// therefore shared by all panels in its frame.
class SearchPanel : public centerareatest::CenterAreaTest {
protected:
    void SetUp() override
    {
        // The fakes are installed before the base class opens the editor, so text fields made from
        // then on are fakes. The maker owns the object; the pointer kept here is borrowed and must
        // not be used once TearDown has installed null.
        auto owned = std::make_unique<gui::FakeTextFields>();
        fields = owned.get();
        gui::installTextFieldMaker(std::move(owned));
        CenterAreaTest::SetUp();
        // A failed assertion in the base SetUp leaves only that function. Without this return the
        // lines below would use an editor that may never have opened.
        if (HasFatalFailure())
            return;
        // The update the opening started ends first: its posted work must not reach our panel.
        waitForUpdate(editor()->getTagDatabase());
        fake->pump();
        const std::string scratch = (location.config().root() / "template.qrvl").string();
        // The current preset is saved once and its bytes serve as the content of all four files,
        // so every result can really be loaded. Tests tell the loads apart by presetOrigin, since
        // the contents are equal.
        ASSERT_TRUE(core().getPresetHolder()->savePresetFile(scratch.c_str(), false));
        const std::vector<uint8_t> bytes = testsupport::readFileBytes(scratch);
        testsupport::ContentLocation::Entries files;
        // The same four names as in kSearchPanelEntries, which have to stay in step. The folder
        // part is what the panel lists as the category.
        for (const char* name : {"Bass/Alpha", "Pads/Gamma", "Pads/Beta", "Leads/Delta"})
            files.push_back({std::string("presets/") + name + ".qrvl", std::string(bytes.begin(), bytes.end())});
        location.folderExpansion("S31.qvxp", "Name=S31\r\nUID=31\r\nPresets=/presets\r\n", files);
        location.scan();
        // Opening and scanning may have left results of the editor's own panel here; a test should
        // see only those of its own search.
        editor()->searchResults.clear();
        recorder = new SearchPanelLoadCounter();
        frame()->addView(recorder);
    }
    void TearDown() override
    {
        // The base class tears down first, while the text field maker is still installed for views
        // that are going away. The random generator is shared by all panels, so it is reset for
        // the next test.
        CenterAreaTest::TearDown();
        gui::installTextFieldMaker(nullptr);
        CContentSearchContainer::resetRandomGenerator();
    }

    static void waitForUpdate(CTagDatabase& database)
    {
        // Waits for the thread only. What the update posted is delivered by a later fake->pump(),
        // so callers that need the panel changed must pump afterwards. After 20 seconds it returns
        // without reporting a failure, even if the thread still runs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (database.isUpdateThreadRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The editor's own panel leaves the frame; ours reads the entries from the index file.
    CContentSearchContainer* build(const std::vector<CTagDatabase::preset_entry_t>& entries = kSearchPanelEntries)
    {
        // The editor's own panel keeps the editor's database: its updates (the scan above started
        // one) must not rewrite the index file or the search state the panels share.
        waitForUpdate(editor()->getTagDatabase());
        // Order matters here: the ended update's posted work is delivered first, then the editor's
        // database loses its callback, and only then is the index file written. Otherwise an old
        // update could still change the shared search state after the new panel has filled it.
        fake->pump();
        editor()->getTagDatabase().resetCallbackAndFlag();
        // The file has to exist before the panel is made, as the panel takes its entries from it.
        // EXPECT is used because ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(CTagDatabase::writeIndexFile(CTagDatabase::indexFilePath(), entries));
        Merra::CExpansionBrowser* page = editor()->getExpansionBrowser();
        // Takes out only the panel the page points to, and only while it lies in this frame. A
        // panel from an earlier build() stays, which the test with two panels relies on.
        if (CContentSearchContainer* built = page->searchPanel; built && built->getParentView() == frame())
            frame()->removeView(built, true);
        panel = new CContentSearchContainer("browser.search", frame(), &core(), &database, page);
        frame()->addView(panel);
        // Shown after it was added to the frame, since showing it also gives it the frame's focus.
        panel->setVisible(true);
        return panel;
    }
    std::vector<std::string> rows(Merra::Merra_ListView* list) const
    {
        // Returns the texts in list order, so one comparison checks both content and sorting.
        std::vector<std::string> texts;
        for (int32_t i = 0; i < list->getItemCount(); ++i)
            texts.push_back(list->getItem(i)->text);
        return texts;
    }
    std::vector<int32_t> selectedRows(Merra::Merra_ListView* list) const
    {
        // Row numbers come out in ascending order whatever the order of the clicks. Unlike
        // getSelectedRow(), this shows a selection of several rows.
        std::vector<int32_t> selected;
        for (int32_t i = 0; i < list->getItemCount(); ++i)
            if (list->isItemSelected(i))
                selected.push_back(i);
        return selected;
    }
    CPoint rowPoint(Merra::Merra_ListView* list, int32_t row)
    {
        // Cell bounds are relative to the scroll container, so the point is converted in place to
        // frame coordinates. It lies 20 pixels into the cell at half its height, cut to a whole
        // pixel: a row from 30 to 45 gives 37.
        const CRect cell = list->getCellBounds(row, 0);
        CPoint p(cell.left + 20, std::floor((cell.top + cell.bottom) / 2));
        list->getScrollContainer()->localToFrame(p);
        return p;
    }
    CPoint centreOf(Merra::CView* view)
    {
        // The centre is in frame coordinates, as raw() expects.
        CPoint centre;
        centerareatest::rectInFrame(view).getCenter(centre);
        return centre;
    }
    void raw(gui::RawInput::Type type, const CPoint& at, uint32_t button, uint32_t state, uint64_t gapMs,
             uint32_t keysym = 0)
    {
        // Sends one event and pumps until it is handled, so its effect can be checked on return.
        // The gap is added to the running event time, which decides whether two presses count as a
        // double click; mouse events leave the keysym at 0.
        gui::RawInput input;
        input.type = type;
        input.x = int(at.x), input.y = int(at.y);
        input.button = button;
        input.state = state;
        input.keysym = keysym;
        input.timeMs = time += gapMs;
        fake->script(world->native()->handle(), input);
        fake->pump();
    }
    void clickAt(const CPoint& at)
    {
        // The gap of 700 ms keeps two clicks in a row from being taken for a double click. As in
        // X11, the state is that from before the event: no button at the press, button 1 at the
        // release.
        raw(gui::RawInput::kButtonPress, at, 1, 0, 700);
        raw(gui::RawInput::kButtonRelease, at, 1, gui::kXButton1Mask, 50);
    }
    void doubleClickAt(const CPoint& at)
    {
        // With the first press at time t, the release follows at t + 50, the second press at t +
        // 150 and its release at t + 200, close enough for a double click.
        clickAt(at);
        raw(gui::RawInput::kButtonPress, at, 1, 0, 100);
        raw(gui::RawInput::kButtonRelease, at, 1, gui::kXButton1Mask, 50);
    }
    // A button of the options area: its skin rectangle's middle in frame coordinates.
    CPoint buttonPoint(const char* key)
    {
        // The item's rectangle is relative to the options area, so the area's origin is added. An
        // area at (300, 40) and a centre of (25, 10) give (325, 50).
        const CRect options = Merra::getSkinFile()->getRect("browser.search", ".options.container.pos");
        CPoint centre;
        Merra::getSkinFile()->getBitmapItem(key).pos.getCenter(centre);
        return CPoint(options.left + centre.x, options.top + centre.y);
    }
    void key(uint32_t keysym)
    {
        // The position means nothing for a key, which goes to the view with the focus. Tests
        // therefore set the focus to the panel before calling this.
        raw(gui::RawInput::kKeyPress, CPoint(0, 0), 0, 0, 50, keysym);
        raw(gui::RawInput::kKeyRelease, CPoint(0, 0), 0, 0, 50, keysym);
    }
    std::string current()
    {
        CQuorvelPreset* presets = core().getPresetHolder();
        // A load may still be running on its worker, so it is waited for before the lock is taken.
        // The returned string is copied while the lock is held.
        presets->waitForPendingLoad();
        Core::Threads::ScopedLock guard(&presets->lock);
        return presets->presetOrigin;
    }
    std::string summary() const { return panel->summaryLabel->getText(); }
    // The main menu's entries as "title" or "title>" for a sub-menu, with the sub-menu's entries.
    static std::vector<std::string> menuTitles(Merra::COptionMenu* menu)
    {
        // Gives the plain titles of this menu's own entries, with "-" for a separator. A sub-menu
        // appears by its title alone; its entries are read by a second call with that menu.
        std::vector<std::string> titles;
        for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
            Merra::CMenuItem* item = menu->getEntry(i);
            titles.push_back(item->isSeparator() ? "-" : item->getTitle());
        }
        return titles;
    }

    CTagDatabase database;  // outlives the panel, which the frame holds
    // The pointers here are borrowed: the fields belong to the installed maker, the recorder and
    // the panel to the frame.
    gui::FakeTextFields* fields = nullptr;
    SearchPanelLoadCounter* recorder = nullptr;
    CContentSearchContainer* panel = nullptr;
    // Event time in milliseconds, shared by all input helpers. It only grows, so gaps between
    // events of different helpers add up correctly.
    uint64_t time = 10000000;
};

TEST_F(SearchPanel, ItListsTheIndexFilesPresetsCategoriesAndArtistsAndLiesInFrontWithTheFocus)
{
    build();
    EXPECT_EQ(rows(panel->resultList), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));
    // The editor keeps the results as references, in the same order as the rows.
    EXPECT_EQ(editor()->searchResults.front(), searchRef("Bass/Alpha"));
    EXPECT_EQ(rows(panel->categoryList), (std::vector<std::string>{"Bass", "Leads", "Pads"}));
    EXPECT_EQ(summary(), "Displaying result (4) for: all installed presets");
    // Neither artist has more than ten presets, so both are under VARIOUS. Gamma has no artist and
    // counts for neither of them.
    EXPECT_EQ(menuTitles(panel->artistMenu), (std::vector<std::string>{"All Artists", "Empty Artist", "-", "VARIOUS"}));
    EXPECT_EQ(panel->artistMenu->getEntry(0)->getTag(), -2);
    EXPECT_EQ(panel->artistMenu->getEntry(1)->getTag(), -1);
    EXPECT_EQ(menuTitles(panel->variousMenu), (std::vector<std::string>{"MR. X(2)", "ANNA(1)"})) << "by count";
    // Four results give a range of 3: the last index, not the count.
    EXPECT_EQ(panel->randomPick.getRange(), 3);

    const Merra::CSkinFile::textbox_item_t box = Merra::getSkinFile()->getTextBox("browser.search.options.textsearch");
    EXPECT_EQ(searchRectText(panel->searchBox->getViewSize()), searchRectText(box.pos));
    EXPECT_STREQ(panel->searchBox->getText(), "-ENTER TEXT TO SEARCH-");
    EXPECT_EQ(panel->searchBox->editOptions, 7);
    // The panel must cover both the list area and the options area, hence the union of the two
    // skin rectangles.
    CRect whole = Merra::getSkinFile()->getRect("browser.search", ".pos");
    whole.unite(Merra::getSkinFile()->getRect("browser.search", ".options.container.pos"));
    EXPECT_EQ(searchRectText(panel->getViewSize()), searchRectText(whole));
    EXPECT_EQ(frame()->getView(frame()->getNbViews() - 1), panel) << "in front";
    EXPECT_EQ(frame()->getFocusView(), panel);
    EXPECT_TRUE(editor()->searchPanelVisible);
    // Hiding has to undo what showing did: the focus is released and the editor's flag cleared,
    // not only the panel's visibility.
    panel->setVisible(false);
    EXPECT_EQ(frame()->getFocusView(), nullptr);
    EXPECT_FALSE(editor()->searchPanelVisible);
    EXPECT_FALSE(panel->isVisible());
    centerareatest::writeFramePngIfAsked(frame(), "search-panel-hidden", 1.0);
}

TEST_F(SearchPanel, CategoryClicksToggleRowsAndNarrowTheResults)
{
    build();
    Merra::CCategoryListView* list = panel->categoryList;
    // Row 2 is Pads, which holds Beta and Gamma.
    clickAt(rowPoint(list, 2));
    EXPECT_EQ(selectedRows(list), std::vector<int32_t>{2});
    EXPECT_EQ(editor()->searchCategories, std::vector<std::string>{"Pads"});
    EXPECT_EQ(rows(panel->resultList), (std::vector<std::string>{"Beta", "Gamma"}));
    EXPECT_EQ(summary(), "Displaying result (2) for:  1 categories");
    // Categories add up: a preset is listed when it is in any selected one. The editor's list
    // follows the row order and not the order of the clicks, so Bass comes before Pads although
    // Pads was clicked first.
    clickAt(rowPoint(list, 0));
    EXPECT_EQ(selectedRows(list), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(editor()->searchCategories, (std::vector<std::string>{"Bass", "Pads"}));
    EXPECT_EQ(rows(panel->resultList), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    centerareatest::writeFramePngIfAsked(frame(), "search-panel", 1.0);
    centerareatest::writeFramePngIfAsked(frame(), "search-panel-half", 0.5);
    clickAt(rowPoint(list, 2));
    EXPECT_EQ(selectedRows(list), std::vector<int32_t>{0}) << "a second click deselects";
    EXPECT_EQ(rows(panel->resultList), std::vector<std::string>{"Alpha"});
}

TEST_F(SearchPanel, ASingleClickSelectsAResultAndADoubleClickLoadsIt)
{
    build();
    // One click on Delta must leave the load count at 0.
    clickAt(rowPoint(panel->resultList, 2));
    EXPECT_EQ(selectedRows(panel->resultList), std::vector<int32_t>{2});
    EXPECT_EQ(recorder->count.load(), 0);
    doubleClickAt(rowPoint(panel->resultList, 1));
    EXPECT_EQ(selectedRows(panel->resultList), std::vector<int32_t>{1});
    // The double click contains two full clicks but must start a single load.
    EXPECT_EQ(recorder->count.load(), 1);
    EXPECT_EQ(current(), searchRef("Pads/Beta"));
}

TEST_F(SearchPanel, TheArrowKeysWrapThroughTheResultsAndRightLoadsTheSelectedOne)
{
    build();
    // Bass and Pads together list Alpha, Beta and Gamma as rows 0 to 2.
    clickAt(rowPoint(panel->categoryList, 0));
    clickAt(rowPoint(panel->categoryList, 2));
    ASSERT_EQ(panel->resultList->getItemCount(), 3);
    // The clicks in the category list may have moved the focus, and the keys would then miss the
    // panel.
    frame()->setFocusView(panel);
    // Starts on the last row, so Down must wrap from 2 to 0 and Up back from 0 to 2. Right then
    // loads row 2, Gamma.
    panel->resultList->setSelectedRow(2, false);
    key(kSearchKeyDown);
    EXPECT_EQ(panel->resultList->getSelectedRow(), 0);
    EXPECT_EQ(selectedRows(panel->resultList), std::vector<int32_t>{0});
    key(kSearchKeyUp);
    EXPECT_EQ(panel->resultList->getSelectedRow(), 2);
    key(kSearchKeyRight);
    EXPECT_EQ(current(), searchRef("Pads/Gamma"));
    EXPECT_EQ(recorder->count.load(), 1);

    // One result: both keys keep row 0.
    clickAt(rowPoint(panel->categoryList, 2));
    ASSERT_EQ(rows(panel->resultList), std::vector<std::string>{"Alpha"});
    frame()->setFocusView(panel);
    key(kSearchKeyDown);
    EXPECT_EQ(panel->resultList->getSelectedRow(), 0);
    key(kSearchKeyUp);
    EXPECT_EQ(panel->resultList->getSelectedRow(), 0);

    // None: nothing changes, the key is still taken.
    *panel->searchText = "nothing like it";
    // The text was written past the edit, so no search has run for it. The flag and the direct
    // call make the panel list its results anew.
    panel->refreshResults = true;
    panel->runSearch();
    ASSERT_EQ(panel->resultList->getItemCount(), 0);
    Merra::CKeyCode down;
    down.virtualKey = 14;
    // A result of 1 means that the panel took the key, -1 that it is left to others.
    EXPECT_EQ(panel->onKeyDown(down), 1);
    EXPECT_EQ(panel->resultList->getSelectedRow(), -1);
    Merra::CKeyCode other;
    other.virtualKey = 11;
    EXPECT_EQ(panel->onKeyDown(other), -1);
    panel->setVisible(false);
    EXPECT_EQ(panel->onKeyDown(down), -1) << "hidden: keys go past";
}

TEST_F(SearchPanel, TheRandomButtonLoadsEveryResultOnceBeforeASeriesStartsOver)
{
    build();
    // The expected order below holds only for a freshly reset generator.
    CContentSearchContainer::resetRandomGenerator();
    const std::vector<std::string> names = {"Bass/Alpha", "Pads/Beta", "Leads/Delta", "Pads/Gamma"};
    std::vector<std::string> loaded;
    for (int i = 0; i < 5; ++i) {
        // current() waits for each load to end, so the next pick never meets a load that is still
        // running.
        panel->onRandomClicked();
        loaded.push_back(current());
    }
    // The indices picked are 3, 1, 2, 0: each result once. The fifth pick starts a new series and
    // may repeat the last one, here Alpha. Any change in how the generator is seeded or drawn from
    // changes this list.
    EXPECT_EQ(loaded, (std::vector<std::string>{searchRef(names[3]), searchRef(names[1]), searchRef(names[2]),
                                                searchRef(names[0]), searchRef(names[0])}));
    EXPECT_EQ(recorder->count.load(), 5);

    *panel->searchText = "nothing like it";
    panel->refreshResults = true;
    panel->runSearch();
    panel->onRandomClicked();
    EXPECT_EQ(recorder->count.load(), 5) << "no results, nothing loaded";
}

TEST_F(SearchPanel, EachTypedKeyRunsTheSearchAndTheCommitOnceMore)
{
    // The pop-up edit reports every change; the child edit only its commit.
    CQuorvel::writeRegistryString("replace_text_edit", "true");
    // Built after the setting was written, so that the panel's edit is of the pop-up kind; the
    // setting is put back at the end for the tests that follow.
    build();
    clickAt(centreOf(panel->searchBox));
    ASSERT_TRUE(panel->searchBox->isEditing());
    std::vector<int32_t> counts;
    for (const char* letter : {"e", "l"}) {
        EXPECT_TRUE(fields->type(letter)) << fields->liveCount();
        counts.push_back(panel->resultList->getItemCount());
    }
    // Every reference contains an "e" in "presets", so a count of 2 also shows that the search
    // does not match against the whole reference.
    EXPECT_EQ(counts, (std::vector<int32_t>{2, 1})) << "Beta and Delta, then Delta";
    EXPECT_EQ(editor()->searchText, "el");
    EXPECT_EQ(summary(), "Displaying result (1) for:  text: \"el\"");
    // The commit does not change the text, so the rows stay the same. The selection set here
    // serves as a mark: listing the results again drops it.
    panel->resultList->selectOnly(0);
    fields->press(kSearchVkReturn);
    EXPECT_TRUE(selectedRows(panel->resultList).empty()) << "the commit listed the results again";
    EXPECT_EQ(rows(panel->resultList), std::vector<std::string>{"Delta"});
    CQuorvel::writeRegistryString("replace_text_edit", "false");
}

TEST_F(SearchPanel, ClearEmptiesEveryFilterButTheRatedOne)
{
    CRatingDatabase& ratings = CExpansionManager::getInstance().ratingDatabase;
    // The rating database belongs to a single manager shared by all tests, which is why the rating
    // is taken back in the last line.
    ratings.setRated(searchRef("Pads/Beta").c_str(), true);
    build();
    clickAt(buttonPoint("browser.search.options.button.rated"));
    ASSERT_TRUE(panel->ratedOnly);
    EXPECT_EQ(rows(panel->resultList), std::vector<std::string>{"Beta"});
    clickAt(rowPoint(panel->categoryList, 2));
    // Tag cells are addressed by two indices. The assertion below makes the test stop if the table
    // changes and this cell no longer holds "Pad".
    const CRect pad = panel->tagView->cellRect(1, 11);
    ASSERT_STREQ(Merra::CTagView::tagName(1, 11), "Pad");
    CPoint tagAt((pad.left + pad.right) / 2, (pad.top + pad.bottom) / 2);
    // The cell rectangle is in the coordinates of the tag view's parent, so the parent does the
    // conversion.
    static_cast<Merra::CViewContainer*>(panel->tagView->getParentView())->localToFrame(tagAt);
    clickAt(tagAt);
    EXPECT_EQ(editor()->searchTags, std::vector<std::string>{"Pad"});
    // Gamma also has the tag and the category, but only Beta is rated. The summary does not
    // mention the rated filter.
    EXPECT_EQ(summary(), "Displaying result (1) for: 1 tags and 1 categories");
    // Calls the handler directly with the "Empty Artist" entry. No rated preset lacks an artist,
    // so the list becomes empty.
    panel->onArtistSelected(panel->artistMenu->getEntry(1));
    EXPECT_TRUE(panel->emptyArtistOnly);
    EXPECT_TRUE(panel->resultList->getItemCount() == 0) << "Beta has an artist";
    *panel->searchText = "e";

    // By now tag, category, text, empty artist and rating are all set. Only the rating may
    // survive, which leaves Beta, while the summary speaks of all presets again.
    clickAt(buttonPoint("browser.search.options.button.clear"));
    EXPECT_TRUE(editor()->searchTags.empty());
    EXPECT_TRUE(editor()->searchCategories.empty());
    EXPECT_TRUE(editor()->searchText.empty());
    EXPECT_TRUE(editor()->searchArtist.empty());
    EXPECT_FALSE(panel->emptyArtistOnly);
    EXPECT_STREQ(panel->searchBox->getText(), "");
    EXPECT_TRUE(selectedRows(panel->categoryList).empty());
    EXPECT_FALSE(panel->tagView->isSelected(1, 11));
    EXPECT_TRUE(panel->ratedOnly) << "the rated filter stays";
    EXPECT_FLOAT_EQ(panel->ratedButton->getValue(), 1.0f);
    EXPECT_EQ(rows(panel->resultList), std::vector<std::string>{"Beta"});
    EXPECT_EQ(summary(), "Displaying result (1) for: all installed presets");
    ratings.setRated(searchRef("Pads/Beta").c_str(), false);
}

TEST_F(SearchPanel, AnArtistFromVariousIsShownOnTheMenuAndAllArtistsClearsTheFilter)
{
    build();
    // Entries are sorted by count, so MR. X(2) is entry 0 and ANNA(1) entry 1. The main menu must
    // show the choice although it was made in the sub-menu.
    panel->variousMenu->choose(1, nullptr);
    EXPECT_EQ(editor()->searchArtist, "ANNA");
    EXPECT_STREQ(panel->artistMenu->getDisplayText(), "ANNA(1)");
    EXPECT_EQ(rows(panel->resultList), std::vector<std::string>{"Delta"});
    EXPECT_EQ(summary(), "Displaying result (1) for:  artist:ANNA");
    // "Empty Artist" replaces the named artist instead of adding to it; Gamma is the one entry
    // without an artist.
    panel->artistMenu->choose(1, nullptr);
    EXPECT_TRUE(editor()->searchArtist.empty());
    EXPECT_EQ(rows(panel->resultList), std::vector<std::string>{"Gamma"}) << "Empty Artist";
    EXPECT_EQ(summary(), "Displaying result (1) for:  empty ARTIST field");
    panel->artistMenu->choose(0, nullptr);
    EXPECT_TRUE(editor()->searchArtist.empty());
    EXPECT_FALSE(panel->emptyArtistOnly);
    EXPECT_EQ(panel->resultList->getItemCount(), 4);
}

TEST_F(SearchPanel, ArtistsOfMoreThanTenPresetsAreInTheMainMenuTheOthersUnderVarious)
{
    // Makes index entries only, with no files behind them; the test looks at the menus and loads
    // nothing.
    const auto entries = [](int big, int small) {
        std::vector<CTagDatabase::preset_entry_t> list;
        for (int i = 0; i < big; ++i)
            list.push_back(CTagDatabase::makeEntry(searchRef("Big/B" + std::to_string(i)), "", "BIG"));
        for (int i = 0; i < small; ++i)
            list.push_back(CTagDatabase::makeEntry(searchRef("Small/S" + std::to_string(i)), "", "SMALL"));
        return list;
    };
    // Tests both sides of the limit: 11 presets put an artist into the main menu, 10 leave it
    // under VARIOUS.
    build(entries(11, 10));
    EXPECT_EQ(menuTitles(panel->artistMenu),
              (std::vector<std::string>{"All Artists", "Empty Artist", "-", "BIG(11)", "VARIOUS"}));
    EXPECT_EQ(menuTitles(panel->variousMenu), std::vector<std::string>{"SMALL(10)"});
    // With nobody left for the sub-menu, the VARIOUS entry must be absent too.
    build(entries(11, 0));
    EXPECT_EQ(menuTitles(panel->artistMenu), (std::vector<std::string>{"All Artists", "Empty Artist", "-", "BIG(11)"}));
}

TEST_F(SearchPanel, ExpansionsChangedDuringAnUpdateStartsNoSecondAndTheUpdateReachesThePanelOnTheGuiLoop)
{
    build();
    std::atomic<int> starts{0};
    std::atomic<bool> go{false};
    // Runs on the update thread. Step 0 comes once per update, so it counts the updates begun and
    // then holds the thread, which makes sure that the second message arrives during the first
    // update. The lambda uses the two local variables, so the test waits for the thread before it
    // ends.
    database.onScanStep = [&](size_t index) {
        if (index != 0)
            return;
        ++starts;
        while (!go.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    panel->notify(nullptr, Notify::ExpansionsChanged);
    // The second message may be sent only after the thread has reached its first step.
    while (starts.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    panel->notify(nullptr, Notify::ExpansionsChanged);
    EXPECT_TRUE(database.isUpdateThreadRunning());
    // Must come before the wait, or the held thread would use up the whole time limit.
    go = true;
    waitForUpdate(database);
    EXPECT_EQ(starts.load(), 1);
    // The update has ended, but its result is only posted: the sub-menu still has its two artists
    // until the pump below.
    EXPECT_EQ(menuTitles(panel->variousMenu).size(), 2u) << "nothing reached the panel from the update thread";
    fake->pump();
    // The presets read from their files carry no artist and no tags.
    EXPECT_EQ(menuTitles(panel->artistMenu), (std::vector<std::string>{"All Artists", "Empty Artist", "-"}));
    EXPECT_EQ(rows(panel->categoryList), (std::vector<std::string>{"Bass", "Leads", "Pads"}));
    EXPECT_EQ(panel->resultList->getItemCount(), 4);
}

TEST_F(SearchPanel, AGonePanelIsNotReachedAndLeavesItsSuccessorsCallbackInPlace)
{
    // Both panels use the one database of the fixture, and the second takes over its callback.
    // When the first goes it must leave that callback alone, or the second would miss the update.
    CContentSearchContainer* first = build();
    CContentSearchContainer* second = build();
    frame()->setFocusView(second);  // the frame keeps no focus on a view it lets go
    frame()->removeView(first, true);
    second->notify(nullptr, Notify::ExpansionsChanged);
    waitForUpdate(database);
    fake->pump();
    EXPECT_EQ(menuTitles(second->artistMenu), (std::vector<std::string>{"All Artists", "Empty Artist", "-"}))
        << "the successor heard the update";

    second->notify(nullptr, Notify::ExpansionsChanged);
    waitForUpdate(database);
    // This text is a trap: a search run by the posted work would cut the results from four to one.
    // The count of 4 after the pump shows that no search ran for the removed panel.
    editor()->searchText = "Alpha";
    second->setVisible(false);  // the frame keeps no focus on a view it lets go
    frame()->removeView(second, true);
    // The frame has let go of the panel, so the fixture must not keep the old pointer.
    panel = nullptr;
    fake->pump();
    EXPECT_EQ(editor()->searchResults.size(), 4u) << "the posted update found no panel to search";
}

TEST_F(SearchPanel, ASelectedCategoryShowsTheGradientAndAnEmptyResultListTheMagnifier)
{
    build();
    const CRect cell = panel->categoryList->getCellBounds(0, 0);
    // Two points in one column, one pixel below the row's upper edge and two above its lower edge,
    // so that only the gradient's height differs between them.
    CPoint top(cell.left + 8, cell.top + 1), bottom(cell.left + 8, cell.bottom - 2);
    panel->categoryList->getScrollContainer()->localToFrame(top);
    panel->categoryList->getScrollContainer()->localToFrame(bottom);
    // Drawn before the click, as the ground against which the blend is calculated.
    const testsupport::RgbaImage plain = centerareatest::drawFrameOnCanvas(frame(), 1.0);
    clickAt(rowPoint(panel->categoryList, 0));
    const testsupport::RgbaImage selected = centerareatest::drawFrameOnCanvas(frame(), 1.0);
    const Merra::CColor text = Merra::getSkinFile()->kDisplayTextColor;
    // Checks each channel against under * (1 - alpha) + ink * alpha. At alpha 80/255 a ground of
    // 40 under an ink of 200 should give about 90; 6 either way is allowed.
    const auto expectBlend = [&](const CPoint& at, double alpha, const char* where) {
        const uint8_t* under = plain.at(int(at.x), int(at.y));
        const uint8_t* over = selected.at(int(at.x), int(at.y));
        const uint8_t ink[3] = {text.red, text.green, text.blue};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(over[c], under[c] * (1 - alpha) + ink[c] * alpha, 6.0) << where << " channel " << c;
    };
    // The gradient fades downwards, from about alpha 80 at the top to about 20 at the bottom.
    expectBlend(top, 80 / 255.0, "near the top");
    expectBlend(bottom, 20 / 255.0, "near the bottom");

    *panel->searchText = "nothing like it";
    panel->refreshResults = true;
    panel->runSearch();
    ASSERT_EQ(panel->resultList->getItemCount(), 0);
    const testsupport::RgbaImage empty = centerareatest::drawFrameOnCanvas(frame(), 1.0);
    const CRect list = centerareatest::rectInFrame(panel->resultList);
    // A pixel near the list's corner stands for the bare ground; the picture is measured by how
    // much brighter than this each pixel is.
    const uint8_t* corner = empty.at(int(list.left) + 2, int(list.top) + 2);
    int inked = 0, brightest = 0;
    for (int y = int(list.top) + 2; y < int(list.bottom) - 1; ++y)
        for (int x = int(list.left) + 1; x < int(list.right) - 8; ++x) {
            // Only the green channel is read. A rise of 3 or more counts as drawn, which leaves
            // out rounding noise.
            const int lift = int(empty.at(x, y)[1]) - int(corner[1]);
            inked += lift >= 3 ? 1 : 0;
            brightest = std::max(brightest, lift);
        }
    EXPECT_GT(inked, 300) << "the glass is drawn";
    // At alpha 15 even white over black rises by no more than 15, so 20 leaves a little room while
    // a picture drawn at full strength fails.
    EXPECT_LE(brightest, 20) << "at alpha 15 only";
}

}  // namespace

namespace {

TEST_F(SearchPanel, APanelLeftInTheFrameByItsGonePageStillHearsOfExpansions)
{
    // Uses the panel that came with the editor, without build(), so the editor's own database is
    // at work here.
    CContentSearchContainer* left = editor()->getExpansionBrowser()->searchPanel;
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->getParentView(), frame());
    ASSERT_EQ(left->getPage(), editor()->getExpansionBrowser());
    // Makes a new page in place of the old one. The panel belongs to the frame and stays, so its
    // link to the old page must be cleared or it would point to a page that is gone.
    editor()->createExpansionBrowser();
    EXPECT_EQ(left->getPage(), nullptr) << "the page that went let go of it";
    location.scan();  // tells every view of the frame
    waitForUpdate(editor()->getTagDatabase());
    // No fixed number is expected: the rows shown must match the editor's shared results after the
    // scan.
    EXPECT_EQ(left->resultList->getItemCount(), int32_t(editor()->searchResults.size()));
}

}  // namespace
