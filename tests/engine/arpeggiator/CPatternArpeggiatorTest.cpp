/*
 * Drives CPatternArpeggiator through PatternArpeggiatorRig, which feeds it keys, host parameter
 * values and blocks of frames, and counts the calls that reach the note playback. The cases set up
 * a state, often by placing the step clock directly, run some frames, and then read back the clock
 * position, the speed index, the bank or the current step event. Expected times come from frame
 * arithmetic at 120 BPM. Speed changes are tried by two routes with different timing: a modulated
 * change waits for a group of steps to end, while a host change applies at once. Table-driven
 * cases build a new rig for each row, so no row inherits another's clock or banks.
 */
#include "source/engine/arpeggiator/CPatternArpeggiator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/modmatrix/ModRecords.h"
#include "support/engine/PatternArpeggiatorRig.h"

using enginetest::PatternArpeggiatorRig;

namespace {

// At 44100 Hz a sixteenth at 120 BPM lasts 0.125 s, and 0.125 * 44100 = 5512.5 frames. The half
// frame means that step ends can fall between two frames.
constexpr double kSixteenthAt120 = 5512.5;
// These numbers index the modulation arrays and also serve as parameter numbers for the rig's
// setPlain, so they must follow the module's parameter order.
constexpr int32_t kSpeed = 0;
constexpr int32_t kGate = 2;
constexpr int32_t kPatternIndex = 4;

// What the matrix does for a modulated parameter: write the values, then run the callback.
void modulate(CPatternArpeggiator& arp, int32_t i, float amount, float offset)
{
    arp.getModAmount()[i] = amount;
    arp.getModOffset()[i] = offset;
    mod_target_t target{};
    target.owner = &arp;
    target.setParameterId(i);
    CPatternArpeggiator::applyModulation(&target);
}

// A modulated speed index: the offset that moves the base (1/16) there.
void modulateSpeed(CPatternArpeggiator& arp, int32_t index)
{
    // The base is subtracted so that base plus offset lands on index / 26 whatever speed is set.
    // For index 8 from base 4/26 the offset is 0.3077 - 0.1538 + 0.001. The extra 0.001 is 0.026
    // of an index step and keeps float rounding from leaving the sum just below the wanted index.
    const float base = arp.getParamValues()[kSpeed];
    modulate(arp, kSpeed, 0.0f, float(index) / 26.0f - base + 0.001f);
}

TEST(CPatternArpeggiator, StartsAsTheDispatcherLeavesIt)
{
    // The rig is given a zero-based index, while the display name counts from one: index 5 reads
    // "ARP 6".
    PatternArpeggiatorRig rig(5);
    CPatternArpeggiator& arp = *rig.arp;
    EXPECT_STREQ(arp.getName(), "ARP 6");
    EXPECT_EQ(arp.getModuleType(), 7);
    EXPECT_EQ(arp.getIndex(), 5);
    EXPECT_EQ(arp.getSpeedIndex(), 4);
    EXPECT_EQ(arp.getPatternLength(), 16);
    EXPECT_EQ(arp.getStepClock().getLength(), 16);
    EXPECT_DOUBLE_EQ(arp.getStepClock().getFramesPerStep(), kSixteenthAt120) << "1/16 at 120 BPM";
    EXPECT_TRUE(arp.isEnabled());
    EXPECT_EQ(arp.getQuantize(), 0);
    EXPECT_FLOAT_EQ(arp.getGateFactor(), 1.0f);
    EXPECT_EQ(arp.getPattern().getSwingKind(), 0) << "sixteenths swing";
}

TEST(CPatternArpeggiator, ZeroFramesChangeNothing)
{
    PatternArpeggiatorRig rig;
    rig.arp->getStepClock().setPosition(3.25);
    rig.press(60, 1.0f, 0);
    // The count is taken after the key press, so it shows calls made by the two empty blocks and
    // nothing earlier. The pressed key must also still be waiting afterwards, which means an empty
    // block may not consume the event queue.
    const int32_t calls = rig.playbackCount("process");
    rig.arp->process(0);
    rig.arp->process(-5);
    EXPECT_DOUBLE_EQ(rig.arp->getStepPosition(), 3.25);
    EXPECT_EQ(rig.arp->getNoteEngine().getWaitingEventCount(), 1);
    EXPECT_EQ(rig.playbackCount("process"), calls);
}

TEST(CPatternArpeggiator, TheStepClockAdvancesAndThePatternPlaysOnlyWithKeys)
{
    PatternArpeggiatorRig rig;
    // Without a key the clock still moves, by 128 / 5512.5 of a step, so a key pressed later joins
    // the pattern at its running position rather than at step 0.
    rig.run(128);
    EXPECT_DOUBLE_EQ(rig.arp->getStepPosition(), 128.0 / kSixteenthAt120);
    EXPECT_EQ(rig.playbackCount("process"), 0);
    rig.press(60);
    rig.run(64);
    EXPECT_EQ(rig.playbackCount("process"), 1);
    EXPECT_EQ(rig.lastPlaybackArgument("process"), 64);
}

TEST(CPatternArpeggiator, AModulatedSpeedChangeWaitsForTheEndOfItsGroupOfSteps)
{
    struct Row {
        const char* name;
        int32_t from;
        int32_t to;
        double start;     // clock position when the change is asked
        double groupEnd;  // where it takes effect
    };
    // Straight speeds change at multiples of four steps and triplet speeds at multiples of three.
    // Position 4.9 at 1/16T lies in the group from 3 to 6, so its change lands at 6.0. Position
    // 3.2 at 1/16 shows that being in the last step already does not shorten the wait.
    const Row rows[] = {
        {"1/16 in the middle of a group of four", 4, 8, 1.5, 4.0},
        {"1/16 inside the group's last step", 4, 5, 3.2, 4.0},
        {"1/16T, a group of three", 22, 5, 0.5, 3.0},
        {"1/16T in the second group", 22, 4, 4.9, 6.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PatternArpeggiatorRig rig;
        CPatternArpeggiator& arp = *rig.arp;
        arp.setSpeedIndex(row.from);
        arp.getStepClock().setPosition(row.start);
        modulateSpeed(arp, row.to);
        ASSERT_TRUE(arp.isSpeedChangePending());
        // Read before any block runs, because the clock's rate is replaced once the change takes
        // effect. It is in steps per frame, so dividing a distance in steps by it gives frames.
        const double oldRate = arp.getStepClock().getEffectiveRate();
        const double framesToEnd = (row.groupEnd - row.start) / oldRate;
        // Whole blocks before the one that holds the group's end.
        const int32_t blocks = int32_t(framesToEnd) / 64;
        rig.run(blocks * 64);
        EXPECT_EQ(arp.getSpeedIndex(), row.from) << "still the old speed";
        // In the first row 2.5 steps take 13781.25 frames, so 215 whole blocks (13760 frames)
        // leave the clock 21.25 frames short of position 4.0.
        const double p = arp.getStepPosition();
        rig.run(64);
        ASSERT_EQ(arp.getSpeedIndex(), row.to);
        EXPECT_FALSE(arp.isSpeedChangePending());
        // The block is cut where the step ends: s frames at the old rate, the rest at the new.
        const int32_t s = int32_t((row.groupEnd - p) / oldRate);
        // Only valid after the speed index has changed, hence the ASSERT above. In the first row
        // 21 frames of this block count at the old rate and the remaining 43 at this one.
        const double newRate = arp.getStepClock().getEffectiveRate();
        EXPECT_NEAR(arp.getStepPosition(), p + s * oldRate + (64 - s) * newRate, 1e-9);
    }
}

TEST(CPatternArpeggiator, AModulatedSpeedChangeAtPositionZeroTakesEffectAtOnce)
{
    PatternArpeggiatorRig rig;
    CPatternArpeggiator& arp = *rig.arp;
    // Position 0 is itself a group boundary, so there is nothing to wait for and all 64 frames of
    // the first block run at the new speed. Speed 2 has steps a quarter as long as a sixteenth,
    // 1378.125 frames.
    arp.getStepClock().setPosition(0.0);
    modulateSpeed(arp, 2);
    rig.run(64);
    EXPECT_EQ(arp.getSpeedIndex(), 2);
    EXPECT_DOUBLE_EQ(arp.getStepPosition(), 64.0 / (kSixteenthAt120 / 4.0));
}

TEST(CPatternArpeggiator, TheHostsSpeedTakesEffectAtOnce)
{
    PatternArpeggiatorRig rig;
    // The clock stands in the middle of a group, where a modulated change would be held back. The
    // swing kind has to follow in the same call, as it belongs to the speed.
    rig.arp->getStepClock().setPosition(1.5);
    rig.setPlain(kSpeed, 6.0f);
    EXPECT_EQ(rig.arp->getSpeedIndex(), 6);
    EXPECT_FALSE(rig.arp->isSpeedChangePending());
    EXPECT_EQ(rig.arp->getPattern().getSwingKind(), -1);
}

TEST(CPatternArpeggiator, TheChainPlaysTheEnabledBanksInTurn)
{
    PatternArpeggiatorRig rig;
    CPatternArpeggiator& arp = *rig.arp;
    // Bank 0 is enabled from the start, so adding bank 2 gives a chain of 0 and 2 with bank 1
    // skipped.
    arp.setPatternEnabled(2, true);
    arp.setPlayState(true);
    arp.setSpeedIndex(0);  // 1/256: 344.5 frames a step
    arp.setPatternLength(2);
    std::vector<int32_t> banks;
    // One pass of two steps takes about 689 frames and the loop runs 3200, which is more than four
    // passes and enough to see the chain go round twice.
    for (int32_t block = 0; block < 50; ++block) {
        rig.run(64);
        // A bank is noted when it differs from the last one noted, so many blocks within one pass
        // leave a single entry.
        if (banks.empty() || banks.back() != arp.getCurrentBank())
            banks.push_back(arp.getCurrentBank());
    }
    ASSERT_GE(banks.size(), 4u);
    EXPECT_EQ(std::vector<int32_t>(banks.begin(), banks.begin() + 4), (std::vector<int32_t>{0, 2, 0, 2}));
    EXPECT_EQ(arp.getPattern().getCurrentPattern(), arp.getCurrentBank());
}

TEST(CPatternArpeggiator, WithoutTheChainTheFirstEnabledBankAtOrBelowTheChoiceplays)
{
    struct Row {
        const char* name;
        std::vector<int32_t> enabled;
        int32_t active;
        float indexModulation;
        int32_t bank;
    };
    // If the chosen bank is disabled, the search goes downwards: choice 3 with only 0 and 2
    // enabled gives 2. Modulation shifts the choice before that search. The shift is not
    // symmetric, as +0.5 takes 1 to 3 but -0.5 takes 3 only to 2.
    const Row rows[] = {
        {"only bank 0", {}, 3, 0.0f, 0},
        {"bank 2 below the choice", {2}, 3, 0.0f, 2},
        {"the chosen bank", {1, 2, 3}, 3, 0.0f, 3},
        {"modulation moves the choice up", {1, 2, 3}, 1, 0.5f, 3},
        {"modulation moves it down", {1, 2, 3}, 3, -0.5f, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PatternArpeggiatorRig rig;
        for (int32_t b : row.enabled)
            rig.arp->setPatternEnabled(b, true);
        rig.arp->setActivePattern(row.active);
        if (row.indexModulation != 0.0f)
            modulate(*rig.arp, kPatternIndex, row.indexModulation, 0.0f);
        rig.run(64);
        EXPECT_EQ(rig.arp->getCurrentBank(), row.bank);
    }
}

TEST(CPatternArpeggiator, StepEventsSwingAndTie)
{
    struct Row {
        const char* name;
        int32_t speed;
        float shuffle;
        float gate;
        double position;
        double start;
        double end;
        bool tied;
    };
    // Full shuffle delays a swung step by 0.375 of a sixteenth: 0.375 of a step at 1/16 and 0.75
    // of a step at 1/32. At 1/32 the swung steps are 2 and 6, which begin the off-beat sixteenths.
    // Gate 0 halves a step, 4.0 to 4.5. For a swung one, half of the remaining 0.25 is 0.125, and
    // the 0.75 shift is added, so it ends at 3.625, beyond the next step's start, and is tied.
    const Row rows[] = {
        {"1/16, an odd step swings", 4, 1.0f, 1.0f, 1.0, 1.375, 2.0, true},
        {"1/16, an even step does not", 4, 1.0f, 1.0f, 2.0, 2.0, 3.0, true},
        {"1/32, step 2 swings", 3, 1.0f, 1.0f, 2.0, 2.75, 3.0, true},
        {"1/32, step 6 swings", 3, 1.0f, 1.0f, 6.0, 6.75, 7.0, true},
        {"1/32, step 4 does not", 3, 1.0f, 1.0f, 4.0, 4.0, 5.0, true},
        {"1/32 gate 0, a short swung step is lengthened", 3, 1.0f, 0.0f, 2.0, 2.75, 2.75 + 0.125 + 0.75, true},
        {"1/32 gate 0, an unswung step is not tied", 3, 1.0f, 0.0f, 4.0, 4.0, 4.5, false},
        {"1/8 never swings", 5, 1.0f, 1.0f, 1.0, 1.0, 2.0, true},
        {"the last step ends at the pattern's end", 4, 0.0f, 1.0f, 15.0, 15.0, 16.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PatternArpeggiatorRig rig;
        CPatternArpeggiator& arp = *rig.arp;
        arp.setSpeedIndex(row.speed);
        arp.setShuffle(row.shuffle);
        rig.setPlain(kGate, row.gate);
        arp.getStepClock().setPosition(row.position);
        const ArpStepEvent* event = arp.prepareStepEvent(row.position);
        EXPECT_EQ(event->step, int32_t(row.position));
        EXPECT_NEAR(event->start, row.start, 1e-6);
        EXPECT_NEAR(event->end, row.end, 1e-6);
        EXPECT_EQ(event->nextTied, row.tied);
        // The chain is off in these rows, so no bank is named even for step 15, which is followed
        // by the wrap to step 0.
        EXPECT_EQ(event->chainedBank, -1);
    }
}

TEST(CPatternArpeggiator, ATieIntoTheWrapNamesTheChainsNextBank)
{
    PatternArpeggiatorRig rig;
    CPatternArpeggiator& arp = *rig.arp;
    arp.setPatternEnabled(1, true);
    arp.setPatternEnabled(3, true);
    arp.setPlayState(true);
    // The counter is a place in the list of enabled banks, not a bank number. Place 1 holds bank 1
    // here, and the place after it holds bank 3.
    arp.setChainCounter(1);
    const ArpStepEvent* event = arp.prepareStepEvent(15.0);
    EXPECT_TRUE(event->nextTied);
    EXPECT_EQ(arp.getNextStep(), 0);
    EXPECT_EQ(event->chainedBank, 3) << "entry (1 + 1) mod 3 of 0, 1, 3";
}

TEST(CPatternArpeggiator, ThePatternLengthIsLimitedAndAClockPastItWraps)
{
    struct Row {
        const char* name;
        int32_t asked;
        int32_t stored;
        double position;
        double positionAfter;
    };
    // Lengths are held within 2 to 32. A clock beyond the new length is wrapped by it instead of
    // being sent to the start: 10.5 with length 8 becomes 2.5, and 10.0 with length 5 becomes 0.0.
    const Row rows[] = {
        {"40 is stored as 32", 40, 32, 5.0, 5.0},
        {"1 is stored as 2", 1, 2, 0.5, 0.5},
        {"shortened under the clock", 8, 8, 10.5, 2.5},
        {"shortened to the clock's step", 5, 5, 10.0, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PatternArpeggiatorRig rig;
        CPatternArpeggiator& arp = *rig.arp;
        // The clock must be placed before the length changes, since the wrap under test happens
        // inside setPatternLength.
        arp.getStepClock().setPosition(row.position);
        arp.setPatternLength(row.asked);
        EXPECT_EQ(arp.getPatternLength(), row.stored);
        EXPECT_EQ(arp.getStepClock().getLength(), row.stored);
        EXPECT_DOUBLE_EQ(arp.getStepPosition(), row.positionAfter);
        // Of these rows only 10.5 to 2.5 passes the condition: the clock was wrapped and landed
        // past step 0. The current event must then be the one for step 2, not the one from before
        // the cut.
        if (row.positionAfter >= 1.0 && row.positionAfter < row.position) {
            ASSERT_NE(arp.getCurrentEvent(), nullptr);
            EXPECT_EQ(arp.getCurrentEvent()->step, int32_t(row.positionAfter));
        }
    }
}

TEST(CPatternArpeggiator, ThePatternIndexOffsetStaysWithinThreeBanks)
{
    struct Row {
        float amount;
        float offset;
        float expected;
    };
    // Amount and offset add up, and the result is limited to three banks either way, which spans
    // the four banks 0 to 3.
    const Row rows[] = {{0.5f, 0.0f, 2.0f}, {1.0f, 1.0f, 3.0f}, {-1.0f, -1.0f, -3.0f}, {0.25f, 0.0f, 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.amount + row.offset);
        PatternArpeggiatorRig rig;
        modulate(*rig.arp, kPatternIndex, row.amount, row.offset);
        EXPECT_EQ(rig.arp->getPatternIndexOffset(), row.expected);
    }
}

TEST(CPatternArpeggiator, ABadTempoKeepsTheStepLength)
{
    PatternArpeggiatorRig rig;
    CPatternArpeggiator& arp = *rig.arp;
    arp.setTempo(120.0f);
    // Each of these would make the step length infinite, negative, not a number or zero, and the
    // clock position would be spoiled from the next block on. A refused value leaves the last good
    // tempo in place.
    const float bad[] = {0.0f, -90.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float bpm : bad) {
        SCOPED_TRACE(bpm);
        arp.setTempo(bpm);
        EXPECT_EQ(arp.getTempo(), 120.0f);
        EXPECT_DOUBLE_EQ(arp.getStepClock().getFramesPerStep(), kSixteenthAt120);
        rig.run(64);
        EXPECT_TRUE(std::isfinite(arp.getStepPosition()));
    }
    // A good tempo after the refused ones is still accepted, and half the tempo doubles the step
    // to 11025 frames.
    arp.setTempo(60.0f);
    EXPECT_DOUBLE_EQ(arp.getStepClock().getFramesPerStep(), 2.0 * kSixteenthAt120);
}

TEST(CPatternArpeggiator, ABeatPositionThatIsNotANumberSynchronisesAsTheStart)
{
    PatternArpeggiatorRig rig;
    rig.listener.beatPosition = std::numeric_limits<double>::quiet_NaN();
    // Starting from 7.5 shows that the reset really writes 0.0 rather than leaving the old
    // position alone.
    rig.arp->getStepClock().setPosition(7.5);
    rig.arp->resetPlayback();
    EXPECT_DOUBLE_EQ(rig.arp->getStepPosition(), 0.0);
    rig.listener.beatPosition = 1.0;  // a quarter note: four sixteenths
    rig.arp->resetPlayback();
    EXPECT_DOUBLE_EQ(rig.arp->getStepPosition(), 4.0);
    ASSERT_NE(rig.arp->getCurrentEvent(), nullptr);
    EXPECT_EQ(rig.arp->getCurrentEvent()->step, 4);
}

TEST(CPatternArpeggiator, DisablingLetsGoOfTheTiedStepAndEnablingResets)
{
    PatternArpeggiatorRig rig;
    CPatternArpeggiator& arp = *rig.arp;
    rig.press(60);
    rig.run(64);
    arp.setCurrentEvent(&arp.getStepEvent(2));
    arp.getStepEvent(2).nextTied = false;
    // Running the first block may already have released notes, so the test compares against this
    // count instead of expecting exactly one call in total.
    const int32_t released = rig.playbackCount("releaseAll");
    // Parameter 9 is the on/off switch, reached here by the host's route.
    rig.setPlain(9, 0.0f);
    EXPECT_FALSE(arp.isEnabled());
    EXPECT_EQ(arp.getPattern().isActive(), 0);
    EXPECT_EQ(rig.playbackCount("releaseAll"), released + 1);
    // Calling back() on an empty vector is undefined, so the test must stop here if no call was
    // recorded.
    ASSERT_FALSE(rig.listener.runningCalls.empty());
    EXPECT_FALSE(rig.listener.runningCalls.back().running);
    EXPECT_EQ(arp.getNumHeldNotes(), 1) << "disabling keeps the keys";
    rig.setPlain(9, 1.0f);
    EXPECT_TRUE(arp.isEnabled());
    EXPECT_EQ(arp.getNumHeldNotes(), 0) << "enabling resets the playback";
}

TEST(CPatternArpeggiator, AnInactiveModuleIgnoresKeys)
{
    PatternArpeggiatorRig rig;
    // On an active module a press leaves an event waiting in the note engine. Here the press must
    // return 0 and queue nothing, and the release must add nothing either.
    rig.arp->setActive(false);
    EXPECT_EQ(rig.press(60), 0);
    rig.release(60);
    EXPECT_EQ(rig.arp->getNoteEngine().getWaitingEventCount(), 0);
}

}  // namespace
