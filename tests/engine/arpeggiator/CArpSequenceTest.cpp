/*
 * Exercises the stored event lists of an arpeggiator pattern, their playback, and the queue that
 * hands pattern edits to the audio thread. The sequence tests build an ArpTestOwner, which
 * supplies the pattern, its clock, the held keys and a listener that records note calls. Events go
 * in through addEvent under a list index and are then searched, removed, cleared or played, with
 * the results read from the lists, the playing chain and the listener. The last two tests drive
 * ArpPatternPost alone, where a block must take an edit, retire it and then end the take.
 */
#include "source/engine/arpeggiator/CArpSequence.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "source/engine/arpeggiator/ArpPatternPost.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "support/engine/ArpTestOwner.h"

using enginetest::ArpTestOwner;

namespace {

// Reduces a list to its notes and current positions, in list order, so that one comparison checks
// both content and sorting. It reads ppq, the field an editor may move, and not givenPpq or
// snappedPpq.
std::vector<std::pair<int32_t, float>> notesAndPositions(const CArpSequence::EventList& list)
{
    std::vector<std::pair<int32_t, float>> out;
    for (const ArpPatternEvent* event : list)
        out.emplace_back(event->note, event->ppq);
    return out;
}

// Pins the state that code may rely on before any setter has run: all lists empty, list 0 alone
// enabled and current, nothing in the playing chain.
TEST(CArpSequence, NewObjectDefaults)
{
    ArpTestOwner owner;
    CMultiModeArpPattern& pattern = owner.pattern;
    for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p) {
        EXPECT_TRUE(pattern.getEvents(p).empty());
        EXPECT_EQ(pattern.isPatternEnabled(p), p == 0 ? 1 : 0);
    }
    EXPECT_EQ(pattern.isActive(), 1);
    EXPECT_EQ(pattern.getSwingKind(), -1);
    EXPECT_EQ(pattern.getShuffle(), 0.0f);
    EXPECT_EQ(pattern.getShuffleOffset(), 0.0f);
    EXPECT_EQ(pattern.getHumanize(), 0.0f);
    EXPECT_EQ(pattern.getGate(), 1.0f);
    EXPECT_EQ(pattern.getStrumScale(), 1.0f);
    EXPECT_EQ(pattern.getOctaveShift(), 0);
    EXPECT_EQ(pattern.getMode(), 0);
    EXPECT_EQ(pattern.getCurrentPattern(), 0);
    // Compares addresses, not contents: the current list has to be list 0 itself, since two
    // separate empty lists would also compare equal.
    EXPECT_EQ(&pattern.getCurrentList(), &pattern.getEvents(0));
    EXPECT_EQ(pattern.getClock(), &owner.clock);
    EXPECT_EQ(pattern.getPlayingHead(), nullptr);
}

// Each init draws a new id greater than the one before, and ids start above 0. Both countdowns at
// -1 mean that neither a note-on nor a note-off is pending, which is what makes a new event idle.
TEST(CArpSequence, NewEventDefaults)
{
    ArpPatternEvent a;
    a.init();
    ArpPatternEvent b;
    b.init();
    EXPECT_GT(a.id, 0);
    EXPECT_GT(b.id, a.id);
    EXPECT_STREQ(a.chord, "maj");
    EXPECT_EQ(a.velocity, 1.0f);
    EXPECT_EQ(a.length, 0.25f);
    EXPECT_EQ(a.noteOnCountdown, -1);
    EXPECT_EQ(a.noteOffCountdown, -1);
    EXPECT_EQ(a.strum_dir, 1);
    EXPECT_TRUE(a.isIdle());
}

// List 0 ignores a request to disable it, so there is at least one enabled pattern to play. List 2
// shows that the other direction of the switch works elsewhere.
TEST(CArpSequence, PatternZeroStaysEnabled)
{
    ArpTestOwner owner;
    CMultiModeArpPattern& pattern = owner.pattern;
    pattern.setPatternEnabled(0, 0);
    EXPECT_EQ(pattern.isPatternEnabled(0), 1);
    pattern.setPatternEnabled(2, 1);
    EXPECT_EQ(pattern.isPatternEnabled(2), 1);
    pattern.setPatternEnabled(2, 0);
    EXPECT_EQ(pattern.isPatternEnabled(2), 0);
}

