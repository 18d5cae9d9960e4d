// Pattern playback on a recording listener: which events sound in a sub-block and at which
// frame, swing, humanize, gate, the countdowns, and the three ways an event becomes notes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "source/engine/arpeggiator/CArpSequence.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "support/engine/ArpTestOwner.h"

using namespace enginetest;

namespace {

// At 44.1 frames per millisecond a quarter note lasts 500 ms or 22050 frames, and a sixteenth is a
// quarter of that. Odd steps therefore fall on half frames, one reason why starts are compared
// within a tolerance.
constexpr double kStep = 5512.5;  // frames of a sixteenth at 120 BPM

// A pattern at sixteenths, 120 BPM, run the way its arpeggiator runs it: the pattern plays a
// sub-block, then the clock advances by it.
struct Player {
    explicit Player(int32_t length = 16)
    {
        owner.clock.setTempo(120.0f, 1.0 / 16.0);
        // The length goes to the owner and to the clock alike, so that the pattern end and the
        // clock's wrap fall on the same step.
        owner.patternLength = length;
        owner.clock.setLength(length);
        owner.keys.setKeys({60});
        owner.modeState.reset();
    }
    CMultiModeArpPattern& pattern() { return owner.pattern; }
    RecordingArpListener& listener() { return owner.listener; }
    // Direct play: an event sounds its own note.
    ArpPatternEvent* add(double ppq, int32_t note, double length = 1.0, int32_t bank = 0)
    {
        // addEvent takes the bank first; this helper takes it last so that tests of a single bank
        // can leave it out.
        return owner.pattern.addEvent(bank, ppq, length, note, 1.0f);
    }
    void run(int64_t frames, int32_t block = 64)
    {
        // The last block is cut to what remains: run(150) plays blocks of 64, 64 and 22 frames.
        // process() has to come before advance(), because it plays from the clock's position at
        // the start of the block. absoluteFrame moves last, so that calls made during process()
        // are dated from that same block start.
        while (frames > 0) {
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(frames, block));
            owner.pattern.process(n);
            owner.clock.advance(n);
            owner.listener.absoluteFrame += n;
            frames -= n;
        }
    }
    // Note-on (or note-off) frames of a key, from the listener's start.
    std::vector<int64_t> framesOf(int32_t key, bool on) const
    {
        std::vector<int64_t> at;
        // call.at counts across blocks, while frameOffset counts from the start of one block, so
        // these frames can be compared over a whole run.
        for (const auto& call : owner.listener.notes(on))
            if (call.key == key)
                at.push_back(call.at);
        return at;
    }
    std::vector<int64_t> onsOf(int32_t key) const { return framesOf(key, true); }
    std::vector<int64_t> offsOf(int32_t key) const { return framesOf(key, false); }

    ArpTestOwner owner;
};

// The generator's formula, from a given state.
float nextDraw(uint32_t& state)
{
    // The upper 16 bits of the state give r from 0 to 1, and the result is 2r - 1: a state of 0
    // gives -1, and upper bits of 0xFFFF give 1. The value is taken from the state before it moves
    // on.
    const float r = static_cast<float>(state >> 16) / 65535.0f;
    // Unsigned arithmetic wraps modulo 2^32, so the overflow of the product is well defined and
    // the sequence repeats exactly from a given state.
    state = state * 3872991547u + 1u;
    return (r - 1.0f) + r;
}

