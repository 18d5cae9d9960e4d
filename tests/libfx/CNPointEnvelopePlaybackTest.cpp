/*
 * Plays envelope voices one sample step at a time and compares the levels and voice state with
 * values worked out by hand or taken from a second voice. A test fills an envelope with points of
 * duration in milliseconds, level and optional curve, fetches a voice by index, triggers it and
 * then ticks it. Voices keep their own progress, so the order of ticks, releases, seeks and speed
 * changes decides what the next tick returns. The step counts assume 44.1 steps per millisecond,
 * so 10 ms is 441 steps and 100 ms is 4410, until a test sets another sample rate. Tolerances of a
 * few steps allow for rounding where a segment ends.
 */
#include "libFX/CNPointEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NPointEnvelopeTestSupport.h"
#include "support/TestSupport.h"

using libFX::CNPointEnvelope;
using libFX::NPointVoiceState;
using libfxtest::fillEnvelope;
using libfxtest::makePoint;

namespace {

// Advances the voice by exactly `steps` ticks, so a second call carries on where the first one
// stopped. `steps` must not be negative, because it is cast to size_t for the vector's size.
std::vector<float> render(CNPointEnvelope& envelope, NPointVoiceState* voice, int32_t steps)
{
    std::vector<float> levels(static_cast<size_t>(steps));
    for (float& level : levels)
        level = envelope.tickVoice(voice);
    return levels;
}

// Steps until the voice stops; -1 when it is still running after `limit` steps.
int32_t stepsUntilInactive(CNPointEnvelope& envelope, NPointVoiceState* voice, int32_t limit)
{
    // Counting from 1 makes the result include the step that stopped the voice. A voice that is
    // already inactive still gets one tick and yields 1.
    for (int32_t i = 1; i <= limit; ++i) {
        envelope.tickVoice(voice);
        if (!voice->active)
            return i;
    }
    return -1;
}

}  // namespace

TEST(CNPointEnvelopePlayback, OneShotRampReturnsTheLevelBeforeEachStepAndStopsAtTheEnd)
{
    CNPointEnvelope envelope(1);
    fillEnvelope(envelope, {{100, 1.0f}});
    NPointVoiceState* voice = envelope.getVoiceState(0);
    envelope.triggerVoice(voice, 0.0);
    EXPECT_TRUE(voice->active);
    // One step short of the 4410 that 100 ms takes, so the voice must still be active afterwards.
    const std::vector<float> levels = render(envelope, voice, 4409);
    EXPECT_FLOAT_EQ(levels[0], 0.0f);
    // A tick returns the level first and moves on second, so element k has seen k steps: element
    // 2205 is 2205 / 4410 = 0.5.
    for (size_t k : {size_t(1), size_t(1000), size_t(2205), size_t(4408)})
        EXPECT_NEAR(levels[k], float(k) / 4410.0f, 1e-6f) << k;
    EXPECT_TRUE(voice->active);
    // The phase reaches 1 on about the 4410th step, which returns the point's level.
    int32_t extra = 0;
    float level = 0.0f;
    // Adding up the phase can leave it a hair below 1 after 4410 steps, so a second step is
    // allowed. The cap of 3 makes a voice that never stops fail the checks below instead of
    // hanging the test.
    while (voice->active && extra < 3) {
        level = envelope.tickVoice(voice);
        ++extra;
    }
    EXPECT_LE(extra, 2);
    EXPECT_FALSE(voice->active);
    EXPECT_FLOAT_EQ(level, 1.0f);
    // A stopped voice can still be ticked and goes on returning the last point's level.
    for (float later : render(envelope, voice, 10))
        EXPECT_FLOAT_EQ(later, 1.0f);
    EXPECT_FALSE(voice->active);
}