TEST(CArpSequence, ShuffleOffsetFollowsTheSwingKindOfItsCall)
{
    struct Row {
        int32_t swingKind;
        float offset;
    };
    const Row rows[] = {{0, 0.2f}, {1, 0.3f}, {-1, 0.3f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.swingKind);
        ArpTestOwner owner;
        CMultiModeArpPattern& pattern = owner.pattern;
        pattern.setSwingKind(row.swingKind);
        pattern.setShuffle(0.4f);
        EXPECT_FLOAT_EQ(pattern.getShuffleOffset(), row.offset);
        EXPECT_FLOAT_EQ(pattern.getShuffle(), 0.4f);
    }

    // A new swing kind alone keeps the offset; the next setShuffle or addEvent refreshes it.
    ArpTestOwner owner;
    CMultiModeArpPattern& pattern = owner.pattern;
    pattern.setSwingKind(0);
    pattern.setShuffle(0.4f);
    pattern.setSwingKind(1);
    EXPECT_FLOAT_EQ(pattern.getShuffleOffset(), 0.2f);
    // Adding an event recomputes the offset from the stored shuffle of 0.4 and the kind that is
    // now set, 1, so 0.2 becomes 0.3 without another setShuffle.
    pattern.addEvent(0, 1.0, 0.25, 60, 1.0f);
    EXPECT_FLOAT_EQ(pattern.getShuffleOffset(), 0.3f);
    pattern.setSwingKind(0);
    pattern.setShuffle(0.4f);
    EXPECT_FLOAT_EQ(pattern.getShuffleOffset(), 0.2f);
}

