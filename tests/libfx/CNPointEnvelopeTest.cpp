/*
 * Exercises the point envelope through its public calls and also its open fields, since tests read
 * nodes, loop indices and per-segment values directly. A point carries a time relative to the
 * point before it, and an edit makes the envelope recompute rate, start level and level change on
 * the linked nodes that ticking then walks. Voice states and the built-in state hold pointers into
 * that node list, so several tests follow those pointers across removal, clearing and
 * reallocation. Expected numbers rest on the default rate of 44100 samples per second, or 44.1
 * samples per millisecond. The last test plays two envelopes side by side and compares their
 * fields and output value by value.
 */
#include "libFX/CNPointEnvelope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "NPointEnvelopeTestSupport.h"

using libFX::CNPointEnvelope;
using libFX::NPoint;
using libfxtest::fillEnvelope;
using libfxtest::makePoint;

namespace {

// Reads the stored time, which is the length of the segment leading to the point and not its
// position from the start. The result of getPoint is dereferenced unchecked, so the index must
// name an existing point.
double timeOf(CNPointEnvelope& envelope, int32_t index)
{
    return envelope.getPoint(index)->timeMs;
}

}  // namespace

TEST(CNPointEnvelope, FreshEnvelopeIsEmptyOneShotWithDefaultRanges)
{
    CNPointEnvelope envelope;
    EXPECT_EQ(envelope.numPoints, 0);
    EXPECT_EQ(envelope.mode, 0);
    EXPECT_EQ(envelope.loopStart, -1);
    EXPECT_EQ(envelope.loopEnd, -1);
    EXPECT_FLOAT_EQ(envelope.speed, 1.0f);
    EXPECT_FLOAT_EQ(envelope.getSampleRate(), 44100.0f);
    EXPECT_FLOAT_EQ(envelope.minLevel, 0.0f);
    EXPECT_FLOAT_EQ(envelope.maxLevel, 1.0f);
    EXPECT_FLOAT_EQ(envelope.maxTime, 80000.0f);
    EXPECT_FLOAT_EQ(envelope.minCurve, -10.0f);
    EXPECT_FLOAT_EQ(envelope.maxCurve, 10.0f);
    EXPECT_FLOAT_EQ(envelope.minSegmentTime, 0.01f);
    // With no points even index 0 is out of range, and lookups answer with null instead of a
    // placeholder. Callers therefore have to test the result before using it.
    EXPECT_EQ(envelope.getPoint(0), nullptr);
    EXPECT_EQ(envelope.getSustainPoint(), nullptr);
    EXPECT_EQ(envelope.getVoiceState(0), nullptr);
    // Construction alone does not count as an edit, so an owner polling this flag sees nothing to
    // do until the first change.
    EXPECT_FALSE(envelope.consumeChanged(false));

    // The last argument sets how many voice states exist from the start, so indices 0 to 79 are
    // valid here. The default constructor above gives none.
    CNPointEnvelope ranged(-1.0f, 2.0f, 1.0f, 500.0f, -40.0f, 40.0f, 0x5u, 80);
    EXPECT_EQ(ranged.flags, 0x5u);
    EXPECT_EQ(ranged.getNumVoiceStates(), 80);
    ASSERT_NE(ranged.getVoiceState(79), nullptr);
    EXPECT_FALSE(ranged.getVoiceState(79)->active);
    EXPECT_FLOAT_EQ(ranged.minLevel, -1.0f);
    EXPECT_FLOAT_EQ(ranged.maxCurve, 40.0f);
}

// An insert in the middle must not move later points in absolute time. The new time is taken out
// of the point that follows, and no other relative time needs to change.
TEST(CNPointEnvelope, InsertAppendsOrGoesBeforeTheIndexKeepingAbsoluteTimes)
{
    CNPointEnvelope envelope;
    envelope.insertPoint(-1, makePoint(100.0, 0.5f));
    envelope.insertPoint(1, makePoint(300.0, 1.0f));  // index == count appends
    envelope.insertPoint(57, makePoint(50.0, 0.2f));  // out of range appends
    ASSERT_EQ(envelope.numPoints, 3);
    EXPECT_DOUBLE_EQ(timeOf(envelope, 1), 300.0);
    EXPECT_FLOAT_EQ(envelope.getPoint(2)->level, 0.2f);

    // Before point 1: point 1 is shortened by the new time, so it stays at 400 ms absolute.
    envelope.insertPoint(1, makePoint(120.0, 0.7f));
    // Before the insert, point 1 ended at 100 + 300 = 400 ms. Now the new point ends at 100 + 120
    // = 220 ms and the old one keeps 300 - 120 = 180 ms, which again ends at 400 ms.
    ASSERT_EQ(envelope.numPoints, 4);
    EXPECT_DOUBLE_EQ(timeOf(envelope, 1), 120.0);
    EXPECT_DOUBLE_EQ(timeOf(envelope, 2), 180.0);
    EXPECT_FLOAT_EQ(envelope.getPoint(2)->level, 1.0f);
    // Each point stores its own index, so an insert has to renumber those behind it as well.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(envelope.getPoint(i)->index, i);
    EXPECT_TRUE(envelope.consumeChanged(true));
}