TEST(CNPointEnvelopePlayback, CurvesBendTheSegment)
{
    // Opposite curves mirror each other around the middle: 1/12 and 11/12 add up to 1.
    EXPECT_FLOAT_EQ(CNPointEnvelope::curveShape(0.5f, 10.0f), 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(CNPointEnvelope::curveShape(0.5f, -10.0f), 11.0f / 12.0f);
    // Whatever the curve, the shape must meet both ends exactly, or neighbouring segments would
    // not join without a jump.
    for (float curve : {-40.0f, -3.0f, 0.0f, 2.0f, 40.0f}) {
        EXPECT_FLOAT_EQ(CNPointEnvelope::curveShape(0.0f, curve), 0.0f) << curve;
        EXPECT_FLOAT_EQ(CNPointEnvelope::curveShape(1.0f, curve), 1.0f) << curve;
    }

    // Rendered halfway through 100 ms: straight, late and early rises.
    struct Row {
        float curve;
        // Expected level at step 2205, the middle of the 4410 steps; the segment runs from 0 to 1,
        // so this equals the shape's own value at 0.5.
        float half;
    } rows[] = {{0.0f, 0.5f}, {10.0f, 1.0f / 12.0f}, {-10.0f, 11.0f / 12.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.curve);
        CNPointEnvelope envelope(1);
        fillEnvelope(envelope, {{100, 1.0f, row.curve}});
        NPointVoiceState* voice = envelope.getVoiceState(0);
        envelope.triggerVoice(voice, 0.0);
        const std::vector<float> levels = render(envelope, voice, 4000);
        EXPECT_NEAR(levels[2205], row.half, 1e-5f);
        // Monotonic rise.
        for (size_t i = 1; i < levels.size(); ++i)
            ASSERT_GE(levels[i], levels[i - 1]) << i;
    }
}

TEST(CNPointEnvelopePlayback, ZeroLengthPointsAreJumpedOver)
{
    CNPointEnvelope envelope(1);
    // The middle point takes no time: it only replaces the level from which the last segment
    // starts, so the output drops from 1 to 0.3 without a ramp.
    fillEnvelope(envelope, {{10, 1.0f}, {0, 0.3f}, {10, 0.5f}});
    NPointVoiceState* voice = envelope.getVoiceState(0);
    envelope.triggerVoice(voice, 0.0);
    const std::vector<float> levels = render(envelope, voice, 900);
    // 441 steps up to 1, then the last segment starts from 0.3 and rises to 0.5.
    EXPECT_NEAR(levels[440], 1.0f, 0.01f);
    // Read a little after step 441, since rounding may delay the change of segment by a step.
    EXPECT_NEAR(levels[443], 0.3f, 0.01f);
    // 220 of 441 steps into the last segment is about half way from 0.3 to 0.5, hence 0.4.
    EXPECT_NEAR(levels[441 + 220], 0.4f, 0.01f);
    EXPECT_FALSE(voice->active);
    EXPECT_FLOAT_EQ(levels.back(), 0.5f);
}

// Without points there is no segment to run, so the voice has a null segment, never finishes and
// reports -1 for both index and position.
TEST(CNPointEnvelopePlayback, EmptyEnvelopeYieldsTheStartLevelForever)
{
    CNPointEnvelope envelope(1);
    envelope.startLevel = 0.4f;
    NPointVoiceState* voice = envelope.getVoiceState(0);
    envelope.triggerVoice(voice, 0.0);
    EXPECT_TRUE(voice->active);
    EXPECT_EQ(voice->segment, nullptr);
    for (float level : render(envelope, voice, 100))
        EXPECT_FLOAT_EQ(level, 0.4f);
    EXPECT_TRUE(voice->active);
    EXPECT_FLOAT_EQ(envelope.tickVoiceTimed(voice, 64), 0.4f);
    envelope.releaseVoice(voice);  // no sustain point: nothing happens
    EXPECT_FALSE(voice->released);
    // Both start at values other than -1, so the checks below prove that getVoicePosition wrote
    // them.
    int32_t index = 0;
    float position = 0.0f;
    envelope.getVoicePosition(voice, &index, &position);
    EXPECT_EQ(index, -1);
    EXPECT_FLOAT_EQ(position, -1.0f);
}

TEST(CNPointEnvelopePlayback, SustainHoldsUntilTheCountdownThenGlidesToTheNextPoint)
{
    CNPointEnvelope envelope(1);
    // The arguments after the points are the start level, the mode, the loop start and the loop
    // end. In the sustain modes the last one is the index of the point to hold, here point 1 at
    // level 0.6.
    fillEnvelope(envelope, {{10, 1.0f}, {10, 0.6f}, {50, 0.0f}}, 0.0f, CNPointEnvelope::kModeSustain, -1, 1);
    NPointVoiceState* voice = envelope.getVoiceState(0);
    envelope.triggerVoice(voice, 0.0);
    std::vector<float> held = render(envelope, voice, 3000);
    // The hold begins after 2 * 441 = 882 steps; checking from 1000 leaves the two ramps out.
    for (size_t i = 1000; i < held.size(); ++i)
        ASSERT_FLOAT_EQ(held[i], 0.6f) << i;
    EXPECT_TRUE(voice->active);

    // A countdown of 0 releases during the very next step, not inside this call.
    envelope.setVoiceReleaseCountdown(voice, 0);
    EXPECT_FLOAT_EQ(envelope.tickVoice(voice), 0.6f);  // the release happens after this step's level
    EXPECT_TRUE(voice->released);
    // From the held level to point 2's level over point 2's 50 ms.
    std::vector<float> glide = render(envelope, voice, 2204);
    // 50 ms is 2205 steps, so element 1102 lies half way from 0.6 to 0, at 0.3.
    EXPECT_NEAR(glide[0], 0.6f, 1e-4f);
    EXPECT_NEAR(glide[1102], 0.3f, 1e-3f);
    EXPECT_TRUE(voice->active);
    // 2204 of the 2205 glide steps are done, which leaves one, or two with rounding.
    EXPECT_LE(stepsUntilInactive(envelope, voice, 10), 2);
    EXPECT_FLOAT_EQ(envelope.tickVoice(voice), 0.0f);
}

TEST(CNPointEnvelopePlayback, ReleaseBeforeTheSustainPointGlidesFromTheCurrentLevel)
{
    CNPointEnvelope envelope(1);
    fillEnvelope(envelope, {{100, 1.0f}, {100, 0.2f}}, 0.0f, CNPointEnvelope::kModeSustain, -1, 0);
    NPointVoiceState* voice = envelope.getVoiceState(0);
    envelope.triggerVoice(voice, 0.0);
    // These 2204 steps and the releasing tick below make 2205, half of the first ramp, so the
    // release happens at level 0.5 before the sustain point is reached.
    render(envelope, voice, 2204);
    envelope.setVoiceReleaseCountdown(voice, 0);
    envelope.tickVoice(voice);
    const std::vector<float> glide = render(envelope, voice, 4410);
    EXPECT_NEAR(glide[0], 0.5f, 1e-3f);
    // The glide skips the rest of the ramp to 1.0 and heads for point 1 over its full 100 ms: half
    // way from 0.5 to 0.2 is 0.35.
    EXPECT_NEAR(glide[2205], 0.35f, 1e-3f);
    // No jump at the release: neighbouring steps differ by one step's slope at most.
    EXPECT_LT(testsupport::largestJump(glide), 1.0f / 4410.0f + 1e-6f);
}

TEST(CNPointEnvelopePlayback, ReleaseJumpContinuesInsideTheFirstLaterSegmentThroughTheCurrentLevel)
{
    // Released at 0.8 on the way up to the sustain point: the segment 0.9 -> 1.0 does not pass
    // 0.8, the falling segment 1.0 -> 0.0 does, at a fifth of its way.
    const auto build = [](CNPointEnvelope& envelope, int32_t mode) {
        // Point 1 (0.9) is the sustain point; both modes get the same points so that only the kind
        // of release differs.
        fillEnvelope(envelope, {{100, 0.5f}, {100, 0.9f}, {100, 1.0f}, {100, 0.0f}}, 0.0f, mode, -1, 1);
    };
    CNPointEnvelope jump(1);
    build(jump, CNPointEnvelope::kModeSustainReleaseJump);
    NPointVoiceState* voice = jump.getVoiceState(0);
    jump.triggerVoice(voice, 0.0);
    // 4410 steps reach 0.5, and 3307 of the next 4410 are three quarters of the way to 0.9: 0.5 +
    // 0.75 * 0.4 = 0.8.
    render(jump, voice, 4410 + 3307);
    jump.setVoiceReleaseCountdown(voice, 0);
    EXPECT_NEAR(jump.tickVoice(voice), 0.8f, 1e-3f);
    int32_t index = 0;
    float position = 0.0f;
    jump.getVoicePosition(voice, &index, &position);
    // The release has already moved the voice into segment 3 by the time the tick returns,
    // although that tick still gave the level from before it.
    EXPECT_EQ(index, 3);
    EXPECT_NEAR(position, 0.2f, 1e-3f);
    // Four fifths of segment 3 are left, about 3528 steps. Element 1764 adds 0.4 to the position
    // of 0.2, and at 0.6 of the way from 1.0 to 0.0 the level is 0.4.
    const std::vector<float> after = render(jump, voice, 3526);
    EXPECT_NEAR(after[0], 0.8f, 1e-3f);
    EXPECT_NEAR(after[1764], 0.4f, 1e-3f);
    EXPECT_LT(stepsUntilInactive(jump, voice, 10), 5);
    EXPECT_FLOAT_EQ(jump.tickVoice(voice), 0.0f);

    // Plain sustain glides from 0.8 to the point after the sustain point instead.
    CNPointEnvelope plain(1);
    build(plain, CNPointEnvelope::kModeSustain);
    voice = plain.getVoiceState(0);
    plain.triggerVoice(voice, 0.0);
    render(plain, voice, 4410 + 3307);
    plain.setVoiceReleaseCountdown(voice, 0);
    plain.tickVoice(voice);
    const std::vector<float> glide = render(plain, voice, 4410);
    // Half way from 0.8 to point 2's level of 1.0.
    EXPECT_NEAR(glide[2205], 0.9f, 1e-3f);
}

TEST(CNPointEnvelopePlayback, ReleaseJumpIntoAFlatCurvedSegmentStaysFinite)
{
    // Held at 0.8, the release finds the flat (but curved) segment at 0.8 after the sustain
    // point, where the shape's inverse is 0 / 0. The voice must play on through it.
    CNPointEnvelope envelope(1);
    fillEnvelope(envelope, {{50, 0.4f}, {50, 0.8f}, {50, 0.8f, 6.0f}, {50, 0.0f}}, 0.0f,
                 CNPointEnvelope::kModeSustainReleaseJump, -1, 1);
    NPointVoiceState* voice = envelope.getVoiceState(0);
    envelope.triggerVoice(voice, 0.0);
    // The ramps up to the sustain point take 4410 steps, so the voice is holding at 0.8 by now.
    render(envelope, voice, 5000);
    // Releases at once, without a countdown, so the phase can be checked before another tick is
    // made.
    envelope.releaseVoice(voice);
    EXPECT_TRUE(std::isfinite(voice->phase));
    // A NaN phase would stay NaN however many steps were added to it. The flat and the falling
    // segment need at most 4410 steps together, so 5000 must see the voice stop.
    const std::vector<float> after = render(envelope, voice, 5000);
    EXPECT_TRUE(testsupport::allFinite(after));
    EXPECT_NEAR(after[1000], 0.8f, 1e-6f);
    EXPECT_FALSE(voice->active);
    EXPECT_FLOAT_EQ(after.back(), 0.0f);
}

TEST(CNPointEnvelopePlayback, ReleaseFromAShortSteepSustainSegmentStaysInRange)
{
    // While holding, the phase is a step past 1; read there, a steep curve's formula explodes.
    CNPointEnvelope envelope(-0.0f, 1.0f, 0.0f, 80000.0f, -40.0f, 40.0f, 0u, 1);
    // The sustain segment lasts 0.9 ms, about 39.7 steps, so a single step moves the phase by
    // about 0.025. On a longer segment one step past 1 would hardly show; here, with curve 40, it
    // does.
    fillEnvelope(envelope, {{100, 0.5f}, {0.9, 1.0f, 40.0f}, {100, 0.0f}}, 0.0f, CNPointEnvelope::kModeSustain, -1, 1);
    NPointVoiceState* voice = envelope.getVoiceState(0);
    envelope.triggerVoice(voice, 0.0);
    render(envelope, voice, 5000);
    envelope.setVoiceReleaseCountdown(voice, 0);
    // Element 0 is still the held level, as the release follows it; element 1 is the first level
    // of the glide. The glide's 4410 steps fit into the 4500, so its whole course is checked for
    // range.
    const std::vector<float> levels = render(envelope, voice, 4500);
    for (float level : levels)
        ASSERT_TRUE(level >= 0.0f && level <= 1.0f) << level;
    EXPECT_NEAR(levels[1], 1.0f, 1e-3f);
}

TEST(CNPointEnvelopePlayback, LoopReturnsToThePointAfterTheLoopStart)
{
    CNPointEnvelope envelope(1);
    // The loop from 0 to 2 repeats segments 1 and 2. On its return the level jumps from 0.25 to
    // point 0's level of 1.0, because segment 1 starts there.
    fillEnvelope(envelope, {{10, 1.0f}, {10, 0.5f}, {10, 0.25f}, {10, 0.0f}}, 0.0f, CNPointEnvelope::kModeLoop, 0, 2);
    NPointVoiceState* voice = envelope.getVoiceState(0);
    envelope.triggerVoice(voice, 0.0);
    const std::vector<float> levels = render(envelope, voice, 441 * 20);
    EXPECT_TRUE(voice->active);
    // Point 3 (level 0) is never reached; after point 2 the loop runs 1 -> 0.5 again.
    float lowest = 1.0f;
    // The first 441 steps climb from the start level of 0 and would hide the lowest level of the
    // loop itself.
    for (size_t i = 441; i < levels.size(); ++i)
        lowest = std::fmin(lowest, levels[i]);
    EXPECT_NEAR(lowest, 0.25f, 1e-3f);
    // Segments 0, 1 and 2 take 3 * 441 steps; 220 more is half way from 1.0 down to 0.5.
    EXPECT_NEAR(levels[441 * 3 + 220], 0.75f, 2e-3f);   // first pass of segment 1 again
    EXPECT_NEAR(levels[441 * 4 + 220], 0.375f, 2e-3f);  // segment 2 of the second pass
    EXPECT_NEAR(levels[441 * 5 + 220], 0.75f, 2e-3f);   // and segment 1 of the third
    int32_t index = -1;
    float position = 0.0f;
    envelope.getVoicePosition(voice, &index, &position);
    // The 8820 steps end right on a segment boundary, so rounding decides which of the two loop
    // segments is reported.
    EXPECT_TRUE(index == 1 || index == 2);
}

TEST(CNPointEnvelopePlayback, LoopWithReleaseLeavesTheLoopWhenReleased)
{
    CNPointEnvelope envelope(1);
    // A loop start of -1 puts the start level into the loop, so segments 0 and 1 both repeat until
    // the release.
    fillEnvelope(envelope, {{10, 1.0f}, {10, 0.5f}, {20, 0.2f}}, 0.0f, CNPointEnvelope::kModeLoopRelease, -1, 1);
    NPointVoiceState* voice = envelope.getVoiceState(0);
    envelope.triggerVoice(voice, 0.0);
    EXPECT_EQ(stepsUntilInactive(envelope, voice, 20000), -1);
    envelope.setVoiceReleaseCountdown(voice, 10);
    const int32_t steps = stepsUntilInactive(envelope, voice, 5000);
    // 11 steps to the release, then point 2's 20 ms.
    EXPECT_GE(steps, 11 + 880);
    EXPECT_LE(steps, 11 + 884);
    EXPECT_FLOAT_EQ(envelope.tickVoice(voice), 0.2f);
}

TEST(CNPointEnvelopePlayback, PingPongRunsToTheEndBackToTheStartLevelAndForwardsAgain)
{
    CNPointEnvelope envelope(1);
    fillEnvelope(envelope, {{10, 1.0f}, {10, 0.5f}}, 0.0f, CNPointEnvelope::kModePingPong);
    // No range was passed above, so the loop must span all points: -1 for the start level up to
    // the last index, 1.
    ASSERT_EQ(envelope.loopStart, -1);
    ASSERT_EQ(envelope.loopEnd, 1);
    NPointVoiceState* voice = envelope.getVoiceState(0);
    envelope.triggerVoice(voice, 0.0);
    // 882 steps run to the end; the other 221 go back over half of segment 1.
    const std::vector<float> forwards = render(envelope, voice, 882 + 221);
    EXPECT_NEAR(forwards[881], 0.5f, 2e-3f);
    EXPECT_NEAR(forwards[882 + 220], 0.75f, 3e-3f);  // back up segment 1
    int32_t index = -1;
    float position = 0.0f;
    envelope.getVoicePosition(voice, &index, &position);
    EXPECT_LT(voice->direction, 0.0f);
    EXPECT_EQ(index, 1);
    // On the way back the phase measures the distance travelled since the turn, while the reported
    // position is still counted from the segment's beginning, hence 1 - phase.
    EXPECT_NEAR(position, 1.0 - voice->phase, 1e-6);
    EXPECT_NEAR(position, 0.5f, 3e-3f);

    const std::vector<float> back = render(envelope, voice, 221 + 441 + 441);
    // 221 steps finish segment 1 and 441 more go down segment 0. The voice then turns at the start
    // level, and 220 steps later it is half way up to 1.0 again.
    EXPECT_NEAR(back[221 + 440], 0.0f, 3e-3f);  // down to the start level
    EXPECT_NEAR(back[221 + 441 + 220], 0.5f, 3e-3f);
    EXPECT_GT(voice->direction, 0.0f);
    EXPECT_TRUE(voice->active);
    // The steepest segment moves 1/441 per step, so a jump at either turning point would exceed
    // this limit.
    EXPECT_LT(testsupport::largestJump(back), 2.5f / 441.0f);
}

// tickVoiceTimed must leave the same state as that many tickVoice calls. Two voices of one
// envelope take the same number of steps, one in runs and the other singly, and are compared after
// every run.
TEST(CNPointEnvelopePlayback, RunOfStepsLandsWhereSingleStepsWould)
{
    struct Row {
        const char* name;
        int32_t mode;
        int32_t runs;
        int32_t steps;
    } rows[] = {
        {"one-shot, long runs", CNPointEnvelope::kModeOneShot, 80, 64},
        {"one-shot, odd runs", CNPointEnvelope::kModeOneShot, 300, 7},
        {"loop", CNPointEnvelope::kModeLoop, 200, 64},
        {"ping-pong", CNPointEnvelope::kModePingPong, 200, 33},
        {"sustain", CNPointEnvelope::kModeSustain, 100, 64},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNPointEnvelope envelope(2);
        fillEnvelope(envelope, {{20, 1.0f, 2.0f}, {35, 0.3f, -4.0f}, {0, 0.6f}, {15, 0.0f}}, 0.1f, row.mode, 0, 2);
        NPointVoiceState* run = envelope.getVoiceState(0);
        NPointVoiceState* single = envelope.getVoiceState(1);
        envelope.triggerVoice(run, 0.0);
        envelope.triggerVoice(single, 0.0);
        for (int32_t r = 0; r < row.runs; ++r) {
            const float level = envelope.tickVoiceTimed(run, row.steps);
            const float first = envelope.tickVoice(single);
            // Did that first step just enter a segment?
            const bool entered = single->segment && single->phase <= double(envelope.speed) * single->segment->rate;
            float last = first;
            for (int32_t i = 1; i < row.steps; ++i)
                last = envelope.tickVoice(single);
            ASSERT_EQ(run->samplePosition, single->samplePosition) << r;
            ASSERT_EQ(run->segment, single->segment) << r;
            ASSERT_EQ(run->direction, single->direction) << r;
            ASSERT_EQ(run->active, single->active) << r;
            // Only the phase gets a tolerance, since one long advance and many short ones round
            // differently.
            ASSERT_NEAR(run->phase, single->phase, 1e-9) << r;
            ASSERT_NEAR(level, entered ? first : last, 1e-5f) << r;
        }
    }
}

TEST(CNPointEnvelopePlayback, RunReportsTheLevelAtItsLastStepOrAtANewSegmentsEntry)
{
    CNPointEnvelope envelope(2);
    fillEnvelope(envelope, {{1000, 1.0f}, {1000, 0.0f}});
    NPointVoiceState* run = envelope.getVoiceState(0);
    NPointVoiceState* single = envelope.getVoiceState(1);
    envelope.triggerVoice(run, 0.0);
    envelope.triggerVoice(single, 0.0);
    // This run contains the voice's first step and so reports the entry level. It moves both
    // voices into the middle of the segment, where the next run must report its last step.
    envelope.tickVoiceTimed(run, 100);
    render(envelope, single, 100);
    const float level = envelope.tickVoiceTimed(run, 64);
    const std::vector<float> steps = render(envelope, single, 64);
    EXPECT_FLOAT_EQ(level, steps.back());
    EXPECT_EQ(run->samplePosition, 164);

    // A run whose first step enters the second segment reports that step's level, the top of
    // the first segment, not the level 63 steps down the second one.
    CNPointEnvelope edge(2);
    fillEnvelope(edge, {{1, 1.0f}, {1000, 0.0f}});
    NPointVoiceState* voice = edge.getVoiceState(0);
    NPointVoiceState* twin = edge.getVoiceState(1);
    edge.triggerVoice(voice, 0.0);
    edge.triggerVoice(twin, 0.0);
    edge.tickVoiceTimed(voice, 44);  // 44 of the 44.1 steps of the first segment
    render(edge, twin, 44);
    const std::vector<float> twinSteps = render(edge, twin, 64);
    EXPECT_EQ(edge.tickVoiceTimed(voice, 64), twinSteps.front());
    // Guards the check above: if both levels were equal, it could not tell the first step from the
    // last.
    EXPECT_NE(twinSteps.front(), twinSteps.back());
}

TEST(CNPointEnvelopePlayback, CountdownReleasesOnTheFollowingKPlusFirstStepSingleOrInRuns)
{
    // 62, 63 and 64 put the releasing step at 63, 64 and 65, on both sides of the end of a run of
    // 64.
    for (int32_t k : {0, 1, 5, 62, 63, 64, 100}) {
        for (int32_t runLength : {1, 7, 64}) {
            SCOPED_TRACE(testing::Message() << "k " << k << " run " << runLength);
            CNPointEnvelope envelope(1);
            fillEnvelope(envelope, {{10, 1.0f}, {10, 0.5f}, {100, 0.0f}}, 0.0f, CNPointEnvelope::kModeSustain, -1, 1);
            NPointVoiceState* voice = envelope.getVoiceState(0);
            envelope.triggerVoice(voice, 0.0);
            render(envelope, voice, 2000);
            envelope.setVoiceReleaseCountdown(voice, k);
            const int32_t start = voice->samplePosition;
            // The cap lies well above the largest need, 101 steps rounded up to full runs, and
            // ends the loop if no release comes.
            while (!voice->released && voice->samplePosition - start < 1000)
                envelope.tickVoiceTimed(voice, runLength);
            ASSERT_TRUE(voice->released);
            // Released inside the run that contains step k + 1.
            const int32_t taken = voice->samplePosition - start;
            // With k = 5 and runs of 7, the release falls on step 6 inside the first run, so 7
            // steps are taken, within 6 to 12.
            EXPECT_GE(taken, k + 1);
            EXPECT_LT(taken, k + 1 + runLength);
            // The time since the release shows in the glide: 0.5 down by 0.5/4410 per step.
            const float expected = 0.5f - 0.5f * float(taken - (k + 1)) / 4410.0f;
            EXPECT_NEAR(envelope.tickVoice(voice), expected, 1e-4f);
        }
    }
}

TEST(CNPointEnvelopePlayback, CountdownIsIgnoredWithoutTheReleaseBit)
{
    CNPointEnvelope envelope(1);
    fillEnvelope(envelope, {{10, 1.0f}, {10, 0.5f}}, 0.0f, CNPointEnvelope::kModeLoop);
    NPointVoiceState* voice = envelope.getVoiceState(0);
    envelope.triggerVoice(voice, 0.0);
    envelope.setVoiceReleaseCountdown(voice, 0);
    // -1 means that no countdown is running; a loop mode without release must leave it there.
    EXPECT_EQ(voice->releaseCountdown, -1);
    render(envelope, voice, 5000);
    EXPECT_FALSE(voice->released);
    EXPECT_TRUE(voice->active);
}

TEST(CNPointEnvelopePlayback, SpeedScalesEveryDurationAndZeroFreezes)
{
    for (float speed : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(speed);
        CNPointEnvelope envelope(1);
        fillEnvelope(envelope, {{50, 1.0f}, {50, 0.0f}});
        envelope.setSpeed(speed);
        NPointVoiceState* voice = envelope.getVoiceState(0);
        envelope.triggerVoice(voice, 0.0);
        const int32_t steps = stepsUntilInactive(envelope, voice, 20000);
        // 100 ms is 4410 steps at speed 1, 8820 at 0.5 and 2205 at 2. A voice that never stops
        // returns -1 and fails here as well.
        EXPECT_NEAR(double(steps), 4410.0 / speed, 2.0);
    }
    CNPointEnvelope frozen(1);
    fillEnvelope(frozen, {{50, 1.0f}});
    NPointVoiceState* voice = frozen.getVoiceState(0);
    frozen.triggerVoice(voice, 0.0);
    render(frozen, voice, 1000);
    frozen.setSpeed(0.0f);
    const std::vector<float> levels = render(frozen, voice, 500);
    EXPECT_FLOAT_EQ(levels.front(), levels.back());
    // Speed 0 holds the level reached after 1000 of 2205 steps, about 0.4535, and the voice stays
    // active because its phase no longer grows.
    EXPECT_NEAR(levels.front(), 1000.0f / 2205.0f, 1e-4f);
    EXPECT_TRUE(voice->active);
}

// Three ways to the same place are compared: a voice that played all the steps, one triggered at 0
// and then sought, and one triggered with an offset.
TEST(CNPointEnvelopePlayback, SeekAndOffsetTriggerLandWherePlayingWouldHave)
{
    for (int32_t mode : {int32_t(CNPointEnvelope::kModeLoop), int32_t(CNPointEnvelope::kModePingPong)}) {
        for (int32_t loopStart : {-1, 0}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " loop start " << loopStart);
            CNPointEnvelope envelope(3);
            fillEnvelope(envelope, {{10, 1.0f}, {20, 0.2f, 3.0f}, {5, 0.8f}, {30, 0.0f}}, 0.0f, mode, loopStart, 2);
            NPointVoiceState* played = envelope.getVoiceState(0);
            NPointVoiceState* sought = envelope.getVoiceState(1);
            NPointVoiceState* offset = envelope.getVoiceState(2);
            envelope.triggerVoice(played, 0.0);
            int32_t position = 0;
            // 441 and 1323 are the ends of the first two segments, and 44117 lies many loop passes
            // on, so the position must be folded into the loop.
            for (int32_t target : {100, 441, 1000, 1323, 5000, 44117}) {
                render(envelope, played, target - position);
                position = target;
                envelope.triggerVoice(sought, 0.0);
                envelope.seekVoice(double(target), sought);
                envelope.triggerVoice(offset, double(target));
                const float expected = envelope.tickVoice(played);
                // The comparing tick moved `played` one step beyond the target, and the next
                // render call has to subtract it.
                ++position;
                // Placement works in whole samples per segment: within two steps of the slope.
                EXPECT_NEAR(envelope.tickVoice(sought), expected, 0.01f) << target;
                EXPECT_NEAR(envelope.tickVoice(offset), expected, 0.01f) << target;
                EXPECT_TRUE(offset->active);
            }
        }
    }
}