// Factors up to 1 are stored as given, while the part above 1 counts double: 1.5 becomes 1 + 2 *
// 0.5 = 2.0, and 2.0 becomes 3.0. A caller that reads the gate back and sets it again would
// therefore stretch it further.
TEST(CArpSequence, GateAboveOneIsSpread)
{
    const std::pair<float, float> rows[] = {{1.5f, 2.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {2.0f, 3.0f}, {0.0f, 0.0f}};
    for (const auto& [factor, stored] : rows) {
        SCOPED_TRACE(factor);
        ArpTestOwner owner;
        owner.pattern.setGate(factor);
        EXPECT_FLOAT_EQ(owner.pattern.getGate(), stored);
    }
}

TEST(CArpSequence, AddEventSnapsToTheNearestThird)
{
    struct Row {
        double ppq;
        float snapped;
    };
    const Row rows[] = {
        {2.3, static_cast<float>(7.0 / 3.0)},
        {2.1, 2.0f},
        {2.9, 3.0f},
        // The exact middle between two thirds: the upper comes out nearer in the double sums.
        {2.5, static_cast<float>(8.0 / 3.0)},
        {2.0, 2.0f},
        {0.0, 0.0f},
        {5.7, static_cast<float>(17.0 / 3.0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ppq);
        ArpTestOwner owner;
        ArpPatternEvent* event = owner.pattern.addEvent(1, row.ppq, 0.5, 62, 0.75f);
        // Stops the test here on a null event, because the checks below dereference it.
        ASSERT_NE(event, nullptr);
        // An exact comparison is right here: the position is only narrowed from double to float,
        // and the expected value goes through the same cast.
        EXPECT_EQ(event->ppq, static_cast<float>(row.ppq));
        EXPECT_EQ(event->givenPpq, static_cast<float>(row.ppq));
        EXPECT_FLOAT_EQ(event->snappedPpq, row.snapped);
        EXPECT_EQ(event->length, 0.5f);
        EXPECT_EQ(event->velocity, 0.75f);
        EXPECT_EQ(event->note, 62);
        EXPECT_STREQ(event->chord, "maj");
        EXPECT_EQ(owner.pattern.getEvents(1).size(), 1u);
    }
}

// Two events are duplicates when their notes match and their positions agree after being cut, not
// rounded, to ten-thousandths. 3.00001 and 3.00008 both cut to 3.0000, whereas rounding would move
// the second to 3.0001 and keep them apart.
TEST(CArpSequence, DuplicatesAgreeToOneTenThousandthOfAStep)
{
    struct Row {
        const char* name;
        double first;
        int32_t firstNote;
        double second;
        int32_t secondNote;
        bool duplicate;
    };
    const Row rows[] = {
        {"differing in the fifth decimal", 3.00001, 60, 3.00008, 60, true},
        // As floats: 1.0001 is 1.00010002, which lands on the next ten-thousandth (3.0001 would
        // fall just short of it and count as 3.0).
        {"one ten-thousandth apart", 1.0, 60, 1.0001, 60, false},
        {"same position, other note", 3.0, 60, 3.0, 61, false},
        {"same position and note", 1.5, 64, 1.5, 64, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ArpTestOwner owner;
        ArpPatternEvent* first = owner.pattern.addEvent(0, row.first, 1.0, row.firstNote, 0.5f);
        // Length and velocity differ from the first call on purpose, so that a duplicate which
        // overwrote the existing event would show up below.
        ArpPatternEvent* second = owner.pattern.addEvent(0, row.second, 2.0, row.secondNote, 0.9f);
        if (row.duplicate) {
            EXPECT_EQ(second, first);
            EXPECT_EQ(owner.pattern.getEvents(0).size(), 1u);
            // Returned unchanged.
            EXPECT_EQ(first->length, 1.0f);
            EXPECT_EQ(first->velocity, 0.5f);
        } else {
            // A different pointer and a second list entry together prove that a new event was
            // made.
            EXPECT_NE(second, first);
            EXPECT_EQ(owner.pattern.getEvents(0).size(), 2u);
        }
    }
}

TEST(CArpSequence, ListsStaySortedByNoteThenPosition)
{
    ArpTestOwner owner;
    CMultiModeArpPattern& pattern = owner.pattern;
    pattern.addEvent(2, 0.0, 1.0, 64, 1.0f);
    pattern.addEvent(2, 8.0, 1.0, 60, 1.0f);
    pattern.addEvent(2, 2.0, 1.0, 60, 1.0f);
    using Entries = std::vector<std::pair<int32_t, float>>;
    EXPECT_EQ(notesAndPositions(pattern.getEvents(2)), (Entries{{60, 2.0f}, {60, 8.0f}, {64, 0.0f}}));
    EXPECT_TRUE(pattern.getEvents(0).empty());

    // An editor that moved an event in place gets the list sorted again by the next edit.
    pattern.getEvents(2)[0]->ppq = 9.0f;
    // Inserting sorts the whole list and does not just look for a place for the new event. The
    // event moved from 2.0 to 9.0 therefore ends up behind the one at 8.0.
    pattern.addEvent(2, 1.0, 1.0, 62, 1.0f);
    EXPECT_EQ(notesAndPositions(pattern.getEvents(2)), (Entries{{60, 8.0f}, {60, 9.0f}, {62, 1.0f}, {64, 0.0f}}));
}

// The searched span includes its start and excludes its end. For the event at 3.0 it runs up to
// 4.0 by step, or up to 3.25 by its length of 0.25, so 3.5 is found in the first way and missed in
// the second.
TEST(CArpSequence, FindEventAtCoversOneStepOrTheLength)
{
    ArpTestOwner owner;
    CMultiModeArpPattern& pattern = owner.pattern;
    ArpPatternEvent* event = pattern.addEvent(0, 3.0, 0.25, 60, 1.0f);
    struct Row {
        float ppq;
        bool useLength;
        bool found;
    };
    const Row rows[] = {
        {3.0f, false, true},  {3.2f, false, true},   {3.99f, false, true}, {4.0f, false, false},
        {2.99f, false, false}, {3.0f, true, true},   {3.2f, true, true},   {3.25f, true, false},
        {3.5f, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.ppq << (row.useLength ? " by length" : " by step"));
        EXPECT_EQ(pattern.findEventAt(0, row.ppq, row.useLength), row.found ? event : nullptr);
        // The event lies in list 0, so the same position in list 1 must give null: the search
        // stays inside the list it is given.
        EXPECT_EQ(pattern.findEventAt(1, row.ppq, row.useLength), nullptr);
    }
}

// A copy takes over the id as well as the musical content, so an id does not tell a copy from its
// source. The prev and next links describe the copy's own place in a chain and must survive, or
// copying would corrupt that chain.
TEST(CArpSequence, CopyFromKeepsTheSourcesIdAndItsOwnLinks)
{
    ArpPatternEvent source;
    source.init();
    source.note = 67;
    source.ppq = 5.5f;
    source.setChordName("min7");
    source.arp_mutemask = 5;
    source.playedChord = CChordNotes::parseChordName("min", 62);
    ArpPatternEvent other;
    other.init();
    ArpPatternEvent copy;
    copy.init();
    // Gives the target a link that differs from the source's null one, so that an overwritten link
    // can be noticed.
    copy.prev = &other;
    copy.copyFrom(source);
    EXPECT_EQ(copy.id, source.id);
    EXPECT_EQ(copy.note, 67);
    EXPECT_EQ(copy.ppq, 5.5f);
    EXPECT_STREQ(copy.chord, "min7");
    EXPECT_EQ(copy.arp_mutemask, 5u);
    EXPECT_EQ(copy.playedChord.getChordId(), source.playedChord.getChordId());
    EXPECT_EQ(copy.playedChord.getNoteCount(), source.playedChord.getNoteCount());
    EXPECT_EQ(copy.prev, &other);
    EXPECT_EQ(copy.next, nullptr);
}

// The name is stored in the event, cut after 15 characters: the 20 letters passed here end at "o".
// A null name is accepted and clears the text, and a shorter name leaves nothing of a longer one
// behind.
TEST(CArpSequence, ChordNamesAreCutTo15Characters)
{
    ArpPatternEvent event;
    event.init();
    event.setChordName("abcdefghijklmnopqrst");
    EXPECT_STREQ(event.chord, "abcdefghijklmno");
    event.setChordName(nullptr);
    EXPECT_STREQ(event.chord, "");
    event.setChordName("7sus4");
    EXPECT_STREQ(event.chord, "7sus4");
}

// An event that is sounding or still waiting for its note-on gets exactly one release when it is
// removed, and an idle one gets none. Without that release a removed event could leave its note
// hanging, as nothing in the list would end it later.
TEST(CArpSequence, RemoveEventEndsAScheduledOrSoundingEvent)
{
    struct Row {
        const char* name;
        int32_t noteOnCountdown;
        int32_t noteOffCountdown;
        bool linked;
        bool released;
    };
    const Row rows[] = {
        {"sounding", -1, 300, true, true},
        {"waiting for its note-on", 40, -1, true, true},
        {"idle", -1, 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ArpTestOwner owner;
        CMultiModeArpPattern& pattern = owner.pattern;
        // Neighbours on both sides of the removed event show that the list closes up in order, and
        // that only the requested event goes.
        ArpPatternEvent* keep = pattern.addEvent(0, 0.0, 1.0, 60, 1.0f);
        ArpPatternEvent* event = pattern.addEvent(0, 1.0, 1.0, 60, 1.0f);
        ArpPatternEvent* last = pattern.addEvent(0, 2.0, 1.0, 60, 1.0f);
        event->noteOnCountdown = row.noteOnCountdown;
        event->noteOffCountdown = row.noteOffCountdown;
        // Linking this event first makes the playing chain hold two entries in the linked rows, so
        // the removal has to mend the chain and not merely empty it.
        pattern.linkPlayingEvent(keep);
        if (row.linked)
            pattern.linkPlayingEvent(event);

        {
            // The removal runs under the owner's processing lock. The inner block ends the guard
            // before the checks begin.
            Core::Threads::ScopedLock guard(owner.getProcessingLock());
            pattern.removeEvent(0, event);
        }
        EXPECT_EQ(int32_t(owner.listener.notes(false).size()), row.released ? 1 : 0);
        if (row.released) {
            // The release is sent at the very start of a block, not at the frame where the event
            // would have ended by its countdown of 300.
            EXPECT_EQ(owner.listener.notes(false).back().frameOffset, 0);
        }
        EXPECT_TRUE(event->isIdle());
        EXPECT_FALSE(pattern.isPlaying(event));
        // Head and tail both pointing to the remaining event means that the removed one was
        // unlinked from either end.
        EXPECT_EQ(pattern.getPlayingHead(), keep);
        EXPECT_EQ(pattern.getPlayingTail(), keep);
        EXPECT_EQ(pattern.getEvents(0), (CArpSequence::EventList{keep, last}));
        // The caller owns the removed event.
        event->destroy(true);
    }
}

// The event must be in the list that is named. Event b is in list 1, not 0, and list 7 does not
// hold a, so both calls leave the lists as they are and send no release.
TEST(CArpSequence, RemoveEventOfAnotherListChangesNothing)
{
    ArpTestOwner owner;
    CMultiModeArpPattern& pattern = owner.pattern;
    ArpPatternEvent* a = pattern.addEvent(0, 0.0, 1.0, 60, 1.0f);
    ArpPatternEvent* b = pattern.addEvent(1, 0.0, 1.0, 60, 1.0f);
    pattern.removeEvent(0, b);
    pattern.removeEvent(7, a);
    EXPECT_EQ(pattern.getEvents(0), (CArpSequence::EventList{a}));
    EXPECT_EQ(pattern.getEvents(1), (CArpSequence::EventList{b}));
    EXPECT_EQ(int32_t(owner.listener.notes(false).size()), 0);
}

// Runs the same checks on the locking and the non-locking variant, which must have the same
// effect. Only the event that sounds in list 3 is released; its idle neighbour adds no note-off,
// and the event playing from list 2 stays linked.
TEST(CArpSequence, ClearEventsEndsPlayingEventsAndEmptiesOnlyItsList)
{
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "clearEvents" : "clearEventsUnlocked");
        ArpTestOwner owner;
        CMultiModeArpPattern& pattern = owner.pattern;
        ArpPatternEvent* sounding = pattern.addEvent(3, 0.0, 1.0, 60, 1.0f);
        pattern.addEvent(3, 1.0, 1.0, 62, 1.0f);
        ArpPatternEvent* other = pattern.addEvent(2, 1.0, 1.0, 62, 1.0f);
        sounding->noteOffCountdown = 100;
        pattern.linkPlayingEvent(sounding);
        pattern.linkPlayingEvent(other);
        // A pending note-off in the other list: had the clearing ended every playing event, the
        // listener would have recorded two releases and not one.
        other->noteOffCountdown = 50;

        if (locked)
            pattern.clearEvents(3);
        else
            pattern.clearEventsUnlocked(3);
        EXPECT_TRUE(pattern.getEvents(3).empty());
        EXPECT_EQ(pattern.getEvents(2).size(), 1u);
        EXPECT_EQ(int32_t(owner.listener.notes(false).size()), 1);
        EXPECT_EQ(owner.listener.notes(false).back().frameOffset, 0);
        EXPECT_EQ(pattern.getPlayingHead(), other);
        EXPECT_EQ(pattern.getPlayingTail(), other);
    }
}

// With key 48 held, the same event sounds key 48 + 60 = 108 in mode 0, key 60 in mode 1, and the
// major chord 48, 52, 55 in mode 2. Modes outside 0 to 2 fall back to 0.
TEST(CArpSequence, PlayModeChoosesThePlayVariant)
{
    // Key 48 held; the event's note 60 is a MIDI note (direct), a transposition (arp) or ignored
    // for the chord "maj" built on the order's key (chord).
    struct Row {
        int32_t mode;
        int32_t stored;
        std::vector<int32_t> keys;
        bool reportsChord;
    };
    const Row rows[] = {
        {0, 0, {108}, false},
        {1, 1, {60}, false},
        {2, 2, {48, 52, 55}, true},
        {3, 0, {108}, false},
        {-1, 0, {108}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        ArpTestOwner owner;
        owner.keys.setKeys({48});
        CMultiModeArpPattern& pattern = owner.pattern;
        // Starts from mode 2 so that the fallback is visible: if an invalid mode were ignored, the
        // value 2 would remain and not 0.
        pattern.setMode(2);
        pattern.setMode(row.mode);
        EXPECT_EQ(pattern.getMode(), row.stored);
        ArpPatternEvent* event = pattern.addEvent(0, 0.0, 1.0, 60, 1.0f);
        CArpSequence& base = pattern;
        // Two different frame offsets, 17 and 23, keep the note-on and the note-off apart, so each
        // call is shown to pass on its own offset.
        base.playEvent(event, 17);
        base.releaseEvent(event, 23);
        std::vector<int32_t> on;
        for (const auto& call : owner.listener.notes(true)) {
            on.push_back(call.key);
            EXPECT_EQ(call.frameOffset, 17);
            EXPECT_EQ(call.eventId, int32_t(event->id));
        }
        EXPECT_EQ(on, row.keys);
        std::vector<int32_t> off;
        for (const auto& call : owner.listener.notes(false)) {
            off.push_back(call.key);
            EXPECT_EQ(call.frameOffset, 23);
        }
        // The release has to name exactly the keys that were started, in the same order. For the
        // chord that is three note-offs for a single event.
        EXPECT_EQ(off, row.keys);
        // Looks at note-on calls only, since the chord is expected to be reported when the notes
        // start.
        const bool reported = std::any_of(owner.listener.calls.begin(), owner.listener.calls.end(),
                                          [](const auto& call) { return call.on && call.hasChord; });
        EXPECT_EQ(reported, row.reportsChord);
    }
}

// The current list follows the selected index. An index of 4 is refused and leaves pattern 2
// selected, so the current list stays valid.
TEST(CArpSequence, SelectPatternChoosesTheCurrentList)
{
    ArpTestOwner owner;
    CMultiModeArpPattern& pattern = owner.pattern;
    ArpPatternEvent* event = pattern.addEvent(2, 0.0, 1.0, 60, 1.0f);
    pattern.selectPattern(2);
    EXPECT_EQ(pattern.getCurrentPattern(), 2);
    // Must hold before the element is read on the next line, as indexing an empty list would be
    // undefined.
    ASSERT_EQ(pattern.getCurrentList().size(), 1u);
    EXPECT_EQ(pattern.getCurrentList()[0], event);
    // The list exchanged by an edit is still the current one.
    pattern.addEvent(2, 1.0, 1.0, 60, 1.0f);
    EXPECT_EQ(pattern.getCurrentList().size(), 2u);
    pattern.selectPattern(4);
    EXPECT_EQ(pattern.getCurrentPattern(), 2);
}

// The hand-over of pattern edits to the render, in the orders a block and a poster can meet.
TEST(ArpPatternPost, AnEditPostedWhileABlockTakesTheOneBeforeItGoesInAtTheNextBlock)
{
    ArpPatternPost post;
    auto first = std::make_unique<ArpPatternEdit>();
    first->which = 1;
    post.post(std::move(first));

    // The block takes the first edit just as the poster merges the second: the poster finds
    // nothing to merge and posts the second alone, then the block hands the first back.
    ArpPatternEdit* taken = post.takeOnAudioThread();
    ASSERT_NE(taken, nullptr);
    auto second = std::make_unique<ArpPatternEdit>();
    second->which = 2;
    // Ownership moves into the post with the next call, so the plain pointer is kept only to
    // recognise the edit later.
    const ArpPatternEdit* posted = second.get();
    post.post(std::move(second));
    // The block gives the first edit back before it ends its take. Neither step may drop the
    // second edit, which was posted while the take was still open.
    post.retire(taken);
    post.endTake();
    EXPECT_TRUE(post.hasPosted());

    // No poster comes again: the next block still takes the second.
    ArpPatternEdit* next = post.takeOnAudioThread();
    EXPECT_EQ(next, posted) << "the last edit of a drag is heard without another edit";
    // EXPECT_EQ does not stop the test, so a null result can still arrive here and must not be
    // retired.
    if (next)
        post.retire(next);
    post.endTake();
    EXPECT_FALSE(post.hasPosted());
    post.freeRetired();
}

// Twelve rounds of post, take, retire and end, each on the same object, without an explicit call
// to freeRetired.
TEST(ArpPatternPost, EachEditOfALongRunGoesInAtTheBlockAfterIt)
{
    // Each post frees what the blocks before it handed back, so no block finds the slots full.
    ArpPatternPost post;
    for (uint32_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        auto edit = std::make_unique<ArpPatternEdit>();
        // Runs through the masks 1, 2, 4, 8 and starts over, so an edit left from the round before
        // would carry a different mask. Round 6, for example, gives 1 << 2 = 4.
        edit->which = 1u << (i % 4);
        post.post(std::move(edit));
        ArpPatternEdit* taken = post.takeOnAudioThread();
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->which, 1u << (i % 4));
        post.retire(taken);
        post.endTake();
        EXPECT_FALSE(post.hasPosted());
    }
}

}  // namespace