// Limits are applied on the way in, so stored points stay inside the ranges. A time under the
// minimum segment time of 0.01 ms becomes exactly 0 and is not raised to the minimum: 0.005 gives
// 0. Not-a-number input ends at the lower limit for level and curve and at 0 for time, so it
// cannot spread into playback.
TEST(CNPointEnvelope, InsertClampsTimeLevelAndCurve)
{
    struct Row {
        const char* name;
        NPoint in;
        double time;
        float level;
        float curve;
    } rows[] = {
        {"time above the maximum", makePoint(90000.0, 0.5f), 80000.0, 0.5f, 0.0f},
        {"time below the minimum segment time", makePoint(0.005, 0.5f), 0.0, 0.5f, 0.0f},
        {"negative time", makePoint(-3.0, 0.5f), 0.0, 0.5f, 0.0f},
        {"level and curve above", makePoint(10.0, 1.5f, 12.0f), 10.0, 1.0f, 10.0f},
        {"level and curve below", makePoint(10.0, -0.5f, -12.0f), 10.0, 0.0f, -10.0f},
        {"not a number", makePoint(std::nan(""), std::nanf(""), std::nanf("")), 0.0, 0.0f, -10.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNPointEnvelope envelope;
        envelope.insertPoint(-1, row.in);
        EXPECT_DOUBLE_EQ(timeOf(envelope, 0), row.time);
        EXPECT_FLOAT_EQ(envelope.getPoint(0)->level, row.level);
        EXPECT_FLOAT_EQ(envelope.getPoint(0)->curve, row.curve);
        // A zero time would make a plain reciprocal of the length infinite. The rate has to stay
        // finite because playback advances its phase by it.
        EXPECT_TRUE(std::isfinite(envelope.firstPoint->rate));
    }
}

TEST(CNPointEnvelope, InsertShiftsLoopIndicesSoTheyNameTheSamePoints)
{
    CNPointEnvelope envelope;
    // The arguments after the point list are the start level, the mode, the loop start and the
    // loop end.
    fillEnvelope(envelope, {{10, 0.1f}, {10, 0.2f}, {10, 0.3f}, {10, 0.4f}}, 0.0f, CNPointEnvelope::kModeLoop, 1, 3);
    envelope.insertPoint(1, makePoint(5.0, 0.9f));
    EXPECT_EQ(envelope.loopStart, 2);
    EXPECT_EQ(envelope.loopEnd, 4);
    EXPECT_FLOAT_EQ(envelope.getPoint(envelope.loopStart)->level, 0.2f);
    // The nodes cache the loop as pointers beside the integer indices, so both forms must be
    // refreshed by an insert. The levels are now 0.1, 0.9, 0.2, 0.3, 0.4 and the loop runs from
    // index 2 to 4.
    EXPECT_EQ(envelope.firstPoint->loopEnd, envelope.lastPoint);
    // The return target is the point after the loop start. A segment runs towards its own point,
    // so a loop that jumps back to the level of 0.2 goes on with the segment leading to 0.3.
    EXPECT_FLOAT_EQ(envelope.firstPoint->loopReturn->point.level, 0.3f);
}

TEST(CNPointEnvelope, RemoveLengthensTheFollowingPointAndAdjustsLoopIndices)
{
    CNPointEnvelope envelope;
    fillEnvelope(envelope, {{10, 0.1f}, {20, 0.2f}, {30, 0.3f}, {40, 0.4f}, {50, 0.5f}}, 0.0f,
                 CNPointEnvelope::kModeLoop, 2, 3);
    // Resets the flag raised by filling, so the check after the removal can only see the removal's
    // own change.
    envelope.consumeChanged(true);
    envelope.removePoint(1);
    ASSERT_EQ(envelope.numPoints, 4);
    // The removed 20 ms are added to the following 30 ms, which keeps later points at their
    // absolute times. Both loop indices lay behind the removed point and drop by one.
    EXPECT_DOUBLE_EQ(timeOf(envelope, 1), 50.0);
    EXPECT_EQ(envelope.loopStart, 1);
    EXPECT_EQ(envelope.loopEnd, 2);
    EXPECT_TRUE(envelope.consumeChanged(true));

    // Removing the loop end point keeps the index, which now names the following point.
    envelope.removePoint(2);
    EXPECT_EQ(envelope.loopEnd, 2);
    EXPECT_FLOAT_EQ(envelope.getPoint(2)->level, 0.5f);
    EXPECT_EQ(envelope.getSustainPoint(), envelope.lastPoint);

    // Removing the last point shortens the envelope; the loop end falls back to unset.
    envelope.removePoint(2);
    EXPECT_EQ(envelope.numPoints, 2);
    EXPECT_EQ(envelope.loopEnd, -1);
    EXPECT_EQ(envelope.getSustainPoint(), envelope.lastPoint);
    EXPECT_FLOAT_EQ(envelope.lastPoint->point.level, 0.3f);

    // Removing point 0 while it is the loop start sends the loop start to -1.
    envelope.setLoopStartPoint(0);
    envelope.removePoint(0);
    EXPECT_EQ(envelope.loopStart, -1);

    envelope.consumeChanged(true);
    // Indices outside the list are ignored and leave the changed flag down, so an owner does not
    // react to an edit that did not happen.
    envelope.removePoint(5);
    envelope.removePoint(-1);
    EXPECT_EQ(envelope.numPoints, 1);
    EXPECT_FALSE(envelope.consumeChanged(false));
}

// The indices are set first and the looping mode last, because entering a looping mode is what
// forces them into a usable pair. With an unset end, start 3 is dropped although the end then
// becomes 4, so the start is not judged against the replaced end.
TEST(CNPointEnvelope, LoopingModeClampsTheLoopIndices)
{
    struct Row {
        const char* name;
        int32_t start;
        int32_t end;
        int32_t wantStart;
        int32_t wantEnd;
    } rows[] = {
        {"end before start clears the start", 3, 1, -1, 1},
        {"unset end becomes the last point and clears the start", 3, -1, -1, 4},
        {"a proper loop stays", 1, 3, 1, 3},
        {"a start beyond the points is limited", 9, -1, -1, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNPointEnvelope envelope;
        fillEnvelope(envelope, {{10, 0.1f}, {10, 0.2f}, {10, 0.3f}, {10, 0.4f}, {10, 0.5f}});
        envelope.setLoopStartPoint(row.start);
        envelope.setLoopEndPoint(row.end);
        envelope.setMode(CNPointEnvelope::kModeLoop);
        EXPECT_EQ(envelope.loopStart, row.wantStart);
        EXPECT_EQ(envelope.loopEnd, row.wantEnd);
        EXPECT_TRUE(envelope.looping);
    }
    // Without points there is nothing to loop over, so both indices end as unset and not as 0.
    CNPointEnvelope empty;
    empty.setLoopStartPoint(2);
    empty.setMode(CNPointEnvelope::kModePingPong);
    EXPECT_EQ(empty.loopStart, -1);
    EXPECT_EQ(empty.loopEnd, -1);

    // A mode that does not loop leaves the indices as they are.
    CNPointEnvelope sustain;
    fillEnvelope(sustain, {{10, 0.1f}, {10, 0.2f}});
    sustain.setLoopStartPoint(1);
    sustain.setMode(CNPointEnvelope::kModeSustain);
    EXPECT_EQ(sustain.loopStart, 1);
    EXPECT_EQ(sustain.loopEnd, -1);
}

// A mode word packs two things. In these rows the low bits select the option slot, and 0x1000
// marks a timed release: 0x1003 gives slot 3, looping, with timed release. Slots 2 to 5 loop,
// while 0, 1 and 6 do not.
TEST(CNPointEnvelope, ModeWordsGiveTheirLoopingReleaseAndSlot)
{
    struct Row {
        int32_t mode;
        bool looping;
        bool timedRelease;
        int32_t slot;
    } rows[] = {
        {0, false, false, 0},      {0x1001, false, true, 1}, {0x1006, false, true, 6}, {2, true, false, 2},
        {0x1003, true, true, 3},   {4, true, false, 4},      {0x1005, true, true, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        EXPECT_EQ(CNPointEnvelope::isLoopingMode(row.mode), row.looping);
        EXPECT_EQ(CNPointEnvelope::isTimedReleaseMode(row.mode), row.timedRelease);
        CNPointEnvelope envelope;
        envelope.setMode(row.mode);
        EXPECT_EQ(envelope.looping, row.looping);
        EXPECT_EQ(envelope.timedRelease, row.timedRelease);
        EXPECT_EQ(envelope.modeSlot, row.slot);
        // The option goes to the slot of the current mode, so setMode has to come first. Adding 7
        // gives each row its own value, which differs from the mode word itself.
        envelope.setModeOption(row.mode + 7);
        EXPECT_EQ(envelope.modeOptions[row.slot], row.mode + 7);
    }
}

TEST(CNPointEnvelope, AModeWordWithoutASlotKeepsItsOptionInTheOneShotSlot)
{
    CNPointEnvelope envelope;
    envelope.setMode(7);  // slot bits 7 name no mode; the option must stay inside the table
    EXPECT_EQ(envelope.modeSlot, 0);
    envelope.setModeOption(42);
    EXPECT_EQ(envelope.modeOptions[0], 42);
}

TEST(CNPointEnvelope, LoopEndBeyondThePointsIsUnsetAndTheLastPointSustains)
{
    CNPointEnvelope envelope;
    fillEnvelope(envelope, {{10, 0.1f}, {10, 0.2f}, {10, 0.3f}, {10, 0.4f}, {10, 0.5f}});
    envelope.setLoopEndPoint(2);
    EXPECT_EQ(envelope.getSustainPoint()->point.index, 2);
    envelope.setLoopEndPoint(7);
    // Five points allow indices 0 to 4, so 7 is stored as -1 and not limited to 4. The sustain
    // point and the cached node pointer then both fall back to the last point.
    EXPECT_EQ(envelope.loopEnd, -1);
    EXPECT_EQ(envelope.getSustainPoint(), envelope.lastPoint);
    EXPECT_EQ(envelope.firstPoint->loopEnd, envelope.lastPoint);
}

// Each segment starts at the level of the point before it, and the first one at the envelope's
// start level. The level change is the signed distance to the segment's own point: 1.0 - 0.5 =
// 0.5, then 0.25 - 1.0 = -0.75.
TEST(CNPointEnvelope, UpdatePreparesSegmentValuesFromTheStartLevelAndNeighbours)
{
    CNPointEnvelope envelope;
    fillEnvelope(envelope, {{100, 1.0f, 3.0f}, {0, 0.25f}}, 0.5f);
    const libFX::NPointNode* first = envelope.firstPoint;
    // 100 ms at 44.1 samples per millisecond is 4410 samples, and the rate is the share of the
    // segment covered by one sample.
    EXPECT_DOUBLE_EQ(first->rate, 1.0 / 4410.0);
    EXPECT_FLOAT_EQ(first->startLevel, 0.5f);
    EXPECT_FLOAT_EQ(first->levelChange, 0.5f);
    EXPECT_FLOAT_EQ(first->curve, 3.0f);
    const libFX::NPointNode* second = first->next;
    EXPECT_DOUBLE_EQ(second->rate, 1.0 + 1.0 / 44100.0);  // a zero-length segment passes in one step
    EXPECT_FLOAT_EQ(second->startLevel, 1.0f);
    EXPECT_FLOAT_EQ(second->levelChange, -0.75f);

    // Owners write the start level and points in place, then update.
    envelope.startLevel = 0.0f;
    envelope.getPoint(0)->timeMs = 50.0;
    // Direct writes to fields bypass the recomputation that the editing methods do, so derived
    // values stay stale until this call. The node itself stays in place, which is why the earlier
    // pointer can still be read.
    envelope.updateAllPoints();
    EXPECT_FLOAT_EQ(first->levelChange, 1.0f);
    EXPECT_DOUBLE_EQ(first->rate, 1.0 / 2205.0);

    // A rate change recomputes the segments without a separate update: 50 ms at 48 samples per
    // millisecond gives 2400 samples.
    envelope.setSampleRate(48000.0f);
    EXPECT_DOUBLE_EQ(first->rate, 1.0 / 2400.0);
}

TEST(CNPointEnvelope, FormattersWriteTheirTexts)
{
    CNPointEnvelope envelope;
    envelope.startLevel = 0.25f;
    char text[CNPointEnvelope::kFormatTextCapacity];
    envelope.formatLevel(0.5f, text);
    EXPECT_STREQ(text, "50.00%");
    const NPoint positive = makePoint(2.5, 0.75f, 5.0f);
    const NPoint negative = makePoint(2.5, 0.75f, -5.0f);
    // Curves print as a signed share of the range: 5 out of a maximum of 10 is 50 percent, and the
    // sign is kept.
    envelope.formatCurve(&positive, text);
    EXPECT_STREQ(text, "50.00%");
    envelope.formatCurve(&negative, text);
    EXPECT_STREQ(text, "-50.00%");
    // The second argument is added to the point's relative time, 10 + 2.5 = 12.5, so a caller can
    // pass the time before the point to print an absolute position.
    envelope.formatTime(&positive, 10.0f, text);
    EXPECT_STREQ(text, "12.50 ms");
    envelope.formatPointLevel(&positive, text);
    EXPECT_STREQ(text, "75.00%");
    // Null stands for the place before the first point, so the envelope's start level of 0.25 is
    // printed.
    envelope.formatPointLevel(nullptr, text);
    EXPECT_STREQ(text, "25.00%");
    // Huge values stay inside the buffer.
    const NPoint huge = makePoint(1e300, 0.0f);
    envelope.formatTime(&huge, 0.0f, text);
    // Written out in full, 1e300 has 301 digits before the decimal point. The length must be
    // strictly below the capacity to leave room for the terminating zero.
    EXPECT_LT(std::string(text).size(), size_t(CNPointEnvelope::kFormatTextCapacity));
}

TEST(CNPointEnvelope, NormalizersMapTheRangesLinearly)
{
    CNPointEnvelope envelope(-1.0f, 3.0f, 0.0f, 100.0f, -40.0f, 40.0f, 0u, 0);
    // The value's distance from the minimum is divided by the width of the range: (1 + 1) / 4 =
    // 0.5 for the level, and (20 + 40) / 80 = 0.75 for the curve below. The reverse call gives
    // 0.25 * 4 - 1 = 0.
    EXPECT_FLOAT_EQ(envelope.levelToNormalized(1.0f), 0.5f);
    EXPECT_FLOAT_EQ(envelope.normalizedToLevel(0.25f), 0.0f);
    EXPECT_FLOAT_EQ(envelope.curveToNormalized(20.0f), 0.75f);
    EXPECT_FLOAT_EQ(envelope.normalizedToCurve(0.0f), -40.0f);
}

TEST(CNPointEnvelope, ScaleTimesStretchesForANewTempo)
{
    CNPointEnvelope envelope;
    fillEnvelope(envelope, {{700, 1.0f}, {140, 0.0f}});
    // Times are multiplied by the second argument over the first, so 700 * 120 / 140 = 600 and 140
    // * 120 / 140 = 120.
    envelope.scaleTimes(140.0f, 120.0f);
    EXPECT_NEAR(timeOf(envelope, 0), 600.0, 1e-3);
    EXPECT_NEAR(timeOf(envelope, 1), 120.0, 1e-3);
    // The product is 1 only if the rate was recomputed from the new 600 ms, so this also proves
    // that scaling refreshes the segments.
    EXPECT_NEAR(envelope.firstPoint->rate * 44.1 * 600.0, 1.0, 1e-6);
}

TEST(CNPointEnvelope, MeasuresLengthsInSamplesAtTheCurrentSpeed)
{
    CNPointEnvelope envelope;
    fillEnvelope(envelope, {{100, 1.0f}, {0, 0.5f}, {50, 0.0f}});
    // The two measures treat a zero-length segment differently. This one works with the step
    // playback needs to pass it and counts about one sample, while getLengthSamples counts nothing
    // for it. The wider tolerance covers the rate being slightly above 1.
    EXPECT_NEAR(envelope.measureLength(0), 4410.0 + 2205.0 + 1.0, 1e-3);
    EXPECT_NEAR(envelope.getLengthSamples(), 4410.0 + 2205.0, 1e-6);
    envelope.setSpeed(2.0f);
    EXPECT_NEAR(envelope.getLengthSamples(), (4410.0 + 2205.0) / 2.0, 1e-6);
    envelope.setSpeed(1.0f);

    // With loop points: the lead-in up to the loop start point, then the loop to its end point.
    envelope.setLoopStartPoint(0);
    envelope.setLoopEndPoint(1);
    // Selector 1 measures up to and including the loop start point, here the 100 ms of point 0.
    // Selector 2 measures what follows up to the loop end point, here only the zero-length point
    // 1, hence about one sample.
    EXPECT_NEAR(envelope.measureLength(1), 4410.0, 1e-6);
    EXPECT_NEAR(envelope.measureLength(2), 1.0, 1e-3);
    envelope.setLoopStartPoint(-1);
    envelope.setLoopEndPoint(-1);
    // With both loop points unset there is no lead-in, and the loop part covers the whole
    // envelope.
    EXPECT_NEAR(envelope.measureLength(1), 0.0, 1e-9);
    EXPECT_NEAR(envelope.measureLength(2), envelope.measureLength(0), 1e-9);
}

TEST(CNPointEnvelope, ConsumeChangedClearsOnlyWhenAsked)
{
    CNPointEnvelope envelope;
    envelope.insertPoint(-1, makePoint(10.0, 1.0f));
    // Passing false only peeks at the flag, so the next call still finds it raised. Passing true
    // reads and clears in one call.
    EXPECT_TRUE(envelope.consumeChanged(false));
    EXPECT_TRUE(envelope.consumeChanged(true));
    EXPECT_FALSE(envelope.consumeChanged(true));
    envelope.clearPoints();
    EXPECT_TRUE(envelope.consumeChanged(true));
}

// Points and play positions go, but settings stay, so a refill after a clear keeps its mode and
// loop. The kept loop end of 2 names no point while the list is empty, and code running in between
// must allow for that.
TEST(CNPointEnvelope, ClearPointsZeroesVoiceStatesButKeepsModeAndLoopIndices)
{
    CNPointEnvelope envelope(4);
    fillEnvelope(envelope, {{10, 1.0f}, {10, 0.5f}, {10, 0.2f}}, 0.0f, CNPointEnvelope::kModeLoop, 0, 2);
    envelope.triggerVoice(envelope.getVoiceState(1), 0.0);
    envelope.trigger(0.0);
    envelope.clearPoints();
    EXPECT_EQ(envelope.numPoints, 0);
    EXPECT_EQ(envelope.firstPoint, nullptr);
    EXPECT_EQ(envelope.getSustainPoint(), nullptr);
    EXPECT_FALSE(envelope.getVoiceState(1)->active);
    EXPECT_EQ(envelope.getVoiceState(1)->segment, nullptr);
    EXPECT_EQ(envelope.getBuiltInState()->segment, nullptr);
    EXPECT_EQ(envelope.mode, CNPointEnvelope::kModeLoop);
    EXPECT_EQ(envelope.loopStart, 0);
    EXPECT_EQ(envelope.loopEnd, 2);
}

TEST(CNPointEnvelope, AllocVoiceStatesReplacesTheArray)
{
    CNPointEnvelope envelope(2);
    fillEnvelope(envelope, {{10, 1.0f}});
    envelope.triggerVoice(envelope.getVoiceState(0), 0.0);
    // The new array replaces the old one, so state pointers fetched earlier must not be used after
    // this call. Voice 0 was playing before and comes back inactive, because states are not
    // carried over.
    libFX::NPointVoiceState* states = envelope.allocVoiceStates(5);
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(envelope.getNumVoiceStates(), 5);
    EXPECT_FALSE(states[0].active);
    EXPECT_EQ(envelope.getVoiceState(4), &states[4]);
    EXPECT_EQ(envelope.allocVoiceStates(0), nullptr);
    EXPECT_EQ(envelope.getNumVoiceStates(), 0);
    EXPECT_EQ(envelope.getVoiceState(0), nullptr);
}

// Editing methods take the attached lock themselves. The same thread may already hold it, so the
// lock has to be recursive: with a plain one the fill below would block forever.
TEST(CNPointEnvelope, EditsWaitForTheAttachedLockAndMayNestInsideIt)
{
    Core::Threads::Lock processing;
    ASSERT_TRUE(Core::Threads::create_lock(processing));
    {
        // The inner scope ends the envelope before the lock is destroyed, so the envelope never
        // points to a dead lock.
        CNPointEnvelope envelope(1);
        envelope.lock = &processing;

        // The owner's thread holds the lock and edits through it again.
        Core::Threads::lock(processing);
        fillEnvelope(envelope, {{10, 1.0f}});
        EXPECT_EQ(envelope.numPoints, 1);

        std::atomic<bool> done{false};
        std::thread editor([&] {
            envelope.insertPoint(-1, makePoint(20.0, 0.5f));
            done = true;
        });
        // The pause gives the editor time to reach the lock. A slow start cannot make the check
        // below fail, since the flag is set only after the insert has returned and this thread
        // still holds the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(done.load());  // still waiting for the block to end
        Core::Threads::unlock(processing);
        editor.join();
        EXPECT_TRUE(done.load());
        EXPECT_EQ(envelope.numPoints, 2);
    }
    Core::Threads::destroy_lock(processing);
}

// Play states point straight at list nodes, and a releasing state also owns a copy of a node with
// links into the list. Freeing a node therefore has to repair each such pointer, or the next tick
// would read freed memory.
TEST(CNPointEnvelope, RemovingAPointLeavesNoPlayStateOrReleaseCopyLinkedToIt)
{
    CNPointEnvelope envelope(3);
    fillEnvelope(envelope, {{10, 1.0f}, {10, 0.6f}, {20, 0.4f}, {20, 0.2f}, {20, 0.0f}}, 0.0f,
                 CNPointEnvelope::kModeSustain, -1, 1);
    libFX::NPointVoiceState* releasing = envelope.getVoiceState(0);
    libFX::NPointVoiceState* onRemoved = envelope.getVoiceState(1);
    libFX::NPointVoiceState* onFirst = envelope.getVoiceState(2);
    libFX::NPointVoiceState* builtIn = envelope.getBuiltInState();
    for (libFX::NPointVoiceState* state : {releasing, onRemoved, onFirst, builtIn})
        envelope.triggerVoice(state, 0.0);
    // Three of them hold at the sustain point and are released: each plays a copy of point 2
    // that leads on to point 3. One plays on into point 3 itself.
    for (libFX::NPointVoiceState* state : {releasing, onRemoved, builtIn}) {
        // The sustain point lies at 10 + 10 = 20 ms, or 882 samples, so 1000 ticks reach it and
        // hold there.
        for (int32_t i = 0; i < 1000; ++i)
            envelope.tickVoice(state);
        envelope.releaseVoice(state);
        ASSERT_EQ(state->segment, &state->releaseSegment);
        ASSERT_EQ(state->releaseSegment.next->point.index, 3);
    }
    // The released segment lasts 20 ms, or 882 samples. The extra 400 ticks land inside the next
    // segment, which is equally long, so this voice stands on the point about to be removed.
    for (int32_t i = 0; i < 882 + 400; ++i)
        envelope.tickVoice(onRemoved);
    ASSERT_EQ(onRemoved->segment->point.index, 3);
    envelope.tickVoice(onFirst);

    const libFX::NPointNode* third = envelope.firstPoint->next->next->next;
    // Fetched before the removal, because the route to it leads through the node that is going to
    // be freed.
    const libFX::NPointNode* fourth = third->next;
    envelope.removePoint(3);
    // The release copies continue with the point after the removed one.
    EXPECT_EQ(releasing->releaseSegment.next, fourth);
    EXPECT_EQ(builtIn->releaseSegment.next, fourth);
    // A voice on the removed point falls back to the previous point.
    EXPECT_EQ(onRemoved->segment, envelope.firstPoint->next->next);

    // Playing on reads only live nodes (the sanitizer build checks) and reaches the last level.
    for (libFX::NPointVoiceState* state : {releasing, onRemoved, builtIn}) {
        float level = 0.0f;
        // The longest way left is 20 ms of release copy plus the following point, lengthened to 40
        // ms by the removal. That is 2646 samples, so 10000 ticks are ample for reaching the end.
        for (int32_t i = 0; i < 10000; ++i)
            level = envelope.tickVoice(state);
        EXPECT_FALSE(state->active);
        EXPECT_FLOAT_EQ(level, 0.0f);
    }

    // A voice on the first point has no previous point: it rests at the last level.
    envelope.removePoint(0);
    EXPECT_EQ(onFirst->segment, nullptr);
    EXPECT_FLOAT_EQ(envelope.tickVoice(onFirst), 0.0f);

    // The built-in state on a removed point moves on to the following one.
    envelope.trigger(0.0);
    // The built-in state is repaired in the opposite direction to a voice: it steps forward to the
    // next node, while a voice falls back to the previous one or to null.
    const libFX::NPointNode* following = envelope.firstPoint->next;
    envelope.removePoint(0);
    EXPECT_EQ(builtIn->segment, following);

    // Clearing forgets the built-in release copy as well.
    envelope.releaseVoice(builtIn);
    envelope.clearPoints();
    EXPECT_EQ(builtIn->releaseSegment.next, nullptr);
    EXPECT_EQ(builtIn->releaseSegment.prev, nullptr);
    EXPECT_FLOAT_EQ(envelope.tickVoice(builtIn), 0.0f);
}

namespace {

// Everything a load leaves that playback or an editor reads, in list order; then the levels a
// voice and the built-in state play from there.
std::vector<double> appendedStateOf(CNPointEnvelope& envelope)
{
    // Turns a node pointer into its place in the list, since addresses differ between two
    // envelopes and cannot be compared. Null gives -1, and so does a node outside the list such as
    // a release copy.
    auto position = [&](const libFX::NPointNode* wanted) {
        int32_t index = 0;
        for (const libFX::NPointNode* node = envelope.firstPoint; node; node = node->next, ++index)
            if (node == wanted)
                return double(index);
        return -1.0;
    };
    // The changed flag is only peeked at, so taking the snapshot does not alter it.
    std::vector<double> state{double(envelope.numPoints), double(envelope.loopStart), double(envelope.loopEnd),
                              position(envelope.getSustainPoint()), envelope.consumeChanged(false) ? 1.0 : 0.0};
    for (const libFX::NPointNode* node = envelope.firstPoint; node; node = node->next)
        state.insert(state.end(), {double(node->point.index), node->point.timeMs, node->point.level, node->point.curve,
                                   double(node->point.flag), node->startLevel, node->levelChange, node->curve, node->rate,
                                   position(node->loopReturn), position(node->loopEnd)});
    libFX::NPointVoiceState* builtIn = envelope.getBuiltInState();
    state.insert(state.end(), {double(builtIn->samplePosition), builtIn->phase, position(builtIn->segment)});
    for (int32_t v = 0; v < envelope.getNumVoiceStates(); ++v) {
        libFX::NPointVoiceState* voice = envelope.getVoiceState(v);
        state.insert(state.end(), {voice->active ? 1.0 : 0.0, double(voice->samplePosition), voice->phase,
                                   position(voice->segment)});
    }
    // Triggering and ticking change the envelope, so this comes after the fields are recorded, and
    // a second call on the same envelope would give other values. Voice 0 is started afresh, while
    // the built-in state plays on from wherever loading left it.
    if (envelope.getNumVoiceStates() > 0)
        envelope.triggerVoice(envelope.getVoiceState(0), 0.0);
    for (int32_t i = 0; i < 3000; ++i) {
        state.push_back(envelope.tickVoice(builtIn));
        if (envelope.getNumVoiceStates() > 0)
            state.push_back(envelope.tickVoice(envelope.getVoiceState(0)));
    }
    return state;
}

}  // namespace

// Appending in one batch must give the same result as single inserts, including the side effects
// each insert has on loop indices and play states. A batch that updates only once at its end has
// to reproduce those intermediate steps.
TEST(CNPointEnvelope, AppendingPointsTogetherLeavesWhatAppendingThemOneByOneLeaves)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The list mixes ordinary points with values that need limiting, so the batch path must apply
    // the same limits: 1e9 ms becomes 80000, level 2 becomes 1, and 0.001 ms becomes 0.
    const std::vector<NPoint> points = {makePoint(10.0, 0.9f, 2.0f), makePoint(nan, 0.5f), makePoint(1e9, 2.0f, 99.0f),
                                        makePoint(0.001, -1.0f), makePoint(25.0, float(nan), -3.0f),
                                        makePoint(40.0, 0.3f)};
    struct Case {
        const char* name;
        void (*prepare)(CNPointEnvelope& envelope);
    } const cases[] = {
        {"after a clear", [](CNPointEnvelope& e) {
             fillEnvelope(e, {{10, 1.0f}, {10, 0.5f}});
             e.clearPoints();
         }},
        // The first insert unsets a loop end that lies beyond its one point.
        {"loop end beyond the first point", [](CNPointEnvelope& e) {
             fillEnvelope(e, {{10, 1.0f}, {10, 0.5f}, {10, 0.2f}, {10, 0.1f}}, 0.0f, CNPointEnvelope::kModeSustain, -1, 3);
             e.clearPoints();
         }},
        {"onto points already there", [](CNPointEnvelope& e) {
             fillEnvelope(e, {{10, 1.0f}, {30, 0.5f}}, 0.2f, CNPointEnvelope::kModeLoop, 0, 1);
         }},
        {"a looping voice at its start", [](CNPointEnvelope& e) {
             fillEnvelope(e, {{10, 1.0f}, {30, 0.5f}, {20, 0.1f}}, 0.0f, CNPointEnvelope::kModeLoop, 0, 2);
             e.triggerVoice(e.getVoiceState(1), 0.0);
         }},
        // Each insert folds a played-on looping state into the loop of that moment.
        {"a looping state played on", [](CNPointEnvelope& e) {
             fillEnvelope(e, {{10, 1.0f}, {30, 0.5f}, {20, 0.1f}}, 0.0f, CNPointEnvelope::kModeLoop, 0, 2);
             e.trigger(0.0);
             e.triggerVoice(e.getVoiceState(1), 0.0);
             // The lead-in takes 441 samples and one loop round of 30 + 20 ms takes 2205. After
             // 5000 ticks both states are past two full rounds, 441 + 4410 = 4851, and inside the
             // third.
             for (int32_t i = 0; i < 5000; ++i) {
                 e.tickVoice(e.getBuiltInState());
                 e.tickVoice(e.getVoiceState(1));
             }
             e.clearPoints();
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CNPointEnvelope oneByOne(3);
        CNPointEnvelope together(3);
        // Both envelopes run through the same preparation separately, so they start equal without
        // sharing nodes or states.
        row.prepare(oneByOne);
        row.prepare(together);
        for (const NPoint& point : points)
            oneByOne.insertPoint(-1, point);
        together.appendPoints(points.data(), static_cast<int32_t>(points.size()));
        const std::vector<double> expected = appendedStateOf(oneByOne);
        const std::vector<double> got = appendedStateOf(together);
        ASSERT_EQ(got.size(), expected.size());
        // Values are compared exactly, without a tolerance, so both paths must arrive at identical
        // results. Two not-a-number values count as a match, because they never compare equal by
        // themselves.
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_TRUE(got[i] == expected[i] || (std::isnan(got[i]) && std::isnan(expected[i])))
                << "value " << i << ": " << got[i] << " against " << expected[i];
    }
}
