// The route header above a routing list over a real core in a test editor's frame on the fake
// window system: the add menu the plus opens, what each choice does to the route table, the list's
// messages, the FM-source notice, and the header's and container's pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/routing/CGenericModuleRouteView.h"
#include "source/editor/routing/CGenericRouteModuleData.h"
#include "source/editor/routing/CRouteHeader.h"
#include "source/editor/routing/CreateOscRoutingView.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/routing/RouteTable.h"
#include "skin/SkinModelTestSupport.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FakeFrameWindow.h"
#include "support/engine/EngineTestHarness.h"
#include "editor/routing/RouteTestTables.h"
#include "support/engine/DispatcherCalls.h"

namespace routeheadertest {

using Merra::CPoint;
using Merra::CRect;

// The stages of a table as "kind:index", markers, free positions and the default output left out.
std::string describeStages(const route_t* table)
{
    // Kinds appear as their numeric values, so the tests' strings read as 4 filter, 5 amp, 6 send,
    // 7 output and 8 shaper. A table of filter 1, amp 0 and output 1 gives "4:1 5:0 7:1", however
    // many markers or free positions lie between them.
    std::string out;
    for (int32_t i = 0; i < countRoutes(table); ++i) {
        const int32_t kind = table[i].kind;
        if (kind == kRouteMarker || kind == kRoutePlaceholder || kind == kRouteModuleMarker ||
            kind == kRouteDefaultOutput || kind == kRouteFilterMarker)
            continue;
        out += (out.empty() ? "" : " ") + std::to_string(kind) + ":" + std::to_string(table[i].index);
    }
    return out;
}

// Fixture with a CRouteHeader and a CGenericModuleRouteView on the same core and slot, inside one
// frame. Tests fill the slot's route table, call build() to create both views, then drive the
// header by scripted mouse input or the list by notify(). A test that builds more than once must
// remove both views and null both pointers before the next build().
class RouteHeaderInWindow : public testing::Test {
protected:
    static constexpr int kWidth = 200, kHeight = 600;
    static constexpr double kHeaderHeight = 20;

