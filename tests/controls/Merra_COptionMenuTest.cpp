// Option menus: the entry model's index rules (value indexes, separators, flat numbering),
// filling from texts and paths, checks, and the control: setValue's rounding, the choice from a
// scripted pop-up with the order of the calls it makes, drawing at half alpha.
#include "Controls/Merra_COptionMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/popup/PopupMenu.h"
#include "support/DisplayCanvas.h"
#include "support/OptionMenuFixtures.h"
#include "support/ViewTreeFixtures.h"

using Merra::CMenuItem;
using Merra::COptionMenu;
using Merra::CRect;

namespace {

// Every menu here is built on these 60 by 20 pixels. The clicks at (12, 12) and the pixel read
// there lie two pixels inside its top-left corner.
const CRect kRect(10, 10, 70, 30);

// The menu has neither frame nor listener, so it suits tests of the entry model and of drawing but
// cannot pop up. A null text leaves the menu without entries, while "" still adds one entry with
// an empty title.
std::unique_ptr<COptionMenu> makeMenu(const char* entries = nullptr, uint32_t style = 0)
{
    auto menu = std::make_unique<COptionMenu>(kRect, nullptr, nullptr, 0, nullptr, nullptr, style);
    if (entries)
        menu->addEntriesFromString(entries);
    return menu;
}

// "title:tag" of every entry, separators as "-:tag".
std::string describe(COptionMenu& menu)
{
    std::string out;
    for (CMenuItem* item : *menu.getItems()) {
        // An entry with an empty title still writes its ":tag", so the text is empty only before
        // the first entry and no space is lost: "|A" gives ":0 A:1".
        if (!out.empty())
            out += ' ';
        out += item->isSeparator() ? std::string("-") : std::string(item->getTitleText());
        out += ':' + std::to_string(item->getTag());
    }
    return out;
}

// Checked entries of a menu tree, depth first.
std::string checks(COptionMenu& menu)
{
    std::string out;
    for (CMenuItem* item : *menu.getItems()) {
        // Each title is followed by a space, the last one too, so expected strings end in one.
        if (item->isChecked())
            out += std::string(item->getTitleText()) + ' ';
        // Sub-menus are searched even below an unchecked entry, so a check deep in the tree shows
        // up without its parent's title.
        if (COptionMenu* sub = item->getSubmenu())
            out += checks(*sub);
    }
    return out;
}

TEST(COptionMenuEntries, AddEntriesFromStringTagsEveryPiece)
{
    struct Row {
        const char* text;
        const char* entries;
    };
    // Every piece between bars takes the next tag, separators included, which is why B is 2 in the
    // first row. An empty text, a leading bar and a doubled bar give entries with empty titles,
    // but a trailing bar adds nothing.
    const Row rows[] = {
        {"A|-|B", "A:0 -:1 B:2"},
        {"", ":0"},
        {"A||B", "A:0 :1 B:2"},
        {"A|", "A:0"},
        {"|A", ":0 A:1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto menu = makeMenu(row.text);
        EXPECT_EQ(describe(*menu), row.entries);
    }
    auto menu = makeMenu("A|-|B");
    // With true the index is a position that counts separators; with false it is a value index
    // that skips them. B is therefore at position 2 and has value index 1.
    EXPECT_TRUE(menu->setCurrent(2, true));
    EXPECT_EQ(menu->getCurrentIndex(false), 1);
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    EXPECT_STREQ(menu->getDisplayText(), "B");
}

TEST(COptionMenuEntries, TwoLineTitlesSplitBetweenPopupAndControl)
{
    auto menu = makeMenu();
    menu->addEntry("Long name\nShort");
    menu->addEntry("Plain");
    // With nothing after the line break the control falls back to the first part, so getTitle
    // gives "Ends" and not an empty text.
    menu->addEntry("Ends\n");
    EXPECT_STREQ(menu->getEntry(0)->getTitleText(), "Long name");
    EXPECT_STREQ(menu->getEntry(0)->getTitle(), "Short");
    EXPECT_STREQ(menu->getEntry(1)->getTitleText(), "Plain");
    EXPECT_STREQ(menu->getEntry(1)->getTitle(), "Plain");
    EXPECT_STREQ(menu->getEntry(2)->getTitle(), "Ends");
    // With no current entry the first one shows.
    EXPECT_EQ(menu->getCurrent(), menu->getEntry(0));
    EXPECT_STREQ(menu->getDisplayText(), "Short");
    ASSERT_TRUE(menu->setCurrent(1, true));
    EXPECT_STREQ(menu->getDisplayText(), "Plain");
}

TEST(COptionMenuEntries, PositionsAndSetCurrentRules)
{
    auto menu = makeMenu("A|-|B");
    // A negative position means the first entry, while one past the end gives null, as does any
    // position tried on an empty menu.
    EXPECT_EQ(menu->getEntry(-3), menu->getEntry(0));
    EXPECT_EQ(menu->getEntry(menu->getNbEntries()), nullptr);
    EXPECT_EQ(makeMenu()->getEntry(0), nullptr);

    ASSERT_TRUE(menu->setCurrent(0, true));
    // The call on a separator is refused and leaves the current entry where it was, at position 0.
    EXPECT_FALSE(menu->setCurrent(1, true));  // the separator
    EXPECT_EQ(menu->getCurrentIndex(true), 0);

    EXPECT_TRUE(menu->setCurrent(1, false));  // value index 1 is B, past the separator
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    // Value indexes outside the range are accepted, not refused: -1 and 7 both return true and
    // leave the last entry, position 2, current.
    EXPECT_TRUE(menu->setCurrent(-1, false));
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    EXPECT_TRUE(menu->setCurrent(7, false));
    EXPECT_EQ(menu->getCurrentIndex(true), 2);

    auto empty = makeMenu();
    // An empty menu also returns true although there is nothing to select, so callers cannot take
    // the result as proof of a current entry.
    EXPECT_TRUE(empty->setCurrent(-1, false));
    EXPECT_EQ(empty->getCurrentIndex(true), -1);
    EXPECT_EQ(empty->getCurrent(), nullptr);

    // The tag and title searches make their entry current through its position.
    EXPECT_TRUE(menu->setCurrentByTag(0));
    EXPECT_EQ(menu->getCurrentIndex(true), 0);
    EXPECT_TRUE(menu->findIndexByTitle("B"));
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    // Titles are compared with their case, so "b" does not find "B".
    EXPECT_FALSE(menu->findIndexByTitle("b"));
    EXPECT_FALSE(menu->setCurrentByTag(9));
}

TEST(COptionMenuEntries, CheckStyleTogglesOnEverySetCurrent)
{
    auto menu = makeMenu("A|B", Merra::kCheckStyle);
    // Under this style the call is not idempotent: the first selection of position 1 checks the
    // entry, and the same call again unchecks it.
    ASSERT_TRUE(menu->setCurrent(1, true));
    EXPECT_TRUE(menu->isCheckedEntry(1));
    ASSERT_TRUE(menu->setCurrent(1, true));
    EXPECT_FALSE(menu->isCheckedEntry(1));
    // Without the style nothing is checked.
    auto plain = makeMenu("A|B");
    ASSERT_TRUE(plain->setCurrent(1, true));
    EXPECT_FALSE(plain->isCheckedEntry(1));
}

TEST(COptionMenuEntries, RemovingKeepsTheCurrentPosition)
{
    auto menu = makeMenu("A|B");
    ASSERT_TRUE(menu->setCurrent(1, true));
    // The menu remembers a position, not an entry. Removing A moves B to position 0 while the
    // current position stays 1, now past the end, so getCurrent gives null.
    EXPECT_TRUE(menu->removeEntry(0));
    EXPECT_EQ(menu->getCurrentIndex(true), 1);
    EXPECT_EQ(menu->getCurrent(), nullptr);
    EXPECT_STREQ(menu->getDisplayText(), "B");
    EXPECT_FALSE(menu->removeEntry(5));
    EXPECT_STREQ(menu->getDisplayText(), "");  // the refresh finds nothing at position 1

    auto all = makeMenu("A|B");
    ASSERT_TRUE(all->setCurrent(1, true));
    EXPECT_TRUE(all->removeAllEntries());
    EXPECT_EQ(all->getNbEntries(), 0);
    EXPECT_STREQ(all->getDisplayText(), "");
    // Position 1 outlives the emptying, so after the refill the entry that lands there, Y, is
    // current without another setCurrent.
    all->addEntriesFromString("X|Y");
    EXPECT_EQ(all->getCurrentIndex(true), 1);
    EXPECT_STREQ(all->getDisplayText(), "Y");
}

TEST(COptionMenuEntries, AddEntryInsertsAndTreatsADashAsASeparator)
{
    auto menu = makeMenu("A|B");
    // The list grows from A, B to first, A, B and then first, A, B, end. Entries added one by one
    // all get tag 0, unlike the pieces of addEntriesFromString, which are numbered.
    menu->addEntry("first", 0);
    menu->addEntry("end", 3);
    menu->addEntry("far", 99);  // beyond the count: appended
    // The dash overrides the flags passed in: the entry ends up with kSeparator alone, without
    // kDisabled, and with the tag -9999.
    CMenuItem* dash = menu->addEntry("-", 0, CMenuItem::kDisabled);
    EXPECT_EQ(describe(*menu), "first:0 A:0 B:1 end:0 far:0 -:-9999");
    EXPECT_EQ(dash->getFlags(), CMenuItem::kSeparator);
    EXPECT_EQ(menu->addSectionTitle()->getFlags(), CMenuItem::kColumnBreak);
}

TEST(COptionMenuEntries, PathsBuildAndReuseSubMenus)
{
    auto menu = makeMenu();
    // Style and option number are set before any path is added, because the sub-menus that the
    // path creates are expected to carry the same values as this menu.
    menu->setStyle(Merra::kCheckStyle);
    menu->setOptionInt(7);
    // The flags reach every level of the path, not just the last piece, so all three entries come
    // out checked.
    CMenuItem* deepest = menu->addEntryByPath("Filters|Low pass|12 dB", -1, CMenuItem::kChecked);
    ASSERT_EQ(menu->getNbEntries(), 1);
    CMenuItem* filters = menu->getEntry(0);
    ASSERT_NE(filters->getSubmenu(), nullptr);
    COptionMenu* filterMenu = filters->getSubmenu();
    EXPECT_EQ(filterMenu->getStyle(), Merra::kCheckStyle);
    EXPECT_EQ(filterMenu->getOptionInt(), 7);
    COptionMenu* lowPass = filterMenu->getSubMenu(0);
    ASSERT_NE(lowPass, nullptr);
    EXPECT_EQ(lowPass->getEntry(0), deepest);
    EXPECT_STREQ(deepest->getTitleText(), "12 dB");
    EXPECT_EQ(checks(*menu), "Filters Low pass 12 dB ");
    // The entry holds the only reference to each sub-menu.
    EXPECT_EQ(filterMenu->getReferenceCount(), 1);

    // The existing "Filters" entry is matched by its title and reused, so the top menu keeps one
    // entry and "High pass" joins "Low pass" in the same sub-menu.
    CMenuItem* highPass = menu->addEntryByPath("Filters|High pass", -1, 0);
    EXPECT_EQ(menu->getNbEntries(), 1);
    ASSERT_EQ(filterMenu->getNbEntries(), 2);
    EXPECT_EQ(filterMenu->getEntry(1), highPass);
    EXPECT_FALSE(highPass->isChecked());

    // A matching entry without a sub-menu stays; a new one of the same title follows it.
    auto plain = makeMenu("Filters");
    plain->addEntryByPath("Filters|Band", -1, 0);
    EXPECT_EQ(describe(*plain), "Filters:0 Filters:0");
    EXPECT_NE(plain->getSubMenu(1), nullptr);

    // In path mode addEntry goes through the paths.
    auto pathed = makeMenu();
    pathed->enablePathEntries();
    pathed->addEntry("A|x");
    ASSERT_NE(pathed->getSubMenu(0), nullptr);
    EXPECT_STREQ(pathed->getSubMenu(0)->getEntry(0)->getTitleText(), "x");
}

using menutest::makeTree;

TEST(COptionMenuEntries, FlatNumberingWalksTheTreeDepthFirst)
{
    auto menu = makeTree();
    COptionMenu* s1 = menu->getSubMenu(1);
    COptionMenu* s2 = menu->getSubMenu(3);
    struct Row {
        int32_t id;
        COptionMenu* menu;
        int32_t local;
    };
    // A menu numbers all its own entries before those of its sub-menus. The top menu's four take 0
    // to 3, the first sub-menu's two take 4 and 5, and the second's single entry takes 6. An entry
    // that opens a sub-menu uses up a number as well. Numbers outside 0 to 6 give a null menu.
    const Row rows[] = {{0, menu.get(), 0}, {1, menu.get(), 1}, {2, menu.get(), 2}, {3, menu.get(), 3},
                        {4, s1, 0},         {5, s1, 1},         {6, s2, 0},         {7, nullptr, -1},
                        {-1, nullptr, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        int32_t local = -1, base = 0;
        EXPECT_EQ(menu->getMenuForFlatIndex(row.id, local, base), row.menu);
        if (row.menu) {
            EXPECT_EQ(local, row.local);
        }
    }
}

TEST(COptionMenuEntries, PrefixNumbersAndChecks)
{
    auto menu = makeTree();
    menu->setPrefixNumbers(3);
    // Values out of range are ignored, not clamped: after 5 and -1 the setting is still 3.
    menu->setPrefixNumbers(5);
    menu->setPrefixNumbers(-1);
    EXPECT_EQ(menu->getPrefixNumbers(), 3);

    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        menu->checkEntry(i, true);
    menu->getSubMenu(1)->checkEntry(1, true);
    menu->getSubMenu(3)->checkEntry(0, true);
    menu->checkEntryAlone(1);
    // S1's own sub-menu keeps its check; every other check is gone.
    EXPECT_EQ(checks(*menu), "S1 y ");
    // Position -1 matches no entry, so nothing is spared and the check on "y" goes too.
    menu->checkEntryAlone(-1);
    EXPECT_EQ(checks(*menu), "");
    menu->getSubMenu(3)->checkEntry(0, true);
    menu->checkEntry(2, true);
    // One check sits in a sub-menu and one at the top, to show that the clearing reaches both
    // levels.
    menu->uncheckAll();
    EXPECT_EQ(checks(*menu), "");
    EXPECT_FALSE(menu->checkEntry(9, true));
    EXPECT_FALSE(menu->isCheckedEntry(9));
}

TEST(COptionMenuEntries, ACopySharesTheItemsButNotTheList)
{
    auto menu = makeMenu("A|B");
    ASSERT_TRUE(menu->setCurrent(1, true));
    // The copy points at the same items as the original, so emptying the copy below must leave
    // those items alive for the original. The current position is not carried over: the copy
    // starts at -1.
    std::unique_ptr<Merra::CView> copy(menu->newCopy());
    auto* copied = static_cast<COptionMenu*>(copy.get());
    EXPECT_EQ(copied->getEntry(1), menu->getEntry(1));
    EXPECT_EQ(copied->getCurrentIndex(true), -1);
    EXPECT_TRUE(copied->removeAllEntries());
    EXPECT_EQ(menu->getNbEntries(), 2);
    EXPECT_STREQ(menu->getEntry(1)->getTitleText(), "B");
    EXPECT_TRUE(menu->isTypeOf("COptionMenu"));
    EXPECT_TRUE(menu->isTypeOf("CParamDisplay"));
    EXPECT_FALSE(menu->isTypeOf("CTextLabel"));
}

TEST(COptionMenuEntries, EntryListConstructorMakesSeparatorsAndEmptyTitles)
{
    // The null text becomes an entry with an empty title and does not end the list; the length
    // comes from the count of 4.
    const char* const texts[] = {"A", "-", nullptr, "B"};
    COptionMenu menu(kRect, nullptr, static_cast<Ostra::IPluginParameter*>(nullptr), texts, 4);
    EXPECT_EQ(describe(menu), "A:0 -:-9999 :0 B:0");
    EXPECT_EQ(menu.getOptionInt(), -1);
    EXPECT_EQ(menu.getLastButtons(), 8);
}

// The control -------------------------------------------------------------------------------

TEST(COptionMenuControl, SetValueRoundsUpFromJustBelowAWholeNumber)
{
    struct Row {
        float value;
        int32_t position;  // in [A, -, B, C, D]
    };
    // The value indexes are A 0, B 1, C 2 and D 3. The step up lies between 1.97, which still
    // gives B at position 2, and 1.98, which gives C at position 3. Negative values and values too
    // large for a 32-bit integer end on the last entry, position 4.
    const Row rows[] = {{0.0f, 0}, {1.98f, 3}, {1.97f, 2}, {-0.5f, 4}, {0.99f, 2}, {1e12f, 4}, {-1e12f, 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        auto menu = makeMenu("A|-|B|C|D");
        menu->setValue(row.value);
        EXPECT_EQ(menu->getCurrentIndex(true), row.position);
        // Only the selection is rounded and limited; the control's own value stays exactly as it
        // was passed in.
        EXPECT_EQ(menu->getValue(), row.value);
    }
}

TEST(COptionMenuControl, RadioStyleLeavesOnlyTheCurrentEntryChecked)
{
    auto menu = makeTree();
    menu->setStyle(Merra::kMultipleCheckStyle);
    // One old check is in a sub-menu and one at the top level. Both must go when setValue makes B
    // current.
    menu->getSubMenu(3)->checkEntry(0, true);
    menu->checkEntry(0, true);
    menu->setValue(2.0f);
    EXPECT_EQ(checks(*menu), "B ");
}

TEST(COptionMenuControl, MouseButtonsThatOpenNothing)
{
    auto menu = makeMenu("A|B");
    Merra::CPoint where(12, 12);
    EXPECT_EQ(menu->onMouseDown(where, Merra::kMButton), Merra::kMouseEventNotHandled);
    // The buttons are recorded even when the click is not handled.
    EXPECT_EQ(menu->getLastButtons(), Merra::kMButton);
    // Without a frame nothing pops up, but the click counts as taken.
    EXPECT_EQ(menu->onMouseDown(where, Merra::kLButton), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(menu->popup());
}

// A frame without a window and a scripted pop-up, for the choices of the control.
class COptionMenuChoice : public testing::Test {
protected:
    void SetUp() override
    {
        // The factory goes in before the frame is constructed, so that the frame gets a headless
        // platform frame and needs no window.
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        auto owned = std::make_unique<gui::FakePopupChooser>();
        // The raw pointer is taken before ownership moves to the presenter slot; tests may use it
        // only while that presenter stays installed.
        chooser = owned.get();
        gui::installPopupPresenter(std::move(owned));
        // Deleted, not forgotten: its views hold references to it.
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 200, 100), &parent);
    }
    void TearDown() override
    {
        // The frame goes first, while the pop-up presenter and the factory are still installed. It
        // is also declared before the log and the listener, so left to the destructor it would
        // outlive the listener its menus point to.
        frame.reset();
        gui::installPopupPresenter(nullptr);
        Merra::installPlatformFrameFactory(nullptr);
    }
    COptionMenu* addMenu(const char* entries, uint32_t style = 0)
    {
        // The frame is passed to the constructor and the menu is then added to it as a view. Tests
        // use the returned pointer but do not delete it.
        auto* menu = new COptionMenu(kRect, frame.get(), &listener, 3, nullptr, nullptr, style);
        menu->addEntriesFromString(entries);
        frame->addView(menu);
        return menu;
    }

    // Only the address is used, as the parent handle for the frame.
    int parent = 0;
    std::unique_ptr<Merra::CFrame> frame;
    gui::FakePopupChooser* chooser = nullptr;
    viewtree::Log log;
    viewtree::RecordingListener listener{&log};
};

TEST_F(COptionMenuChoice, ChoosingAnEntryReportsItsValueIndex)
{
    COptionMenu* menu = addMenu("A|-|B|C");
    // The choice is queued before the click because the pop-up answers inside onMouseDown. The
    // number is flat and counts the separator: 3 is C, whose value index is 2.
    chooser->queueChoice(3);
    Merra::CPoint where(12, 12);
    EXPECT_EQ(menu->onMouseDown(where, Merra::kLButton), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // The start value is one the menu would not return, so an index left unwritten would show.
    int32_t index = -7;
    EXPECT_EQ(menu->getLastResult(index), menu);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(menu->getCurrentIndex(true), 3);
    EXPECT_EQ(menu->getValue(), 2.0f);
    EXPECT_STREQ(menu->getDisplayText(), "C");
    // The listener hears the gesture's begin, the change and the end (twice, as controls do).
    EXPECT_EQ(log, (viewtree::Log{"beginEdit", "valueChanged", "endEdit", "endEdit"}));
    ASSERT_EQ(chooser->shown().size(), 1u);
    EXPECT_EQ(chooser->shown()[0].menu.items.size(), 4u);
}

TEST_F(COptionMenuChoice, DismissingChangesNothing)
{
    COptionMenu* menu = addMenu("A|B");
    // This gives the menu a state worth keeping. The log is still empty at the end, so setValue by
    // itself does not reach the listener either.
    menu->setValue(1.0f);
    chooser->queueNone();
    EXPECT_FALSE(menu->popup());
    // The index starts at 5 to show that a dismissed pop-up writes -1 over it and returns null as
    // the menu.
    int32_t index = 5;
    EXPECT_EQ(menu->getLastResult(index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(menu->getCurrentIndex(true), 1);
    EXPECT_EQ(menu->getValue(), 1.0f);
    EXPECT_TRUE(log.empty());
}

TEST_F(COptionMenuChoice, RadioStyleChoiceLeavesOneCheck)
{
    COptionMenu* menu = addMenu("A|B|C", Merra::kMultipleCheckStyle);
    menu->checkEntry(0, true);
    menu->checkEntry(2, true);
    chooser->queueChoice(1);
    ASSERT_TRUE(menu->popup());
    EXPECT_EQ(checks(*menu), "B ");
}

TEST_F(COptionMenuChoice, AChoiceInASubMenuSetsTheSubMenu)
{
    auto tree = makeTree();
    COptionMenu* menu = addMenu("");
    // The empty text has left one entry with an empty title; unless it is removed, every position
    // and flat number below would be off by one.
    menu->removeAllEntries();
    for (int32_t i = 0; i < tree->getNbEntries(); ++i) {
        CMenuItem* item = tree->getEntry(i);
        // The item now sits in two menus, and the tree still holds its own reference, so the
        // second menu needs one more.
        item->remember();
        menu->addEntryItem(item);
    }
    COptionMenu* s1 = menu->getSubMenu(1);
    viewtree::FakeParameter parameter;
    menu->setParameter(&parameter);
    menu->setValue(0.0f);
    // Flat number 5 lies past the top menu's 0 to 3 and is the second entry of S1, hence menu s1
    // and index 1 below.
    chooser->queueChoice(5);  // y
    ASSERT_TRUE(menu->popup());
    int32_t index = -1;
    EXPECT_EQ(menu->getLastResult(index), s1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(s1->getCurrentIndex(true), 1);
    EXPECT_EQ(menu->getCurrentIndex(true), 0);  // the top menu keeps its entry
    // The sub-menu has no listener: the top menu's listener hears only the bracket.
    EXPECT_EQ(log, (viewtree::Log{"beginEdit", "endEdit", "endEdit"}));
    // The bound parameter of the top menu is not written by a sub-menu's choice.
    EXPECT_EQ(parameter.writes, 0);
    // The parameter is local to the test while the menu lives on in the frame until TearDown, so
    // it must be unbound before it goes out of scope.
    menu->setParameter(nullptr);
}

TEST_F(COptionMenuChoice, ABoundParameterTakesTheNormalisedIndex)
{
    COptionMenu* menu = addMenu("A|-|B|C");
    viewtree::FakeParameter parameter;
    menu->setParameter(&parameter);
    // Position 2 is B, behind the separator. The parameter receives its value index 1, not the
    // position.
    chooser->queueChoice(2);
    ASSERT_TRUE(menu->popup());
    // The fake parameter's normalised value is its plain one: value index 1.
    EXPECT_EQ(parameter.value, 1.0);
    EXPECT_EQ(parameter.lastOrigin, Merra::CControl::kEditorOrigin);
    EXPECT_EQ(menu->getCurrentIndex(true), 2);

    parameter.value = 2.0;
    menu->updateFromParameter(&parameter);
    EXPECT_EQ(menu->getCurrentIndex(true), 3);
    viewtree::FakeParameter other;
    other.value = 0.0;
    // An update from a parameter that is not the bound one is ignored; otherwise its value 0 would
    // have made A current.
    menu->updateFromParameter(&other);
    EXPECT_EQ(menu->getCurrentIndex(true), 3);
    menu->setParameter(nullptr);
}

// Pixels ------------------------------------------------------------------------------------

bool bright(const Merra::CColor& c) { return c.red > 150 && c.green > 150 && c.blue > 150; }

TEST(COptionMenuPixels, DrawsItsTextAndHalfAlphaWhenDisabled)
{
    for (displaytest::Backend backend : {displaytest::Backend::kSoftware, displaytest::Backend::kOpenGL}) {
        SCOPED_TRACE(int(backend));
        struct Result {
            int ink = 0;
            int maxRed = 0;
        };
        auto drawOne = [&](bool enabled, const char* text) {
            auto canvas = displaytest::makeCanvas(backend);
            canvas->paint(Merra::CColor(0, 0, 0, 255));
            auto menu = makeMenu(text);
            menu->setBackColor(Merra::CColor(0, 0, 0, 255));
            menu->setFontColor(Merra::CColor(255, 255, 255, 255));
            menu->setEnabled(enabled);
            // The context starts at an alpha other than 1 to show that the menu draws under the
            // alpha in force and puts it back afterwards. White at 0.8 over black is about 204,
            // above the limit of 180.
            canvas->context()->setGlobalAlpha(0.8f);
            menu->draw(canvas->context());
            EXPECT_FLOAT_EQ(canvas->context()->getGlobalAlpha(), 0.8f);
            canvas->finish();
            Result result;
            for (int y = int(kRect.top); y < int(kRect.bottom); ++y)
                for (int x = int(kRect.left); x < int(kRect.right); ++x) {
                    const Merra::CColor c = canvas->at(x, y);
                    result.ink += bright(c) ? 1 : 0;
                    result.maxRed = std::max(result.maxRed, int(c.red));
                }
            return result;
        };
        const Result enabled = drawOne(true, "WWW");
        // The same menu without text is the baseline: no bright pixels here means that those
        // counted for "WWW" come from the text.
        const Result none = drawOne(true, "");
        const Result disabled = drawOne(false, "WWW");
        EXPECT_GT(enabled.ink, 10);
        EXPECT_EQ(none.ink, 0);
        EXPECT_GT(enabled.maxRed, 180);  // the 0.8 in force
        // Half alpha: white text on black reaches about half brightness at most.
        EXPECT_LT(disabled.maxRed, 150);
        // The limits of 100 and 150 admit half alpha alone, about 127, as well as half of the 0.8
        // in force, 102.
        EXPECT_GT(disabled.maxRed, 100);
    }
}

TEST_F(COptionMenuChoice, ThePressedBackgroundShowsWhileTheMenuHasTheFocus)
{
    auto* pressed = new Merra::CBitmap();
    // The bitmap has the size of kRect, so it covers the whole menu, including the pixel read
    // below.
    pressed->setSize(60, 20);
    pressed->ctx.setFillColor(Merra::CColor(200, 0, 200, 255));
    pressed->ctx.drawRect(CRect(0, 0, 60, 20), Merra::kDrawFilled);
    auto* menu = new COptionMenu(kRect, frame.get(), &listener, 3, nullptr, pressed, 0);
    pressed->forget();  // the menu holds its own reference
    menu->addEntriesFromString("A|B");
    menu->setBackColor(Merra::CColor(0, 0, 200, 255));
    frame->addView(menu);
    for (bool focused : {true, false}) {
        SCOPED_TRACE(focused);
        // Focus alone switches the background; no click is involved. The menu is already a view of
        // the frame at this point.
        frame->setFocusView(focused ? menu : nullptr);
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware);
        menu->draw(canvas->context());
        canvas->finish();
        const Merra::CColor inside = canvas->at(12, 12);
        // Red tells the two apart: the pressed bitmap has 200 and the back colour 0. Blue is 200
        // in both, so the check after it only shows that something was drawn.
        EXPECT_EQ(inside.red > 150, focused);
        EXPECT_GT(inside.blue, 150);
    }
}

}  // namespace
