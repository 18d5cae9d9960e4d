// An arpeggiator pattern step keeps every event of the four lists, however many there are: a
// pattern of 4 lists of 70 events undoes and redoes with each event back as it was, also events
// sharing a position; the play state of the time of the recording does not come back.
#include "source/editor/CUndoHandler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "UndoHandlerFixtures.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/presets/CUndoManager.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"

namespace undoarppatterntest {

namespace {

// A copy of the values of one event that stays valid when the list is cleared or rebuilt, which a
// pointer to the event would not. Floats are compared exactly, as undo has to return the very same
// values. Play state such as countdowns and sounding notes is left out, since it is not meant to
// come back.
struct EventValues {
    float ppq, length;
    int32_t note;
    float velocity;
    std::string chord;
    uint32_t muteMask;
    bool operator==(const EventValues&) const = default;
};

using PatternValues = std::vector<std::vector<EventValues>>;

// Keeps the events in list order, so two patterns are equal only when events sharing a position
// also come back in the same order.
PatternValues patternValuesOf(CPatternArpeggiator& arp)
{
    PatternValues lists(CArpSequence::kNumPatterns);
    for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p)
        for (const ArpPatternEvent* event : arp.getPattern().getEvents(p))
            lists[size_t(p)].push_back(
                {event->ppq, event->length, event->note, event->velocity, event->chord, event->arp_mutemask});
    return lists;
}

// 70 events in each list: two notes on every other position, lengths and velocities varied.
void fillSeventyEvents(CPatternArpeggiator& arp)
{
    CArpSequence& sequence = arp.getPattern();
    for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p)
        for (int32_t i = 0; i < 70; ++i) {
            // The integer division puts i = 0 and 1 on one position, 2 and 3 on the next, giving
            // 35 positions for each list. For list 1 and i = 5 the position is 2 * 0.5 + 0.25 =
            // 1.25, the length 0.25 and the note 40 + 7 + 1 = 48.
            const double position = double(i / 2) * 0.5 + p * 0.25;
            ArpPatternEvent* event = sequence.addEvent(p, position, 0.25 + 0.125 * (i % 5), 40 + (i % 2) * 7 + p,
                                                       0.1f + 0.0125f * float(i));
            ASSERT_NE(event, nullptr);
            // The mute mask is the event's own number, so each event in a list is distinct and two
            // that changed places would be noticed.
            sequence.changeEvent(event, [i](ArpPatternEvent& e) {
                e.setChordName(i % 3 == 0 ? "min7" : "maj");
                e.arp_mutemask = uint32_t(i);
            });
        }
}

TEST(CUndoHandlerArpPattern, FourListsOfSeventyEventsUndoAndRedoWithEveryEventBack)
{
    enginetest::EngineTestHarness engine;
    engine.undo().clear();
    CPatternArpeggiator& arp = *engine.dispatcher().getPatternArpeggiator(2);
    CUndoHandler& handler = *engine.core().getUndoHandler();
    fillSeventyEvents(arp);
    const PatternValues before = patternValuesOf(arp);
    // Also shows that the lists were empty before the fill, as leftover events would raise the
    // count above 70.
    for (const auto& list : before)
        ASSERT_EQ(list.size(), 70u) << "the fill adds no duplicates";

    ArpPatternUndoRecord* record = handler.beginArpPatternEdit(2);
    ASSERT_NE(record, nullptr);
    // The edit leaves list 1 empty and two events in list 3.
    for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p)
        arp.getPattern().clearEvents(p);
    // Two notes on the same position, so the state after the edit also holds events that share a
    // place.
    arp.getPattern().addEvent(3, 7.0, 1.0, 72, 0.9f);
    arp.getPattern().addEvent(3, 7.0, 1.0, 76, 0.7f);
    const PatternValues after = patternValuesOf(arp);
    undo_step_t* step = handler.endArpPatternEdit(2, record, "Clear pattern");
    ASSERT_NE(step, nullptr);
    // The payload is 4 bytes, then four 32-bit counts and the events before, then four counts and
    // the events after. The counts take 2 * 16 = 32 bytes. The events are 4 * 70 = 280 before and
    // 2 after.
    EXPECT_EQ(step->size, int32_t(4 + 32 + (280 + 2) * sizeof(ArpPatternEvent)));
    EXPECT_TRUE(step->spilled) << "a step this large lives in a spill file";

    // The second round starts from a state that a redo has built, not from the one the edit left.
    // Messages are cleared each time, so the undo has to send exactly one.
    for (int32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        testsupport::coreMessages(engine.core()).clear();
        engine.undo().undoToStep(0);
        EXPECT_EQ(patternValuesOf(arp), before);
        EXPECT_EQ(testsupport::coreMessages(engine.core()).count(Notify::ARPChanged), 1);
        engine.undo().applyStep(0);
        EXPECT_EQ(patternValuesOf(arp), after);
    }
}

