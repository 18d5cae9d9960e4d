// The pattern display never reaches an event through a pointer kept across a list rebuild: a
// pattern undo, a clear from the pattern strip and a preset load each leave it with no selection,
// no current, hovered or chord-menu event and a pop-up without an event, and an edit of the
// selection or a click on the pop-up afterwards touches nothing freed (the build's address
// checker stops at any such read or write).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ArpDisplayFixtures.h"
#include "source/editor/CUndoHandler.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"

namespace arpdisplaykepttest {

using arpdisplaytest::ArpDisplayInWindow;
using arpdisplaytest::EventSpec;
using arpdisplaytest::kNoteBox;
using Merra::CPoint;
using Merra::CRect;

class ArpDisplayKeptEvents : public ArpDisplayInWindow {
public:
    // Three events of the shown pattern, all selected, the second current, the third hovered and
    // shown in the pop-up: the display's copies of them.
    void holdEvents()
    {
        chordMode(true);
        const std::vector<ArpPatternEvent*> added = {add({0, 2, 0, 0}), add({4, 2, 4, 1}),
                                                     add({8, 4, 7, 0, 1.0f, "min"})};
        events.clear();
        for (ArpPatternEvent* e : added)
            events.push_back(shown(e));
        for (ArpPatternEvent* e : events)
            display->addToSelection(e);
        display->currentEvent = events[1];
        display->hoveredEvent = events[2];
        display->chordMenuEvent = events[0];
        ASSERT_EQ(display->getSelection().size(), 3u);
        display->getNoteMutePopup()->showForEvent(display, rects(events[2], kNoteBox), events[2]);
        ASSERT_EQ(display->getNoteMutePopup()->getEvent(), events[2]);
    }
    void expectNothingKept()
    {
        EXPECT_TRUE(display->getSelection().empty());
        EXPECT_TRUE(display->pendingDeselection.empty());
        EXPECT_EQ(display->currentEvent, nullptr);
        EXPECT_EQ(display->hoveredEvent, nullptr);
        EXPECT_EQ(display->chordMenuEvent, nullptr);
        EXPECT_EQ(display->getNoteMutePopup()->getEvent(), nullptr);
        EXPECT_FALSE(display->getNoteMutePopup()->isVisible());
    }
    // A transpose of the selection and a click on the pop-up's first circle.
    int transposeAndMuteClick()
    {
        int touched = 0;
        display->forEachSelectedEvent([&](ArpPatternEvent& e) {
            e.arp_note += 1;
            ++touched;
        });
        Merra::CGUI_NoteMutePopup* popup = display->getNoteMutePopup();
        CPoint centre;
        popup->noteCells[0].getCenter(centre);
        popup->onMouseDown(centre, Merra::kLButton);
        return touched;
    }

    std::vector<ArpPatternEvent*> events;
};

TEST_F(ArpDisplayKeptEvents, AfterAnyListRebuildNothingKeptRemainsAndTheNextEditsTouchNothingFreed)
{
    const std::string presetPath = testing::TempDir() + "kept-events.arp";
    struct Row {
        const char* name;
        std::function<void(ArpDisplayKeptEvents&)> rebuild;
    };
    const Row rows[] = {
        {"pattern undo",
         [](ArpDisplayKeptEvents& t) {
             // A pattern edit undone by the core's undo handler; its "Notify:ARPChanged" reaches
             // the frame as the editor forwards it.
             t.engine.undo().clear();
             ArpPatternUndoRecord* record = t.core().getUndoHandler()->beginArpPatternEdit(0);
             ASSERT_NE(record, nullptr);
             t.add({12, 1, 2, 0});
             ASSERT_NE(t.core().getUndoHandler()->endArpPatternEdit(0, record, "Add event"), nullptr);
             t.engine.undo().undoToStep(0);
             ASSERT_EQ(t.sequence().getEvents(0).size(), 3u) << "the undo put the three events back";
             t.frame->notify(nullptr, Notify::ARPChanged);
         }},
        {"strip clear",
         [](ArpDisplayKeptEvents& t) {
             {
                 Merra::CFrameLock guard(t.frame.get());
                 t.sequence().clearEvents(0);
                 t.arp().applyPatternLength();
             }
             t.panel->notifyFrame(t.panel, Notify::ARPChanged);
         }},
        {"preset load",
         [&presetPath](ArpDisplayKeptEvents& t) {
             ASSERT_TRUE(t.core().getPresetHolder()->loadArpPreset(presetPath.c_str(), 0));
             t.frame->notify(nullptr, Notify::ARPPresetChanged);
         }},
    };
    // The preset to load: one event of its own.
    add({2, 1, 5, 0});
    ASSERT_TRUE(core().getPresetHolder()->saveArpPresetFile(presetPath.c_str(), 0));
    sequence().clearEvents(0);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        holdEvents();
        row.rebuild(*this);
        expectNothingKept();
        const std::vector<uint32_t> masks = [&] {
            std::vector<uint32_t> out;
            for (const ArpPatternEvent* e : sequence().getEvents(0))
                out.push_back(e->arp_mutemask);
            return out;
        }();
        EXPECT_EQ(transposeAndMuteClick(), 0);
        size_t i = 0;
        for (const ArpPatternEvent* e : sequence().getEvents(0))
            EXPECT_EQ(e->arp_mutemask, masks[i++]) << "the click reached no event of the new list";
        sequence().clearEvents(0);
        display->notify(nullptr, Notify::ARPChanged);
    }
}

TEST_F(ArpDisplayKeptEvents, ARebuildNobodyAnnouncedIsSeenAtTheNextLookAndDropsWhatWasKept)
{
    holdEvents();
    // A rebuild nobody announced: the lists' version moved past the display's copies.
    sequence().clearEvents(0);
    ArpPatternEvent* fresh = add({1, 1, 2, 0});
    ArpPatternEvent* copy = shown(fresh);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(display->isEventInList(copy));
    expectNothingKept();
    EXPECT_EQ(transposeAndMuteClick(), 0) << "nothing is selected";
    EXPECT_EQ(fresh->arp_note, 2);
    EXPECT_EQ(fresh->arp_mutemask, 0u);
    const arpdisplaytest::Picture picture = draw();
    EXPECT_GT(picture.width, 0);

    // A selection of the new copies is edited, and the edit handed over reaches the list.
    display->addToSelection(copy);
    EXPECT_EQ(transposeAndMuteClick(), 1);
    display->handOverShownPattern();
    EXPECT_EQ(fresh->arp_note, 3) << "the held event took the edited value";
}

TEST_F(ArpDisplayKeptEvents, ShowingAnotherSlotKeepsTheSelectionButReachesNoneOfItsEvents)
{
    holdEvents();
    display->setShownPattern(2);
    EXPECT_EQ(display->getSelection().size(), 3u) << "the strip sends its clear selection itself";
    EXPECT_EQ(transposeAndMuteClick(), 0);
    display->setShownPattern(0);
    EXPECT_EQ(transposeAndMuteClick(), 3);
}

}  // namespace arpdisplaykepttest
