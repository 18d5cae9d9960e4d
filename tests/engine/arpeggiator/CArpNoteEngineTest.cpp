/*
 * Feeds key presses and releases with frame offsets to a pattern arpeggiator and checks when they
 * take effect and what they set off. A press that is taken waits as an event until processing
 * reaches its frame, unless it may join the step already sounding, in which case the key is held
 * at once. The first key of a run restarts the pattern and the last release stops it. The rig's
 * run moves time on, while its playback counts, listener and trace record the calls made, so a
 * check on held keys usually needs a run after the press.
 */
#include "source/engine/arpeggiator/CArpNoteEngine.h"

#include <gtest/gtest.h>

#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "support/engine/PatternArpeggiatorRig.h"

using enginetest::PatternArpeggiatorRig;

namespace {

constexpr int32_t kPoly = CArpModeState::kPoly;

// Both ends of the range belong to it: 40 and 80 are taken, 39 and 81 are not. No run follows the
// press, so a taken key is still a waiting event and the event count equals what press returned.
TEST(CArpNoteEngine, KeysOutsideTheRangeAreIgnored)
{
    struct Row {
        const char* name;
        int32_t start;
        int32_t end;
        int32_t note;
        int32_t taken;
    };
    const Row rows[] = {
        {"defaults, lowest key", 0, 127, 0, 1},    {"defaults, highest key", 0, 127, 127, 1},
        {"below the range", 40, 80, 39, 0},        {"the range's start", 40, 80, 40, 1},
        {"the range's end", 40, 80, 80, 1},        {"above the range", 40, 80, 81, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PatternArpeggiatorRig rig;
        CArpNoteEngine& engine = rig.arp->getNoteEngine();
        engine.setStartNote(row.start);
        engine.setEndNote(row.end);
        EXPECT_EQ(rig.press(row.note), row.taken);
        EXPECT_EQ(engine.getWaitingEventCount(), row.taken);
    }
}

// The second press is turned down while the first waits and again once the key is held, so the
// velocity stays 0.5 instead of becoming 0.9. A held key whose release is waiting is the exception
// and may be pressed again.
TEST(CArpNoteEngine, APressOfAHeldOrWaitingKeyIsRefused)
{
    PatternArpeggiatorRig rig;
    CArpNoteEngine& engine = rig.arp->getNoteEngine();
    ASSERT_EQ(rig.press(60, 0.5f, 10), 1);
    EXPECT_EQ(rig.press(60, 0.9f, 12), 0) << "its press still waits";
    EXPECT_EQ(engine.getWaitingEventCount(), 1);
    rig.run(64);
    ASSERT_EQ(engine.getHeldKeyCount(), 1);
    EXPECT_EQ(rig.press(60, 0.9f, 0), 0) << "held, no release waiting";
    EXPECT_EQ(engine.getHeldKeyCount(), 1);
    EXPECT_EQ(engine.getWaitingEventCount(), 0);
    EXPECT_FLOAT_EQ(engine.getHeldKey(0).velocity, 0.5f);
}

// A process call stops at the next waiting change and returns the frames up to it; the call after
// that applies the change. With keys at 10 and 20 the calls return 10 with nothing held, 10 with
// one key, then the remaining 44 with two. A key at frame 0 gives a span of 0 first, so a caller
// must not take 0 for the end of the block.
TEST(CArpNoteEngine, SpansEndAtTheWaitingKeyChanges)
{
    struct Row {
        const char* name;
        std::vector<int32_t> offsets;
        std::vector<int32_t> spans;     // successive process calls over the rest of a 64-frame block
        std::vector<int32_t> heldAfter;  // keys held after each call
    };
    const Row rows[] = {
        {"a key at frame 0", {0}, {0, 64}, {0, 1}},
        {"keys at frames 10 and 20", {10, 20}, {10, 10, 44}, {0, 1, 2}},
        {"no key", {}, {64}, {0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PatternArpeggiatorRig rig;
        CArpNoteEngine& engine = rig.arp->getNoteEngine();
        int32_t note = 60;
        for (int32_t offset : row.offsets)
            ASSERT_EQ(rig.press(note++, 1.0f, offset), 1);
        int32_t remaining = 64;
        for (size_t i = 0; i < row.spans.size(); ++i) {
            const int32_t span = engine.process(remaining);
            EXPECT_EQ(span, row.spans[i]) << "call " << i;
            EXPECT_EQ(engine.getHeldKeyCount(), row.heldAfter[i]) << "call " << i;
            remaining -= span;
        }
        EXPECT_EQ(remaining, 0);
        if (!row.offsets.empty()) {
            EXPECT_EQ(engine.getFirstKey().note, 60) << "the run starts with the first key";
        }
    }
}

TEST(CArpNoteEngine, TheFirstKeyOfARunRestartsAndTheLastStopsThePattern)
{
    PatternArpeggiatorRig rig;
    // A place well into the pattern, so that the value near 0 expected below has to come from a
    // restart.
    rig.arp->getStepClock().setPosition(5.5);
    // As the dispatcher restarts the beat for a key at frame 10: 0 at that frame.
    rig.listener.beatPosition = -10.0 * 120.0 / (60.0 * 44100.0);
    const int32_t releasesBefore = rig.playbackCount("releaseAll");
    rig.press(60, 1.0f, 10);
    rig.run(64);
    EXPECT_TRUE(rig.arp->isFirstNote()) << "restarted";
    EXPECT_GT(rig.playbackCount("releaseAll"), releasesBefore) << "a synchronised restart stops the pattern";
    // At 120 beats a minute and 44100 frames a second a beat is 22050 frames and a step a quarter
    // of that, 5512.5. The key came at frame 10 of 64, so 54 frames of step 0 have passed, about
    // 0.0098 of a step.
    EXPECT_NEAR(rig.arp->getStepClock().getPosition(), 54.0 / 5512.5, 1e-9) << "step 0 began at frame 10";
    // Counted anew, so that the restart's own stop is not mixed with the one the last release
    // causes.
    const int32_t releasesHeld = rig.playbackCount("releaseAll");
    rig.release(60, 5);
    rig.run(64);
    EXPECT_EQ(rig.arp->getNumHeldNotes(), 0);
    EXPECT_EQ(rig.playbackCount("releaseAll"), releasesHeld + 1);
}

// Poly mode with keys held: the clock put at 2 + f, a press k frames into the block.
struct JoinRow {
    const char* name;
    int32_t quantize;
    // The part of step 2 already played at the start of the block; frameOffset comes on top of it.
    double fraction;
    int32_t frameOffset;
    bool joins;
};

// Looks twice to tell a join from a wait: right after the press, and after a run past its frame.
// press returns 1 either way, so the held count and the addPolyKey calls make the difference. Both
// kinds end with two held keys, and the second look also shows that a joined key is not added
// again when its frame comes.
void checkJoin(const JoinRow& row)
{
    SCOPED_TRACE(row.name);
    PatternArpeggiatorRig rig;
    rig.arp->getModeState().setMode(kPoly);
    rig.arp->setQuantize(row.quantize);
    rig.press(60);
    // One frame is enough to turn the waiting press into a held key. The clock is set only
    // afterwards, so this run does not shift the fraction under test.
    rig.run(1);
    ASSERT_EQ(rig.arp->getNumHeldNotes(), 1);
    rig.arp->getStepClock().setPosition(2.0 + row.fraction);
    const int32_t added = rig.playbackCount("addPolyKey");
    ASSERT_EQ(rig.press(64, 1.0f, row.frameOffset), 1);
    EXPECT_EQ(rig.arp->getNumHeldNotes(), row.joins ? 2 : 1);
    EXPECT_EQ(rig.playbackCount("addPolyKey"), added + (row.joins ? 1 : 0));
    if (row.joins) {
        EXPECT_EQ(rig.lastPlaybackArgument("addPolyKey"), 64);
    }
    // A waiting press takes effect at its frame, and only joins the held keys there.
    rig.run(row.frameOffset + 64);
    EXPECT_EQ(rig.arp->getNumHeldNotes(), 2);
    EXPECT_EQ(rig.playbackCount("addPolyKey"), added + (row.joins ? 1 : 0));
}

// Quantize sets how late in a step a key may still join. With 0 the limit lies between 300 and 500
// frames, with 1 at a third of the step and with 2 at two thirds, hence pairs such as 0.32 and
// 0.34 around 0.333. With 3, at 0.99 about 55 of the step's 5512.5 frames are left, yet a press
// 400 frames on still joins.
TEST(CArpNoteEngine, PolyJoinsTheSoundingStepByQuantize)
{
    const JoinRow rows[] = {
        {"quantize 0, 300 frames into the step", 0, 0.0, 300, true},
        {"quantize 0, 500 frames into the step", 0, 0.0, 500, false},
        {"quantize 1 below a third", 1, 0.32, 0, true},
        {"quantize 1 above a third", 1, 0.34, 0, false},
        {"quantize 2 below two thirds", 2, 0.65, 0, true},
        {"quantize 2 above two thirds", 2, 0.67, 0, false},
        {"quantize 3 at the step's end", 3, 0.99, 400, true},
    };
    for (const JoinRow& row : rows)
        checkJoin(row);
}

// Quantize 3 lets a key join even at the end of a step, so it is the fixed note that keeps 64 out.
// The press is still taken and returns 1.
TEST(CArpNoteEngine, AFixedNoteNeverJoins)
{
    PatternArpeggiatorRig rig;
    rig.arp->getModeState().setMode(kPoly);
    rig.arp->setQuantize(3);
    rig.arp->setFixedNote(60);
    rig.press(60);
    rig.run(1);
    EXPECT_EQ(rig.press(64), 1);
    EXPECT_EQ(rig.arp->getNumHeldNotes(), 1) << "the press waits";
}

TEST(CArpNoteEngine, TheLastReleaseEndsATiedStep)
{
    PatternArpeggiatorRig rig;
    rig.press(60, 0.7f);
    rig.run(64);
    // A reference and not a copy, because the check on nextTied below has to read the
    // arpeggiator's own event.
    ArpStepEvent& event = rig.arp->getStepEvent(3);
    event.nextTied = true;
    rig.arp->setSoundingEvent(&event);
    // Drops the calls the press caused, so the last entry looked at below comes from the release.
    rig.listener.runningCalls.clear();
    rig.release(60, 0);
    rig.run(64);
    EXPECT_EQ(rig.arp->getSoundingEvent(), nullptr);
    EXPECT_FALSE(event.nextTied);
    ASSERT_FALSE(rig.listener.runningCalls.empty());
    EXPECT_FALSE(rig.listener.runningCalls.back().running);
    EXPECT_EQ(rig.arp->getNoteEngine().getFirstKey().note, 60) << "the reference keys stay";
    EXPECT_FLOAT_EQ(rig.arp->getNoteEngine().getLastKey().velocity, 0.7f);
}

// The run after each press lets it take effect before the next one. After 60, 64, 55 the first key
// is 60, and 55 is both last and lowest. Releasing 55 hands the lowest place back to 60 with that
// key's own velocity, 60 / 100.
TEST(CArpNoteEngine, ReferenceKeysFollowThePresses)
{
    PatternArpeggiatorRig rig;
    const CArpNoteEngine& engine = rig.arp->getNoteEngine();
    for (int32_t note : {60, 64, 55}) {
        rig.press(note, float(note) / 100.0f);
        rig.run(64);
    }
    EXPECT_EQ(engine.getFirstKey().note, 60);
    EXPECT_EQ(engine.getLastKey().note, 55);
    EXPECT_EQ(engine.getLowestKey().note, 55);
    rig.release(55);
    rig.run(64);
    EXPECT_EQ(engine.getLowestKey().note, 60);
    EXPECT_FLOAT_EQ(engine.getLowestKey().velocity, 0.6f);
    const ArpHeldKey* sorted = engine.getSortedSnapshot();
    EXPECT_EQ(sorted[0].note, 60);
    EXPECT_EQ(sorted[1].note, 64);
}

// For a time 60 is held twice: the old 60, 64 and the new 60 make three entries. The release at
// frame 30 takes away the older one, although the newer press at frame 10 comes before it in time,
// and leaves 64, 60 in press order.
TEST(CArpNoteEngine, AKeyPressedAgainBeforeItsReleaseKeepsTheNewerPress)
{
    PatternArpeggiatorRig rig;
    CArpNoteEngine& engine = rig.arp->getNoteEngine();
    rig.press(60, 0.3f);
    rig.press(64, 0.3f);
    rig.run(1);
    ASSERT_LT(rig.arp->getStepClock().getPosition(), 1.0) << "in the first step";
    rig.release(60, 30);
    ASSERT_EQ(rig.press(60, 0.9f, 10), 1) << "its release still waits";
    EXPECT_EQ(engine.getHeldKeyCount(), 3) << "joined the first step at once";
    rig.run(64);
    ASSERT_EQ(engine.getHeldKeyCount(), 2);
    EXPECT_EQ(engine.getHeldKey(0).note, 64);
    EXPECT_EQ(engine.getHeldKey(1).note, 60);
    EXPECT_FLOAT_EQ(engine.getHeldKey(1).velocity, 0.9f);
}

// A key that is pressed and released before its press took effect ends released, even when an
// editor thread gives the release an earlier frame than the press.
TEST(CArpNoteEngine, AReleaseOfAWaitingPressFollowsIt)
{
    struct Case {
        int32_t mode;
        int32_t pressFrame;
        int32_t releaseFrame;
    };
    // With the press at 63 and the release at 0, going by frames alone would apply the release
    // first, find no key to let go, and then hold the key with no release left to end it. The run
    // of 128 frames passes both frames in each case.
    for (const Case c : {Case{kPoly, 20, 40}, Case{kPoly, 63, 0}, Case{CArpModeState::kUp, 63, 0},
                         Case{CArpModeState::kUp, 40, 39}}) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.pressFrame << " " << c.releaseFrame);
        PatternArpeggiatorRig rig;
        rig.arp->getModeState().setMode(c.mode);
        rig.press(60, 1.0f, c.pressFrame);
        rig.release(60, c.releaseFrame);
        rig.run(128);
        EXPECT_EQ(rig.arp->getNumHeldNotes(), 0) << "the key does not stay held";
        EXPECT_EQ(rig.arp->getNoteEngine().getWaitingEventCount(), 0);
    }
}

TEST(CArpNoteEngine, EveryAppliedPressWritesItsTraceLine)
{
    PatternArpeggiatorRig rig;
    rig.press(60);
    rig.run(64);
    ASSERT_EQ(rig.trace.lines.size(), 1u);
    // The text is compared in full, so a change to the wording or to the five decimals shows up
    // here.
    EXPECT_EQ(rig.trace.lines[0], "note on at: 0.00000");
}

TEST(CArpNoteEngine, WaitingEventsBeyondThePoolStillWork)
{
    PatternArpeggiatorRig rig;
    CArpNoteEngine& engine = rig.arp->getNoteEngine();
    // Each key pressed and released far ahead: two waiting events per key.
    for (int32_t note = 0; note < 128; ++note) {
        // Presses fall on frames 1000 to 1127 and releases on 2000, so nothing is due while the
        // loop runs and the count reaches 128 * 2 = 256.
        ASSERT_EQ(rig.press(note, 1.0f, 1000 + note), 1);
        rig.release(note, 2000);
    }
    EXPECT_EQ(engine.getWaitingEventCount(), 256);
    // A second release of key 0, one frame after its first, is queued as event 257 although the
    // key is up by then. The run of 2100 frames has to clear it too.
    rig.release(0, 2001);
    EXPECT_EQ(engine.getWaitingEventCount(), 257);
    rig.run(2100);
    EXPECT_EQ(engine.getWaitingEventCount(), 0);
    EXPECT_EQ(engine.getHeldKeyCount(), 0);
}

}  // namespace
