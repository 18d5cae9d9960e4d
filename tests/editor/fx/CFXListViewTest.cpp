// The effect slot list in the opened editor: the effect-type menu, presses on a row's zones,
// the gain knob's host gesture, reordering by drop zone, the gain hint, what it draws, and the
// spring-loaded editor of a drag resting over a row.
#include "source/editor/fx/CFXListView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "FXPageFixtures.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CFrameHack.h"
#include "source/engine/parameters/CSlotGainParam.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/EffectTable.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/routing/RouteTable.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CUndoManager.h"
#include "support/FXEditorOf.h"
#include "support/MessageRecorderView.h"
#include "support/PngFile.h"
#include "support/TimerStepper.h"

namespace {

using fxpagetest::FXPageTest;
using fxpagetest::positionOfTag;
using Merra::CPoint;
using Merra::CRect;

using FXSlotList = FXPageTest;

// The entries of the list's effect menu as "title|tag|flags", flags "t" title, "d" disabled,
// "s" separator.
std::vector<std::string> menuEntries(Merra::CCustomOptionMenu* menu)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        Merra::CMenuItem* item = menu->getEntry(i);
        std::string flags;
        if (item->isTitle())
            flags += "t";
        if (!item->isEnabled())
            flags += "d";
        // A separator is reduced to one bare word, so its title, tag and flags take no part in the
        // comparison; the expected list holds the same word at that place.
        if (item->isSeparator()) {
            out.push_back("separator");
            continue;
        }
        // The two bars are written even when no flag is set, so an enabled effect with id 32 ends
        // in "|32|" and a refused one in "|32|d".
        out.push_back(std::string(item->getTitle()) + "|" + std::to_string(item->getTag()) + "|" + flags);
    }
    return out;
}

// What the menu must read, from the effect table: groups in order, rows of each in table order.
std::vector<std::string> expectedEntries(bool sendRack, bool slotUsed)
{
    // The position in this array is the group number compared with the table's group field below,
    // so swapping two titles here would put the expected rows under the wrong heading.
    static const char* const kTitles[] = {"REVERB/DELAY", "MODULATION", "DISTORTION", "DYNAMIC", "STEREO"};
    int32_t count = 0;
    const EffectTableRow* table = getEffectTable(&count);
    std::vector<std::string> out;
    for (int32_t g = 0; g < 5; ++g) {
        out.push_back(std::string(kTitles[g]) + "|0|t");
        // Counting starts at 1, so table row 0 gets no entry in any group; the choice that empties
        // a slot is added by hand after the separator, with tag -1.
        for (int32_t r = 1; r < count; ++r)
            if (table[r].group == g) {
                // Both conditions are needed. An effect without send support keeps its plain name
                // and stays enabled on an insert bus, and gets the suffix and the "d" flag in the
                // send rack.
                const bool refused = sendRack && !table[r].sendCapable;
                out.push_back(std::string(table[r].menuName) + (refused ? " (no Send FX!)" : "") + "|" +
                              std::to_string(table[r].id) + "|" + (refused ? "d" : ""));
            }
    }
    out.push_back("separator");
    // There is nothing to take out of an empty slot, so its entry reads "---|-1|d", while a used
    // slot gives "---|-1|" and can be emptied.
    out.push_back(std::string("---|-1|") + (slotUsed ? "" : "d"));
    return out;
}