TEST(CNPointEnvelopePlayback, OffsetTriggerOutsideLoopsStartsAtTheBeginning)
{
    CNPointEnvelope envelope(1);
    fillEnvelope(envelope, {{100, 1.0f}});
    NPointVoiceState* voice = envelope.getVoiceState(0);
    // In one-shot mode the offset only sets the sample counter, cut to a whole number; the
    // envelope itself still starts from its first level. A negative offset counts as 0, and
    // seeking does not move the phase either.
    envelope.triggerVoice(voice, 1234.7);
    EXPECT_EQ(voice->samplePosition, 1234);
    EXPECT_FLOAT_EQ(envelope.tickVoice(voice), 0.0f);
    envelope.triggerVoice(voice, -5.0);
    EXPECT_EQ(voice->samplePosition, 0);
    envelope.seekVoice(500.0, voice);
    EXPECT_DOUBLE_EQ(voice->phase, 0.0);
}

TEST(CNPointEnvelopePlayback, SampleRateChangeKeepsOneShotPhaseAndReplacesLoopingVoices)
{
    CNPointEnvelope oneShot(1);
    fillEnvelope(oneShot, {{100, 1.0f}});
    NPointVoiceState* voice = oneShot.getVoiceState(0);
    oneShot.triggerVoice(voice, 0.0);
    render(oneShot, voice, 2205);
    const double phase = voice->phase;
    oneShot.setSampleRate(48000.0f);
    EXPECT_DOUBLE_EQ(voice->phase, phase);
    const int32_t rest = stepsUntilInactive(oneShot, voice, 10000);
    // Half of the ramp is left, and 50 ms at 48 kHz is 2400 steps.
    EXPECT_NEAR(double(rest), 2400.0, 2.0);

    CNPointEnvelope loop(2);
    fillEnvelope(loop, {{10, 1.0f}, {20, 0.0f}}, 0.0f, CNPointEnvelope::kModeLoop);
    NPointVoiceState* running = loop.getVoiceState(0);
    NPointVoiceState* reference = loop.getVoiceState(1);
    loop.triggerVoice(running, 0.0);
    render(loop, running, 3000);
    loop.setSampleRate(48000.0f);
    // Folded into the loop, whose two segments now last 480 and 960 steps.
    EXPECT_EQ(running->samplePosition, 3000 % 1440);
    // Where a voice that had played those steps at 48 kHz would be.
    loop.triggerVoice(reference, 0.0);
    render(loop, reference, running->samplePosition);
    EXPECT_NEAR(loop.tickVoice(running), loop.tickVoice(reference), 0.005f);
}

