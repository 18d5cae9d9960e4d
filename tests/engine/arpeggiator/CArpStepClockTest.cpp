/*
 * Checks the step clock that turns audio frames into positions in a pattern. A tempo and a note
 * division set the frames per step, and advance then moves two counters: a position that wraps at
 * the pattern length and an absolute one that runs on. A wrap raises a flag that stays set until
 * cleared and, with the chain on, makes the owner select the next enabled pattern.
 */
#include "source/engine/arpeggiator/CArpStepClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/engine/ArpTestOwner.h"

using enginetest::ArpTestOwner;

namespace {

// A quarter lasts 60/120 = 0.5 s and a whole note four of them, 2 s or 88,200 frames at 44,100 Hz;
// a sixteenth of that is one step. The half frame matters: no whole number of frames lands exactly
// on a step.
constexpr double kSixteenthAt120 = 60.0 / 120.0 * 4.0 * 44100.0 * 0.0625;  // 5,512.5 frames

// The division is a fraction of a whole note, so steps per quarter come from 0.25 / division:
// 0.0625 gives 4, and 1/6 gives 1.5. The tempo changes only the frames per step, of which the rate
// is the reciprocal.
TEST(CArpStepClock, TempoGivesFramesPerStepRateAndStepsPerQuarter)
{
    struct Row {
        const char* name;
        float bpm;
        double division;
        double framesPerStep;
        double stepsPerQuarter;
    };
    const Row rows[] = {
        {"sixteenth at 120", 120.0f, 0.0625, 5512.5, 4.0},
        {"eighth at 90", 90.0f, 0.125, 60.0 / 90.0 * 4.0 * 44100.0 * 0.125, 2.0},
        {"quarter triplet at 140", 140.0f, 1.0 / 6.0, 60.0 / 140.0 * 4.0 * 44100.0 / 6.0, 1.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ArpTestOwner owner;
        CArpStepClock& clock = owner.clock;
        EXPECT_DOUBLE_EQ(clock.setTempo(row.bpm, row.division), row.stepsPerQuarter);
        EXPECT_DOUBLE_EQ(clock.getFramesPerStep(), row.framesPerStep);
        EXPECT_DOUBLE_EQ(clock.getRate(), 1.0 / row.framesPerStep);
        EXPECT_DOUBLE_EQ(clock.getStepsPerQuarter(), row.stepsPerQuarter);
    }
}

TEST(CArpStepClock, AdvanceWrapsAtThePatternEnd)
{
    // In the wrapped rows the expected position already has the dropped whole steps subtracted.
    // With rate scale 2, 2000 frames count as 4000, about 0.7256 steps, so 7.5 in a pattern of 8
    // ends at about 0.2256.
    struct Row {
        const char* name;
        int32_t length;
        double start;
        int32_t frames;
        double rateScale;
        double position;  // before the wrap's cut: start + the advance
        bool wrapped;
    };
    const Row rows[] = {
        {"inside the pattern", 16, 3.25, 64, 1.0, 3.25 + 64.0 / kSixteenthAt120, false},
        // 15.99 + 0.01161 = 16.00161: the fraction of the step is kept.
        {"past the end by 64 frames", 16, 15.99, 64, 1.0, 15.99 + 64.0 / kSixteenthAt120 - 16.0, true},
        {"just over the end", 16, 15.0, 5513, 1.0, 15.0 + 5513.0 / kSixteenthAt120 - 16.0, true},
        // A long advance keeps only the fraction: 15.5 + 3.0001 gives 0.5001, not 2.5001.
        {"three steps past the end", 16, 15.5, 16538, 1.0, 15.5 + 16538.0 / kSixteenthAt120 - 18.0, true},
        {"rate scale 2", 16, 1.0, 64, 2.0, 1.0 + 128.0 / kSixteenthAt120, false},
        {"rate scale 2 over the end", 8, 7.5, 2000, 2.0, 7.5 + 4000.0 / kSixteenthAt120 - 8.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ArpTestOwner owner;
        CArpStepClock& clock = owner.clock;
        clock.setTempo(120.0f, 0.0625);
        clock.setLength(row.length);
        clock.setPosition(row.start);
        clock.setRateScale(row.rateScale);
        clock.advance(row.frames);
        EXPECT_NEAR(clock.getPosition(), row.position, 1e-9);
        // The absolute position starts at the value given to setPosition and takes the full
        // advance, wrap or not. In the row that passes the end by several steps it still grows by
        // about 3.0001.
        EXPECT_NEAR(clock.getAbsolutePosition() - row.start, row.frames * row.rateScale / kSixteenthAt120, 1e-9);
        EXPECT_EQ(clock.isWrapped(), row.wrapped);
        // The scale is kept beside the rate and not multiplied into it. Only the effective rate
        // contains both, so setting a scale again does not accumulate.
        EXPECT_DOUBLE_EQ(clock.getRate(), 1.0 / kSixteenthAt120);
        EXPECT_DOUBLE_EQ(clock.getEffectiveRate(), row.rateScale / kSixteenthAt120);
    }
}

// Whoever reads the flag has to clear it: the second advance stays inside the pattern, from about
// 0.0016 to 0.0132, and yet the flag remains set.
TEST(CArpStepClock, WrapFlagStaysUntilCleared)
{
    ArpTestOwner owner;
    CArpStepClock& clock = owner.clock;
    clock.setTempo(120.0f, 0.0625);
    clock.setLength(16);
    clock.setPosition(15.99);
    clock.advance(64);
    EXPECT_NEAR(clock.getPosition(), 0.0016, 1e-4);
    ASSERT_TRUE(clock.isWrapped());
    clock.advance(64);
    EXPECT_TRUE(clock.isWrapped());
    clock.clearWrapFlag();
    EXPECT_FALSE(clock.isWrapped());
}

// The return value is the position before the change, so a caller can still use it after a rewind.
// A position at or beyond the new end goes to 0 and is not folded: 10.5 in a length of 8 gives 0,
// not 2.5.
TEST(CArpStepClock, SetLengthReturnsThePositionAndRewindsPastTheEnd)
{
    struct Row {
        const char* name;
        double position;
        int32_t length;
        double after;
    };
    const Row rows[] = {
        {"10.5 past 8", 10.5, 8, 0.0},
        {"7.9 within 8", 7.9, 8, 7.9},
        {"exactly 8", 8.0, 8, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ArpTestOwner owner;
        CArpStepClock& clock = owner.clock;
        // A length of 32 holds all the starting positions, so only the second setLength can cause
        // a rewind.
        clock.setLength(32);
        clock.setPosition(row.position);
        EXPECT_DOUBLE_EQ(clock.setLength(row.length), row.position);
        EXPECT_DOUBLE_EQ(clock.getPosition(), row.after);
        EXPECT_EQ(clock.getLength(), row.length);
    }
}

// Frames are converted to steps, kept whole as the absolute position and folded into the pattern
// length for the other: 20 steps in 16 give 20 and 4. Negative or NaN input puts both at 0.
TEST(CArpStepClock, PositionFromFrames)
{
    struct Row {
        const char* name;
        int32_t length;
        double frames;
        double absolute;
        double position;
    };
    const Row rows[] = {
        {"before the start", 16, -100.0, 0.0, 0.0},
        {"not a number", 16, std::nan(""), 0.0, 0.0},
        {"twenty steps in a pattern of 16", 16, 20.0 * kSixteenthAt120, 20.0, 4.0},
        {"half a step", 16, 0.5 * kSixteenthAt120, 0.5, 0.5},
        // No pattern length yet: the position stays 0 rather than becoming NaN.
        {"no length", 0, 3.0 * kSixteenthAt120, 3.0, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ArpTestOwner owner;
        CArpStepClock& clock = owner.clock;
        clock.setTempo(120.0f, 0.0625);
        clock.setLength(row.length);
        // A start away from 0 proves that the zeros expected in some rows are written by the call
        // and not left over.
        clock.setPosition(7.0);
        EXPECT_DOUBLE_EQ(clock.setPositionFromFrames(row.frames), row.position);
        EXPECT_DOUBLE_EQ(clock.getPosition(), row.position);
        EXPECT_DOUBLE_EQ(clock.getAbsolutePosition(), row.absolute);
    }
}

// Each wrap counts the chain on by one and selects a bank once. With the chain off, the clock
// still wraps but the owner's counter and bank stay untouched.
TEST(CArpStepClock, WrapWithTheChainOnAdvancesTheChainAndSelectsItsBank)
{
    for (const bool chain : {false, true}) {
        SCOPED_TRACE(chain ? "chain on" : "chain off");
        ArpTestOwner owner;
        owner.chainOn = chain;
        // Banks 1 and 3 stay disabled, so the chain has to skip bank 1 to arrive at bank 2.
        owner.pattern.setPatternEnabled(2, 1);
        CArpStepClock& clock = owner.clock;
        clock.setTempo(120.0f, 0.0625);
        clock.setLength(16);
        clock.setPosition(15.0);

        clock.advance(64);  // no wrap yet
        EXPECT_EQ(owner.chainCounter, 0);
        EXPECT_EQ(owner.bankSelections, 0);

        // Rounded up to 5,513 frames, slightly more than one step. Cutting to 5,512 would stop
        // just short of the end when starting on a whole step.
        const int32_t oneStep = static_cast<int32_t>(std::ceil(kSixteenthAt120));
        clock.advance(oneStep);
        ASSERT_TRUE(clock.isWrapped());
        EXPECT_EQ(owner.chainCounter, chain ? 1 : 0);
        EXPECT_EQ(owner.bankSelections, chain ? 1 : 0);
        // Banks 0 and 2 are enabled: the first wrap moves the chain on to bank 2.
        EXPECT_EQ(owner.pattern.getCurrentPattern(), chain ? 2 : 0);

        clock.setPosition(15.5);
        // The wrap flag from before has not been cleared, and this wrap still counts: the chain
        // reacts to the wrap itself, not to the flag changing. From bank 2 it returns to bank 0.
        clock.advance(oneStep);
        EXPECT_EQ(owner.chainCounter, chain ? 2 : 0);
        EXPECT_EQ(owner.pattern.getCurrentPattern(), 0);
    }
}

}  // namespace

namespace {

// Such input would make the step length zero, negative, infinite or NaN, and the position would
// follow it on the next advance. The clock keeps its last valid step length instead and returns
// the steps per quarter that belong to it.
TEST(CArpStepClock, ATempoOrDivisionThatIsNotPositiveAndFiniteKeepsTheStepLength)
{
    struct Row {
        const char* name;
        float bpm;
        double division;
    };
    const Row rows[] = {
        {"tempo 0", 0.0f, 0.0625},
        {"negative tempo", -120.0f, 0.0625},
        {"tempo NaN", std::numeric_limits<float>::quiet_NaN(), 0.0625},
        {"infinite tempo", std::numeric_limits<float>::infinity(), 0.0625},
        {"division 0", 120.0f, 0.0},
        {"division NaN", 120.0f, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ArpTestOwner owner;
        CArpStepClock& clock = owner.clock;
        clock.setLength(16);
        // Sets the valid tempo that the rejected call has to fall back on, 4 steps per quarter.
        clock.setTempo(120.0f, 0.0625);
        EXPECT_DOUBLE_EQ(clock.setTempo(row.bpm, row.division), 4.0);
        EXPECT_DOUBLE_EQ(clock.getFramesPerStep(), kSixteenthAt120);
        // Advancing afterwards shows that the rate is intact too, not only the reported step
        // length.
        clock.advance(64);
        EXPECT_DOUBLE_EQ(clock.getPosition(), 64.0 / kSixteenthAt120);
    }
}

}  // namespace