TEST_F(FXSlotList, TheEffectMenuListsTheGroupsInTableOrderAndRefusesTheNoSendEffectsInTheSendRack)
{
    activateBuses(1);
    // Fills row 4 of bus 1 for the "used slot" case; row 2 of the same bus stays empty, so the
    // first two cases differ in the state of "---" alone.
    fx().assignEffect(1, 4, 0);
    const struct {
        const char* name;
        int32_t bus;
        int32_t row;
        bool used;
    } cases[] = {{"empty slot", 1, 2, false}, {"used slot", 1, 4, true}, {"send rack", 7, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showBus(c.bus);
        // Button 3 is the right button. The press is what records the clicked row, which a later
        // choice in the menu is applied to.
        press(nameOf(c.bus, c.row), 3);
        release(nameOf(c.bus, c.row), 3);
        Merra::CCustomOptionMenu* menu = list(c.bus)->getEffectMenu();
        ASSERT_NE(menu->getOpenContainer(), nullptr) << "a right press opens the menu";
        EXPECT_EQ(list(c.bus)->getClickedRow(), c.row);
        const std::vector<std::string> entries = menuEntries(menu);
        EXPECT_EQ(entries, expectedEntries(c.bus == 7, c.used));
        // Five titles, 35 effects, the separator and "---" make 42. The number is written out
        // because the menu and the expected list both follow the effect table: a row lost from the
        // table would shorten both and still compare equal.
        EXPECT_EQ(entries.size(), 5u + 35u + 2u);
        // The first two cases use the list of the same bus, so a popup left open by one could
        // satisfy the check that the next press opens it.
        menu->closePopup();
    }
    // The titles take the title tag the menu gives every entry; the effect rows carry their ids.
    int32_t disabled = 0;
    for (const std::string& entry : expectedEntries(true, true))
        disabled += entry.find(" (no Send FX!)") != std::string::npos ? 1 : 0;
    // Counted from the table with the rack's rules, and fixed as a number so that a changed send
    // flag in the table is noticed, which the list comparison above would follow silently.
    EXPECT_EQ(disabled, 13);
}

TEST_F(FXSlotList, ChoosingAnEffectFillsTheSlotAndShowsItsEditorAndNoneEmptiesIt)
{
    activateBuses(1);
    showBus(1);
    // The press comes before the choice because the choice itself names no row: the effect goes
    // into the row pressed last, here row 3.
    press(nameOf(1, 3), 3);
    Merra::CCustomOptionMenu* menu = list(1)->getEffectMenu();
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    menu->closePopup();
    // An entry's position differs from its id, since group titles stand between the effects, so
    // the tag is first turned into a position.
    menu->choose(positionOfTag(menu, 32), nullptr);  // CLIPPER
    fake->pump();
    ASSERT_NE(fx().getEffect(1, 3), nullptr);
    EXPECT_STREQ(fx().getSlotPresetName(1, 3), "CLIPPER");
    EXPECT_EQ(fx().getCurrentEditorSlot(1), 3);
    Merra::CViewContainer* area = busEditor(1)->getEditorArea();
    ASSERT_EQ(area->getNbViews(), 1);
    EXPECT_EQ(area->getView(0), static_cast<Merra::CView*>(testsupport::fxEditorOf(fx().getEffect(1, 3)))) << "its editor in the bus's area";

    // The same menu object serves again, so row 3 is pressed anew before the entry with tag -1 is
    // chosen.
    press(nameOf(1, 3), 3);
    menu->closePopup();
    menu->choose(positionOfTag(menu, -1), nullptr);
    fake->pump();
    EXPECT_EQ(fx().getEffect(1, 3), nullptr);
    EXPECT_STREQ(fx().getSlotPresetName(1, 3), "---");
}

// A route of oscillator 1 into send 1 (rack slot 0).
void routeOscillatorIntoSendOne(CQuorvel& core)
{
    // A failed ASSERT returns from this helper alone, not from the test, and needs a void
    // function. The caller therefore looks the route up again before going on.
    route_t* table = core.getRouteTable(3, 0);
    ASSERT_NE(table, nullptr);
    // Value initialisation zeroes the whole record, so the fields not set below are zero and not
    // left over from the stack.
    route_t record{};
    record.kind = kRouteSend;
    record.index = 0;
    record.flag.on = 1;
    record.level = 1.0f;
    // Stays -1 when the table holds no end entry; the record then goes in at the route count. With
    // an end entry found at position 2, the new record is inserted at 2.
    int32_t end = -1;
    findRouteEntry(kRouteEnd, table, &end);
    insertRouteEntry(table, end >= 0 ? end : countRoutes(table), record);
}

// Gives a number rather than yes or no, so a test can compare the counts before and after a
// choice. Only direct children of the frame that are not closed and carry exactly this text are
// counted.
int openRemovalQuestions(Merra::CFrame* frame)
{
    int open = 0;
    for (int32_t i = 0; i < frame->getNbViews(); ++i)
        if (auto* box = dynamic_cast<Merra::CBasicMessageBox*>(frame->getView(i)))
            open += !box->isClosed() && box->getText() == "This will remove the SendFX from all routings!" ? 1 : 0;
    return open;
}

TEST_F(FXSlotList, RemovingASendEffectAsksOnlyForExactlyTrueAndOKTakesItOutOfEveryRoute)
{
    // Sits in the frame as a view to hear the messages sent through it. Its counts keep growing
    // over the three settings, so each round compares with the count it started from.
    auto* heard = new testsupport::MessageRecorderView();
    frame()->addView(heard);
    // The setting is compared as text: "True" and "1" do not count as on, and with them the effect
    // is removed without a question.
    const struct {
        const char* setting;
        bool asks;
    } rows[] = {{"true", true}, {"True", false}, {"1", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.setting);
        CConfigStore::getValue("AskOnSendFXDelete") = row.setting;
        // Each round ends with the slot empty and the route gone, so both are made anew, and the
        // check after them proves that there is something to remove.
        fx().assignEffect(7, 0, 0);
        routeOscillatorIntoSendOne(core());
        ASSERT_NE(findRouteEntryWithIndex(kRouteSend, 0, core().getRouteTable(3, 0)), nullptr);
        showBus(7);
        const int before = heard->count(Notify::FXBusSendChanged);
        // An answered box may stay in the frame while it fades out.
        const int questions = openRemovalQuestions(frame());
        Merra::CCustomOptionMenu* menu = list(7)->getEffectMenu();
        if (row.asks) {
            // Cancel keeps the slot.
            press(nameOf(7, 0), 3);
            menu->closePopup();
            menu->choose(positionOfTag(menu, -1), nullptr);
            Merra::CBasicMessageBox* box = topBox();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->getText(), "This will remove the SendFX from all routings!");
            ASSERT_EQ(box->getButtons().size(), 2u);
            EXPECT_STREQ(box->getButtons()[0].text, "Cancel");
            EXPECT_STREQ(box->getButtons()[1].text, "OK");
            answer(box, "Cancel");
            EXPECT_NE(fx().getEffect(7, 0), nullptr);
            EXPECT_NE(findRouteEntryWithIndex(kRouteSend, 0, core().getRouteTable(3, 0)), nullptr);
            // Cancel must leave all three alone: the effect, the route into it and the count of
            // change messages.
            EXPECT_EQ(heard->count(Notify::FXBusSendChanged), before);
        }
        press(nameOf(7, 0), 3);
        menu->closePopup();
        menu->choose(positionOfTag(menu, -1), nullptr);
        if (row.asks) {
            Merra::CBasicMessageBox* box = topBox();
            ASSERT_NE(box, nullptr);
            // Another row pressed meanwhile: the box still answers for the row it asked about.
            press(nameOf(7, 3), 3);
            menu->closePopup();
            answer(box, "OK");
        } else {
            EXPECT_EQ(openRemovalQuestions(frame()), questions) << "nothing asked: the slot is empty at once";
        }
        EXPECT_EQ(fx().getEffect(7, 0), nullptr);
        EXPECT_EQ(findRouteEntryWithIndex(kRouteSend, 0, core().getRouteTable(3, 0)), nullptr);
        // One removal sends the message exactly once, whether it went through the question or not;
        // a cancelled question before it adds nothing.
        EXPECT_EQ(heard->count(Notify::FXBusSendChanged), before + 1);
    }
    // The store is reached through a static call and is not part of the fixture, so the value
    // would otherwise stay changed for tests that run later in this process.
    CConfigStore::getValue("AskOnSendFXDelete") = "true";
}

