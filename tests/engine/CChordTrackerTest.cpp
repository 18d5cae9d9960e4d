/*
 * Feeds key events to CChordTracker and checks which chords it reports, at which frame, and to
 * whom. Presses and releases are queued with a frame offset and take effect in advance(), so a
 * test presses keys, advances by one sub-block and then looks at the reports. Callbacks hear a
 * chord start, change and stop, while passive listeners get a chord and a flag. Reports depend on
 * the chord before them, which is why several tests begin with a tracker of their own.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "source/engine/chords/CChordTracker.h"
#include "support/AllocationCounter.h"

namespace {

// Records what a tracker reports, with the chords copied.
class RecordingCallback : public IChordTrackerCallback {
public:
    // Names are stored as strings, so a report can be compared after the tracker has moved on.
    struct Call {
        std::string kind;
        int32_t index;
        std::string oldName;
        std::string name;
        int32_t frameOffset;
    };
    std::vector<Call> calls;

    void chordChanged(int32_t index, const CChord* oldChord, const CChord* newChord, float, int32_t offset) override
    {
        calls.push_back({"changed", index, name(oldChord), name(newChord), offset});
        last = *newChord;
    }
    void chordStarted(int32_t index, const CChord* chord, float, int32_t offset) override
    {
        calls.push_back({"started", index, "", name(chord), offset});
        last = *chord;
    }
    void chordStopped(int32_t index, const CChord* chord, int32_t offset) override
    {
        // Leaves last untouched, so after a stop it still holds the chord detected before.
        calls.push_back({"stopped", index, "", name(chord), offset});
    }
    int32_t count(const std::string& kind) const
    {
        int32_t n = 0;
        for (const Call& call : calls)
            n += call.kind == kind ? 1 : 0;
        return n;
    }
    CChord last;

private:
    static std::string name(const CChord* chord) { return chord ? chord->getFullName() : "<none>"; }
};

struct ListenerLog {
    std::vector<std::pair<std::string, int32_t>> heard;
    // A static function with a context pointer; the pointer leads back to the log.
    static void listen(void* context, const CChord* chord, int32_t flag)
    {
        static_cast<ListenerLog*>(context)->heard.emplace_back(chord ? chord->getFullName() : "<none>", flag);
    }
};

std::vector<int32_t> notesOf(const CChord& chord)
{
    int32_t count = 0;
    const int32_t* notes = chord.getNotes(&count);
    return std::vector<int32_t>(notes, notes + count);
}

class CChordTrackerTest : public testing::Test {
protected:
    CChordTracker tracker;
    RecordingCallback callback;
    void SetUp() override { tracker.createTracker(0, &callback, nullptr); }
    // The keys share one offset, so they take effect at the same frame of the sub-block.
    void press(std::initializer_list<int32_t> keys, int32_t offset = 0)
    {
        for (int32_t key : keys)
            tracker.noteOn(key, 0.8f, offset);
    }
    void release(std::initializer_list<int32_t> keys, int32_t offset = 0)
    {
        for (int32_t key : keys)
            tracker.noteOff(key, offset);
    }
    // Needs tracker 0, which SetUp makes. The result is null while no chord is held.
    const CChord* current() { return tracker.findTracker(0)->getCurrentChord(); }
};

// The reported notes are in root position and need not be the keys played. Keys 64, 67, 72 give
// 60, 64, 67, with the top C moved down, whereas 67, 72, 76 give 72, 76, 79, with the G moved up.
// The last column counts the keys that took part, so a key that is ignored lowers it.
TEST_F(CChordTrackerTest, RecognisesHeldKeys)
{
    struct Row {
        const char* name;
        std::vector<int32_t> keys;
        const char* fullName;
        const char* shortName;
        std::vector<int32_t> notes;
        int32_t keysLookedAt;
    } rows[] = {
        {"C major root position", {60, 64, 67}, "Cmaj", "Cmaj", {60, 64, 67}, 3},
        {"C major second inversion", {64, 67, 72}, "Cmaj", "Cmaj", {60, 64, 67}, 3},
        {"A minor from C E A", {60, 64, 69}, "Amin", "Amin", {57, 60, 64}, 3},
        {"G C E roots on the upper C", {67, 72, 76}, "Cmaj", "Cmaj", {72, 76, 79}, 3},
        {"G7 as a seventh", {55, 59, 62, 65}, "Gmaj7", "Gmaj", {55, 59, 62, 65}, 4},
        {"C minor seventh", {60, 63, 67, 70}, "Cmin7", "Cmin", {60, 63, 67, 70}, 4},
        {"a semitone above the bass is ignored", {60, 61}, "Cmaj", "Cmaj", {60, 64, 67}, 1},
        {"a G an octave and a fifth up is ignored", {60, 79}, "Cmaj", "Cmaj", {60, 64, 67}, 1},
        {"one key is a major triad on it", {62}, "Dmaj", "Dmaj", {62, 66, 69}, 1},
        {"a fifth", {60, 67}, "C5th", "Cmaj", {60, 67}, 2},
        // No row matches C D E G: the first best row at inversion 0 keeps the collected keys.
        {"an inexact set", {60, 62, 64, 67}, "Cmaj", "Cmaj", {60, 62, 64}, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A tracker that already held a chord would report a change instead of a start and could
        // reject a single key, so each row gets a new one.
        CChordTracker fresh;
        RecordingCallback heard;
        fresh.createTracker(0, &heard, nullptr);
        for (int32_t key : row.keys)
            fresh.noteOn(key, 1.0f, 0);
        fresh.advance(64);
        // All keys arrive at the same frame and give one report, not one for each key.
        ASSERT_EQ(heard.calls.size(), 1u);
        EXPECT_EQ(heard.calls[0].kind, "started");
        EXPECT_STREQ(heard.last.getFullName(), row.fullName);
        EXPECT_STREQ(heard.last.getShortName(), row.shortName);
        EXPECT_EQ(notesOf(heard.last), row.notes);
        EXPECT_EQ(heard.last.getKeysLookedAt(), row.keysLookedAt);
    }
}

TEST_F(CChordTrackerTest, SecondInversionNamesAndIdsMatchTheNamedChord)
{
    press({64, 67, 72});
    tracker.advance(64);
    ASSERT_NE(current(), nullptr);
    EXPECT_STREQ(current()->getFullName(), "Cmaj");
    EXPECT_EQ(current()->getChordId(), 2090153376);
    EXPECT_EQ(current()->getChordId(), CChordNotes::parseChordName("maj", 60).getChordId());
    EXPECT_EQ(current()->getQuality(), 1);
}

TEST_F(CChordTrackerTest, OneKeyIsAChordOnlyAfterAChordOfAtMostOneKey)
{
    // C sharp lies a semitone above the bass and is ignored, so these two keys count as one.
    press({60, 61});
    tracker.advance(64);
    EXPECT_EQ(callback.count("started"), 1) << "nothing larger was reported before";

    CChordTracker other;
    RecordingCallback heard;
    other.createTracker(0, &heard, nullptr);
    std::vector<std::string> lines;
    // The lambda captures nothing, which lets it convert to a plain function pointer; the vector
    // reaches it through the context argument.
    other.setDebugSink([](void* c, const char* line) { static_cast<std::vector<std::string>*>(c)->push_back(line); },
                       &lines);
    for (int32_t key : {60, 64, 67})
        other.noteOn(key, 1.0f, 0);
    other.advance(64);
    other.noteOff(64, 0);
    other.noteOff(67, 0);
    other.noteOn(61, 1.0f, 0);  // C and C#: one key after a three-key chord
    other.advance(64);
    // Key 60 is still held, so there is no stop either, and the report of the three-key chord
    // remains the only one.
    ASSERT_EQ(heard.calls.size(), 1u) << "the short set is no new chord";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "num_nots: 1, num_firing: 3, 2-note exit check\n");
}

TEST_F(CChordTrackerTest, PlayingNeverGivesTheWideTypes)
{
    // Every set of keys a chord can collect: the bass and any of the keys 2..12 above it.
    for (int32_t mask = 1; mask < (1 << 11); ++mask) {
        CChordTracker fresh;
        RecordingCallback heard;
        fresh.createTracker(0, &heard, nullptr);
        fresh.noteOn(48, 1.0f, 0);
        for (int32_t bit = 0; bit < 11; ++bit)
            if (mask & (1 << bit))
                fresh.noteOn(48 + 2 + bit, 1.0f, 0);
        fresh.advance(64);
        // A set that gives no report has no name to check.
        if (heard.calls.empty())
            continue;
        const std::string name = heard.last.getFullName();
        ASSERT_EQ(name.find("add9"), std::string::npos) << "mask " << mask;
        ASSERT_EQ(name.find("oct 2"), std::string::npos) << "mask " << mask;
    }
}

TEST_F(CChordTrackerTest, EventsFireInTheirSubBlockAtTheirFrame)
{
    // Offset 100 lies beyond the first 64 frames, so the events must stay queued through the first
    // advance.
    tracker.noteOn(60, 0.5f, 100);
    tracker.noteOn(64, 0.5f, 100);
    tracker.noteOn(67, 0.5f, 100);
    tracker.advance(64);
    EXPECT_TRUE(callback.calls.empty());
    EXPECT_EQ(tracker.getQueuedEvents(), 3);
    tracker.advance(64);
    ASSERT_EQ(callback.calls.size(), 1u);
    // The offset is counted from the start of the sub-block in which the event fires: 100 - 64 =
    // 36.
    EXPECT_EQ(callback.calls[0].frameOffset, 36);
    EXPECT_EQ(tracker.getQueuedEvents(), 0);
    EXPECT_FLOAT_EQ(tracker.findTracker(0)->getVelocity(), 0.5f);
}

TEST_F(CChordTrackerTest, StartChangeAndStopAreReportedOnce)
{
    press({60, 64, 67});
    tracker.advance(64);
    // The release comes at frame 0 and the new key at frame 10. Two keys are left in between, yet
    // no report comes for them, so the total stays at two and the change carries offset 10.
    release({64});
    press({63}, 10);
    tracker.advance(64);
    ASSERT_EQ(callback.calls.size(), 2u);
    EXPECT_EQ(callback.calls[1].kind, "changed");
    EXPECT_EQ(callback.calls[1].oldName, "Cmaj");
    EXPECT_EQ(callback.calls[1].name, "Cmin");
    EXPECT_EQ(callback.calls[1].frameOffset, 10);

    release({60});
    tracker.advance(64);
    EXPECT_EQ(callback.count("stopped"), 0) << "one key of three released";
    release({63, 67}, 5);
    tracker.advance(64);
    ASSERT_EQ(callback.count("stopped"), 1);
    // The stop names the chord last reported, although one of its keys had been up since the
    // sub-block before.
    EXPECT_EQ(callback.calls.back().name, "Cmin");
    EXPECT_EQ(callback.calls.back().frameOffset, 5);
    EXPECT_EQ(current(), nullptr);

    press({60, 64, 67});
    tracker.advance(64);
    EXPECT_EQ(callback.calls.back().kind, "started") << "after a stop the next chord starts anew";
}

TEST_F(CChordTrackerTest, RangesAndResetDecideWhatATrackerHolds)
{
    RecordingCallback high;
    tracker.createTracker(8, &high, nullptr);
    // The range is set after the tracker is made, because making it again opens the range to all
    // keys.
    tracker.setKeyRangeLow(8, 72);
    tracker.setKeyRangeHigh(8, 96);
    EXPECT_EQ(tracker.findTracker(8)->getKeyLow(), 72);
    press({60, 64, 67});
    tracker.advance(64);
    EXPECT_TRUE(high.calls.empty()) << "keys outside the range";
    EXPECT_EQ(callback.count("started"), 1);

    tracker.createTracker(8, &high, nullptr);
    EXPECT_EQ(tracker.findTracker(8)->getKeyLow(), 0) << "making a tracker again opens its range";
    // Index 8 was made twice and still counts once, next to tracker 0 from SetUp.
    EXPECT_EQ(tracker.getTrackerCount(), 2);

    // Keys 60, 64 and 67 are still down at this point, so the reset has something to clear.
    tracker.reset();
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(tracker.findTracker(0)->getHeldCount(), 0);
    EXPECT_FALSE(tracker.findTracker(0)->getDetector().isKeyHeld(60));
    // After a reset the next chord starts and its release stops it, though the old keys never
    // came up.
    press({62, 65, 69});
    tracker.advance(64);
    EXPECT_EQ(callback.calls.back().kind, "started");
    EXPECT_EQ(callback.calls.back().name, "Dmin");
    release({62, 65, 69});
    tracker.advance(64);
    // The stop shows that the old keys no longer count as held; otherwise releasing the new three
    // would leave some down.
    EXPECT_EQ(callback.calls.back().kind, "stopped");
}

TEST_F(CChordTrackerTest, PassiveListenerHearsDetectionAndRelease)
{
    ListenerLog log;
    CSingle_tracker_info* passive = tracker.addPassiveListener(&ListenerLog::listen, &log);
    // Listeners take negative indices, counting down from -1, and so keep clear of the trackers
    // made with 0 and up.
    EXPECT_EQ(passive->getIndex(), -1);
    EXPECT_EQ(tracker.addPassiveListener(&ListenerLog::listen, &log)->getIndex(), -2);
    // Making index -2 again without a callback replaces the second listener, so each event reaches
    // the log once.
    tracker.createTracker(-2, nullptr, nullptr);  // only one listener in this test

    press({60, 64, 67});
    tracker.advance(64);
    release({60, 64, 67});
    tracker.advance(64);
    ASSERT_EQ(log.heard.size(), 2u);
    // The flag is 1 when a chord is detected and 0 when it is released.
    EXPECT_EQ(log.heard[0], std::make_pair(std::string("Cmaj"), 1));
    EXPECT_EQ(log.heard[1], std::make_pair(std::string("Cmaj"), 0));
    EXPECT_EQ(callback.count("stopped"), 1);

    // A key pressed twice and released once: the detector's map empties, the tracker still holds one.
    log.heard.clear();
    press({60, 60});
    tracker.advance(64);
    release({60});
    tracker.advance(64);
    ASSERT_EQ(log.heard.size(), 2u);
    EXPECT_EQ(log.heard[1], std::make_pair(std::string("<none>"), 0));
}

TEST_F(CChordTrackerTest, QueueIsFixedAndAllocatesNothing)
{
    // RecordingCallback builds strings, which would allocate inside the counted part, so this one
    // only adds up the reports.
    struct Counting : IChordTrackerCallback {
        int32_t reports = 0;
        void chordChanged(int32_t, const CChord*, const CChord*, float, int32_t) override { ++reports; }
        void chordStarted(int32_t, const CChord*, float, int32_t) override { ++reports; }
        void chordStopped(int32_t, const CChord*, int32_t) override { ++reports; }
    } counting;
    // Trackers are made before counting starts, because making one may allocate. Index 0 is made
    // again here, so its reports go to the counter as well.
    for (int32_t i = 0; i <= 16; ++i)
        tracker.createTracker(i, &counting, nullptr);
    long allocations = 0;
    {
        testsupport::AllocationCounter counter;
        // Events come in pairs on one key: i = 0 presses 36 and i = 1 releases it, and after 48
        // keys i = 96 presses 36 again. The 100 extra events are there to overflow the queue.
        for (int32_t i = 0; i < CChordTracker::kQueueCapacity + 100; ++i) {
            if (i % 2 == 0)
                tracker.noteOn(36 + (i / 2) % 48, 1.0f, i % 64);
            else
                tracker.noteOff(36 + (i / 2) % 48, i % 64);
        }
        // Overflow drops the newest events and keeps those already queued. The held counts checked
        // at the end come out as 0 only if the cut falls between two pairs, which needs an even
        // capacity.
        EXPECT_EQ(tracker.getQueuedEvents(), CChordTracker::kQueueCapacity) << "the rest is dropped";
        // Offsets stay below 64, so the events all belong to the first sub-block.
        tracker.advance(64);
        tracker.advance(64);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    // Guards against a count of zero allocations that comes from a tracker doing nothing.
    EXPECT_GT(counting.reports, 0);
    EXPECT_EQ(tracker.getQueuedEvents(), 0);
    for (int32_t i = 0; i <= 16; ++i)
        EXPECT_EQ(tracker.findTracker(i)->getHeldCount(), 0) << "every press had its release";
}

}  // namespace
