// The tab bar's layout (fixed tabs from the right, the add button after the ordinary tabs, a
// layout only after the view's rebuild), its hit test, the label abbreviations, the slots a
// derived bar overrides, and the standard and own tab menus with what their entries do.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "TabBarFixtures.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CFilterModule.h"
#include "support/EditorFixtures.h"

using Merra::CPoint;
using Merra::CRect;
using tabbartest::BarWorld;
using tabviewtest::TabWorld;

namespace {

std::string rectText(const CRect& r) { return editortest::text(r); }

// Four filter tabs with the first `active` filters on.
void addFilterTabs(TabWorld& world, BarWorld& w, int32_t active)
{
    // All four filters get a tab, but the bar lists just the active ones, so a position in the bar
    // matches a filter's index only because the active filters come first.
    world.activateFirst(kModuleFilter, active);
    for (int32_t i = 0; i < 4; ++i)
        w.view->addModuleTab(world.module(kModuleFilter, i), 0);
    // The order matters: the rebuild only marks the layout as needed, and the next drawing carries
    // it out. Tab rectangles read before that drawing would still be the old ones.
    w.view->updateTabBar();
    w.drawBar();
}

// One menu entry reduced to what the tests compare. The defaulted equality checks all three
// members, so a wrong tag or enabled state fails as surely as a wrong title.
struct MenuLine {
    std::string title;  // "-" for a separator
    int32_t tag;
    bool enabled;
    bool operator==(const MenuLine&) const = default;
};

std::vector<MenuLine> menuLines(Merra::CCustomOptionMenu* menu)
{
    // A null menu gives an empty list, so comparing it with expected entries fails instead of
    // crashing. Separators become a fixed line, which keeps their real tag and title out of the
    // comparison.
    std::vector<MenuLine> lines;
    for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i) {
        Merra::CMenuItem* item = menu->getEntry(i);
        if (item->isSeparator())
            lines.push_back({"-", 0, false});
        else
            lines.push_back({item->getTitle(), item->getTag(), item->isEnabled()});
    }
    return lines;
}

// Found through MenuLine's namespace when googletest prints a value, so a failed menu comparison
// shows readable entries instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const MenuLine& line)
{
    return out << line.title << " " << line.tag << (line.enabled ? "" : " (disabled)");
}

// A right click in the middle of the listed tab.
void rightClick(BarWorld& w, int32_t position)
{
    // The cast turns a negative position into a huge number, so this one check covers both ends of
    // the range. A failure leaves this helper only; the calling test goes on.
    ASSERT_LT(size_t(position), w.bar->getTabRects().size());
    const CRect& r = w.bar->getTabRects()[size_t(position)];
    // The tab rectangles are relative to the bar, while the mouse takes the parent's coordinates,
    // hence the added bar origin. With the bar at 0, 0 the tab 52..102 is clicked at 77, 10,
    // inside the 19 pixel high row.
    CPoint where(w.bar->getViewSize().left + (r.left + r.right) / 2, w.bar->getViewSize().top + 10);
    w.bar->onMouseDown(where, Merra::kRButton);
}

// Chooses the open menu's entry at the position (separators count) under the frame lock, as
// input runs, closes the pop-up and runs what the choice handed to the GUI loop.
void choose(BarWorld& w, int32_t position)
{
    // The menu must already be open from a right click. The position is not the tag: in the
    // standard menu Copy is at 0, Paste at 1, Initialize at 3 and Delete at 5, while their tags
    // run from 1 to 4.
    Merra::CCustomOptionMenu* menu = w.bar->getMenu();
    ASSERT_NE(menu, nullptr);
    {
        Merra::CFrameLock input(w.world.frame());
        menu->choose(position, nullptr);
        menu->closePopup();
    }
    // Runs after the block above has released the frame lock. Without this pass the work a choice
    // hands over would still be pending when the test checks its result.
    gui::activeWindowSystem().pump();
}

// Kept in the order in which Initialize sends them, because the tests compare the received
// messages directly with this list.
const std::vector<std::string> kPresetMessages = {Notify::BeginSetPreset, Notify::EndSetPreset, Notify::PresetChanged};

// The preset messages among those the view was told, in order.
std::vector<std::string> presetMessagesOf(const tabbartest::MessageLoggingView& log)
{
    // The outer loop follows the log, so arrival order and repeated messages survive; a message
    // sent twice shows up twice and fails the comparison.
    std::vector<std::string> out;
    for (const std::string& m : log.messages)
        for (const std::string& wanted : kPresetMessages)
            if (m == wanted)
                out.push_back(m);
    return out;
}