TEST_F(FXSlotList, PressesOnARowsZonesBypassSoloShowTheEditorAndOpenTheMenu)
{
    activateBuses(1);
    fx().assignEffect(1, 1, 0);
    // A second used row lets the editor be switched from one slot to the other and back by
    // pressing names.
    fx().assignEffect(1, 4, 2);
    showBus(1);
    Merra::CFXListView* view = list(1);
    // Row rectangles are in the list's coordinates, while clicks go through the window, so the
    // point is converted once and used for the three clicks on this switch.
    const CPoint onOff = inWindow(view, centre(view->getRow(1).onOff));
    const int32_t steps = core().getUndoManager()->getStepCount();

    click(onOff);
    EXPECT_TRUE(fx().isSlotBypassed(1, 1));
    // One click makes one undo step. This is asserted because the name read next belongs to the
    // current step, which has to be the one just added.
    ASSERT_EQ(core().getUndoManager()->getStepCount(), steps + 1);
    const char* name = nullptr;
    core().getUndoManager()->getStepName(core().getUndoManager()->getCurrentIndex(), &name);
    EXPECT_STREQ(name, "FX bypass changed");
    click(onOff);
    EXPECT_FALSE(fx().isSlotBypassed(1, 1));

    // With the whole bus bypassed a click on the slot's switch is ignored. The bus is turned back
    // on afterwards so that the rest of the test runs on a working bus.
    fx().setBusBypass(1, true);
    click(onOff);
    EXPECT_FALSE(fx().isSlotBypassed(1, 1)) << "not while the bus is off";
    fx().setBusBypass(1, false);

    click(nameOf(1, 4));
    EXPECT_EQ(fx().getCurrentEditorSlot(1), 4) << "a left press shows the slot's editor";
    click(nameOf(1, 1));
    EXPECT_EQ(fx().getCurrentEditorSlot(1), 1);

    // Solo in the send rack is exclusive, and a second press clears it.
    showBus(7);
    Merra::CFXListView* rack = list(7);
    click(inWindow(rack, centre(rack->getRow(2).solo)));
    // The mask has one bit for each row: row 2 gives 4 and row 5 gives 32. If the second press
    // added to the first, the mask would be 36.
    EXPECT_EQ(fx().getSoloMask(), 1 << 2);
    click(inWindow(rack, centre(rack->getRow(5).solo)));
    EXPECT_EQ(fx().getSoloMask(), 1 << 5);
    click(inWindow(rack, centre(rack->getRow(5).solo)));
    EXPECT_EQ(fx().getSoloMask(), 0);

    // A right press answers 3: the menu opens and no release is wanted.
    CPoint at(rack->getRow(6).name.left + 10, rack->getRow(6).name.top + 8);
    // The handler is called directly, with a point in the list's own coordinates, because its
    // return value cannot be seen through a click in the window.
    EXPECT_EQ(rack->onMouseDown(at, Merra::kRButton), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_NE(rack->getEffectMenu()->getOpenContainer(), nullptr);
    rack->getEffectMenu()->closePopup();
}

TEST_F(FXSlotList, ADragOnTheGainKnobMovesTheSlotGain)
{
    activateBuses(2);
    fx().assignEffect(2, 5, 0);
    showBus(2);
    Merra::CFXListView* view = list(2);
    EXPECT_EQ(view->getRow(5).knob->getTag(), Merra::CFXListView::kKnobTag);
    // The knob's tag is a constant of the list class and does not tell the row; the bound
    // parameter does, which is how a drag reaches slot 5.
    EXPECT_EQ(view->getRow(5).knob->getKnobParameter(), view->getGainParameter(5));
    const CPoint knob = inWindow(view, centre(view->getRow(5).gainHint));
    const float before = fx().getSlotGain(2, 5);
    // Window y grows downward, so -40 is a drag upward. The margin of 0.05 below keeps a rounding
    // difference from passing as a change.
    world->drag(int(knob.x), int(knob.y), -40);
    EXPECT_GT(fx().getSlotGain(2, 5), before + 0.05f) << "an upward drag raises the gain";
    EXPECT_FLOAT_EQ(fx().getSlotGain(2, 4), 0.5f) << "the other rows keep theirs";
}

TEST_F(FXSlotList, AReleaseMovesOrSwapsBySeamOrRowAndSmallMovesStartNoReorder)
{
    activateBuses(1);
    showBus(1);
    Merra::CFXListView* view = list(1);
    const CRect name2 = view->getRow(2).name;
    const CRect name0 = view->getRow(0).name;
    const double x = (name2.left + name2.right) / 2;
    // The offsets mark both sides of each border. With a row bottom at 60, y 57 belongs to the
    // seam after the row and y 56 to the row itself. Index -1 stands for the place before row 0.
    const struct {
        const char* name;
        double y;
        Merra::CFXListView::DropKind kind;
        int32_t index;
    } zones[] = {
        {"3 above the bottom: after the row", name2.bottom - 3, Merra::CFXListView::kDropAfterRow, 2},
        {"4 above the bottom: on the row", name2.bottom - 4, Merra::CFXListView::kDropOnRow, 2},
        {"1 below the first top: first place", name0.top + 1, Merra::CFXListView::kDropAfterRow, -1},
        {"2 below the first top: first place", name0.top + 2, Merra::CFXListView::kDropAfterRow, -1},
    };
    for (const auto& z : zones) {
        SCOPED_TRACE(z.name);
        // Starts at a value that no zone gives, so a call that leaves the index untouched is
        // caught.
        int32_t index = 99;
        EXPECT_EQ(view->classifyDropPoint(CPoint(x, z.y), index), z.kind);
        EXPECT_EQ(index, z.index);
    }
    int32_t none = 0;
    EXPECT_EQ(view->classifyDropPoint(CPoint(name2.right + 5, name2.top + 8), none), Merra::CFXListView::kDropNone);

    const char* const kNames[] = {"DELAY", "FLANGER", "CHORUS"};
    // Every drag starts from the same three effects, since the one before may have changed the
    // order.
    const auto place = [this]() {
        fx().assignEffect(1, 0, 0);
        fx().assignEffect(1, 1, 1);
        fx().assignEffect(1, 2, 2);
    };
    const auto order = [this]() {
        return std::string(fx().getSlotPresetName(1, 0)) + "," + fx().getSlotPresetName(1, 1) + "," +
               fx().getSlotPresetName(1, 2);
    };
    // Dropping row 0 after row 2 takes DELAY out and moves the others up, giving
    // FLANGER,CHORUS,DELAY. Dropping it on row 2 swaps the two ends and leaves FLANGER in the
    // middle. Outside the zones the drag does start, but its release changes nothing.
    const struct {
        const char* name;
        double firstMove;
        CPoint release;
        bool reorders;
        std::string after;
    } drags[] = {
        {"5.9 px starts nothing", 5.9, CPoint(x, name2.bottom - 3), false, "DELAY,FLANGER,CHORUS"},
        {"6 px, after row 2", 6.0, CPoint(x, name2.bottom - 3), true, "FLANGER,CHORUS,DELAY"},
        {"6 px, on row 2", 6.0, CPoint(x, name2.bottom - 4), true, "CHORUS,FLANGER,DELAY"},
        {"outside every zone", 6.0, CPoint(name2.right + 5, name2.top + 8), true, "DELAY,FLANGER,CHORUS"},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        place();
        ASSERT_EQ(order(), std::string(kNames[0]) + "," + kNames[1] + "," + kNames[2]);
        CPoint press = centre(view->getRow(0).name);
        EXPECT_EQ(view->onMouseDown(press, Merra::kLButton), Merra::kMouseEventHandled);
        // The move is straight down, so firstMove is the whole distance: 5.9 stays below the
        // threshold and 6.0 already reaches it.
        CPoint move(press.x, press.y + d.firstMove);
        view->onMouseMoved(move, Merra::kLButton);
        EXPECT_EQ(view->isReordering(), d.reorders);
        CPoint release = d.release;
        // Here the button goes up without a further move, because moving to the release point
        // would itself exceed 6 pixels and start the reorder.
        if (!d.reorders) {
            view->onMouseUp(release, Merra::kLButton);
        } else {
            view->onMouseMoved(release, Merra::kLButton);
            view->onMouseUp(release, Merra::kLButton);
        }
        EXPECT_FALSE(view->isReordering());
        EXPECT_EQ(order(), d.after);
    }

    // The send rack never reorders.
    showBus(7);
    Merra::CFXListView* rack = list(7);
    CPoint press = centre(rack->getRow(0).name);
    rack->onMouseDown(press, Merra::kLButton);
    // Sixty pixels is ten times the distance that starts a reorder on an insert bus, so the rack's
    // refusal does not hang on the threshold.
    CPoint far(press.x, press.y + 60);
    rack->onMouseMoved(far, Merra::kLButton);
    EXPECT_FALSE(rack->isReordering());
    rack->onMouseUp(far, Merra::kLButton);
}

TEST_F(FXSlotList, HoveringTheGainKnobHintsTheSlotGainInDecibels)
{
    activateBuses(1);
    showBus(1);
    // The readout that shows hints belongs to this frame class, so both the cast and the readout
    // are checked before the text is read.
    auto* hack = dynamic_cast<CFrameHack*>(frame());
    ASSERT_NE(hack, nullptr);
    ASSERT_NE(hack->getReadout(), nullptr);
    Merra::CFXListView* view = list(1);
    // The stored gain runs from 0 to 1 and is not in decibels. The rows take both ends and the
    // middle, where 0.5 is unity gain.
    const struct {
        float gain;
        const char* hint;
    } rows[] = {{0.5f, "GAIN: 0.00dB"}, {0.0f, "GAIN: -12.00dB"}, {1.0f, "GAIN: 12.00dB"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hint);
        fx().setSlotGain(1, 6, row.gain);
        CPoint at = centre(view->getRow(6).gainHint);
        // No button is held, so this is plain hovering and cannot move the knob.
        view->onMouseMoved(at, 0);
        EXPECT_STREQ(hack->getReadout()->getText(), row.hint);
    }
}
}  // namespace