TEST(CArpSequencePlayback, SwingDelaysTheStepsOfItsKind)
{
    struct Row {
        const char* name;
        int32_t kind;
        std::vector<double> delays;  // of steps 0..7, in steps
    };
    // Shuffle 0.5: sixteenths swing by 0.25 step, thirty-seconds (and no kind) by 0.375.
    const Row rows[] = {
        {"sixteenths", 0, {0, 0.25, 0, 0.25, 0, 0.25, 0, 0.25}},
        {"thirty-seconds", 1, {0, 0, 0.375, 0, 0, 0, 0.375, 0}},
        {"none", -1, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player p;
        p.pattern().setMode(CMultiModeArpPattern::kDirect);
        p.pattern().setSwingKind(row.kind);
        p.pattern().setShuffle(0.5f);
        // Step s plays key 60 + s, so each start can be found by its key however far the swing
        // moves it.
        for (int32_t s = 0; s < 8; ++s)
            p.add(s, 60 + s, 0.5);
        // Half a step beyond step 8 leaves room for step 7 swung to 7.25, and it stays well short
        // of 16, where the events would start a second time and break the count of one note-on per
        // key.
        p.run(int64_t(8.5 * kStep));
        // In the thirty-seconds row step 2 is expected at 2.375 steps, 2.375 x 5512.5 = frame
        // 13092.2, while step 1 stays at 5512.5.
        for (int32_t s = 0; s < 8; ++s) {
            SCOPED_TRACE(s);
            const auto ons = p.onsOf(60 + s);
            ASSERT_EQ(ons.size(), 1u);
            // Countdowns are truncated to whole frames once per event.
            EXPECT_NEAR(double(ons[0]), (s + row.delays[size_t(s)]) * kStep, 1.0);
        }
    }
}

TEST(CArpSequencePlayback, HumanizeShiftsByTheGeneratorWithinThirtyMilliseconds)
{
    {
        SCOPED_TRACE("humanize 0");
        Player p;
        p.pattern().setMode(CMultiModeArpPattern::kDirect);
        for (int32_t s = 0; s < 16; ++s)
            p.add(s, 40 + s, 0.5);
        // At 15.5 steps the last event has started and step 0 of the next cycle has not.
        p.run(int64_t(15.5 * kStep));
        for (int32_t s = 0; s < 16; ++s)
            EXPECT_NEAR(double(p.onsOf(40 + s).at(0)), s * kStep, 1.0) << s;
    }
    {
        SCOPED_TRACE("humanize 1");
        Player p;
        p.pattern().setMode(CMultiModeArpPattern::kDirect);
        p.pattern().setHumanize(1.0f);
        for (int32_t s = 0; s < 16; ++s)
            p.add(s, 40 + s, 1.0);
        // The state belongs to the class and not to one sequence, so it has to be copied after the
        // setup and right before the run; any draw in between would put the expected shifts out of
        // step. The largest shift is 1323 frames or 0.24 step. Step 15 thus starts by 15.24 and
        // the next cycle's step 0 no earlier than 15.76, and the run ends between the two.
        uint32_t state = CArpSequence::getRandomState();
        // Up to step 15 shifted late, before step 0 of the next cycle shifted early.
        p.run(int64_t(15.6 * kStep));
        // 30 ms at 44.1 frames per ms; humanize scales both the span and the shift.
        const double span = std::trunc(30.0 * 44.1);
        double expectedShift = 0.0;  // the first event takes the shift drawn at construction: 0
        double largest = 0.0;
        // The loop keeps one draw in hand: the value drawn at the end of round s is compared in
        // round s + 1. This relies on the events starting in step order, which holds because
        // shifts of at most 0.24 step cannot make neighbours one step apart change places.
        for (int32_t s = 0; s < 16; ++s) {
            SCOPED_TRACE(s);
            const auto ons = p.onsOf(40 + s);
            ASSERT_EQ(ons.size(), 1u);
            const double shift = double(ons[0]) - s * kStep;
            EXPECT_LE(std::fabs(shift), span + 1.0);
            // Each start draws the shift of the next event.
            EXPECT_NEAR(shift, expectedShift, 2.0);
            largest = std::max(largest, std::fabs(shift));
            expectedShift = span * double(nextDraw(state));
        }
        EXPECT_GT(largest, 100.0) << "the events move";
    }
}

TEST(CArpSequencePlayback, GateGivesTheSoundingLength)
{
    struct Row {
        const char* name;
        float gate;
        int32_t swingKind;
        double ppq;
        double length;
        double onAt;      // steps
        double sounding;  // steps
    };
    // The swing of 0.25 step shortens a swung note before the gate applies. At gate 0.1 that gives
    // 0.1 x 0.75 = 0.075 step, and with the delay added back 0.325 step or about 1791.6 frames. At
    // gate 1 the 0.75 step is above the quarter-step limit, nothing is added, and the note ends on
    // step 2.
    const Row rows[] = {
        {"gate 1", 1.0f, -1, 2.0, 1.0, 2.0, 1.0},
        {"gate 0.1", 0.1f, -1, 2.0, 1.0, 2.0, 0.1},
        // 0.1 x (1 - 0.25) is below a quarter step: the swing delay is added back.
        {"short swung note", 0.1f, 0, 1.0, 1.0, 1.25, 0.25 + 0.075},
        {"swung, gate 1", 1.0f, 0, 1.0, 1.0, 1.25, 0.75},
        // Three steps from step 15 of 16: cut at the pattern end.
        {"cut at the pattern end", 1.0f, -1, 15.0, 3.0, 15.0, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player p;
        p.pattern().setMode(CMultiModeArpPattern::kDirect);
        p.pattern().setGate(row.gate);
        p.pattern().setSwingKind(row.swingKind);
        // The shuffle is set in each row, but it moves nothing when the swing kind is -1.
        p.pattern().setShuffle(0.5f);
        p.add(row.ppq, 72, row.length);
        // Half a step past the expected end lets a late note-off show up as a wrong length instead
        // of a missing call.
        p.run(int64_t((row.onAt + row.sounding + 0.5) * kStep));
        const auto ons = p.onsOf(72);
        const auto offs = p.offsOf(72);
        ASSERT_EQ(ons.size(), 1u);
        ASSERT_EQ(offs.size(), 1u);
        EXPECT_NEAR(double(ons[0]), row.onAt * kStep, 1.0);
        // Start and end are both cut to whole frames, so their difference may be off by one frame
        // more than either of them.
        EXPECT_NEAR(double(offs[0] - ons[0]), row.sounding * kStep, 2.0);
    }
}

TEST(CArpSequencePlayback, NoteOnComesBeforeNoteOffInOneBlockAndIdleEventsLeaveTheList)
{
    Player p;
    p.pattern().setMode(CMultiModeArpPattern::kDirect);
    p.pattern().setGate(0.001f);  // sounds for 5 frames: both inside one 64-frame block
    // One step at gate 0.001 is 5.5 frames, cut to 5. The same process() call therefore has to
    // start the event, end it and unlink it.
    ArpPatternEvent* e = p.add(0.0, 50, 1.0);
    p.run(64);
    // The order of the two calls matters: a note-off sent ahead of its note-on would end nothing
    // and leave the note sounding.
    ASSERT_EQ(p.listener().calls.size(), 2u);
    EXPECT_TRUE(p.listener().calls[0].on);
    EXPECT_FALSE(p.listener().calls[1].on);
    EXPECT_EQ(p.listener().calls[0].eventId, int32_t(e->id));
    EXPECT_TRUE(e->isIdle());
    EXPECT_EQ(p.pattern().getPlayingHead(), nullptr);
}

TEST(CArpSequencePlayback, ARetriggerEndsOnlyANoteMoreThanHalfThrough)
{
    struct Row {
        const char* name;
        int32_t elapsed;
        bool restarted;
    };
    // Out of 10000 frames, 4000 is 0.4 of the note and 6000 is 0.6, one on each side of the
    // halfway mark.
    const Row rows[] = {{"less than half through", 4000, false}, {"more than half through", 6000, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player p;
        p.pattern().setMode(CMultiModeArpPattern::kDirect);
        ArpPatternEvent* e = p.add(2.0, 64, 1.0);
        // Still sounding from an earlier start, 10000 frames long.
        e->noteOnCountdown = -1;
        // At least 4000 frames are left in both rows, far more than the 128 frames played, so a
        // note-off seen here can come only from the retrigger and not from the countdown running
        // out.
        e->noteOffCountdown = 10000 - row.elapsed;
        e->durationFrames = 10000;
        e->elapsedFrames = row.elapsed;
        // Setting the countdowns by hand does not make the event play; it also has to be on the
        // playing list, which process() works through.
        p.pattern().linkPlayingEvent(e);
        // Step 2 lies 0.01 step or 55 frames ahead, inside the first block of 64.
        p.owner.clock.setPosition(1.99);
        p.run(128);
        const auto ons = p.onsOf(64);
        const auto offs = p.offsOf(64);
        if (row.restarted) {
            ASSERT_EQ(offs.size(), 1u);
            ASSERT_EQ(ons.size(), 1u);
            // The old note ends where the new one starts: 0.01 step into the block.
            EXPECT_EQ(offs[0], ons[0]);
            EXPECT_NEAR(double(ons[0]), 0.01 * kStep, 1.0);
            // Counted from the block start: the new start's offset plus one step.
            EXPECT_NEAR(double(e->durationFrames), 0.01 * kStep + kStep, 1.0) << "rescheduled";
        } else {
            EXPECT_TRUE(ons.empty());
            EXPECT_TRUE(offs.empty());
            // An unchanged duration shows that the refused start did not touch the schedule of the
            // note still sounding.
            EXPECT_EQ(e->durationFrames, 10000);
        }
    }
}

TEST(CArpSequencePlayback, TheNextPatternSoundsInTheBlockThatWraps)
{
    Player p;
    p.pattern().setMode(CMultiModeArpPattern::kDirect);
    p.owner.chainOn = true;
    p.owner.nextBank = 1;
    // Both banks hold an event at step 0 with keys of their own, so the key that sounds tells
    // which bank was read at the wrap.
    p.add(0.0, 61, 1.0, 1);
    p.add(0.0, 60, 1.0, 0);
    p.pattern().setPatternEnabled(1, 1);
    // The wrap is 0.005 step or 27.6 frames away, so the first 64-frame block begins in bank 0 and
    // ends past the pattern end.
    p.owner.clock.setPosition(15.995);
    p.run(64);
    const auto ons = p.onsOf(61);
    ASSERT_EQ(ons.size(), 1u) << "bank 1's first event, in the block before the clock selects it";
    EXPECT_NEAR(double(ons[0]), 0.005 * kStep, 1.0);
    EXPECT_TRUE(p.onsOf(60).empty());
}

TEST(CArpSequencePlayback, AnEventOfTheCurrentCycleSoundsInTheBlockThatWraps)
{
    Player p;
    p.pattern().setMode(CMultiModeArpPattern::kDirect);
    p.add(15.95, 70, 0.5);
    p.add(0.05, 71, 0.5);
    p.owner.clock.setPosition(15.9);
    // One block from 15.9 to 16.1.
    const int32_t frames = int32_t(0.2 * kStep);
    // The block size equals the whole run of 1102 frames. With blocks of 64 the two events, at
    // about frames 275 and 826, would fall in different blocks and the wrap would not be tested
    // against both.
    p.run(frames, frames);
    const auto late = p.onsOf(70);
    ASSERT_EQ(late.size(), 1u) << "not pushed a cycle late";
    EXPECT_NEAR(double(late[0]), 0.05 * kStep, 1.0);
    const auto next = p.onsOf(71);
    ASSERT_EQ(next.size(), 1u) << "the next cycle's event in the same block";
    EXPECT_NEAR(double(next[0]), 0.15 * kStep, 1.0);
}

TEST(CArpSequencePlayback, ReleaseAllEndsEveryPlayingEventAtOffsetZero)
{
    Player p;
    p.pattern().setMode(CMultiModeArpPattern::kArpFollowing);
    p.owner.keys.setKeys({60});
    ArpPatternEvent* sounding = p.owner.pattern.addEvent(0, 0.0, 1.0, 0, 1.0f);
    ArpPatternEvent* waiting = p.owner.pattern.addEvent(0, 1.0, 1.0, 7, 1.0f);
    // 64 frames reach only the event at step 0. The one at step 1 stays idle and is put on the
    // playing list by hand below.
    p.run(64);
    ASSERT_EQ(p.listener().notes(true).size(), 1u);
    // The second event waits for its note-on.
    waiting->noteOnCountdown = 500;
    waiting->noteOffCountdown = 900;
    p.pattern().linkPlayingEvent(waiting);
    // Clearing here leaves only what releaseAll() sends for the checks that follow.
    p.listener().clear();
    p.pattern().releaseAll();
    const auto offs = p.listener().notes(false);
    // The waiting event gets a note-off although its note-on was never sent, so a listener has to
    // accept an end for a note it does not know.
    ASSERT_EQ(offs.size(), 2u);
    for (const auto& off : offs)
        EXPECT_EQ(off.frameOffset, 0);
    EXPECT_EQ(offs[0].eventId, int32_t(sounding->id));
    EXPECT_EQ(offs[1].eventId, int32_t(waiting->id));
    EXPECT_TRUE(sounding->isIdle());
    EXPECT_TRUE(waiting->isIdle());
    EXPECT_EQ(p.pattern().getPlayingHead(), nullptr);
    ASSERT_FALSE(p.listener().runningCalls.empty());
    EXPECT_FALSE(p.listener().runningCalls.front().running) << "the legato flag is cleared first";
}

TEST(CArpSequencePlayback, ArpFollowingTransposesTheOrdersNoteOrEveryHeldKey)
{
    {
        SCOPED_TRACE("single note");
        Player p;
        p.owner.keys.setKeys({60, 64});
        p.owner.modeState.reset();
        // In this mode the event's note is a transposition in semitones and not a key, which is
        // why 12 and -1 are sensible values here.
        p.owner.pattern.addEvent(0, 0.0, 1.0, 12, 0.5f);
        p.owner.pattern.addEvent(0, 1.0, 1.0, -1, 0.5f);
        p.run(int64_t(1.5 * kStep));
        const auto ons = p.listener().notes(true);
        ASSERT_EQ(ons.size(), 2u);
        // The owner advances the order on every call: 64 + 12, then 60 - 1.
        EXPECT_EQ(ons[0].key, 76);
        EXPECT_EQ(ons[1].key, 59);
        // The event's 0.5 is scaled by 64/127, which gives about 0.252.
        EXPECT_FLOAT_EQ(ons[0].velocity, 0.5f * 64.0f / 127.0f);
    }
    {
        SCOPED_TRACE("poly with strum");
        Player p;
        // The keys are given out of order on purpose: the notes are expected sorted as 60, 64, 67,
        // 72, each raised by 2.
        p.owner.keys.setKeys({67, 60, 64, 72});
        p.owner.modeState.setMode(CArpModeState::kPoly);
        p.owner.modeState.reset();
        ArpPatternEvent* e = p.owner.pattern.addEvent(0, 0.0, 1.0, 2, 1.0f);
        e->strum_amount = 0.5f;
        // The strum offsets reach 1650 frames, far past this 64-frame block. The listener gets the
        // note-ons in the block where the event starts, each with its own delay, and must be able
        // to hold an offset longer than the block.
        p.run(64);
        const auto ons = p.listener().notes(true);
        ASSERT_EQ(ons.size(), 4u);
        // Lowest to highest; a positive strum sounds the highest first.
        const int32_t keys[] = {62, 66, 69, 74};
        const int32_t delays[] = {1650, 1100, 550, 0};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(ons[i].key, keys[i]);
            EXPECT_EQ(ons[i].frameOffset, delays[i]);
        }
        // One event carries four notes here, and ending it must send a note-off for each of them.
        p.pattern().releaseAll();
        EXPECT_EQ(p.listener().notes(false).size(), 4u);
    }
}

// Chord play with the order on key 60: a chord on root arp_note, inverted by arp_octave.
struct ChordRow {
    const char* name;
    const char* chord;
    // Semitones from the order's key to the chord's root: 2 on key 60 puts the root on 62.
    int32_t arpNote;
    // Bit i mutes the chord's note i, counted from 0 at the bottom. A mask of 2 has bit 1 set and
    // takes 64 out of 60, 64, 67.
    uint32_t muteMask;
    float strum;
    bool subNote;
    // Expected note-ons in the order they are sent, with the sub note last. offsets holds one
    // entry for each of these keys.
    std::vector<int32_t> keys;
    std::vector<int32_t> offsets;
};

TEST(CArpSequencePlayback, ChordPlayMutesStrumsAndAddsTheSubNote)
{
    // At a strum of 0.5 in either direction, n sounding notes start 2200 / n frames apart, cut to
    // whole frames: 1100 for two, 733.3 for three, 550 for four. The three-note row thus ends on 2
    // x 733.3 = 1466.
    const ChordRow rows[] = {
        {"major triad", "maj", 0, 0, 0.0f, false, {60, 64, 67}, {0, 0, 0}},
        // The strum spreads over the two notes that sound, not three.
        {"mute mask 2 with strum", "maj", 0, 2, 0.5f, false, {60, 67}, {1100, 0}},
        {"strum on four notes", "maj7", 0, 0, 0.5f, false, {60, 64, 67, 70}, {1650, 1100, 550, 0}},
        {"negative strum, lowest first", "maj", 0, 0, -0.5f, false, {60, 64, 67}, {0, 733, 1466}},
        // Two octaves below the chord's root: root + a - 24.
        {"sub note", "maj", 0, 0, 0.0f, true, {60, 64, 67, 36}, {0, 0, 0, 0}},
        {"sub note on root D", "min", 2, 0, 0.0f, true, {62, 65, 69, 38}, {0, 0, 0, 0}},
    };
    for (const ChordRow& row : rows) {
        SCOPED_TRACE(row.name);
        Player p;
        p.pattern().setMode(CMultiModeArpPattern::kChord);
        // The event's own note stays 0 in every row, also where the root is D, so the keys heard
        // come from the chord name, arp_note and the order.
        ArpPatternEvent* e = p.owner.pattern.addEvent(0, 0.0, 1.0, 0, 0.8f);
        e->setChordName(row.chord);
        e->arp_note = row.arpNote;
        e->arp_mutemask = row.muteMask;
        e->strum_amount = row.strum;
        e->sub_note = row.subNote ? 1 : 0;
        p.run(64);
        const auto ons = p.listener().notes(true);
        ASSERT_EQ(ons.size(), row.keys.size());
        for (size_t i = 0; i < ons.size(); ++i) {
            EXPECT_EQ(ons[i].key, row.keys[i]) << i;
            EXPECT_EQ(ons[i].frameOffset, row.offsets[i]) << i;
            EXPECT_EQ(ons[i].eventId, int32_t(e->id));
        }
        // The chord is reported once, on the order's key, and starts no note.
        int32_t reports = 0;
        // The report arrives as a note-on call with hasChord set, and notes(true) leaves it out.
        // Counting therefore has to go through the raw call list.
        for (const auto& call : p.listener().calls)
            if (call.on && call.hasChord) {
                ++reports;
                EXPECT_EQ(call.key, 60);
            }
        EXPECT_EQ(reports, 1);

        p.listener().clear();
        p.pattern().releaseAll();
        const auto offs = p.listener().notes(false);
        ASSERT_EQ(offs.size(), row.keys.size()) << "a muted note gets no note-off";
        for (size_t i = 0; i < offs.size(); ++i) {
            EXPECT_EQ(offs[i].key, row.keys[i]);
            // Every note keeps its strum offset, so all keep their length.
            EXPECT_EQ(offs[i].frameOffset, row.offsets[i]);
        }
    }
}

TEST(CArpSequencePlayback, AChordNoteClampedToZeroStillEnds)
{
    Player p;
    p.owner.keys.setKeys({0});
    p.owner.modeState.reset();
    p.pattern().setMode(CMultiModeArpPattern::kChord);
    // An octave shift of -1 lowers the note by 12, which takes key 0 below the range of valid
    // keys.
    p.pattern().setOctaveShift(-1);
    ArpPatternEvent* e = p.owner.pattern.addEvent(0, 0.0, 1.0, 0, 1.0f);
    e->setChordName("maj");
    p.run(64);
    const auto ons = p.listener().notes(true);
    ASSERT_EQ(ons.size(), 3u);
    EXPECT_EQ(ons[0].key, 0) << "0 - 12 clamps to 0";
    p.listener().clear();
    p.pattern().releaseAll();
    const auto offs = p.listener().notes(false);
    // Key 0 is a real note and must not be read as an empty slot when the chord ends; otherwise
    // one of the three note-offs would be missing.
    ASSERT_EQ(offs.size(), 3u);
    EXPECT_EQ(offs[0].key, 0);
}

TEST(CArpSequencePlayback, PolyKeysJoinAndLeaveTheSoundingStep)
{
    Player p;
    p.owner.keys.setKeys({60});
    p.owner.modeState.setMode(CArpModeState::kPoly);
    p.owner.modeState.reset();
    ArpPatternEvent* e = p.owner.pattern.addEvent(0, 0.0, 1.0, 5, 1.0f);
    p.run(64);
    ASSERT_EQ(p.listener().notes(true).size(), 1u);
    EXPECT_EQ(p.listener().notes(true)[0].key, 65);

    // The held keys are changed before the pattern is told of the new or released key, here and in
    // both removals below.
    p.owner.keys.setKeys({60, 64});
    // The joining key gets the transposition of the step already sounding: 64 + 5 = 69, at the
    // given offset of 12.
    p.pattern().addPolyKey(64, 0.5f, 12);
    p.pattern().addPolyKey(64, 0.5f, 12);  // already sounding
    auto ons = p.listener().notes(true);
    ASSERT_EQ(ons.size(), 2u);
    EXPECT_EQ(ons[1].key, 69);
    EXPECT_EQ(ons[1].frameOffset, 12);
    EXPECT_FLOAT_EQ(ons[1].velocity, 0.5f);
    EXPECT_EQ(e->soundingCount, 2);

    p.owner.keys.setKeys({64});
    // The caller names the held key, not the note heard: removing 60 has to end 65.
    p.pattern().removePolyKey(60, 7);
    auto offs = p.listener().notes(false);
    ASSERT_EQ(offs.size(), 1u);
    EXPECT_EQ(offs[0].key, 65);
    EXPECT_EQ(offs[0].frameOffset, 7);
    EXPECT_EQ(e->soundingCount, 1);
    EXPECT_EQ(e->soundingNotes[0], 69) << "the kept slot moves up";

    // The last key up: every kept note ends, with the legato flag cleared.
    p.owner.keys.setKeys({});
    p.listener().clear();
    p.pattern().removePolyKey(64, 3);
    offs = p.listener().notes(false);
    ASSERT_EQ(offs.size(), 1u);
    EXPECT_EQ(offs[0].key, 69);
    ASSERT_FALSE(p.listener().runningCalls.empty());
    EXPECT_FALSE(p.listener().runningCalls.back().running);
}

TEST(CArpSequencePlayback, NothingStartsWhileInactive)
{
    Player p;
    p.pattern().setMode(CMultiModeArpPattern::kDirect);
    p.pattern().setActive(0);
    p.add(0.0, 60, 1.0);
    // The clock goes on for two steps and passes the event at step 0, so the silence comes from
    // the inactive pattern and not from a clock standing still.
    p.run(int64_t(2 * kStep));
    EXPECT_TRUE(p.listener().calls.empty());
}

TEST(CArpSequencePlayback, StartEventsAtPositionPlaysTheCoveringEventsAtOnce)
{
    Player p;
    p.pattern().setMode(CMultiModeArpPattern::kDirect);
    p.add(2.0, 60, 2.0);
    p.add(3.5, 61, 1.0);
    p.add(5.0, 62, 1.0);
    p.owner.clock.setPosition(3.0);
    // The position must be set first, since it decides which events are covered. At step 3 the
    // event from 2 to 4 is, the one at 3.5 has yet to start, and so has the one at 5.
    p.pattern().startEventsAtPosition();
    p.run(64);
    const auto ons = p.listener().notes(true);
    ASSERT_EQ(ons.size(), 1u);
    EXPECT_EQ(ons[0].key, 60);
    EXPECT_EQ(ons[0].frameOffset, 0);
    // What is left of it: one step.
    p.run(int64_t(kStep));
    // Key 61 starts at 3.5 during this second run, so the note-offs are picked by key.
    const auto offs = p.offsOf(60);
    ASSERT_EQ(offs.size(), 1u);
    EXPECT_NEAR(double(offs[0]), kStep, 1.0);
}

TEST(CArpSequencePlayback, IsTiedToNextLooksAtTheEventWhereTheGatedEndFalls)
{
    Player p;
    ArpPatternEvent* a = p.add(0.0, 60, 1.0);
    ArpPatternEvent* b = p.add(1.0, 61, 1.0);
    ArpPatternEvent* last = p.add(15.0, 62, 1.0);
    // The gated end is the start plus length times gate: 0 + 1 x 1 = 1, where b starts. No block
    // is played; the answer comes from the stored events and the gate.
    EXPECT_TRUE(p.pattern().isTiedToNext(a));
    EXPECT_FALSE(p.pattern().isTiedToNext(b)) << "nothing at step 2";
    EXPECT_FALSE(p.pattern().isTiedToNext(nullptr));
    // At half gate the end of a falls on 0.5, which a itself still covers, and an event does not
    // count as tied to itself.
    p.pattern().setGate(0.5f);
    EXPECT_FALSE(p.pattern().isTiedToNext(a)) << "ends inside itself";
    p.pattern().setGate(1.0f);
    EXPECT_TRUE(p.pattern().isTiedToNext(last)) << "wraps onto step 0";
}

TEST(CArpSequencePlayback, AFullCandidateBufferDropsTheRest)
{
    Player p;
    p.pattern().setMode(CMultiModeArpPattern::kDirect);
    // 130 notes at step 0: one block considers 127 of them.
    for (int32_t n = 0; n < 130; ++n)
        p.add(0.0, n, 0.5);
    p.run(64);
    // Three of the 130 events get no note-on. The limit bounds the work of one block, and reaching
    // it must not disturb the events already taken.
    EXPECT_EQ(p.listener().notes(true).size(), size_t(CArpSequence::kMaxCandidates));
}

}  // namespace