// The event is marked as sounding before the edit begins, so the recorded copy carries play state.
// After the undo it must be back with its note but silent.
TEST(CUndoHandlerArpPattern, RestoredEventsAreIdleAndOutOfThePlayingList)
{
    enginetest::EngineTestHarness engine;
    engine.undo().clear();
    CPatternArpeggiator& arp = *engine.dispatcher().getPatternArpeggiator(0);
    CUndoHandler& handler = *engine.core().getUndoHandler();
    CArpSequence& sequence = arp.getPattern();
    ArpPatternEvent* event = sequence.addEvent(0, 0.0, 1.0, 60, 1.0f);
    ASSERT_NE(event, nullptr);
    // As if it sounded when the edit began.
    sequence.changeEvent(event, [](ArpPatternEvent& e) {
        e.noteOffCountdown = 500;
        e.soundingCount = 3;
        e.soundingNotes[0] = 60;
    });
    // Begun while the event still counts as sounding; beginning before the change would record an
    // idle event and prove nothing.
    ArpPatternUndoRecord* record = handler.beginArpPatternEdit(0);
    sequence.clearEvents(0);
    ASSERT_NE(handler.endArpPatternEdit(0, record, "Delete"), nullptr);
    engine.undo().undoToStep(0);
    ASSERT_EQ(sequence.getEvents(0).size(), 1u);
    const ArpPatternEvent* restored = sequence.getEvents(0)[0];
    EXPECT_EQ(restored->note, 60);
    EXPECT_TRUE(restored->isIdle());
    EXPECT_EQ(restored->soundingCount, 0);
    EXPECT_FALSE(sequence.isPlaying(restored));
    // Links from the time of recording could lead to events that have since been removed, so a
    // restored event must start with none.
    EXPECT_EQ(restored->prev, nullptr);
    EXPECT_EQ(restored->next, nullptr);
}

// Damages one count at a time in an otherwise good payload. A count decides how many events are
// read, so a wrong one has to be refused before the pattern is touched.
TEST(CUndoHandlerArpPattern, NegativeCountsOrTooFewEventsChangeNothing)
{
    enginetest::EngineTestHarness engine;
    engine.undo().clear();
    CPatternArpeggiator& arp = *engine.dispatcher().getPatternArpeggiator(0);
    CUndoHandler& handler = *engine.core().getUndoHandler();
    arp.getPattern().addEvent(0, 1.0, 1.0, 64, 1.0f);
    ArpPatternUndoRecord* record = handler.beginArpPatternEdit(0);
    arp.getPattern().addEvent(0, 2.0, 1.0, 65, 1.0f);
    undo_step_t* step = handler.endArpPatternEdit(0, record, "Add");
    ASSERT_NE(step, nullptr);
    const std::vector<uint8_t> payload = undohandlertest::payloadOf(step);
    const PatternValues now = patternValuesOf(arp);
    // The offsets follow from one event before the edit and two after. The counts before start at
    // byte 4, and those after start behind 16 bytes of counts and one event. Adding 4 reaches the
    // count of list 1, adding 12 that of list 3. The huge count no longer fits 32 bits when
    // multiplied by the event size.
    struct Damage {
        const char* name;
        size_t offset;
        int32_t count;
    } const rows[] = {
        {"negative count before", 4, -1},
        {"a count past the events", 4 + 4, 1},
        {"negative count after", 4 + 16 + sizeof(ArpPatternEvent), -3},
        {"huge count after", 4 + 16 + sizeof(ArpPatternEvent) + 12, 0x7FFFFFFF},
    };
    for (const Damage& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> damaged = payload;
        std::memcpy(damaged.data() + row.offset, &row.count, sizeof(row.count));
        ASSERT_NE(undohandlertest::pushPayload(handler, kUndoArpPattern, "Add", damaged), nullptr);
        // The good step and the damaged ones of earlier rows remain below, so only the newest step
        // is undone and then redone.
        engine.undo().undoToStep(engine.undo().getCurrentIndex());
        EXPECT_EQ(patternValuesOf(arp), now);
        engine.undo().applyStep(engine.undo().getCurrentIndex() + 1);
        EXPECT_EQ(patternValuesOf(arp), now);
    }
}

}  // namespace

}  // namespace undoarppatterntest
