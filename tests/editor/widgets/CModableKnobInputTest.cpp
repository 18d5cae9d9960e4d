// The modulation-aware knob through the fake window system: a source dragged from its dropper
// onto the dial becomes the selected route, the handle's drag writes the selected slot's
// strength, another knob on the target follows, and the route menu lists, selects, deletes and
// locates routes; a menu left open while the matrix changes edits nothing.
#include "source/editor/widgets/CModableKnob.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CORE/TickCount.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "ModWidgetFixtures.h"
#include "source/editor/CDependentModuleCaller.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/widgets/CModulateValueGauge.h"
#include "source/editor/widgets/CModulationController.h"
#include "source/editor/widgets/CModulationSourceDropper.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "support/FakeGuiTick.h"
#include "support/FakeWindowInput.h"

namespace cmodableknobinputtest {

namespace {

using Merra::CRect;
using Merra::CSkinFile;
using Input = testsupport::FakeWindowInput;

// Both points are frame coordinates for the knob that SetUp builds from the item at (150, 40).
// (170, 60) is the middle of that 40 by 40 item, while (144, 34) lies above and to the left of it.
// If the knob moves, both points have to move with it.
constexpr int kHandleX = 144, kHandleY = 34;  // inside the handle's triangle, off the dial
constexpr int kDialX = 170, kDialY = 60;

CSkinFile::dialinfo_item_t knobAt(double left, double top)
{
    CSkinFile::dialinfo_item_t item;
    item.pos = CRect(left, top, left + 40, top + 40);
    item.use_macro_dial = 1;
    item.controller_offset = Merra::CPoint(-5, -5);
    return item;
}

// Writes down the module a "show its page" request names.
class ModulePageCatcher : public Merra::CView {
public:
    ModulePageCatcher() : CView(CRect(0, 0, 1, 1)) {}
    // The type and index are copied out during the call, so a test can read them after the sending
    // object is gone. The message is then passed on to CView, so catching it changes nothing for
    // the base class.
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        if (message == Notify::ShowDependendModule)
            if (auto* caller = dynamic_cast<Merra::CDependentModuleCaller*>(sender))
                shown.emplace_back(caller->moduleType, caller->moduleIndex);
        return CView::notify(sender, message);
    }
    std::vector<std::pair<int32_t, int32_t>> shown;
};

// Each test starts with a frame that holds a velocity dropper, one knob on macro parameter 1 and
// the page catcher. The routes come from the tests themselves, through route() or a drop.
class ModableKnobInput : public modwidgettest::ModWidgetTest {
protected:
    // The order matters here: the base fixture provides the core that the sources and widgets
    // need, and the tick source is installed before any widget exists that could read the time.
    void SetUp() override
    {
        ModWidgetTest::SetUp();
        guitest::fakeTick = 5000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        frame = makeFrame(&hostWindow);
        velocity = source("MMX_MIDI_VELO");
        wheel = source("MMX_MIDI_CC1");
        keytrack = source("MMX_MIDI_KEY");
        ASSERT_TRUE(velocity && wheel && keytrack);
        // The views are created with plain new and handed to the frame by addView. The fixture
        // keeps bare pointers and never deletes them, so they are good only while the frame lives.
        dropper = new Merra::CModulationSourceDropper("main.mod.velocity", frame.get(), core, velocity, true);
        frame->addView(dropper);
        knob = new Merra::CModableKnob(knobAt(150, 40), frame.get(), core, macroParameter(1), nullptr, nullptr);
        frame->addView(knob);
        catcher = new ModulePageCatcher;
        frame->addView(catcher);
        ASSERT_TRUE(input.attach(*frame));
    }
    // The knobs are unbound from their parameter while they still exist, then the frame goes. The
    // input is pumped after that, which works because it is still alive, and the fake clock is
    // removed once no widget is left to ask for it.
    void TearDown() override
    {
        // second is null except in the test that builds a second knob, hence the check.
        for (Merra::CModableKnob* k : {knob, second})
            if (k)
                k->setParameter(nullptr);
        frame.reset();
        input.pump();
        Merra::installTickCountSource(nullptr);
        ModWidgetTest::TearDown();
    }
    Merra::CModulationController* handle() const { return knob->getController(); }
    Merra::CModulateValueGauge* gauge() const { return knob->getGauge(); }
    // This searches the slots in order and returns the first one that joins the source to macro
    // target 1, or -1 when there is none. The result is a slot number in the whole matrix, not a
    // position in the handle's route list.
    int32_t slotOf(const mod_source_t* s) const
    {
        for (int32_t i = 0; i < matrix()->getNumSlots(); ++i)
            if (matrix()->getSlot(i)->source == s && matrix()->getSlot(i)->target == macroTarget(1))
                return i;
        return -1;
    }
    // The route must exist, because the slot number from slotOf is used without a check.
    float strengthOf(const mod_source_t* s) const { return matrix()->getSlot(slotOf(s))->strength; }
    // The gauge's field for the slot's mode.
    float gaugeStrength(Merra::CModableKnob* k, const mod_source_t* s) const
    {
        // Mode 1 is shown in field 1 and any other mode in field 0. The mode comes from the slot
        // of the given source, but the value comes from the gauge of k, which shows that knob's
        // selected route. A match with the source's strength therefore also tells that this route
        // is the selected one.
        return k->getGauge()->strength[matrix()->getSlotMode(slotOf(s)) == 1 ? 1 : 0];
    }
    // The new slot is taken to be the last one, so its strength is set at getNumSlots() - 1
    // straight after the add. The table is rebuilt before the notification, so that knobs reading
    // their routes in response find the new one.
    void route(mod_source_t* from, float strength)
    {
        matrix()->addRoute(from, macroTarget(1), 0);
        matrix()->setSlotStrength(matrix()->getNumSlots() - 1, strength);
        matrix()->rebuildRouteTable();
        frame->notify(nullptr, Notify::ModMatrixModified);
    }
    // A positive count moves the pointer up, which is a smaller y, and a negative one moves it
    // down. The whole distance is covered in a single motion event, and the release comes at the
    // point where the motion ended.
    void dragHandle(int pixelsUp, uint32_t modifiers = 0)
    {
        input.send(gui::RawInput::kButtonPress, kHandleX, kHandleY, 1, modifiers);
        // The motion and the release carry the left button as held, and the modifier goes with all
        // three events so that it applies from the press onward.
        input.send(gui::RawInput::kMotion, kHandleX, kHandleY - pixelsUp, 0, Input::kLeftHeld | modifiers);
        input.send(gui::RawInput::kButtonRelease, kHandleX, kHandleY - pixelsUp, 1, Input::kLeftHeld | modifiers);
    }
    // The route menu's entries, open after a right click on the handle.
    std::vector<Merra::MenuView::ItemRecord*> openMenu()
    {
        input.send(gui::RawInput::kButtonPress, kHandleX, kHandleY, 3, 0);
        input.send(gui::RawInput::kButtonRelease, kHandleX, kHandleY, 3, Input::kRightHeld);
        // If no menu opened, the result is an empty list, so the size check in the calling test
        // fails before an entry is touched.
        Merra::CMenuContainer* container = handle()->getMenu()->getOpenContainer();
        if (!container || container->getNbViews() < 1)
            return {};
        auto* list = static_cast<Merra::MenuView*>(container->getView(0));
        guitest::fakeTick += 1000;  // past the opening click's release guard
        // The records belong to the open menu. Tests take the rectangles they need before a click
        // closes it, and call openMenu again for the next round.
        return list->getColumns()[0].items;
    }
    void click(double x, double y)
    {
        // Menu rectangles are in doubles while input events take whole pixels, so the position is
        // cut down to an integer.
        input.send(gui::RawInput::kButtonPress, int(x), int(y), 1, 0);
        input.send(gui::RawInput::kButtonRelease, int(x), int(y), 1, Input::kLeftHeld);
    }
    static double middle(double a, double b) { return (a + b) / 2.0; }