namespace {

// The GUI timer thread driven pass by pass, set up before the editor opens.
class FXSlotListTimer : public fxpagetest::FXPageTest {
protected:
    // Returns once the stepper's clock is at or past the tick. A pass that fails ends the loop
    // through the assertion instead of leaving it spinning; the assertion also requires a void
    // function.
    void passTimersUntil(uint32_t tick)
    {
        while (stepper.now() < tick)
            ASSERT_TRUE(stepper.pass());
    }
    // As a member it is constructed with the fixture object, before SetUp runs.
    testsupport::TimerStepper stepper;
};

TEST_F(FXSlotListTimer, ADragRestingOverARowShowsItsEditorOnceAfterFourHundredMilliseconds)
{
    activateBuses(1);
    for (int32_t s = 0; s < 4; ++s)
        fx().assignEffect(1, s, 0);
    showBus(1);
    // Slot 0 is selected explicitly, so the later change to slot 3 can come from the resting drag
    // alone.
    fx().selectEditorSlot(1, 0);
    Merra::CFXListView* view = list(1);
    const CPoint over = centre(view->getRow(3).name);
    // The pointer is put at the same spot the drag enters, once in window and once in list
    // coordinates, so both agree on row 3.
    hover(inWindow(view, over));
    view->onDragEnter(nullptr, over);
    const uint32_t entered = stepper.now();
    // Stops one millisecond short of the limit and then runs the GUI loop, so a selection queued
    // too early would show up in the next check.
    passTimersUntil(entered + 399);
    fake->pump();
    EXPECT_EQ(fx().getCurrentEditorSlot(1), 0) << "not yet";
    passTimersUntil(entered + 401);
    // The tick that sees the time has passed only hands the selection to the GUI loop.
    passTimersUntil(entered + 520);
    EXPECT_EQ(fx().getCurrentEditorSlot(1), 0) << "nothing before the loop's pass";
    fake->pump();
    EXPECT_EQ(fx().getCurrentEditorSlot(1), 3);
    EXPECT_FALSE(view->isDragHovering());
    // Once: the editor the user picks next stays while the drag rests.
    fx().selectEditorSlot(1, 1);
    // About 680 milliseconds after the last stop, well over another 400, so a timer that fired
    // repeatedly would have gone back to slot 3 by now.
    passTimersUntil(entered + 1200);
    fake->pump();
    EXPECT_EQ(fx().getCurrentEditorSlot(1), 1);
}

}  // namespace