    void SetUp() override { window.open(CRect(0, 0, kWidth, kHeight), &editor); }
    // Runs before the members are destroyed, so the views leave the frame while frame and core
    // still exist. The pointers are null when a test never called build() or has already removed
    // its views, hence the checks.
    void TearDown() override
    {
        if (header)
            frame->removeView(header, true);
        if (list)
            frame->removeView(list, true);
    }
    CQuorvel& core() { return engine.core(); }
    void fill(int32_t slot, const std::vector<route_t>& routes)
    {
        route_t* table = core().getRouteTable(3, slot);
        // The zeroed remainder matters: a zeroed record is the end record, so whatever follows the
        // copied routes ends the table and nothing survives from an earlier case in the same slot.
        std::memset(static_cast<void*>(table), 0, sizeof(route_t) * kRouteTableUsed);
        for (size_t i = 0; i < routes.size(); ++i)
            table[i] = routes[i];
    }
    // Canonical: laid out as the engine keeps a table (markers, free positions, an output).
    void build(int32_t slot, const std::vector<route_t>& routes, bool canonical = false)
    {
        fill(slot, routes);
        // Without canonical the table stays exactly as given, so a test decides itself which free
        // positions exist. With it, applyRouteEntry lays the table out first and the core then
        // rebuilds its routing from the result, before either view is created.
        if (canonical) {
            applyRouteEntry(core().getRouteTable(3, slot));
            core().rebuildRouting();
        }
        header = new Merra::CRouteHeader(CRect(0, 0, 160, kHeaderHeight), frame.get(), &core(), 3, slot);
        frame->addView(header);
        list = new Merra::CGenericModuleRouteView(CRect(0, 24, 160, kHeight), frame.get(), &core(), 3, slot);
        frame->addView(list);
        list->recalculateLayout();
    }
    // Goes through the list's model, so after updateRows() with another slot this is the new
    // slot's table.
    route_t* table() { return list->getModel()->getTable(); }
    void input(gui::RawInput::Type type, const CPoint& p, uint32_t state, uint32_t button)
    {
        gui::RawInput raw;
        raw.type = type;
        raw.x = int(p.x), raw.y = int(p.y);
        raw.state = state;
        raw.button = button;
        // The clock moves on before each event, so the press and release of a click are 700 ms
        // apart and two successive presses 1400 ms apart.
        raw.timeMs = window.time += 700;
        window.fake->script(window.native->handle(), raw);
        window.fake->pump();
    }
    void click(const CPoint& p)
    {
        input(gui::RawInput::kButtonPress, p, 0, 1);
        // As in X11, the state describes the buttons before the event: none for the press, button
        // 1 held for the release.
        input(gui::RawInput::kButtonRelease, p, gui::kXButton1Mask, 1);
    }
    CPoint plus() const
    {
        const CRect& r = header->getAddRect();
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Opens the add menu with a click on the plus; "-" for a separator, a disabled entry marked.
    std::vector<std::string> openMenu()
    {
        click(plus());
        std::vector<std::string> out;
        Merra::CCustomOptionMenu* menu = header->getAddMenu();
        for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
            Merra::CMenuItem* item = menu->getEntry(i);
            if (item->isSeparator()) {
                out.push_back("-");
                continue;
            }
            char tag[16];
            // "%#x" writes the prefix, so tag 1024 becomes "0x400". The longest 32-bit value takes
            // ten characters and the terminator, which fits the 16 bytes.
            std::snprintf(tag, sizeof tag, "%#x", unsigned(item->getTag()));
            out.push_back(std::string(item->getTitle()) + " " + tag + (item->isEnabled() ? "" : " off"));
        }
        // An open popup is closed again so that the next click lands on the plus and not on the
        // menu.
        if (menu->getOpenContainer())
            menu->closePopup();
        return out;
    }
    // Opens the menu and chooses the entry of the tag, as a click on it would.
    void choose(int32_t tag)
    {
        // The click makes the header open its add menu for the current table; the entries are
        // searched after that. The ASSERTs here leave only this helper, so the calling test goes
        // on after a failure.
        click(plus());
        Merra::CCustomOptionMenu* menu = header->getAddMenu();
        ASSERT_NE(menu->getOpenContainer(), nullptr) << "the menu opened";
        int32_t position = -1;
        // Separators are passed over before their tag is compared. The position counts them all
        // the same, because choose() is given the index among all entries.
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (!menu->getEntry(i)->isSeparator() && menu->getEntry(i)->getTag() == tag)
                position = i;
        ASSERT_GE(position, 0) << "the menu has the entry";
        // The popup is closed first and the choice is then handed to the menu with its own
        // listener, so the test does not depend on where the entry is drawn.
        menu->closePopup();
        menu->choose(position, menu->getListener());
    }
    std::vector<std::string> labels()
    {
        std::vector<std::string> out;
        Merra::CGenericRouteModuleData* model = list->getModel();
        // getLastRow() is an index, so the loop includes it. Rows of height 0 are left out, which
        // means that a position in the result need not be the model's row number.
        for (int32_t r = 0; r <= model->getLastRow(); ++r)
            if (model->getRow(r).height > 0)
                out.push_back(model->rowLabel(model->getRow(r)));
        return out;
    }

    // The order of these members counts. The editor takes the host's address and frame refers into
    // window, so each follows what it uses; destruction runs in reverse, so the window goes before
    // the editor, and the engine, whose core the views hold, goes last.
    enginetest::EngineTestHarness engine;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host, kWidth, kHeight};
    testsupport::FakeFrameWindow window;
    std::unique_ptr<Merra::CFrame>& frame = window.frame;
    // Plain pointers to views that were added to the frame; they are null outside the span between
    // build() and removal.
    Merra::CRouteHeader* header = nullptr;
    Merra::CGenericModuleRouteView* list = nullptr;
};

// ---- Add menu --------------------------------------------------------------------------------

