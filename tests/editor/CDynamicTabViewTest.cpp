// The dynamic tab view: its list of tabs in plain and module-bound views, the selection and its
// editor state, the stretched widths, the messages it answers and the route sources it keeps.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TabViewFixtures.h"
#include "support/EditorFixtures.h"
#include "source/editor/CDependentModuleCaller.h"
#include "source/editor/CDynamicTabViewTabBar.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/EditorStates.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/routing/RouteTable.h"

using tabviewtest::RecordingTabListener;
using tabviewtest::TabWorld;

namespace {

using TabNames = std::vector<std::string>;

// Four filter tabs (filters 0..3) and, between the second and third, the master filter as a
// fixed tab; returns the view.
CDynamicTabView* filterViewWithFixedTab(TabWorld& world, int32_t flags = 0)
{
    CDynamicTabView* view = world.makeView(kModuleFilter, flags);
    CBasicModule* master = world.core->getMasterFilter();
    // A gtest ASSERT returns without a value, which this non-void helper cannot do, so a null
    // master filter is reported here and the tabs are still added.
    EXPECT_NE(master, nullptr);
    view->addModuleTab(world.module(kModuleFilter, 0), 0);
    view->addModuleTab(world.module(kModuleFilter, 1), 0);
    // The fixed tab takes index 2, so filters 2 and 3 sit at tab indexes 3 and 4: from here on a
    // filter's number is no longer its tab index.
    view->addModuleTabNamed(master, "MST.FILTER", CDynamicTabView::kTabFixed);
    view->addModuleTab(world.module(kModuleFilter, 2), 0);
    view->addModuleTab(world.module(kModuleFilter, 3), 0);
    return view;
}

// Expected names are read from the modules, so the cases do not depend on how the filters are
// called.
std::string filterName(TabWorld& world, int32_t i) { return world.module(kModuleFilter, i)->getName(); }

// Writes the oscillator's routes into filters (destination type 4) and ends the table.
void routeToFilters(TabWorld& world, int32_t oscillator, const std::vector<int32_t>& filters)
{
    route_t* table = world.core->getRouteTable(3, oscillator);
    // A failed ASSERT leaves this helper alone; the calling case runs on without the routes.
    ASSERT_NE(table, nullptr);
    // Clearing the whole table drops earlier routes and leaves a zeroed entry behind the last one
    // written. Nothing below checks the bound, so the amplifier route, the filters and that end
    // entry must fit in kRouteTableCapacity.
    std::memset(table, 0, sizeof(route_t) * kRouteTableCapacity);
    // An amplifier route between them must not count for a filter view.
    int32_t r = 0;
    // This entry goes to amplifier 0 in each table written here. With filters {0, 1} the table
    // holds amplifier 0, filter 0, filter 1 and the end.
    table[r++] = route_t{kRouteAmp, 0, {1}, 1.0f, nullptr, 0};
    for (int32_t filter : filters)
        table[r++] = route_t{kRouteFilter, filter, {1}, 1.0f, nullptr, 0};
}

// One row of the parameterised test: a sentence naming the rule and the code that checks it
// against a newly built world.
struct TabViewEdgeCase {
    // The test name is made from the letters and digits of this sentence, so two rows must differ
    // in more than spaces or punctuation.
    const char* name;
    // It returns void, so a case may use ASSERT to stop itself before it reads an entry that is
    // not there.
    std::function<void(TabWorld&)> check;
};

// Each row gets a TabWorld of its own, so no row relies on the order of the table or on what
// another one left behind.
const TabViewEdgeCase kTabViewEdgeCases[] = {
    {"a 256th tab is refused and the count stays",
     [](TabWorld& world) {
         CDynamicTabView* view = world.makeView(-1);
         // addTab returns the index of the new tab. The ASSERT ends the case at the first wrong
         // one, since the checks on the limit mean nothing unless exactly 255 tabs went in.
         for (int32_t i = 0; i < CDynamicTabView::kMaxTabs; ++i)
             ASSERT_EQ(view->addTab(("T" + std::to_string(i)).c_str(), 0), i);
         // All three ways of adding share the one limit and answer -1 when the view is full, even
         // for a null module. Valid indexes therefore run from 0 to 254.
         EXPECT_EQ(view->addTab("one more", 0), -1);
         EXPECT_EQ(view->addModuleTab(world.module(kModuleFilter, 0), 0), -1);
         EXPECT_EQ(view->addModuleTabNamed(nullptr, "named", 0), -1);
         EXPECT_EQ(view->getTabCount(), 255);
         view->updateTabBar();
         EXPECT_EQ(view->getOrder().size(), 255u);
         EXPECT_STREQ(view->getOrder().back()->name, "T254");
     }},
    {"two of four filters active with a fixed tab: listed in the order of addition",
     [](TabWorld& world) {
         // The count of 0 leaves no filter active, so the two switched on below are the only ones.
         world.activateFirst(kModuleFilter, 0);
         world.keeper().setModuleActive(world.module(kModuleFilter, 1), true);
         world.keeper().setModuleActive(world.module(kModuleFilter, 3), true);
         CDynamicTabView* view = filterViewWithFixedTab(world);
         view->updateTabBar();
         // The tabs were added as filter 0, filter 1, master, filter 2, filter 3. Filters 0 and 2
         // are inactive and drop out, and the fixed tab keeps its place between the remaining two.
         EXPECT_EQ(world.listedNames(*view), (TabNames{filterName(world, 1), "MST.FILTER", filterName(world, 3)}));
         EXPECT_EQ(view->getTabBar()->getCanAdd(), true) << "two filters are inactive";
         EXPECT_EQ(view->getTabBar()->getCanRemove(), true) << "more than one is active";
         EXPECT_EQ(view->getTabBar()->getGap(), 2);
     }},
    {"no active module of the kind lists nothing, fixed tabs included",
     [](TabWorld& world) {
         CDynamicTabView* view = filterViewWithFixedTab(world);
         // A tab without a module follows the same rule as the fixed one: it is not listed in a
         // bound view while no module of the kind is active.
         view->addTab("PLAIN", 0);
         world.activateFirst(kModuleFilter, 0);
         view->updateTabBar();
         EXPECT_TRUE(view->getOrder().empty());
         // The selection reads 0 even though the list is empty, so 0 does not prove that a tab
         // exists. getTabModule has to answer null for that position instead of reading the list.
         EXPECT_EQ(view->getSelected(), 0);
         EXPECT_EQ(view->getTabModule(0), nullptr);
         // The loop runs over the added tabs, not the listed ones, because the pages exist for
         // tabs outside the list too and have to be hidden.
         for (int32_t i = 0; i < view->getTabCount(); ++i)
             EXPECT_FALSE(view->getTabPage(i)->isVisible()) << i;
     }},
    {"a selection outside the list selects the first tab",
     [](TabWorld& world) {
         CDynamicTabView* view = world.makeView(-1);
         for (const char* name : {"A", "B", "C"})
             view->addTab(name, 0);
         view->updateTabBar();
         // The two positions lie directly outside the valid range 0 to 2, one on either side.
         for (int32_t position : {-1, 3}) {
             // Starting from tab 2 in both rounds makes the fall back to 0 a real change;
             // otherwise the second round would already begin at 0.
             view->selectTab(2);
             view->selectTab(position);
             EXPECT_EQ(view->getSelected(), 0) << position;
             EXPECT_TRUE(view->getTabPage(0)->isVisible());
             EXPECT_FALSE(view->getTabPage(2)->isVisible());
         }
     }},
    {"a list shrinking by two with the last tab selected falls back to the first",
     [](TabWorld& world) {
         world.activateFirst(kModuleFilter, 4);
         CDynamicTabView* view = world.makeView(kModuleFilter);
         for (int32_t i = 0; i < 4; ++i)
             view->addModuleTab(world.module(kModuleFilter, i), 0);
         view->updateTabBar();
         view->selectTab(3);
         RecordingTabListener listener;
         // Set after the selection of tab 3, so the listener records nothing but what the rebuild
         // does.
         view->setTabListener(&listener, false);
         // Filters 0 and 3 remain, which shrinks the list from four tabs to two at the next
         // rebuild.
         world.keeper().setModuleActive(world.module(kModuleFilter, 1), false);
         world.keeper().setModuleActive(world.module(kModuleFilter, 2), false);
         view->updateTabBar();
         EXPECT_EQ(view->getSelected(), 0) << "3 drops to 2, which is still outside the two tabs";
         EXPECT_EQ(listener.positions(), (std::vector<int32_t>{0}));
         EXPECT_TRUE(view->getTabPage(0)->isVisible());
         // Filter 3 is still listed, now at position 1, but its page is hidden because it is not
         // selected. getTabPage counts the added tabs, so its index stays 3.
         EXPECT_FALSE(view->getTabPage(3)->isVisible());
     }},
    {"a preset change selects the stored position without storing it, telling the listener twice",
     [](TabWorld& world) {
         world.activateFirst(kModuleFilter, 4);
         CDynamicTabView* view = world.makeView(kModuleFilter);
         for (int32_t i = 0; i < 4; ++i)
             view->addModuleTab(world.module(kModuleFilter, i), 0);
         view->setStateName("FILTER_ACTIVE_TAB");
         view->updateTabBar();
         RecordingTabListener listener;
         view->setTabListener(&listener, false);
         const int32_t two = 2;
         // Writing the state directly goes past the view, so its own selection is still 0 when the
         // message arrives.
         Merra::storeEditorState(world.editor(), &two, "FILTER_ACTIVE_TAB");
         view->notify(nullptr, Notify::PresetChanged);
         EXPECT_EQ(view->getSelected(), 2);
         EXPECT_TRUE(view->getTabPage(2)->isVisible());
         EXPECT_EQ(listener.positions(), (std::vector<int32_t>{0, 2})) << "the rebuild, then the restored position";

         // A stored position the list does not hold selects 0, and the store keeps what it had.
         const int32_t seven = 7;
         Merra::storeEditorState(world.editor(), &seven, "FILTER_ACTIVE_TAB");
         view->notify(nullptr, Notify::PresetChanged);
         EXPECT_EQ(view->getSelected(), 0);
         // Had the view stored its fallback, this would read 0. Keeping 7 shows that a restored
         // selection is not written back.
         EXPECT_EQ(world.stored("FILTER_ACTIVE_TAB"), 7);

         // While the tab menu deletes a module the stored position is not applied.
         Merra::storeEditorState(world.editor(), &two, "FILTER_ACTIVE_TAB");
         view->selectTab(1);
         view->setDeletingModule(true);
         view->notify(nullptr, Notify::PresetChanged);
         EXPECT_EQ(view->getSelected(), 1);
     }},
    {"3 stretched tabs in 101 pixels are 32, 32 and 33 wide",
     [](TabWorld& world) {
         // The third argument is the view's width. In a plain view the tabs share all of it except
         // the gaps.
         CDynamicTabView* view = world.makeView(-1, 0, 101);
         view->setStretchTabs();
         for (const char* name : {"A", "B", "C"})
             view->addTab(name, 0);
         // Two gaps of 2 leave 97 pixels, and 97 / 3 is 32.33. Widths are whole pixels, so the one
         // left over ends up in the last tab. No updateTabBar is needed here: in a plain stretched
         // view adding a tab already shares out the width.
         EXPECT_EQ(view->getTab(0).width, 32);
         EXPECT_EQ(view->getTab(1).width, 32);
         EXPECT_EQ(view->getTab(2).width, 33);
         EXPECT_EQ(view->getTab(0).width + view->getTab(1).width + view->getTab(2).width + 2 * 2, 101);
     }},
    {"a bound view stretches its listed tabs beside the add button",
     [](TabWorld& world) {
         world.activateFirst(kModuleFilter, 2);
         CDynamicTabView* view = world.makeView(kModuleFilter, 0, 200);
         view->setStretchTabs();
         // Four tabs are added but two filters are active, and the bar is divided by the listed
         // count of two.
         for (int32_t i = 0; i < 4; ++i)
             view->addModuleTab(world.module(kModuleFilter, i), 0);
         view->updateTabBar();
         // (200 - 25 - 2 - 2) / 2 = 85.5: the half pixel goes to every second tab.
         EXPECT_EQ(view->getOrder()[0]->width, 85);
         EXPECT_EQ(view->getOrder()[1]->width, 86);
         EXPECT_EQ(85 + 86 + 2 + view->getTabBar()->getAddButtonWidth() + 2, 200);
     }},
    {"a bound view with no tab left to share its bar keeps the widths it had",
     [](TabWorld& world) {
         world.activateFirst(kModuleFilter, 2);
         CDynamicTabView* view = world.makeView(kModuleFilter, 0, 200);
         for (int32_t i = 0; i < 4; ++i)
             view->addModuleTab(world.module(kModuleFilter, i), 0);
         // Stretching is switched on after the tabs were added and no rebuild runs while filters
         // are active, so the tabs still have the default width of 50.
         view->setStretchTabs();
         world.activateFirst(kModuleFilter, 0);
         // With an empty list there is no tab count to divide the bar by, so the rebuild must
         // leave the widths as they are.
         view->updateTabBar();
         for (int32_t i = 0; i < 4; ++i)
             EXPECT_EQ(view->getTab(i).width, 50) << i;
         // With every filter inactive there are modules to add and none to remove.
         EXPECT_TRUE(view->getTabBar()->getCanAdd());
         EXPECT_FALSE(view->getTabBar()->getCanRemove());
     }},
    {"unstretched tabs take the default width of their time",
     [](TabWorld& world) {
         CDynamicTabView* view = world.makeView(-1);
         view->addTab("A", 0);
         // The default is read when a tab is added. Tab A keeps 50, and B, added after this call,
         // gets 75.
         view->setDefaultTabWidth(75);
         view->addTab("B", 0);
         EXPECT_EQ(view->getTab(0).width, 50);
         EXPECT_EQ(view->getTab(1).width, 75);
         EXPECT_EQ(view->getStyle().default_tab_width, 75) << "read from the skin, not applied";
     }},
    {"a dependent module of type 15 selects the first tab of that type whatever the index",
     [](TabWorld& world) {
         CDynamicTabView* view = world.makeView(-1);
         // This tab never receives a type, so the search by type has to pass over it.
         view->addTab("NEVER GIVEN AN ID", 0);
         view->setTabId(view->addTab("FX", 0), kModuleFX);
         view->setTabId(view->addTab("SEND A", 0), kModuleSendFX);
         view->setTabId(view->addTab("SEND B", 0), kModuleSendFX);
         view->updateTabBar();
         // Index 7 matches no tab. For this type it is ignored, and the first of the two send
         // tabs, at position 2, wins over the one at position 3.
         Merra::CDependentModuleCaller caller(kModuleSendFX, 7);
         view->notify(&caller, Notify::ShowDependendModule);
         EXPECT_EQ(view->getSelected(), 2);
         EXPECT_TRUE(view->getOrder()[2]->flash.isFinished()) << "a plain tab of another type than 3 does not flash";

         Merra::CDependentModuleCaller fx(kModuleFX, 0);
         view->notify(&fx, Notify::ShowDependendModule);
         EXPECT_EQ(view->getSelected(), 1);
         // Another sender class is ignored, even with the same message.
         Merra::CBaseObject* stranger = view->getTabPage(0);
         view->notify(stranger, Notify::ShowDependendModule);
         EXPECT_EQ(view->getSelected(), 1);
     }},
    {"a dependent module tab is found by type and index and flashes",
     [](TabWorld& world) {
         world.activateFirst(kModuleFilter, 3);
         CDynamicTabView* view = world.makeView(kModuleFilter);
         for (int32_t i = 0; i < 3; ++i)
             view->addModuleTab(world.module(kModuleFilter, i), 0);
         view->updateTabBar();
         // Type and index must both match here: three filters are listed, and filter 2 stands at
         // position 2.
         Merra::CDependentModuleCaller caller(kModuleFilter, 2);
         view->notify(&caller, Notify::ShowDependendModule);
         EXPECT_EQ(view->getSelected(), 2);
         CDynamicTabView::TabEntry& tab = *view->getOrder()[2];
         // The exact progress is left open; it matters that the flash has started and has not
         // reached its end.
         EXPECT_LT(tab.flash.getProgress(), 1.0f);
         EXPECT_FALSE(tab.flash.isFinished());
         EXPECT_EQ(tab.flash.duration, 750);
         // No tab of filter 5: nothing changes.
         Merra::CDependentModuleCaller none(kModuleFilter, 5);
         view->notify(&none, Notify::ShowDependendModule);
         EXPECT_EQ(view->getSelected(), 2);
     }},
    {"an oscillator that is another's FM source adds no route source",
     [](TabWorld& world) {
         world.activateFirst(kModuleOscillator, 3);
         world.activateFirst(kModuleFilter, 2);
         // Oscillator 0 goes to filter 1, oscillator 1 to filters 0 and 1, and oscillator 2 to
         // filter 0.
         routeToFilters(world, 0, {1});
         routeToFilters(world, 1, {0, 1});
         routeToFilters(world, 2, {0});
         // Oscillator 2 now modulates oscillator 0, so its route to filter 0 no longer counts.
         // That leaves oscillator 1 for filter 0, and oscillators 0 and 1 for filter 1.
         ASSERT_TRUE(world.oscillator(0)->setModulatorSource(world.oscillator(2)));
         CDynamicTabView* view = world.makeView(kModuleFilter, CDynamicTabView::kViewRouteIndicators);
         for (int32_t i = 0; i < 4; ++i)
             view->addModuleTab(world.module(kModuleFilter, i), 0);
         view->updateTabBar();
         view->notify(nullptr, Notify::OscRouteChanged);
         EXPECT_EQ(view->getOrder()[0]->routeSources, (std::vector<int32_t>{1})) << "oscillator 2 feeds oscillator 0";
         EXPECT_EQ(view->getOrder()[1]->routeSources, (std::vector<int32_t>{0, 1}));

         // The link removed, oscillator 2's route counts on the next change.
         ASSERT_TRUE(world.oscillator(0)->setModulatorSource(nullptr));
         // A change of the FM link has to refresh the sources as well, since it alters which
         // oscillators count while the route tables stay the same.
         view->notify(nullptr, Notify::OSCExternalFMChanged);
         EXPECT_EQ(view->getOrder()[0]->routeSources, (std::vector<int32_t>{1, 2}));
         // A module switched on reads the routes again, over the tabs listed before the rebuild.
         routeToFilters(world, 2, {2});
         // Filter 0 loses oscillator 2 because that one now goes to filter 2, and switching the
         // module on is enough to notice it without a route message.
         world.keeper().setModuleActive(world.module(kModuleFilter, 2), true);
         EXPECT_EQ(view->getOrder()[0]->routeSources, (std::vector<int32_t>{1}));
         // Filter 2 is active but not yet listed: its tab appears at the next updateTabBar, and
         // its sources have to be read after that.
         ASSERT_EQ(view->getOrder().size(), 2u);
         view->updateTabBar();
         view->notify(nullptr, Notify::OscRouteChanged);
         EXPECT_EQ(view->getOrder()[2]->routeSources, (std::vector<int32_t>{2}));
     }},
    {"an amplifier view keeps no filter routes as its sources",
     [](TabWorld& world) {
         world.activateFirst(kModuleOscillator, 1);
         // This gives oscillator 0 a route to amplifier 0 and one to filter 0, of which the
         // amplifier view may count the first alone.
         routeToFilters(world, 0, {0});
         CDynamicTabView* view = world.makeView(kModuleAmp, CDynamicTabView::kViewRouteIndicators);
         view->addModuleTab(world.module(kModuleAmp, 0), 0);
         view->updateTabBar();
         view->refreshRouteSources();
         // No amplifier is switched on by this case, so the size is checked before the first entry
         // is read.
         ASSERT_EQ(view->getOrder().size(), 1u);
         // The values in routeSources are oscillator numbers, so {0} means oscillator 0 and not
         // the amplifier's own index.
         EXPECT_EQ(view->getOrder()[0]->routeSources, (std::vector<int32_t>{0})) << "the table's amplifier 0 route";
     }},
};

class CDynamicTabViewEdgeCases : public ::testing::TestWithParam<TabViewEdgeCase> {};

TEST_P(CDynamicTabViewEdgeCases, Holds)
{
    // Built anew for each row and destroyed after its check, so views and stored states do not
    // carry over.
    TabWorld world;
    GetParam().check(world);
}

INSTANTIATE_TEST_SUITE_P(CDynamicTabView, CDynamicTabViewEdgeCases, ::testing::ValuesIn(kTabViewEdgeCases),
                         [](const ::testing::TestParamInfo<TabViewEdgeCase>& info) {
                             // gtest accepts letters, digits and underscores in a parameter name
                             // and needs each name to be unique. "a 256th tab is refused" would
                             // become "a256thtabisrefused".
                             std::string name;
                             // isalnum is undefined for negative values other than EOF, which a
                             // signed char can hold, hence the cast to unsigned char.
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// The oscillator view after a preset load: tabs OSC 1, OSC 2 and then the sample page (type 5)
// and the drum kit (type 6), with the selection at the load's start and at its end.
struct OscillatorLoadCase {
    const char* name;
    // The number of oscillator tabs in the list, which shifts the extra tabs. With 2 the sample
    // page is at position 2 and the drum kit at 3; with 1 they are at 1 and 2.
    int32_t activeOscillators;
    // The position selected when the load begins. It decides whether a drum kit selected at the
    // end may stay.
    int32_t selectedAtBegin;
    int32_t selectedAtEnd;
    int32_t expected;
};

TEST(CDynamicTabView, AnOscillatorViewMovesItsSelectionOffExtraTabsAfterALoad)
{
    // The last two rows differ in nothing but the start. Position 3 at both ends stays, while 1
    // followed by 3 moves one step to 2. That is the sample page, so the move is made once and not
    // repeated until an oscillator tab is reached.
    const OscillatorLoadCase cases[] = {
        {"the sample page moves one to the left", 2, 2, 2, 1},
        {"below position 2 it moves to the first tab", 1, 1, 1, 0},
        {"an oscillator tab stays", 2, 1, 1, 1},
        {"the drum kit selected at the start stays", 2, 3, 3, 3},
        {"the drum kit reached after the start moves", 2, 1, 3, 2},
    };
    for (const OscillatorLoadCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A world for each row keeps the stored state and the remembered start selection of one
        // load out of the next.
        TabWorld world;
        world.activateFirst(kModuleOscillator, row.activeOscillators);
        CDynamicTabView* view = world.makeView(kModuleOscillator);
        view->addModuleTab(world.module(kModuleOscillator, 0), 0);
        view->addModuleTab(world.module(kModuleOscillator, 1), 0);
        // Tabs added by name have no module, so the type set here is how the view tells the sample
        // page and the drum kit from the oscillators.
        view->setTabId(view->addTab("SAMPLE", 0), kModuleSample);
        view->setTabId(view->addTab("DRUMS", 0), kModuleDrumKit);
        view->setStateName("OSC_TAB_STATE");
        view->updateTabBar();
        view->selectTab(row.selectedAtBegin);
        // This message must come between the two selections, because the view takes the start
        // position from whatever is selected at this moment.
        view->notify(nullptr, Notify::BeginSetPreset);
        view->selectTab(row.selectedAtEnd);
        view->notify(nullptr, Notify::EndSetPreset);
        EXPECT_EQ(view->getSelected(), row.expected);
        EXPECT_EQ(world.stored("OSC_TAB_STATE"), row.expected) << "the final selection is stored";
    }
}

TEST(CDynamicTabView, AnyViewClampsItsSelectionAtTheEndOfALoad)
{
    TabWorld world;
    world.activateFirst(kModuleFilter, 3);
    CDynamicTabView* view = world.makeView(kModuleFilter);
    for (int32_t i = 0; i < 3; ++i)
        view->addModuleTab(world.module(kModuleFilter, i), 0);
    view->updateTabBar();
    view->selectTab(2);
    // Not rebuilt at the end of a load: the list keeps its three tabs.
    world.keeper().setModuleActive(world.module(kModuleFilter, 2), false);
    // The selection is checked against the list and not against the active modules. Position 2 is
    // within the three listed tabs, so it stays although filter 2 is off.
    view->notify(nullptr, Notify::EndSetPreset);
    EXPECT_EQ(view->getSelected(), 2);
    EXPECT_EQ(view->getOrder().size(), 3u);
}

TEST(CDynamicTabView, TheSelectionIsStoredUnderTheStateNameAndAgainWhenTheEditorCloses)
{
    TabWorld world;
    // A name of its own: the editor's centre tab view keeps "MAIN_TAB_STATE".
    CDynamicTabView* view = world.makeView(-1);
    for (const char* name : {"A", "B", "C"})
        view->addTab(name, 0);
    view->updateTabBar();
    // stored() answers -99 for a name the editor does not hold, which tells "never stored" apart
    // from a stored position 0.
    EXPECT_EQ(world.stored("TEST_TAB_STATE"), -99) << "no state name, nothing stored";
    view->setStateName("TEST_TAB_STATE");
    view->selectTab(2);
    EXPECT_EQ(world.stored("TEST_TAB_STATE"), 2);

    const int32_t other = 0;
    // Overwriting the state behind the view's back makes the next check meaningful: 2 can return
    // only if closing the editor stores the selection again.
    Merra::storeEditorState(world.editor(), &other, "TEST_TAB_STATE");
    world.frame()->notify(nullptr, Notify::EditorWillBeClosed);
    EXPECT_EQ(world.stored("TEST_TAB_STATE"), 2) << "the frame passed the message on to the view";
    view->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(view->getSelected(), 2) << "restored after a preset change";
}

TEST(CDynamicTabView, TheListenerIsToldAtOnceOnlyWhenAsked)
{
    TabWorld world;
    CDynamicTabView* view = world.makeView(-1);
    view->addTab("A", 0);
    view->addTab("B", 0);
    view->updateTabBar();
    view->selectTab(1);
    RecordingTabListener quiet;
    view->setTabListener(&quiet, false);
    // Tab 1 was already selected, yet with false the listener hears nothing until a later
    // selection.
    EXPECT_TRUE(quiet.selections.empty());
    RecordingTabListener told;
    view->setTabListener(&told, true);
    // ASSERT, because the next two lines read the first entry. The size of 1 also shows that the
    // current selection is reported once.
    ASSERT_EQ(told.selections.size(), 1u);
    EXPECT_EQ(told.selections[0].first, view);
    EXPECT_EQ(told.selections[0].second, 1);
}

TEST(CDynamicTabView, APlainViewHandsItsBarNoModuleButtonsAndTheAbbreviationSets)
{
    TabWorld world;
    CDynamicTabView* view = world.makeView(-1);
    CDynamicTabViewTabBar* bar = view->getTabBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParentView(), view);
    EXPECT_TRUE(bar->getCanAdd()) << "before the first rebuild";
    view->addTab("A", 0);
    EXPECT_FALSE(bar->getNeedsLayout());
    view->updateTabBar();
    // A plain view has no module type from which a module could be added or removed, so the first
    // rebuild turns off the button that was on by default.
    EXPECT_FALSE(bar->getCanAdd());
    EXPECT_FALSE(bar->getCanRemove());
    EXPECT_TRUE(bar->getNeedsLayout()) << "the module buttons were handed over";

    // The list is split at each bar and spaces are kept. An empty piece between two bars counts,
    // but nothing is added after a closing bar: "a||b|" gives three sets, not four.
    const struct {
        const char* list;
        TabNames sets;
    } rows[] = {
        {" U|SCR|OM", {" U", "SCR", "OM"}},
        {"a||b|", {"a", "", "b"}},
        {"|", {""}},
        {"", {}},
        {nullptr, {}},
    };
    for (const auto& row : rows) {
        // The null row needs a label of its own, as there is no text to print for it.
        SCOPED_TRACE(row.list ? row.list : "(null)");
        // All rows use the same bar, so each call has to replace the sets of the row before
        // instead of adding to them.
        view->setLabelAbbreviations(row.list);
        EXPECT_EQ(bar->getAbbreviations(), row.sets);
        EXPECT_EQ(bar->getHasAbbreviations(), !row.sets.empty());
    }
}

TEST(CDynamicTabView, ABoundViewMarksItsBarDirtyOnEveryRebuild)
{
    TabWorld world;
    world.activateFirst(kModuleFilter, 4);
    CDynamicTabView* view = world.makeView(kModuleFilter);
    for (int32_t i = 0; i < 4; ++i)
        view->addModuleTab(world.module(kModuleFilter, i), 0);
    CDynamicTabViewTabBar* bar = view->getTabBar();
    // Nothing changes between the two rounds, so the second one shows that the bar is marked even
    // when the list comes out the same.
    for (int round = 0; round < 2; ++round) {
        // Cleared before each rebuild, so that the flag found afterwards can come from nothing
        // else.
        bar->setDirty(false);
        view->updateTabBar();
        EXPECT_TRUE(bar->isDirty()) << round;
    }
    EXPECT_FALSE(bar->getCanAdd()) << "every filter is active";
    EXPECT_TRUE(bar->getCanRemove());

    // A replacement bar takes the old one's place among the children, and its own module
    // buttons are what the view calls.
    struct CountingBar : CDynamicTabViewTabBar {
        using CDynamicTabViewTabBar::CDynamicTabViewTabBar;
        // Counts the call and passes it on, so the replacement still behaves like an ordinary bar.
        void setModuleButtons(bool canAdd, bool canRemove) override
        {
            ++calls;
            CDynamicTabViewTabBar::setModuleButtons(canAdd, canRemove);
        }
        int calls = 0;
    };
    auto* replacement = new CountingBar(Merra::CRect(0, 0, 400, 20), view, 0);
    view->setTabBar(replacement);
    // After the exchange the old bar's pointer serves as an address to look up and is not
    // dereferenced here.
    EXPECT_FALSE(view->isChild(bar));
    EXPECT_TRUE(view->isChild(replacement));
    view->updateTabBar();
    // One rebuild makes one call, and setTabBar itself made none.
    EXPECT_EQ(replacement->calls, 1);
}

TEST(CDynamicTabView, TabsCarryTheirNamesPagesAndRecords)
{
    TabWorld world;
    CDynamicTabView* view = world.makeView(-1);
    const std::string longName(80, 'x');
    const int32_t index = view->addTab(longName.c_str(), CDynamicTabView::kTabNoDelete);
    // Names are cut to 64 characters, so two long names with the same beginning become equal.
    EXPECT_EQ(std::string(view->getTab(index).name), std::string(64, 'x'));
    // A null module is accepted while there is room: the tab gets the next index, a placeholder
    // name and no module type.
    EXPECT_EQ(view->addModuleTab(nullptr, 0), 1);
    EXPECT_STREQ(view->getTab(1).name, "NO NAME");
    EXPECT_EQ(view->getTab(1).moduleType, CDynamicTabView::kNoModuleType);
    EXPECT_EQ(view->getTab(0).serial, 0);
    EXPECT_EQ(view->getTab(1).serial, 1);
    EXPECT_EQ(view->getTab(0).flags, CDynamicTabView::kTabNoDelete);

    CTabContainer* page = view->getTabPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(editortest::text(page->getViewSize()), "(0, 20, 400, 300)") << "below the bar, the rest of the view";
    EXPECT_EQ(page->getBackgroundOffset().x, 0);
    // The offset equals the page's top edge, 20 pixels below that of the view.
    EXPECT_EQ(page->getBackgroundOffset().y, 20);
    EXPECT_TRUE(page->getTransparency());
    EXPECT_STREQ(page->getClassName(), "CViewContainer");
    EXPECT_STREQ(view->getClassName(), "CViewContainer");
    // The indexes directly outside the two tabs answer null, so callers have to check the page
    // they get.
    EXPECT_EQ(view->getTabPage(-1), nullptr);
    EXPECT_EQ(view->getTabPage(2), nullptr);

    // The module set with setTabData keeps the type the tab had.
    view->setTabId(0, kModuleLFO);
    view->setTabData(0, world.module(kModuleFilter, 0));
    EXPECT_EQ(view->getTab(0).moduleType, kModuleLFO);
    view->setTabOption(0, 120);
    EXPECT_EQ(view->getTab(0).width, 120);
    int chosen = 0;
    // The entry keeps a callable that refers to a local variable, so it may be run only while this
    // test is.
    view->addTabMenuEntry(0, "Reset", [&chosen](Merra::CMenuItem*) { ++chosen; });
    ASSERT_EQ(view->getTab(0).menuEntries.size(), 1u);
    view->getTab(0).menuEntries[0].action(nullptr);
    EXPECT_EQ(chosen, 1);
}

// Indexes outside the tabs and positions outside the list: reported, then nothing changes.
std::vector<std::string> gReportedTabCalls;
// It is passed as a plain function and cannot carry state, which is why the calls are collected in
// a variable at namespace level.
void recordBadTabIndex(const char* operation, int32_t index)
{
    gReportedTabCalls.push_back(std::string(operation) + " " + std::to_string(index));
}

TEST(CDynamicTabView, PerTabCallsOutsideTheTabsChangeNothing)
{
    TabWorld world;
    CDynamicTabView* view = world.makeView(-1);
    view->addTab("A", 0);
    view->addTab("HIDDEN", 0);
    // Two tabs are now added but one is listed, which separates calls that take a tab index from
    // flashTab, which takes a list position.
    view->setTabVisible(1, false);
    gReportedTabCalls.clear();
    // With a handler set, a bad index is reported here instead of stopping a debug build. The
    // handler is shared by all views, so it has to be taken out again before other tests run.
    CDynamicTabView::setIndexCheckHandler(recordBadTabIndex);
    auto* stray = new Merra::CView(Merra::CRect(0, 0, 5, 5));
    Merra::CBitmap* noBitmap = nullptr;
    // Two tabs exist, so 2 is the first index past them. 254 is the last one a full view could
    // have, and 255 equals kMaxTabs.
    for (int32_t index : {-1, 2, 254, 255, 100000}) {
        view->addViewToTab(index, stray);
        view->removeViewFromTab(index, stray);
        view->addTabPageView(index, stray);
        view->addTabMenuEntry(index, "X", nullptr);
        view->setTabObject(index, nullptr);
        view->setTabOption(index, 9);
        view->setTabData(index, nullptr);
        view->setTabId(index, 3);
        view->setTabVisible(index, true);
        view->setTabBitmap(index, noBitmap, Merra::CPoint(1, 1));
    }
    // Position 1 is an added tab but not a listed one.
    view->flashTab(1);
    view->flashTab(-1);
    CDynamicTabView::setIndexCheckHandler(nullptr);
    // Five indexes times ten calls, plus the two flashTab calls, make 52 reports: each refused
    // call reports once.
    EXPECT_EQ(gReportedTabCalls.size(), 5u * 10u + 2u);
    EXPECT_EQ(gReportedTabCalls.back(), "flashTab -1");
    EXPECT_EQ(view->getTabCount(), 2);
    EXPECT_EQ(view->getOrder().size(), 1u);
    EXPECT_TRUE(view->getTab(0).extraViews.empty());
    EXPECT_TRUE(view->getTab(0).flash.isFinished());
    EXPECT_EQ(view->getTab(0).width, 50);
    EXPECT_EQ(view->getTab(2).width, 0) << "the records past the added tabs stay as built";
    EXPECT_EQ(view->getTab(2).page, nullptr);
    EXPECT_EQ(stray->getParentView(), nullptr);
    // No tab took the view, so it has no parent to release it and the test gives up its own
    // reference.
    stray->forget();
}

TEST(CDynamicTabView, AnOutOfRangeCallStopsADebugBuild)
{
#ifndef NDEBUG
    TabWorld world;
    CDynamicTabView* view = world.makeView(-1);
    // gtest runs the statement in a child process, so the stop does not end the test program.
    // Index 0 is already outside, as this view has no tabs.
    EXPECT_DEATH(view->setTabOption(0, 10), "setTabOption: index 0 outside the tabs");
#else
    GTEST_SKIP() << "release builds only refuse the call";
#endif
}

TEST(CDynamicTabView, ARebuildInsideTheOrderLockStopsADebugBuild)
{
#ifndef NDEBUG
    // The frame lock has to be taken before the order lock. A rebuild takes the frame lock itself,
    // so starting one while holding the order lock reverses the order and could deadlock with a
    // thread that holds them the right way round.
    TabWorld world;
    CDynamicTabView* view = world.makeView(-1);
    view->addTab("A", 0);
    EXPECT_DEATH(
        {
            CDynamicTabView::OrderLock wrongOrder(view);
            view->updateTabBar();
        },
        "frame lock taken inside a tab view's order lock");
    // Inside the frame lock, as painting holds it, the rebuild is in order.
    {
        // The rebuild takes the frame lock again on the same thread, so that lock must allow being
        // entered twice.
        Merra::CFrameLock frameLock(world.frame());
        view->updateTabBar();
    }
    EXPECT_EQ(view->getOrder().size(), 1u);
#else
    GTEST_SKIP() << "release builds do not check the lock order";
#endif
}

TEST(EditorStates, NamesAreCutAtTheBoundAndValuesKeepFourBytes)
{
    TabWorld world;
    const std::string longName(300, 'n');
    const int32_t value = 41;
    const CEditorStateList& states = world.editor()->getEditorStates();
    // The opening stored the states of the pages it built.
    const size_t built = states.size();
    // The long name goes in as an argument, so it is the formatted result that is cut, from 300
    // characters to 255.
    Merra::storeEditorState(world.editor(), &value, "%s", longName.c_str());
    ASSERT_EQ(states.size(), built + 1);
    // New states are appended, so the former size is the index of the one just stored.
    EXPECT_EQ(std::string(states.at(built)->name), std::string(255, 'n'));
    EXPECT_EQ(states.at(built)->length, 4);
    int32_t restored = 0;
    Merra::restoreEditorState(world.editor(), &restored, "%s", longName.c_str());
    EXPECT_EQ(restored, 41) << "the same cut finds it again";

    // Formatting arguments are applied; an unknown name leaves the value untouched.
    const int32_t tab = 3;
    // The name becomes "FX_TAB_2", which lets numbered pages share one format string.
    Merra::storeEditorState(world.editor(), &tab, "FX_TAB_%i", 2);
    EXPECT_EQ(world.stored("FX_TAB_2"), 3);
    int32_t untouched = 77;
    Merra::restoreEditorState(world.editor(), &untouched, "NOT_STORED");
    EXPECT_EQ(untouched, 77);
    EXPECT_EQ(world.editor()->getEditorState(&untouched, "NOT_STORED"), nullptr);

    // A longer block (a preset's) fills only the four bytes of the value.
    const uint8_t block[12] = {1, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9};
    world.editor()->setEditorState(block, 12, "WIDE");
    // The second element stands directly behind the value. If more than four bytes of the block
    // were copied, its -5 would be overwritten with nines.
    int32_t guarded[2] = {0, -5};
    Merra::restoreEditorState(world.editor(), &guarded[0], "WIDE");
    // The first four bytes are 1, 0, 0, 0, which read as 1 on a little-endian machine.
    EXPECT_EQ(guarded[0], 1);
    EXPECT_EQ(guarded[1], -5);
    // No editor: nothing happens.
    Merra::storeEditorState(nullptr, &tab, "X");
    Merra::restoreEditorState(nullptr, &untouched, "X");
    EXPECT_EQ(untouched, 77);
}

}  // namespace