    Input input;  // outlives the frame
    int hostWindow = 0;
    std::unique_ptr<CFrameHack> frame;
    mod_source_t* velocity = nullptr;
    mod_source_t* wheel = nullptr;
    mod_source_t* keytrack = nullptr;
    Merra::CModulationSourceDropper* dropper = nullptr;
    Merra::CModableKnob* knob = nullptr;
    Merra::CModableKnob* second = nullptr;
    ModulePageCatcher* catcher = nullptr;
};

// The wheel route comes first, so the handle already has a selection that the drop must replace.
// With wheel at 0.3 and the new route at 0, the gauge value tells which of the two is shown.
TEST_F(ModableKnobInput, ADroppedSourceBecomesTheSelectedRouteShownAtOnce)
{
    EXPECT_FALSE(handle()->isVisible()) << "no route yet";
    route(wheel, 0.3f);
    ASSERT_TRUE(handle()->isVisible());
    EXPECT_NEAR(gaugeStrength(knob, wheel), 0.3f, 1e-6);
    EXPECT_EQ(handle()->getSelectedIndex(), 0);

    input.send(gui::RawInput::kButtonPress, 50, 160, 1, 0);
    // The 40 pixel move turns the press on the dropper into a drag, which is asserted before the
    // pointer goes on to the dial.
    input.send(gui::RawInput::kMotion, 50, 120, 0, Input::kLeftHeld);
    ASSERT_TRUE(dropper->isDragging());
    input.send(gui::RawInput::kMotion, kDialX, kDialY, 0, Input::kLeftHeld);
    EXPECT_TRUE(knob->hasHighlightedZone());
    input.send(gui::RawInput::kButtonRelease, kDialX, kDialY, 1, Input::kLeftHeld);
    EXPECT_TRUE(routes(velocity, macroTarget(1)));
    ASSERT_EQ(handle()->getSlotList().size(), 2u);
    EXPECT_EQ(handle()->getSelectedIndex(), 1) << "the new route is the one the handle edits";
    EXPECT_NEAR(gaugeStrength(knob, velocity), 0.0f, 1e-6) << "its strength, not the first route's 0.3";
    EXPECT_TRUE(handle()->isVisible());

    // 100 pixels up from strength 0: the whole upper half of the range.
    dragHandle(100);
    // The strength range from -1 to 1 spans 200 pixels. Strength 0 is 0.5 of the range, 100 pixels
    // add 0.5, and the end at 1.0 is strength 1.
    EXPECT_NEAR(strengthOf(velocity), 1.0f, 1e-5);
    EXPECT_NEAR(strengthOf(wheel), 0.3f, 1e-6) << "the other route is left alone";
    EXPECT_FALSE(gauge()->active) << "at rest after the release";
    // The strength goes back to 0 first, since a drag up from 1 would have no room left. It is
    // written straight to the matrix without a notification, so the drag has to start from the
    // stored strength. With shift, 100 pixels add 0.05 of the range: 0.5 becomes 0.55, which is
    // strength 0.1.
    matrix()->setSlotStrength(slotOf(velocity), 0.0f);
    dragHandle(100, Input::kShiftHeld);
    EXPECT_NEAR(strengthOf(velocity), 0.1f, 1e-5) << "shift: ten times finer";
}

// The drop is handed to the knob directly, without the window input. keytrack has no route to this
// target and velocity has the second one, which covers both outcomes on a disabled knob.
TEST_F(ModableKnobInput, ADropOnADisabledKnobMakesNoRouteButSelectsTheSourcesRoute)
{
    route(wheel, 0.3f);
    route(velocity, 0.6f);
    knob->setEnabled(false);
    const int32_t slots = matrix()->getNumSlots();
    Merra::CModDragContainer* drag = Merra::CModDragContainer::create(keytrack, Merra::CPoint(0, 0));
    // The drop is reported as taken even though no route is made for it.
    EXPECT_TRUE(knob->onDrop(drag, Merra::CPoint(kDialX, kDialY)));
    // create() gives the test a reference of its own, which it drops once the knob has returned.
    drag->forget();
    EXPECT_EQ(matrix()->getNumSlots(), slots);
    EXPECT_EQ(handle()->getSelectedIndex(), 0) << "a source without a route here changes nothing";
    drag = Merra::CModDragContainer::create(velocity, Merra::CPoint(0, 0));
    EXPECT_TRUE(knob->onDrop(drag, Merra::CPoint(kDialX, kDialY)));
    drag->forget();
    EXPECT_EQ(matrix()->getNumSlots(), slots);
    EXPECT_EQ(handle()->getSelectedIndex(), 1);
    EXPECT_NEAR(gaugeStrength(knob, velocity), 0.6f, 1e-6);
    knob->setEnabled(true);
}

TEST_F(ModableKnobInput, TheHandleEditsTheFirstRouteUntilTheMenuChoosesAnotherAndOtherKnobsFollow)
{
    second = new Merra::CModableKnob(knobAt(250, 40), frame.get(), core, macroParameter(1), nullptr, nullptr);
    frame->addView(second);
    route(wheel, 0.3f);
    // This route takes position 1 in the route list, so velocity is at position 2 there but is
    // entry 1 in the menu. The gap shows whether a menu choice uses the tag or the row.
    matrix()->addRoute(nullptr, macroTarget(1), 0);  // a route without a source
    matrix()->rebuildRouteTable();
    route(velocity, 0.6f);
    ASSERT_EQ(handle()->getSlotList().size(), 3u);
    EXPECT_NEAR(gaugeStrength(second, wheel), 0.3f, 1e-6);

    // From 0.3 (0.65 of the range) 20 pixels up: 0.75, strength 0.5.
    second->setDirty(false);
    dragHandle(20);
    EXPECT_NEAR(strengthOf(wheel), 0.5f, 1e-5);
    EXPECT_NEAR(strengthOf(velocity), 0.6f, 1e-6);
    EXPECT_NEAR(gaugeStrength(second, wheel), 0.5f, 1e-5) << "the other knob read the strength again";
    EXPECT_TRUE(second->isDirty()) << "and redraws";

    // The menu is opened after the first drag, so wheel at position 0 is still the selected route
    // and carries the tick.
    const std::vector<Merra::MenuView::ItemRecord*> entries = openMenu();
    ASSERT_EQ(entries.size(), 2u) << "the route without a source has no entry";
    EXPECT_STREQ(entries[0]->item->getTitle(), wheel->displayName);
    EXPECT_STREQ(entries[1]->item->getTitle(), velocity->displayName);
    EXPECT_TRUE(entries[0]->item->isChecked()) << "the selected route is ticked";
    EXPECT_FALSE(entries[1]->item->isChecked());
    EXPECT_EQ(entries[1]->item->getTag(), 2) << "tags are positions in the route list";
    const CRect entry = entries[1]->rect;
    // The click is near the left end of the entry, well away from the delete box at its right end.
    click(entry.left + 10, middle(entry.top, entry.bottom));
    EXPECT_EQ(handle()->getMenu()->getOpenContainer(), nullptr);
    EXPECT_EQ(handle()->getSelectedIndex(), 2);
    EXPECT_NEAR(gaugeStrength(knob, velocity), 0.6f, 1e-6);
    EXPECT_TRUE(gauge()->isFlashing());

    dragHandle(-20);  // down: 0.8 of the range to 0.7, strength 0.4
    EXPECT_NEAR(strengthOf(velocity), 0.4f, 1e-5);
    EXPECT_NEAR(strengthOf(wheel), 0.5f, 1e-5);
}

TEST_F(ModableKnobInput, TheDeleteBoxRemovesItsRouteAndTheSelectionFallsBackToTheLast)
{
    route(wheel, 0.1f);
    route(velocity, 0.2f);
    route(keytrack, 0.7f);
    // Selecting the route that is about to be deleted leaves index 2 past the end of a list of
    // two, so the selection has to come back to 1.
    handle()->setSelectedIndex(2);
    const int32_t slots = matrix()->getNumSlots();
    // The count is taken after the three routes are set up, so the difference covers the deletion
    // alone.
    const int before = notifiedCount(Notify::ModMatrixModified);
    std::vector<Merra::MenuView::ItemRecord*> entries = openMenu();
    ASSERT_EQ(entries.size(), 3u);
    const CRect last = entries[2]->rect;
    // The box's right edge counts.
    click(last.right - 2, middle(last.top, last.bottom));
    EXPECT_EQ(handle()->getMenu()->getOpenContainer(), nullptr);
    EXPECT_EQ(matrix()->getNumSlots(), slots - 1);
    EXPECT_FALSE(routes(keytrack, macroTarget(1)));
    EXPECT_TRUE(routes(wheel, macroTarget(1)) && routes(velocity, macroTarget(1)));
    EXPECT_EQ(notifiedCount(Notify::ModMatrixModified) - before, 1);
    EXPECT_FALSE(matrix()->isEditorEdit()) << "set for the removal, which clears it";
    EXPECT_EQ(handle()->getSelectedIndex(), 1) << "the last remaining route";
    EXPECT_NEAR(gaugeStrength(knob, velocity), 0.2f, 1e-6);
    EXPECT_FALSE(gauge()->isFlashing()) << "the delete chose nothing";

    // A press just left of the box is a click on the entry.
    entries = openMenu();
    // The menu is opened again because the earlier records went with the closed one. This time 14
    // pixels from the right edge miss the box, so the slot count stays and entry 0 is selected.
    ASSERT_EQ(entries.size(), 2u);
    const CRect first = entries[0]->rect;
    click(first.right - 14, middle(first.top, first.bottom));
    EXPECT_EQ(matrix()->getNumSlots(), slots - 1);
    EXPECT_EQ(handle()->getSelectedIndex(), 0);
}

TEST_F(ModableKnobInput, AClickOnAnEntryLocatesItsSourceThroughItsCallbackOrItsModulesPage)
{
    // A source of a module, without a locate callback.
    mod_source_t* modular = nullptr;
    // The first source that fits is used, so the test does not depend on a certain module. It must
    // have an owner, for the page request, no callback, which would replace that request, and an
    // active entry.
    for (int32_t i = 0; i < matrix()->getNumSources() && !modular; ++i) {
        mod_source_t* s = matrix()->getSourceEntry(i)->record;
        if (s && s->owner && !s->locateCallback && !matrix()->getSourceEntry(i)->inactive)
            modular = s;
    }
    ASSERT_NE(modular, nullptr);
    // The callback below is a lambda without captures, so it can reach these two only because they
    // are static. The counter is set to 0 by hand since statics keep their value if the test runs
    // again in the same process.
    static int located = 0;
    static mod_source_t* locatedSource = nullptr;
    located = 0;
    // The source record is not owned by this test, so its callback and argument are kept here and
    // put back at the end.
    const ModLocateCallback savedCallback = wheel->locateCallback;
    void* const savedArgument = wheel->locateArgument;
    wheel->locateCallback = [](mod_source_t* s, void*) {
        ++located;
        locatedSource = s;
    };
    route(wheel, 0.1f);
    route(modular, 0.2f);
    std::vector<Merra::MenuView::ItemRecord*> entries = openMenu();
    ASSERT_EQ(entries.size(), 2u);
    click(entries[0]->rect.left + 8, middle(entries[0]->rect.top, entries[0]->rect.bottom));
    EXPECT_EQ(located, 1);
    EXPECT_EQ(locatedSource, wheel);
    EXPECT_TRUE(catcher->shown.empty()) << "a source's own callback replaces the page request";
    entries = openMenu();
    ASSERT_EQ(entries.size(), 2u);
    click(entries[1]->rect.left + 8, middle(entries[1]->rect.top, entries[1]->rect.bottom));
    ASSERT_EQ(catcher->shown.size(), 1u);
    EXPECT_EQ(catcher->shown[0].first, modular->owner->getModuleType());
    EXPECT_EQ(catcher->shown[0].second, modular->owner->getIndex());
    EXPECT_EQ(handle()->getSelectedIndex(), 1) << "the menu went on and chose the entry";
    // The count is still 1, so the second click did not go through the callback of wheel.
    EXPECT_EQ(located, 1);
    wheel->locateCallback = savedCallback;
    wheel->locateArgument = savedArgument;
}

TEST_F(ModableKnobInput, AMenuLeftOpenWhileTheRoutesChangeEditsNothing)
{
    for (const bool told : {true, false}) {
        SCOPED_TRACE(told ? "the knob was told" : "the matrix changed behind the knob");
        // Both passes must start from the same three routes, so whatever the previous pass left is
        // cleared first.
        matrix()->clearAllSlots();
        matrix()->rebuildRouteTable();
        route(wheel, 0.1f);
        route(velocity, 0.2f);
        route(keytrack, 0.3f);
        handle()->setSelectedIndex(0);
        // This takes a route away without going through the menu, and tells the knob only in the
        // first pass. In the second pass the knob has to notice the change by itself when the
        // click arrives.
        const auto removeBehind = [&](const mod_source_t* s) {
            matrix()->removeSlot(slotOf(s), true);
            matrix()->rebuildRouteTable();
            if (told)
                frame->notify(nullptr, Notify::ModMatrixModified);
        };
        std::vector<Merra::MenuView::ItemRecord*> entries = openMenu();
        ASSERT_EQ(entries.size(), 3u);
        const CRect second = entries[1]->rect;  // velocity's
        // With wheel gone, velocity moves from position 1 to 0 and keytrack from 2 to 1. The open
        // menu still has velocity's entry under tag 1, which is now the place of keytrack, so a
        // delete by position would hit the wrong route.
        removeBehind(wheel);
        // Without the list check this would remove whatever slot now sits at the entry's place.
        click(second.right - 6, middle(second.top, second.bottom));
        EXPECT_TRUE(routes(velocity, macroTarget(1)));
        EXPECT_TRUE(routes(keytrack, macroTarget(1)));
        EXPECT_EQ(handle()->getMenu()->getOpenContainer(), nullptr);

        // Two entries are expected in both passes, so opening the menu reads the current routes
        // even if the knob was not told of the change.
        entries = openMenu();
        ASSERT_EQ(entries.size(), 2u);
        const CRect keytrackEntry = entries[1]->rect;
        removeBehind(velocity);
        // The selection is read after the removal, which may move it by itself, so that the
        // comparison below covers only the click. The entry's tag is 1, but keytrack is now the
        // sole route, at position 0.
        const int32_t selected = handle()->getSelectedIndex();
        const int32_t slots = matrix()->getNumSlots();
        click(keytrackEntry.left + 8, middle(keytrackEntry.top, keytrackEntry.bottom));
        EXPECT_EQ(handle()->getSelectedIndex(), selected) << "a choice from a changed list selects nothing";
        EXPECT_FALSE(gauge()->isFlashing());
        EXPECT_EQ(matrix()->getNumSlots(), slots);
        EXPECT_TRUE(routes(keytrack, macroTarget(1)));
    }
}

}  // namespace

}  // namespace cmodableknobinputtest