float filterValue(TabWorld& world, int32_t filter)
{
    // The cast is unchecked and holds because the module is looked up under the filter kind.
    // Parameter 1 serves as the marker by which the tests see whether a filter was pasted to or
    // reset.
    return static_cast<CFilterModule*>(world.module(kModuleFilter, filter))->getParameters()[1];
}
void setFilterValue(TabWorld& world, int32_t filter, float value)
{
    static_cast<CFilterModule*>(world.module(kModuleFilter, filter))->getParameters()[1] = value;
}

}  // namespace

TEST(CDynamicTabViewTabBar, FixedTabsLineUpFromTheRightAndTheAddButtonFollowsTheOrdinaryTabs)
{
    TabWorld world;
    // The last point places the bar at 10, 5 inside its view, so bar, parent and frame coordinates
    // all differ and a mix-up between them shows.
    BarWorld w(world, kModuleFilter, 0, 500, 30, 40, CPoint(10, 5));
    world.activateFirst(kModuleFilter, 2);
    for (int32_t i = 0; i < 4; ++i)
        w.view->addModuleTab(world.module(kModuleFilter, i), 0);
    // For these tabs the option is the width in pixels, 60 and 80, as the rectangles below
    // confirm.
    w.view->setTabOption(w.view->addTab("F1", CDynamicTabView::kTabFixed), 60);
    w.view->setTabOption(w.view->addTab("F2", CDynamicTabView::kTabFixed), 80);
    w.view->updateTabBar();
    EXPECT_TRUE(w.bar->getNeedsLayout());
    EXPECT_EQ(rectText(w.bar->getTabTemplate()), rectText(CRect(0, 0, 0, 19)));
    w.drawBar();
    EXPECT_FALSE(w.bar->getNeedsLayout());

    const std::vector<CRect>& rects = w.bar->getTabRects();
    ASSERT_EQ(rects.size(), 4u) << "two active filters and the two fixed tabs";
    // Rectangles are relative to the bar, with 2 pixels between neighbours: 0..50, then 52..102.
    // The first fixed tab ends at the bar's right edge, 500 - 60 = 440; the next ends at 438 and
    // starts at 438 - 80 = 358. The add button starts 2 pixels after the last ordinary tab, at
    // 104.
    EXPECT_EQ(rectText(rects[0]), rectText(CRect(0, 0, 50, 19)));
    EXPECT_EQ(rectText(rects[1]), rectText(CRect(52, 0, 102, 19)));
    EXPECT_EQ(rectText(rects[2]), rectText(CRect(440, 0, 500, 19)));
    EXPECT_EQ(rectText(rects[3]), rectText(CRect(358, 0, 438, 19)));
    EXPECT_EQ(rectText(w.bar->getAddButtonRect()), rectText(CRect(104, 0, 129, 19)));
    ASSERT_EQ(w.bar->addButtons.size(), 1u);
    EXPECT_EQ(rectText(w.bar->addButtons[0]), rectText(CRect(114, 5, 139, 24))) << "drawn at the bar's position";
    ASSERT_EQ(w.bar->drawn.size(), 4u);
    EXPECT_EQ(rectText(w.bar->drawn[2].rect), rectText(CRect(450, 5, 510, 24)));

    // Hit tests in the parent's coordinates, all four edges included.
    const struct {
        // The bar's origin of 10, 5 is part of each point. 60, 24 is the last corner of tab 0 (10
        // + 50, 5 + 19), 61 falls in the gap and 62 is the left edge of tab 1. 120 lies on the add
        // button, which counts as no tab.
        CPoint where;
        int32_t position;
    } hits[] = {
        {CPoint(10, 5), 0},   {CPoint(60, 24), 0},  {CPoint(61, 10), -1}, {CPoint(62, 10), 1},
        {CPoint(9, 10), -1}, {CPoint(120, 10), -1}, {CPoint(400, 10), 3}, {CPoint(510, 24), 2},
        {CPoint(300, 25), -1},
    };
    for (const auto& hit : hits)
        EXPECT_EQ(w.bar->tabAtPoint(hit.where), hit.position) << hit.where.x << ", " << hit.where.y;

    // A width changed without the view's rebuild waits for it.
    w.view->setTabOption(0, 70);
    // The count taken here shows that a drawing alone does not lay the tabs out again; it rises by
    // one only after the rebuild below.
    const int layouts = w.bar->layouts;
    w.drawBar();
    EXPECT_EQ(w.bar->layouts, layouts);
    EXPECT_EQ(w.bar->getTabRects()[0].right, 50);
    w.view->updateTabBar();
    w.drawBar();
    EXPECT_EQ(w.bar->layouts, layouts + 1);
    EXPECT_EQ(w.bar->getTabRects()[0].right, 70);
    EXPECT_EQ(w.bar->getTabRects()[1].left, 72);
}

