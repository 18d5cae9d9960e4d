/*
 * Tests how the pattern arpeggiator turns parameter values, modulation and held keys into settings
 * and notes. Values arrive through the rig's setPlain or as a normalised base combined with a
 * modulation amount and offset; the result is read from the arpeggiator, its pattern or its step
 * clock. The ArpNoteServices tests then cover the key and velocity computed for a pattern note,
 * which depend on the note order's state and so on the order of the calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "source/engine/arpeggiator/ArpParameterTable.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/chords/CChord.h"
#include "source/modmatrix/ModRecords.h"
#include "support/engine/PatternArpeggiatorRig.h"

using enginetest::PatternArpeggiatorRig;

namespace {

// Indices into the parameter values and the modulation arrays, which share one numbering. Where
// getParamValues is written directly the value is normalised to 0..1, whereas setPlain takes the
// parameter's own range.
enum { kSpeed = 0, kOctaves = 1, kGate = 2, kPatternIndex = 4, kMode = 5, kVelocityMode = 8, kVelocityAmount = 10,
       kShift = 12 };

// Amount and offset are stored in the arpeggiator first, because the target carries only the owner
// and the parameter's index. applyModulation is then called directly, without running a block.
void modulate(CPatternArpeggiator& arp, int32_t i, float amount, float offset)
{
    arp.getModAmount()[i] = amount;
    arp.getModOffset()[i] = offset;
    mod_target_t target{};
    target.owner = &arp;
    target.setParameterId(i);
    CPatternArpeggiator::applyModulation(&target);
}

// Straight, dotted and triplet speeds form three runs of nine in the same order, so 1/16 is found
// at 4, 13 and 22. Dotted is 1.5 times the straight fraction, 3/32, and triplet two thirds of it,
// 1/24.
TEST(ArpParameters, TheSpeedTableAndTheOptionLists)
{
    struct Row {
        int32_t index;
        const char* name;
        double fraction;
    };
    const Row rows[] = {{0, "1/256", 1.0 / 256}, {3, "1/32", 1.0 / 32},   {4, "1/16", 1.0 / 16},
                        {8, "1/1", 1.0},         {13, "1/16D", 3.0 / 32}, {17, "1/1D", 1.5},
                        {22, "1/16T", 1.0 / 24}, {26, "1/1T", 2.0 / 3}};
    // The counts are asserted before the names are read, so a shortened table ends the test before
    // an index runs past it.
    ASSERT_EQ(getArpSpeedCount(), 27);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(getArpSpeedNames()[row.index], row.name);
        EXPECT_DOUBLE_EQ(arpSpeedFraction(row.index), row.fraction);
    }
    ASSERT_EQ(getArpModeCount(), 8);
    EXPECT_STREQ(getArpModeNames()[6], "Poly");
    EXPECT_STREQ(getArpModeNames()[7], "Chords");
    ASSERT_EQ(getArpVelocityModeCount(), 4);
    EXPECT_STREQ(getArpVelocityModeNames()[2], "Each Note");
    EXPECT_STREQ(getArpVelocityModeNames()[3], "Lowest Note");
}

// A positive amount covers that share of the way from the base to 1, a negative one of the way to
// 0: 0.5 with +0.5 gives 0.75, with -0.5 it gives 0.25. The offset is added on top and the sum is
// held within 0 and 1.
TEST(ArpParameters, ModulationScalesTowardsTheEndsAndTheOffsetAdds)
{
    struct Row {
        const char* name;
        float base;
        float amount;
        float offset;
        float gate;
    };
    const Row rows[] = {
        {"+1 on 0.5", 0.5f, 1.0f, 0.0f, 1.0f},      {"-1 on 0.5", 0.5f, -1.0f, 0.0f, 0.0f},
        {"+0.5 on 0.5", 0.5f, 0.5f, 0.0f, 0.75f},   {"-0.5 on 0.5", 0.5f, -0.5f, 0.0f, 0.25f},
        {"an offset past 1", 0.5f, 0.0f, 0.8f, 1.0f}, {"an offset below 0", 0.5f, 0.0f, -0.8f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PatternArpeggiatorRig rig;
        rig.arp->getParamValues()[kGate] = row.base;
        modulate(*rig.arp, kGate, row.amount, row.offset);
        EXPECT_FLOAT_EQ(rig.arp->getGate(), row.gate);
        // The gate parameter covers only the upper half of the factor: 0.75 gives 0.5 + 0.375 =
        // 0.875. As the factor never exceeds 1 here, the pattern stores it without its spreading
        // of larger gates.
        EXPECT_FLOAT_EQ(rig.arp->getGateFactor(), 0.5f + 0.5f * row.gate);
        EXPECT_FLOAT_EQ(rig.arp->getPattern().getGate(), 0.5f + 0.5f * row.gate);
    }
}

// A small lift is added before the fraction is cut. The rows place it between about 0.015 and
// 0.03: 3.985 reaches 4, while 25.97 still falls to 25.
TEST(ArpParameters, WholeValuesAreTruncatedAfterALift)
{
    struct Row {
        const char* name;
        float plain;
        int32_t speed;
    };
    const Row rows[] = {{"25.97", 25.97f, 25}, {"25.99", 25.99f, 26}, {"3.985", 3.985f, 4}, {"4.0", 4.0f, 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PatternArpeggiatorRig rig;
        rig.setPlain(kSpeed, row.plain);
        EXPECT_EQ(rig.arp->getSpeedIndex(), row.speed);
    }
    PatternArpeggiatorRig rig;
    rig.arp->getParamValues()[kSpeed] = 0.9f;
    // 0.9 + 0.5 is held at 1, which is the last index, 26. Without the limit the index would run
    // past the 27 speeds.
    modulate(*rig.arp, kSpeed, 0.0f, 0.5f);
    rig.arp->getStepClock().setPosition(0.0);
    rig.run(64);
    EXPECT_EQ(rig.arp->getSpeedIndex(), 26) << "an offset past the end gives 1/1T";
}

// Plain values of list parameters count from 0, so octaves 3 means 4 octaves. The shift shows
// semitones in its text but sets whole octaves in the pattern: 0 reads "-12" and stores -1.
TEST(ArpParameters, OctavesShiftModeAndTheOtherSettings)
{
    char text[kParamTextCapacity];
    formatArpOctaves(text, nullptr, 3.0f, 0);
    EXPECT_STREQ(text, "4");
    formatArpShift(text, nullptr, 0.0f, 0);
    EXPECT_STREQ(text, "-12");
    formatArpShift(text, nullptr, 2.0f, 0);
    EXPECT_STREQ(text, "12");

    PatternArpeggiatorRig rig;
    CPatternArpeggiator& arp = *rig.arp;
    rig.setPlain(kOctaves, 3.0f);
    EXPECT_EQ(arp.getModeState().getOctaves(), 4);
    rig.setPlain(kShift, 0.0f);
    EXPECT_EQ(arp.getPattern().getOctaveShift(), -1);
    rig.setPlain(kShift, 2.0f);
    EXPECT_EQ(arp.getPattern().getOctaveShift(), 1);
    rig.setPlain(kMode, 7.0f);
    // The eight modes offered to the user map onto fewer pattern modes, so the pattern's mode
    // cannot be used to recover the parameter's value.
    EXPECT_EQ(arp.getPattern().getMode(), CMultiModeArpPattern::kChord) << "Chords plays the kind \"sequence\"";
    rig.setPlain(kMode, 6.0f);
    EXPECT_EQ(arp.getPattern().getMode(), CMultiModeArpPattern::kArpFollowing) << "Poly keeps \"arp\"";
    rig.setPlain(kVelocityMode, 3.0f);
    EXPECT_EQ(arp.getVelocityMode(), 3);
    // Parameter 11 sets the humanize amount and parameter 13, below, the strum scale; both reach
    // the pattern unscaled.
    rig.setPlain(11, 0.4f);
    EXPECT_FLOAT_EQ(arp.getPattern().getHumanize(), 0.4f);
    rig.setPlain(13, 0.25f);
    EXPECT_FLOAT_EQ(arp.getPattern().getStrumScale(), 0.25f);
}

// Setting the parameter leaves offset and bank at 0. A modulation amount of 0.5 makes the offset
// 2, and the block that follows moves to bank 2.
TEST(ArpParameters, ThePatternIndexMovesOnlyByModulation)
{
    PatternArpeggiatorRig rig;
    CPatternArpeggiator& arp = *rig.arp;
    // All banks are enabled first, so a bank that does not change cannot be explained by the
    // target being disabled.
    for (int32_t b = 1; b < 4; ++b)
        arp.setPatternEnabled(b, true);
    rig.setPlain(kPatternIndex, 3.0f);
    rig.run(64);
    EXPECT_EQ(arp.getPatternIndexOffset(), 0.0f);
    EXPECT_EQ(arp.getCurrentBank(), 0) << "the host's value leaves the bank";
    modulate(arp, kPatternIndex, 0.5f, 0.0f);
    EXPECT_EQ(arp.getPatternIndexOffset(), 2.0f);
    rig.run(64);
    EXPECT_EQ(arp.getCurrentBank(), 2);
}

// The amount and offset are compared with those applied last, and equal ones are skipped. A
// changed base alone is therefore not picked up: the gate stays at 0.75 until the offset changes,
// and then becomes 0 + 0.5 * 1 + 0.1 = 0.6.
TEST(ArpParameters, AnUnchangedModulationIsNotAppliedAgain)
{
    PatternArpeggiatorRig rig;
    CPatternArpeggiator& arp = *rig.arp;
    arp.getParamValues()[kGate] = 0.5f;
    modulate(arp, kGate, 0.5f, 0.0f);
    ASSERT_FLOAT_EQ(arp.getGate(), 0.75f);
    arp.getParamValues()[kGate] = 0.0f;
    modulate(arp, kGate, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(arp.getGate(), 0.75f) << "the same values: nothing applied";
    modulate(arp, kGate, 0.5f, 0.1f);
    EXPECT_FLOAT_EQ(arp.getGate(), 0.6f) << "a new offset applies with the new base";
}

TEST(ArpParameters, SteplessSpeedScalesTheStepRateOnce)
{
    struct Row {
        float value;
        double scale;
    };
    const Row rows[] = {{-1.0f, 0.5}, {0.0f, 1.0}, {0.5f, 2.0}, {0.98f, 50.0}, {1.0f, 50.0}, {-3.0f, 0.5},
                        {std::numeric_limits<float>::quiet_NaN(), 1.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        PatternArpeggiatorRig rig;
        float value = row.value;
        mod_target_t target{};
        target.owner = rig.arp.get();
        target.values = &value;
        CPatternArpeggiator::applySpeedStepless(&target);
        EXPECT_NEAR(rig.arp->getStepClock().getRateScale(), row.scale, 1e-5);
        // The input is set back to 0 after use, so a value that is not written again does not keep
        // changing the speed.
        EXPECT_EQ(value, 0.0f) << "used once";
        EXPECT_DOUBLE_EQ(rig.arp->getStepClock().getRate(), 1.0 / 5512.5) << "the rate itself stays";
    }
}

// Builds a root-position triad with a fifth of 7 semitones. Quality 1 gives the major third, 4
// semitones; any other value gives the minor third, 3, and the tests use 2 for it.
CChord chordOf(int32_t root, int32_t quality)
{
    const int32_t third = quality == 1 ? 4 : 3;
    const int32_t notes[] = {root, root + third, root + 7};
    return CChord(3, 3, notes, quality == 1 ? "major" : "minor", quality == 1 ? "maj" : "min", quality, nullptr);
}

// The pattern note is added to the fixed key or to the chord's root. Scale correction first moves
// a third that clashes with the chord, in any octave: over major, 15 is 12 + 3 and becomes 16, key
// 76; over minor, -8 is a major third an octave down and becomes -9, key 51.
TEST(ArpNoteServices, FixedNotesAndChordsGiveTheKey)
{
    struct Row {
        const char* name;
        int32_t fixedNote;
        int32_t quality;  // of the detected chord on key 60
        int32_t note;
        int32_t key;
    };
    const Row rows[] = {
        {"fixed 60, an octave down", 60, 1, -12, 48},
        {"chord detection", CPatternArpeggiator::kFixedChord, 2, 4, 64},
        {"scale correction, major: 3 goes up", CPatternArpeggiator::kFixedChordScale, 1, 3, 64},
        {"scale correction, major: 4 stays", CPatternArpeggiator::kFixedChordScale, 1, 4, 64},
        {"scale correction, minor: 4 goes down", CPatternArpeggiator::kFixedChordScale, 2, 4, 63},
        {"scale correction, minor: 3 stays", CPatternArpeggiator::kFixedChordScale, 2, 3, 63},
        {"scale correction, major, an octave up", CPatternArpeggiator::kFixedChordScale, 1, 15, 76},
        {"scale correction, minor, below", CPatternArpeggiator::kFixedChordScale, 2, -8, 51},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PatternArpeggiatorRig rig;
        CPatternArpeggiator& arp = *rig.arp;
        const CChord chord = chordOf(60, row.quality);
        // Passes the address of a local, which stays alive until both computeNoteNumber calls of
        // this row are done.
        arp.setChord(&chord);
        arp.setFixedNote(row.fixedNote);
        arp.getModeState().setOctaves(2);
        // The reset brings back the first-note state. The first computeNoteNumber then uses the
        // lowest octave and ends that state, and the second one steps on to the next of the two
        // octaves.
        arp.getModeState().reset();
        EXPECT_EQ(arp.computeNoteNumber(row.note, nullptr), row.key);
        EXPECT_FALSE(arp.isFirstNote());
        EXPECT_EQ(arp.computeNoteNumber(row.note, nullptr), row.key + 12) << "the note order's next octave";
    }
}

// Key 60 comes first because a restart holds back the first step of the note order. From then on
// each call steps before it reads: 64, then back to 60, where the pattern note 2 gives 62.
TEST(ArpNoteServices, AfterARestartTheFirstNoteRepeatsTheCurrentKey)
{
    PatternArpeggiatorRig rig;
    CPatternArpeggiator& arp = *rig.arp;
    rig.press(60, 0.5f);
    rig.press(64, 0.6f);
    rig.run(64);
    ASSERT_TRUE(arp.isFirstNote());
    float velocity = 0.0f;
    EXPECT_EQ(arp.computeNoteNumber(0, &velocity), 60);
    EXPECT_FLOAT_EQ(velocity, 0.5f);
    EXPECT_EQ(arp.computeNoteNumber(0, &velocity), 64);
    EXPECT_EQ(arp.computeNoteNumber(2, &velocity), 62) << "Up wraps, plus the pattern note";
}

// The amount blends from full velocity to the chosen one: 1 - amount * (1 - velocity), so the
// first note's 0.8 at half amount gives 0.9. The event's own velocity, the first argument, then
// multiplies the result.
TEST(ArpNoteServices, TheVelocityFollowsItsMode)
{
    struct Row {
        const char* name;
        int32_t mode;
        float amount;
        float keyVelocity;
        float expected;
    };
    // Keys pressed: 64 (0.8), 55 (0.4), 60 (0.6).
    const Row rows[] = {
        {"each note, amount 0", 2, 0.0f, 0.5f, 1.0f},  {"each note, amount 1", 2, 1.0f, 0.5f, 0.5f},
        {"first note", 0, 1.0f, 0.1f, 0.8f},           {"last note", 1, 1.0f, 0.1f, 0.6f},
        {"lowest note", 3, 1.0f, 0.1f, 0.4f},          {"first note, half amount", 0, 0.5f, 0.1f, 0.9f},
    };
    // Each press gets a block of its own, which makes first, last and lowest three different keys.
    // In the modes other than "each note" the key velocity of 0.1 must have no influence.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PatternArpeggiatorRig rig;
        rig.press(64, 0.8f);
        rig.run(64);
        rig.press(55, 0.4f);
        rig.run(64);
        rig.press(60, 0.6f);
        rig.run(64);
        rig.setPlain(kVelocityMode, float(row.mode));
        rig.setPlain(kVelocityAmount, row.amount);
        EXPECT_FLOAT_EQ(rig.arp->computeVelocity(1.0f, row.keyVelocity), row.expected);
        EXPECT_FLOAT_EQ(rig.arp->computeVelocity(0.5f, row.keyVelocity), row.expected * 0.5f);
    }
}

// The alternate source flips between 0 and 1 with every call, whatever the values passed, while
// the key and velocity sources simply hold the latest ones.
TEST(ArpNoteServices, NoteSourcesFollowEveryNote)
{
    PatternArpeggiatorRig rig;
    CPatternArpeggiator& arp = *rig.arp;
    EXPECT_EQ(arp.getAlternateSource(), 0.0f);
    arp.setNoteSources(0.25f, 0.75f);
    EXPECT_EQ(arp.getKeySource(), 0.25f);
    EXPECT_EQ(arp.getVelocitySource(), 0.75f);
    EXPECT_EQ(arp.getAlternateSource(), 1.0f);
    arp.setNoteSources(0.5f, 1.0f);
    EXPECT_EQ(arp.getAlternateSource(), 0.0f) << "two notes bring it back";
}

}  // namespace