TEST_F(RouteHeaderInWindow, TheAddMenuListsWhatTheTableCanTake)
{
    struct Case {
        const char* name;
        std::vector<route_t> routes;
        std::vector<std::string> expected;
    };
    // The tag combines a group with an index: 0x8000 is output bus 0 and 0x8001 bus 1. An entry is
    // off when its stage is already routed, so output 1 in the second table disables FX1 but not
    // MST.FX. A free position is not what enables a shaper or send: the first table has no
    // placeholder, yet both are on.
    const Case cases[] = {
        {"a free filter position offers the filters",
         {routetest::routeOf(kRouteFilterMarker, -1), routetest::routeOf(kRouteAmp, 0)},
         {"Gain 0x1000", "-", "FILTER 1 0x400", "-", "SHAPER 1 0x800", "-", "S1 0x2000", "-", "MST.FX 0x8000",
          "FX1 0x8001"}},
        {"no free filter position, routed stages disabled",
         {routetest::routeOf(kRouteFilter, 0), routetest::routeOf(kRouteShaper, 0), routetest::routeOf(kRouteAmp, 0),
          routetest::routeOf(kRouteSend, 0, 1, 0.3f), routetest::routeOf(kRouteOutput, 1)},
         {"Gain 0x1000", "-", "SHAPER 1 0x800 off", "-", "S1 0x2000 off", "-", "MST.FX 0x8000", "FX1 0x8001 off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(0, c.routes);
        EXPECT_EQ(openMenu(), c.expected);
        frame->removeView(header, true);
        frame->removeView(list, true);
        header = nullptr;
        list = nullptr;
    }
}

// The menu puts a separator between groups, so a group with no active module must take its
// separator with it. The second shaper also shows that a group lists each active module, with tags
// 0x800 and 0x801.
TEST_F(RouteHeaderInWindow, GroupsWithoutActiveModulesLeaveNoSeparator)
{
    CModuleKeeper& keeper = engine.keeper();
    ASSERT_NE(keeper.activateFirstInactive(12), nullptr) << "a second shaper";
    std::vector<CBasicModule*> sends;
    keeper.getActiveModules(15, sends);
    // Deactivates from the highest index down, so that removing one module cannot shift those
    // still to come. The decrement inside the condition lets the unsigned counter stop after 0
    // without wrapping, and an empty list skips the loop.
    for (size_t i = sends.size(); i-- > 0;)
        keeper.deactivateModule(15, int32_t(i));
    // Asks the keeper again, since a deactivation may be refused; what is left decides which menu
    // is expected below.
    sends.clear();
    keeper.getActiveModules(15, sends);
    build(0, {routetest::routeOf(kRouteAmp, 0)});
    const std::vector<std::string> menu = openMenu();
    if (sends.empty())
        EXPECT_EQ(menu, (std::vector<std::string>{"Gain 0x1000", "-", "SHAPER 1 0x800", "SHAPER 2 0x801", "-",
                                                  "MST.FX 0x8000", "FX1 0x8001"}));
    else
        EXPECT_EQ(menu.size(), 10u) << "a send rack that cannot be removed keeps its group";
}

// ---- Choices ---------------------------------------------------------------------------------

TEST_F(RouteHeaderInWindow, EachChoiceChangesTheTableAndRebuildsTheRouting)
{
    struct Case {
        const char* name;
        std::vector<route_t> routes;
        int32_t tag;
        std::string before, after;  // the stages
    };
    // The low bits of a tag give the index of the new stage: 0x400 inserts filter 0 behind the
    // routed filter 1, turning "4:1 5:0 7:1" into "4:1 4:0 5:0 7:1". The bus choice 0x8000
    // rewrites 7:1 to 7:0 and adds no second output.
    const Case cases[] = {
        {"a filter goes behind the first filter",
         {routetest::routeOf(kRouteFilter, 1), routetest::routeOf(kRouteAmp, 0)},
         0x400,
         "4:1 5:0 7:1",
         "4:1 4:0 5:0 7:1"},
        {"a shaper takes the first free shaper position",
         {routetest::routeOf(kRouteAmp, 0)},
         0x800,
         "5:0 7:1",
         "5:0 8:0 7:1"},
        {"a send slot at its index",
         {routetest::routeOf(kRouteAmp, 0)},
         0x2000,
         "5:0 7:1",
         "5:0 6:0 7:1"},
        {"an effect bus changes the existing output's bus",
         {routetest::routeOf(kRouteAmp, 0), routetest::routeOf(kRouteOutput, 1)},
         0x8000,
         "5:0 7:1",
         "5:0 7:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The canonical layout supplies the free positions that the filter, shaper and send
        // choices need; these route lists contain none themselves.
        build(0, c.routes, true);
        // Each expected string ends in an output, also where the case lists none. If the layout
        // left the table without a kRouteOutput entry, this call is made for its effect on the
        // table, with 1 as the bus seen in "7:1".
        if (!findRouteEntry(kRouteOutput, table()))
            findRouteTableEnd(table(), 1);
        EXPECT_EQ(describeStages(table()), c.before);
        // Counted after build(), which rebuilds the routing itself, so that the difference belongs
        // to the choice alone.
        const int32_t rebuilds = testsupport::dispatcherCalls(engine.dispatcher()).count("rebuildRoutingTable");
        choose(c.tag);
        EXPECT_EQ(describeStages(table()), c.after);
        EXPECT_GE(testsupport::dispatcherCalls(engine.dispatcher()).count("rebuildRoutingTable"), rebuilds + 2) << "routing rebuilt";
        // Holds for the send case only; the other tables have no send. A newly chosen send starts
        // switched on at level 0.2.
        if (const route_t* send = findRouteEntry(kRouteSend, table())) {
            EXPECT_FLOAT_EQ(send->level, 0.2f);
            EXPECT_EQ(send->flag.on, 1);
        }
        frame->removeView(header, true);
        frame->removeView(list, true);
        header = nullptr;
        list = nullptr;
    }
}

// The table changes alone, on tables as a preset may hold them.
TEST(RouteHeaderFlags, ChoicesOnRawTables)
{
    enginetest::EngineTestHarness engine;
    struct Case {
        const char* name;
        std::vector<route_t> routes;
        int32_t tag;
        bool changed;
        std::string after;  // every route as kind:index
    };
    // In the first table the marker ahead of filter 1 stays and the one behind it becomes filter
    // 0, because the search starts after the first filter. With no filter in the table it starts
    // at the beginning, so a marker behind the amp is taken. A refused choice must return false
    // and leave the table as it was.
    const Case cases[] = {
        {"the first free filter position after the first filter",
         {routetest::routeOf(kRouteFilterMarker, -1), routetest::routeOf(kRouteFilter, 1), routetest::routeOf(kRouteFilterMarker, -1),
          routetest::routeOf(kRouteAmp, 0)},
         0x400, true, "15:-1 4:1 4:0 5:0"},
        {"without a filter from the start", {routetest::routeOf(kRouteAmp, 0), routetest::routeOf(kRouteFilterMarker, -1)}, 0x400,
         true, "5:0 4:0"},
        {"no free filter position", {routetest::routeOf(kRouteAmp, 0)}, 0x400, false, "5:0"},
        {"no free send position", {routetest::routeOf(kRouteAmp, 0), routetest::routeOf(kRouteOutput, 0)}, 0x2000, false,
         "5:0 7:0"},
        {"the whole send bus", {routetest::routeOf(kRouteAmp, 0), routetest::routeOf(kRoutePlaceholder, 0)}, 0x4003, true,
         "5:0 6:8"},
        {"no free gain position", {routetest::routeOf(kRouteAmp, 0)}, 0x1000, false, "5:0"},
        {"an output added at the end", {routetest::routeOf(kRouteAmp, 0), routetest::routeOf(kRoutePlaceholder, 0)}, 0x8001, true,
         "5:0 10:0 7:1"},
        {"an unknown tag", {routetest::routeOf(kRouteAmp, 0)}, 0x10, false, "5:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        route_t table[kRouteTableCapacity] = {};
        for (size_t i = 0; i < c.routes.size(); ++i)
            table[i] = c.routes[i];
        // The static function is called directly on a local table, so neither a window nor a
        // rebuild of the routing is involved.
        EXPECT_EQ(Merra::CRouteHeader::setRouteByMenuFlags(&engine.core(), 3, 0, table, c.tag), c.changed);
        std::string all;
        for (int32_t i = 0; i < countRoutes(table); ++i)
            all += (all.empty() ? "" : " ") + std::to_string(table[i].kind) + ":" + std::to_string(table[i].index);
        EXPECT_EQ(all, c.after);
        // An output does not use up the placeholder at index 1 but is appended behind it, which is
        // why the new entry is read at index 2. It starts switched on at full level.
        if (c.tag == 0x8001 && c.changed) {
            EXPECT_FLOAT_EQ(table[2].level, 1.0f);
            EXPECT_EQ(table[2].flag.on, 1);
        }
    }
    // Fills every position but the last with placeholders, so that only the end record remains.
    // Appending an output would have to overwrite that record and leave the table without an end,
    // so the choice must be refused.
    std::vector<route_t> full(kRouteTableUsed - 1, routetest::routeOf(kRoutePlaceholder, 0));
    route_t table[kRouteTableCapacity] = {};
    std::copy(full.begin(), full.end(), table);
    EXPECT_FALSE(Merra::CRouteHeader::setRouteByMenuFlags(&engine.core(), 3, 0, table, 0x8000))
        << "the end record is the table's 100th";
    EXPECT_EQ(table[kRouteTableUsed - 1].kind, kRouteEnd);
    EXPECT_EQ(findRouteEntry(kRouteOutput, table), nullptr);
}

// A gain needs a kRouteModuleMarker position to turn into, and unlike the other stages it must
// also receive an id and a target from the engine. An id of at least 100 and a non-null target
// show that this took place.
TEST_F(RouteHeaderInWindow, GainBecomesAGainStageWithAnEngineTarget)
{
    build(1, {routetest::routeOf(kRouteAmp, 0), routetest::routeOf(kRouteModuleMarker, -1), routetest::routeOf(kRouteOutput, 0)});
    choose(0x1000);
    route_t* gain = findRouteEntry(kRouteGain, table());
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->index, 0);
    EXPECT_FLOAT_EQ(gain->flag.gain, 1.0f);
    EXPECT_GE(gain->gainId, 100);
    EXPECT_NE(gain->target, nullptr);
    // The list is told by hand, so that its rows are rebuilt from the changed table before the
    // labels are read. The label counts from one: slot 1 shows as OSC2.
    list->notify(nullptr, Notify::OscRouteChanged);
    const std::vector<std::string> rows = labels();
    std::string shown;
    for (const std::string& row : rows)
        shown += row + "|";
    EXPECT_NE(std::find(rows.begin(), rows.end(), "OSC2 GAIN-A"), rows.end()) << shown;
}

// ---- The list's messages ---------------------------------------------------------------------

TEST_F(RouteHeaderInWindow, TheListFollowsPresetsAndRouteChanges)
{
    build(0, {routetest::routeOf(kRouteAmp, 0)});
    const std::vector<std::string> before = labels();
    // While a preset is being set the list reports no rows at all; the end message brings them
    // back from the table, which has not changed here.
    list->notify(nullptr, Notify::BeginSetPreset);
    EXPECT_EQ(list->getModel()->dbGetNumRows(list), 0);
    list->notify(nullptr, Notify::EndSetPreset);
    EXPECT_EQ(labels(), before);
    for (const char* message : {Notify::PresetChanged, Notify::OscRouteChanged, Notify::FXBusSendChanged}) {
        SCOPED_TRACE(message);
        // Overwrites the end record behind the amp; the zeroed record after it becomes the new
        // end. Writing directly to the table leaves the message as the cause of the new rows.
        table()[1] = routetest::routeOf(kRouteShaper, 0);
        list->notify(nullptr, message);
        EXPECT_EQ(labels().front(), "AMP1");
        EXPECT_EQ(labels()[1], "SHAPER1");
        // An empty route is an end record again, so the table is back to the amp alone for the
        // next message.
        table()[1] = route_t{};
        list->notify(nullptr, message);
        EXPECT_EQ(labels(), before);
    }
    // updateRows() moves the existing list to another slot. Amp index 2 in slot 3 reads "AMP3",
    // which cannot be confused with slot 0's "AMP1".
    fill(3, {routetest::routeOf(kRouteAmp, 2)});
    list->updateRows(3);
    EXPECT_EQ(list->getModel()->getSlot(), 3);
    EXPECT_EQ(labels().front(), "AMP3");
}

// ---- The FM source ---------------------------------------------------------------------------

TEST_F(RouteHeaderInWindow, AnFmSourceShowsTheNoticeAndRefusesInput)
{
    build(1, {routetest::routeOf(kRouteAmp, 0), routetest::routeOf(kRouteModuleMarker, -1)});
    COscillator& source = engine.oscillator(1);
    // A modTarget of 0 or -1 switches oscillator 1 between being an FM source and not. Header and
    // list each keep their own flag and update it on the message, so both are notified.
    source.modTarget = 0;
    list->notify(nullptr, Notify::OSCExternalFMChanged);
    header->notify(nullptr, Notify::OSCExternalFMChanged);
    ASSERT_TRUE(list->isFmSource());
    ASSERT_TRUE(header->isFmSource());

    click(plus());
    EXPECT_EQ(header->getAddMenu()->getOpenContainer(), nullptr) << "no menu opens";
    CPoint inList(80, 60);
    // The press counts as handled even though the list refuses it, and the return value says that
    // no move or release events are wanted.
    EXPECT_EQ(list->onMouseDown(inList, Merra::kLButton), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);

    // The list: three lines of ink centred in the view, no rows.
    const CRect size = list->getViewSize();
    // Sized by the right and bottom edges, not by width and height: the list draws at its place in
    // the frame, starting at y 24, so the canvas must reach from 0 to its far corner.
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(size.right), int(size.bottom));
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    list->drawRect(canvas->context(), size);
    canvas->finish();
    std::vector<int> inkRows;
    int left = 10000, right = -1;
    for (int y = int(size.top); y < int(size.bottom); ++y) {
        bool ink = false;
        // The scan goes on after the first lit pixel, because the row's rightmost ink is needed
        // for the centring check too.
        for (int x = int(size.left); x < int(size.right); ++x)
            if (canvas->at(x, y).red > 80) {
                ink = true;
                left = std::min(left, x), right = std::max(right, x);
            }
        if (ink)
            inkRows.push_back(y);
    }
    ASSERT_FALSE(inkRows.empty());
    // Counts unbroken groups of inked rows: one to begin with and one more at each gap. Rows 300,
    // 301, 302, 315, 316 would give 2.
    int runs = 1;
    for (size_t i = 1; i < inkRows.size(); ++i)
        runs += inkRows[i] != inkRows[i - 1] + 1 ? 1 : 0;
    EXPECT_EQ(runs, 3) << "three lines";
    // The list spans y 24 to 600 and x 0 to 160, so the text must be centred near (80, 312).
    EXPECT_NEAR((inkRows.front() + inkRows.back()) / 2.0, (size.top + size.bottom) / 2.0, 3.0);
    EXPECT_NEAR((left + right) / 2.0, (size.left + size.right) / 2.0, 3.0);

    // The header draws no plus.
    auto head = displaytest::makeCanvas(displaytest::Backend::kSoftware, 160, int(kHeaderHeight));
    head->paint(Merra::CColor(0, 0, 0, 255));
    header->draw(head->context());
    head->finish();
    const CRect& add = header->getAddRect();
    int inkInAdd = 0;
    // The limit of 20 is low enough that a button background with a red of 60 would count as well,
    // so this rules out more than the glyph.
    for (int y = 0; y < int(kHeaderHeight); ++y)
        for (int x = int(add.left); x < int(add.right); ++x)
            inkInAdd += head->at(x, y).red > 20 ? 1 : 0;
    EXPECT_EQ(inkInAdd, 0);

    source.modTarget = -1;
    list->notify(nullptr, Notify::OSCExternalFMChanged);
    header->notify(nullptr, Notify::OSCExternalFMChanged);
    EXPECT_FALSE(list->isFmSource());
    EXPECT_FALSE(header->isFmSource());
    const std::vector<std::string> menu = openMenu();
    EXPECT_FALSE(menu.empty()) << "the plus opens its menu again";
}

// ---- Pixels ----------------------------------------------------------------------------------

// The centre of the ink (pixels differing from the colour) inside the rectangle; x -1 for none.
CPoint inkCentre(const displaytest::Canvas& canvas, const CRect& r, Merra::CColor background)
{
    // Takes the middle of the ink's bounding box, not an average over its pixels: ink in columns
    // 10 to 13 gives 11.5 however it is spread. A pixel counts when its three channel differences
    // add up to more than 90. The rectangle must lie within the canvas at coordinates from 0 up,
    // since a negative right edge stands for no ink.
    int left = 10000, right = -1, top = 10000, bottom = -1;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const Merra::CColor c = canvas.at(x, y);
            if (std::abs(c.red - background.red) + std::abs(c.green - background.green) +
                    std::abs(c.blue - background.blue) > 90) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    if (right < 0)
        return CPoint(-1, -1);
    return CPoint((left + right) / 2.0, (top + bottom) / 2.0);
}

TEST_F(RouteHeaderInWindow, TitleAndPlusAreCentredInTheirRectangles)
{
    // Installed before build(), so that the header is created under a skin without header keys and
    // falls back to its built-in look.
    skinmodeltest::InstalledModel skin("other=1\n");
    build(0, {routetest::routeOf(kRouteAmp, 0)});
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 160, int(kHeaderHeight));
    const Merra::CColor black(0, 0, 0, 255);
    canvas->paint(black);
    header->draw(canvas->context());
    canvas->finish();
    // The header sits at the frame's origin, so its rectangles can be used as canvas coordinates
    // unchanged.
    const CRect& title = header->getTitleRect();
    const CPoint t = inkCentre(*canvas, title, black);
    ASSERT_GE(t.x, 0) << "ROUTE is drawn";
    EXPECT_NEAR(t.x, (title.left + title.right) / 2, 2.0);
    EXPECT_NEAR(t.y, (title.top + title.bottom) / 2, 3.0);

    const CRect& add = header->getAddRect();
    EXPECT_EQ(add.left, title.right + 2);
    // The test skin has no header keys: the built-in button colour (60, 64, 72) shows around the glyph.
    int backgroundPixels = 0;
    for (int y = int(add.top); y < int(add.bottom); ++y)
        for (int x = int(add.left); x < int(add.right); ++x) {
            const Merra::CColor c = canvas->at(x, y);
            // Allows a summed difference below 12, so slightly rounded colours still count as
            // background.
            backgroundPixels += std::abs(c.red - 60) + std::abs(c.green - 64) + std::abs(c.blue - 72) < 12 ? 1 : 0;
        }
    EXPECT_GT(backgroundPixels, 10) << "the button's background";
    // The glyph is measured against the button's colour. Against black the button itself would be
    // ink, with a difference of 60 + 64 + 72 = 196, and the centre would come out right even with
    // no plus drawn.
    const Merra::CColor background(60, 64, 72, 255);
    const CPoint p = inkCentre(*canvas, add, background);
    ASSERT_GE(p.x, 0) << "the plus is drawn";
    EXPECT_NEAR(p.x, (add.left + add.right) / 2, 2.0);
    EXPECT_NEAR(p.y, (add.top + add.bottom) / 2, 2.0);
}

TEST_F(RouteHeaderInWindow, TheContainerPlacesHeaderAndListByTheSkin)
{
    // Only the table is filled. The container creates its own header and list, so the fixture's
    // pointers stay null and TearDown has nothing to remove.
    fill(0, {routetest::routeOf(kRouteAmp, 0)});
    const Merra::CColor grey(40, 40, 40, 255);
    {
        // A skin without the routing keys: no background, invisible children.
        skinmodeltest::InstalledModel skin("other=1\n");
        // This container is never added to the frame, so the test gives up its reference with
        // forget() at the end of the block, while the skin is still installed.
        Merra::CViewContainer* container = Merra::CreateOscRoutingView(CRect(0, 0, 160, 300), frame.get(), &core(), 0);
        ASSERT_EQ(container->getNbViews(), 2);
        EXPECT_NE(dynamic_cast<Merra::CRouteHeader*>(container->getView(0)), nullptr) << "the header first";
        EXPECT_NE(dynamic_cast<Merra::CGenericModuleRouteView*>(container->getView(1)), nullptr) << "then the list";
        EXPECT_EQ(container->getBackground(), nullptr);
        EXPECT_TRUE(container->getTransparency());
        EXPECT_TRUE(container->getView(0)->getViewSize().isEmpty());
        EXPECT_TRUE(container->getView(1)->getViewSize().isEmpty());
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 160, 300);
        canvas->paint(grey);
        container->draw(canvas->context());
        canvas->finish();
        EXPECT_EQ(inkCentre(*canvas, CRect(0, 0, 160, 300), grey).x, -1) << "nothing drawn";
        container->forget();
    }
    {
        skinmodeltest::InstalledModel skin("other=1\n");
        // Each position key holds an origin and a size, not two corners: (2,24),(148,200) becomes
        // left 2, top 24, right 2 + 148 = 150 and bottom 24 + 200 = 224.
        skin.load({{"editor/skin.txt", "osc.routing.header.pos=(2,2),(148,20)\nosc.routing.pos=(2,24),(148,200)\n"
                                       "osc.routing.container.bitmap_path=\"editor/bg.png\"\n"},
                   {"editor/bg.png", skinmodeltest::flatPng(Merra::CColor(200, 40, 40, 255), 160, 300)}});
        Merra::CViewContainer* container = Merra::CreateOscRoutingView(CRect(0, 0, 160, 300), frame.get(), &core(), 0);
        const auto corners = [](const CRect& r) { return std::vector<double>{r.left, r.top, r.right, r.bottom}; };
        EXPECT_EQ(corners(container->getView(0)->getViewSize()), (std::vector<double>{2, 2, 150, 22}));
        EXPECT_EQ(corners(container->getView(1)->getViewSize()), (std::vector<double>{2, 24, 150, 224}));
        EXPECT_NE(container->getBackground(), nullptr);
        container->forget();
    }
}

}  // namespace routeheadertest