TEST(CDynamicTabViewTabBar, LabelsLoseTheAbbreviationSetsInTurnButNeverBelowTwoCharacters)
{
    TabWorld world;
    BarWorld w(world, -1);
    w.view->addTab("OSC 1", 0);
    w.view->updateTabBar();
    // The bars separate sets of characters, removed one set after another until the label fits.
    // From "OSC 1" the first set takes the blank, giving "OSC1", and the second takes S and C,
    // giving "O1". The third would take the O and leave one character, so it is not applied.
    w.view->setLabelAbbreviations(" U|SCR|OM");
    EXPECT_TRUE(w.bar->getHasAbbreviations());

    // The expected widths come from measuring the text here instead of fixed numbers, so the rows
    // follow the font's real metrics.
    displaytest::AggCanvas measure;
    measure.context()->setFont(&Merra::kFontOswald, 10.0, 1);
    const float whole = measure.context()->getStringWidth("OSC 1");
    const float joined = measure.context()->getStringWidth("OSC1");
    // If rounding up closed the difference between the two widths, the row for "OSC1" would be
    // wide enough for the full label and would test nothing.
    ASSERT_LT(std::ceil(joined), whole) << "the blank must make a difference for this test";

    const struct {
        int32_t width;
        const char* label;
    } rows[] = {
        {int32_t(std::ceil(whole)) + 4, "OSC 1"},
        {int32_t(std::ceil(joined)) + 4, "OSC1"},
        {6, "O1"},
        {0, "O1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.width);
        // No rebuild follows, so the tab's rectangle stays as first laid out. The label still
        // changes from row to row because it is fitted to the tab's option at each drawing.
        w.view->setTabOption(0, row.width);
        w.bar->drawn.clear();
        w.drawBar();
        ASSERT_EQ(w.bar->drawn.size(), 1u);
        EXPECT_EQ(w.bar->drawn[0].label, row.label);
    }
    EXPECT_STREQ(w.view->getTab(0).name, "OSC 1") << "the tab keeps its name";

    // Two characters stay whole however narrow the tab.
    w.view->addTab("AB", 0);
    // Taking either letter from "AB" would leave one character, so both sets are skipped. Tab 0
    // still has the width 0 from the last row, yet keeps its full label because it contains
    // neither letter.
    w.view->setLabelAbbreviations("A|B");
    w.view->setTabOption(1, 1);
    w.view->updateTabBar();
    w.bar->drawn.clear();
    w.drawBar();
    ASSERT_EQ(w.bar->drawn.size(), 2u);
    EXPECT_EQ(w.bar->drawn[1].label, "AB");
    EXPECT_EQ(w.bar->drawn[0].label, "OSC 1") << "no set of these touches it";
}

TEST(CDynamicTabViewTabBar, ADerivedBarsSlotsAreWhatTheBaseCallsInDrawingLayoutAndMouse)
{
    TabWorld world;
    BarWorld w(world, kModuleFilter);
    // Has to be set before the first layout, which asks the derived bar for the button's width.
    w.bar->addButtonWidth = 40;
    addFilterTabs(world, w, 2);
    EXPECT_GE(w.bar->moduleButtonCalls, 1);
    EXPECT_EQ(w.bar->layouts, 1);
    ASSERT_EQ(w.bar->drawn.size(), 2u);
    EXPECT_TRUE(w.bar->drawn[0].selected);
    EXPECT_FALSE(w.bar->drawn[1].selected);
    // The add button's background is reported with -1 in place of a tab position, after those of
    // the tabs.
    EXPECT_EQ(w.bar->backgrounds, (std::vector<int32_t>{0, 1, -1})) << "the tabs' and the add button's";
    ASSERT_EQ(w.bar->addButtons.size(), 1u);
    EXPECT_EQ(w.bar->addButtons[0].getWidth(), 40);

    CPoint onSecond(60, 10);
    EXPECT_EQ(w.bar->onMouseDown(onSecond, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_GE(w.bar->hitTests, 1);
    EXPECT_EQ(w.view->getSelected(), 1);
    EXPECT_TRUE(w.bar->isDirty());

    // Style 1 draws the tabs' contents without a background of their own.
    Merra::CSkinFile::tabs_item_t style = w.view->getStyle();
    style.style = 1;
    w.view->setTabsItem(style);
    w.bar->drawn.clear();
    w.bar->backgrounds.clear();
    w.drawBar();
    EXPECT_EQ(w.bar->drawn.size(), 2u);
    EXPECT_EQ(w.bar->backgrounds, (std::vector<int32_t>{-1}));
}

TEST(CDynamicTabViewTabBar, TheStandardMenuOffersItsFourEntriesByTagOnTheTab)
{
    TabWorld world;
    BarWorld w(world, kModuleFilter);
    addFilterTabs(world, w, 3);

    // Beside the tabs nothing opens.
    CPoint gap(w.bar->getViewSize().left + 51, 10);
    // The click is reported as handled although it opens nothing: 51 lies in the gap between the
    // tabs 0..50 and 52..102.
    EXPECT_EQ(w.bar->onMouseDown(gap, Merra::kRButton), Merra::kMouseEventHandled);
    EXPECT_EQ(w.bar->getMenu(), nullptr);

    rightClick(w, 1);
    Merra::CCustomOptionMenu* menu = w.bar->getMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuLines(menu), (std::vector<MenuLine>{{"Copy", 1, true},
                                                      {"Paste", 2, false},
                                                      {"-", 0, false},
                                                      {"Initialize", 3, true},
                                                      {"-", 0, false},
                                                      {"Delete", 4, true}}));
    EXPECT_EQ(w.bar->getMenuTab(), 1);
    EXPECT_NE(menu->getOpenContainer(), nullptr) << "popped up";
    // The view stands at 30, 40 in the frame, so the second tab's 52..102 x 0..19 becomes 82..132
    // x 40..59.
    EXPECT_EQ(rectText(menu->getViewSize()), rectText(CRect(82, 40, 132, 59))) << "the tab in frame coordinates";
    EXPECT_EQ(w.view->getSelected(), 0) << "a right click selects nothing";
    menu->closePopup();

    // The one active filter cannot be deleted.
    world.activateFirst(kModuleFilter, 1);
    w.view->updateTabBar();
    w.drawBar();
    rightClick(w, 0);
    // Reads the menu through the pointer from the first right click, which relies on the bar
    // refilling one menu object rather than making a new one each time.
    EXPECT_FALSE(menuLines(menu)[5].enabled);
    menu->closePopup();
}

TEST(CDynamicTabViewTabBar, TheFixedDrumKitTabOffersOnlyInitialize)
{
    TabWorld world;
    world.activateFirst(kModuleOscillator, 2);
    BarWorld w(world, kModuleOscillator);
    for (int32_t i = 0; i < 8; ++i)
        w.view->addModuleTab(world.oscillator(i), 0);
    w.view->addModuleTab(world.module(kModuleDrumKit, 0), 0x15);
    w.view->updateTabBar();
    w.drawBar();
    // Two active oscillators plus the drum kit; the six inactive oscillators are not listed, which
    // puts the drum kit at position 2.
    ASSERT_EQ(w.view->getOrder().size(), 3u);
    rightClick(w, 2);
    EXPECT_EQ(menuLines(w.bar->getMenu()), (std::vector<MenuLine>{{"Copy", 1, false},
                                                                  {"Paste", 2, false},
                                                                  {"-", 0, false},
                                                                  {"Initialize", 3, true},
                                                                  {"-", 0, false},
                                                                  {"Delete", 4, false}}));
    w.bar->getMenu()->closePopup();
}

TEST(CDynamicTabViewTabBar, PasteCopiesTheSettingsWhileTheCopiedModuleIsActive)
{
    TabWorld world;
    BarWorld w(world, kModuleFilter);
    auto* log = new tabbartest::MessageLoggingView;
    world.frame()->addView(log);
    addFilterTabs(world, w, 3);
    setFilterValue(world, 2, 0.321f);

    rightClick(w, 2);
    choose(w, 0);  // Copy
    // Copy notes which module was chosen. Paste therefore depends on that module's state later on,
    // as the end of this test shows.
    EXPECT_EQ(w.bar->getCopySource(), world.module(kModuleFilter, 2));
    rightClick(w, 1);
    ASSERT_TRUE(menuLines(w.bar->getMenu())[1].enabled);
    // Both lists: the senders are read by the messages' positions.
    log->messages.clear();
    log->senders.clear();
    choose(w, 1);  // Paste
    EXPECT_FLOAT_EQ(filterValue(world, 1), 0.321f);
    // Paste sends the change message alone, without the begin and end messages that Initialize
    // puts before it.
    EXPECT_EQ(presetMessagesOf(*log), (std::vector<std::string>{Notify::PresetChanged}));
    for (size_t i = 0; i < log->messages.size(); ++i) {
        if (log->messages[i] == Notify::PresetChanged) {
            EXPECT_EQ(log->senders[i], w.bar);
        }
    }

    // Once the copied filter is off, Paste is not offered.
    world.keeper().setModuleActive(world.module(kModuleFilter, 2), false);
    // The rebuild and the drawing bring the tab rectangles up to date before the next click.
    // Filter 2 was the last tab, so position 1 is still filter 1.
    w.view->updateTabBar();
    w.drawBar();
    rightClick(w, 1);
    EXPECT_FALSE(menuLines(w.bar->getMenu())[1].enabled);
    w.bar->getMenu()->closePopup();
}

TEST(CDynamicTabViewTabBar, InitializeResetsTheModuleBetweenTheThreePresetMessages)
{
    TabWorld world;
    BarWorld w(world, kModuleFilter);
    addFilterTabs(world, w, 3);
    // Filter 3 is inactive and has no listed tab, so it can supply the default value without
    // disturbing the filters under test.
    world.module(kModuleFilter, 3)->resetToDefaults();
    const float initial = filterValue(world, 3);
    setFilterValue(world, 1, initial + 0.25f);

    // Samples filter 1 at the moment each preset message arrives, which shows when the reset
    // happens and not just that it did. The values line up one to one with the filtered messages.
    struct ValueLog : tabbartest::MessageLoggingView {
        Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
        {
            for (const std::string& wanted : kPresetMessages)
                if (message && wanted == message)
                    values.push_back(filterValue(*world, 1));
            return MessageLoggingView::notify(sender, message);
        }
        TabWorld* world = nullptr;
        std::vector<float> values;
    };
    auto* log = new ValueLog;
    // Set before the view joins the frame, since a preset message arriving earlier would make the
    // log read through a null pointer.
    log->world = &world;
    world.frame()->addView(log);

    rightClick(w, 1);
    choose(w, 3);  // Initialize
    EXPECT_EQ(presetMessagesOf(*log), kPresetMessages);
    ASSERT_EQ(log->values.size(), 3u);
    EXPECT_FLOAT_EQ(log->values[0], initial + 0.25f) << "still as it was at the beginning";
    EXPECT_FLOAT_EQ(log->values[1], initial) << "reset before the end";

    // On a tab that is no longer listed no module changes, but the messages still go out.
    rightClick(w, 2);
    // The menu was opened while filter 2 was still listed, and only now does its tab go away. The
    // choice below thus meets a tab position that no longer exists, and the changed value proves
    // that nothing was reset.
    world.keeper().setModuleActive(world.module(kModuleFilter, 2), false);
    w.view->updateTabBar();
    setFilterValue(world, 2, initial + 0.5f);
    log->messages.clear();
    choose(w, 3);
    EXPECT_EQ(presetMessagesOf(*log), kPresetMessages);
    EXPECT_FLOAT_EQ(filterValue(world, 2), initial + 0.5f);
}

TEST(CDynamicTabViewTabBar, DeleteMovesTheSelectionLeftRecordsTheUndoStepAndDeactivatesTheModule)
{
    TabWorld world;
    BarWorld w(world, kModuleFilter);
    addFilterTabs(world, w, 3);
    w.view->selectTab(2);
    const int32_t steps = world.core->getUndoManager()->getStepCount();

    rightClick(w, 2);
    choose(w, 5);  // Delete
    // The deleted tab was the selected one, so the selection goes to its left neighbour, from 2 to
    // 1.
    EXPECT_EQ(w.view->getSelected(), 1);
    EXPECT_EQ(world.core->getUndoManager()->getStepCount(), steps + 1);
    EXPECT_FALSE(world.module(kModuleFilter, 2)->isActive());
    EXPECT_EQ(world.keeper().countActiveModules(kModuleFilter), 2);
    EXPECT_EQ(w.view->getOrder().size(), 2u);
    EXPECT_FALSE(w.view->isDeletingModule());
    EXPECT_TRUE(w.bar->getCanAdd());

    // The selection elsewhere stays where it is.
    w.drawBar();
    w.view->selectTab(0);
    rightClick(w, 1);
    choose(w, 5);
    EXPECT_EQ(w.view->getSelected(), 0);
    EXPECT_EQ(world.keeper().countActiveModules(kModuleFilter), 1);
}

TEST(CDynamicTabViewTabBar, DeletingAnOscillatorMovesTheSoloAndMuteSlotsAboveItDown)
{
    TabWorld world;
    world.activateFirst(kModuleOscillator, 3);
    BarWorld w(world, kModuleOscillator);
    for (int32_t i = 0; i < 8; ++i)
        w.view->addModuleTab(world.oscillator(i), 0);
    w.view->updateTabBar();
    w.drawBar();
    // The mute goes to the slot above the oscillator about to be deleted. Deleting oscillator 1
    // must carry it from slot 2 to slot 1 and leave slot 2 clear, or the mute would stay with the
    // wrong oscillator.
    world.core->setSoloMute(3, 2, 1, -1);
    ASSERT_TRUE(world.core->oscSoloMute[2].mute);

    rightClick(w, 1);
    ASSERT_TRUE(menuLines(w.bar->getMenu())[5].enabled);
    choose(w, 5);  // Delete
    EXPECT_EQ(world.keeper().countActiveModules(kModuleOscillator), 2);
    EXPECT_TRUE(world.core->oscSoloMute[1].mute) << "oscillator 2's mute moved into slot 1";
    EXPECT_FALSE(world.core->oscSoloMute[2].mute);
    EXPECT_FALSE(world.core->oscSoloMute[0].mute);
}

TEST(CDynamicTabViewTabBar, OwnMenuEntriesShowWithSeparatorsAndRunTheirActionsByTag)
{
    TabWorld world;
    BarWorld w(world, -1, CDynamicTabView::kViewTabMenus);
    std::vector<std::string> ran;
    const int32_t first = w.view->addTab("ONE", 0);
    w.view->addTab("TWO", 0);
    w.view->addTabMenuEntry(first, "Rename", [&](Merra::CMenuItem* item) { ran.push_back(item->getTitle()); });
    // The separator gets an action on purpose: if it ever ran, "separator" would appear in the
    // list and fail the comparisons.
    w.view->addTabMenuEntry(first, "-", [&](Merra::CMenuItem*) { ran.push_back("separator"); });
    w.view->addTabMenuEntry(first, "Duplicate", [&](Merra::CMenuItem* item) { ran.push_back(item->getTitle()); });
    w.view->updateTabBar();
    w.drawBar();

    // A tab without entries opens nothing.
    rightClick(w, 1);
    EXPECT_EQ(w.bar->getMenu(), nullptr);

    rightClick(w, 0);
    ASSERT_NE(w.bar->getMenu(), nullptr);
    // An own entry's tag is its index among the tab's entries, separators included, so Duplicate
    // has 2. The separator's 0 is the fixed value from menuLines, not its real tag.
    EXPECT_EQ(menuLines(w.bar->getMenu()),
              (std::vector<MenuLine>{{"Rename", 0, true}, {"-", 0, false}, {"Duplicate", 2, true}}));
    choose(w, 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"Duplicate"}));
    // The separator's own tag names no entry: nothing runs.
    rightClick(w, 0);
    Merra::CMenuItem* separator = w.bar->getMenu()->getEntry(1);
    ASSERT_TRUE(separator->isSeparator());
    // Calls the selection callback directly with the separator, so the lookup by tag itself is
    // tested. The pop-up then has to be closed by hand, which choose does otherwise.
    w.bar->getMenu()->getSelectCallback()(separator);
    w.bar->getMenu()->closePopup();
    EXPECT_EQ(ran, (std::vector<std::string>{"Duplicate"}));
    rightClick(w, 0);
    choose(w, 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"Duplicate", "Rename"}));
}