// Steps without their levels, alone or in runs, leave a state where ticks leave it.
TEST(CNPointEnvelopePlayback, StepsWithoutLevelsMoveTheStateAsTicksDo)
{
    struct Row {
        const char* name;
        int32_t mode;
        int32_t loopStart;
        int32_t loopEnd;
    } const rows[] = {{"one shot", CNPointEnvelope::kModeOneShot, -1, -1},
                      {"loop", CNPointEnvelope::kModeLoop, 0, 1},
                      {"sustain", CNPointEnvelope::kModeSustain, 0, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNPointEnvelope ticked(2);
        CNPointEnvelope stepped(2);
        // Separate envelopes with the same points, so that the two voices share nothing.
        for (CNPointEnvelope* envelope : {&ticked, &stepped})
            fillEnvelope(*envelope, {{2, 1.0f, 0.4f}, {3, 0.2f}, {1, 0.6f}}, 0.0f, row.mode, row.loopStart, row.loopEnd);
        NPointVoiceState* a = ticked.getVoiceState(0);
        NPointVoiceState* b = stepped.getVoiceState(0);
        ticked.triggerVoice(a, 0.0);
        stepped.triggerVoice(b, 0.0);
        // Runs of many lengths, past the end of the points and well beyond.
        int32_t run = 1;
        // Gives run lengths between 1 and 97 in a fixed order: 1, 4, 13, 40, 24, 73 and so on. The
        // points last about 265 steps, which are used up within the first nine rounds.
        for (int32_t round = 0; round < 40; ++round, run = run * 3 % 97 + 1) {
            for (int32_t i = 0; i < run; ++i)
                ticked.tickVoice(a);
            if (round % 2 == 0) {
                stepped.stepVoiceRun(b, run);
            } else {
                for (int32_t i = 0; i < run; ++i)
                    stepped.stepVoice(b);
            }
            // Compared exactly, so stepVoiceRun must round the phase just as single steps do.
            ASSERT_EQ(a->phase, b->phase) << "round " << round;
            // The segments belong to different envelopes, so their addresses differ and only null
            // can be compared.
            ASSERT_EQ(a->segment == nullptr, b->segment == nullptr);
            ASSERT_EQ(a->samplePosition, b->samplePosition);
            ASSERT_EQ(a->active, b->active);
            ASSERT_EQ(a->direction, b->direction);
            // Checks the level as well and moves both voices on by the same one step, which keeps
            // them aligned for the next round.
            ASSERT_EQ(ticked.tickVoice(a), stepped.tickVoice(b)) << "round " << round;
        }
        if (row.mode == CNPointEnvelope::kModeOneShot) {
            EXPECT_FALSE(b->active) << "the run went past the end";
        }
    }
}

// A one-shot state parked at its end keeps reporting the last point's level and counting its
// samples at every speed, ticked, stepped singly or in runs.
TEST(CNPointEnvelopePlayback, StateParkedAtTheEndTicksAsSingleStepsAtAnySpeed)
{
    for (float speed : {1.0f, 0.0f, 3.0f}) {
        SCOPED_TRACE(testing::Message() << "speed " << speed);
        CNPointEnvelope ticked(1);
        CNPointEnvelope stepped(1);
        for (CNPointEnvelope* envelope : {&ticked, &stepped})
            fillEnvelope(*envelope, {{1, 1.0f}, {1, 0.25f, 0.5f}});
        NPointVoiceState* a = ticked.getVoiceState(0);
        NPointVoiceState* b = stepped.getVoiceState(0);
        ticked.triggerVoice(a, 0.0);
        stepped.triggerVoice(b, 0.0);
        render(ticked, a, 200);
        for (int32_t i = 0; i < 200; ++i)
            stepped.stepVoice(b);
        ASSERT_FALSE(a->active);
        // Changed only after parking: the points take about 88 steps at speed 1, but at speed 0
        // the end would never be reached.
        ticked.setSpeed(speed);
        stepped.setSpeed(speed);
        for (int32_t round = 0; round < 6; ++round) {
            const std::vector<float> levels = render(ticked, a, 37);
            for (float level : levels)
                ASSERT_EQ(level, 0.25f) << "round " << round;
            if (round % 2 == 0) {
                stepped.stepVoiceRun(b, 37);
            } else {
                for (int32_t i = 0; i < 37; ++i)
                    stepped.stepVoice(b);
            }
            // The counter runs on even at speed 0: 237 after the first round, 274 after the
            // second.
            ASSERT_EQ(a->samplePosition, 200 + 37 * (round + 1));
            ASSERT_EQ(b->samplePosition, a->samplePosition);
            // The phase must stay at exactly 1 and not grow with further steps, even at speed 3.
            ASSERT_EQ(a->phase, 1.0);
            ASSERT_EQ(b->phase, 1.0);
            ASSERT_EQ(a->segment, ticked.lastPoint);
            ASSERT_EQ(b->segment, stepped.lastPoint);
            ASSERT_FALSE(a->active);
            ASSERT_FALSE(b->active);
            ASSERT_EQ(a->direction, 1.0f);
            ASSERT_EQ(b->direction, 1.0f);
        }
    }
}
