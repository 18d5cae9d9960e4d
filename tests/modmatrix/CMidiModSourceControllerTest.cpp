/*
 * Checks how incoming MIDI events become modulation values, first on a bare controller and then
 * through the modulation matrix. Controller events set targets at once, and a separate smoothing
 * call moves the smoothed values towards them, at most once for a given value of the sub-block
 * counter, so the counter has to advance before the call. Notes, velocities, key tracking and
 * random values live in per-voice slots plus one global slot that note-on events write. The matrix
 * tests read the same values through registered records and follow the hooks run on a source's
 * first route and last release.
 */
#include "source/modmatrix/CMidiModSourceController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CORE/TickCount.h"
#include "framework/MidiRecord.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/modmatrix/CLFOGenerator.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/modmatrix/SharedRandomGenerator.h"
#include "support/engine/EngineTestHarness.h"

namespace {

using C = CMidiModSourceController;

// Both process-wide generators where a first use at this tick puts them.
void seedBothGenerators(uint32_t tick)
{
    // Both generators are reached through static calls and keep their state between tests. A test
    // that wants a repeatable sequence must seed the two together, because one left alone would
    // continue from wherever earlier draws stopped.
    C::noteOnGenerator().seedFromTick(tick);
    C::voiceGenerator().seedFromTick(tick);
}
constexpr int32_t kGlobal = C::kGlobalSlot;

// Neither the number nor the value is limited here, so a test can hand the controller 137, 1.2 or
// a NaN and see how the event processing deals with it.
Ostra::MidiRecord controller(int32_t number, float value)
{
    Ostra::MidiRecord r;
    r.kind = Ostra::MidiRecord::kController;
    r.valueA.valueFloat = value;
    r.valueB.controllerNumber = number;
    return r;
}

Ostra::MidiRecord noteOn(int32_t note, float velocity = 1.0f)
{
    Ostra::MidiRecord r;
    r.kind = Ostra::MidiRecord::kNoteOn;
    r.note = note;
    r.velocity = velocity;
    return r;
}

Ostra::MidiRecord noteOff(int32_t note)
{
    Ostra::MidiRecord r;
    r.kind = Ostra::MidiRecord::kNoteOff;
    r.note = note;
    return r;
}

// The amount travels in valueB, where a controller event keeps its number; a controller's own
// value sits in valueA.
Ostra::MidiRecord pressure(float value)
{
    Ostra::MidiRecord r;
    r.kind = Ostra::MidiRecord::kPressure;
    r.valueB.pressure = value;
    return r;
}

Ostra::MidiRecord ofKind(int32_t kind)
{
    Ostra::MidiRecord r;
    r.kind = kind;
    return r;
}

// A controller on a sub-block counter of its own; one sub-block is one counter step and one
// smoothing call.
class MidiModSourceController : public testing::Test {
protected:
    // Delivers the events back to back without touching the counter, so targets change while
    // smoothed values stay where they were until subBlock().
    void send(const std::vector<Ostra::MidiRecord>& events)
    {
        for (const Ostra::MidiRecord& r : events)
            sources.processMidiEvent(r);
    }
    // The counter has to move before the call: smoothing compares by counter value, and a second
    // call at the same value changes nothing.
    void subBlock()
    {
        ++counter;
        C::smoothControllers(64, &sources);
    }

    // Declared before the controller that receives its address, so it is initialised first and
    // destroyed last.
    uint64_t counter = 0;
    C sources{&counter, nullptr};
};

TEST_F(MidiModSourceController, ControllerEventsSetTargetsAndTheWheelFlag)
{
    struct Case {
        const char* name;
        std::vector<Ostra::MidiRecord> events;
        int32_t mapped;  // a controller copied onto the wheel, or -1
        int32_t controller;
        float target;
        float wheelTarget;
        bool changed;
    };
    // The second event in the "below 0" row matters: 0.4 goes in first, so the final 0 must come
    // from clamping -0.1 and not from the initial state. For the masked row, 128 + 9 = 137 and 137
    // & 127 = 9, so the value is read back from controller 9.
    const Case cases[] = {
        {"controller 7 stored, the wheel untouched", {controller(7, 0.5f)}, -1, 7, 0.5f, 0.0f, false},
        {"controller 11 mapped also sets the wheel", {controller(11, 0.7f)}, 11, 11, 0.7f, 0.7f, true},
        {"controller 11 unmapped leaves the wheel", {controller(11, 0.7f)}, -1, 11, 0.7f, 0.0f, false},
        {"controller 1 sets the flag alone", {controller(1, 0.25f)}, -1, 1, 0.25f, 0.25f, true},
        {"above 1 is stored as 1", {controller(7, 1.2f)}, -1, 7, 1.0f, 0.0f, false},
        {"below 0 is stored as 0", {controller(7, 0.4f), controller(7, -0.1f)}, -1, 7, 0.0f, 0.0f, false},
        {"not a number is stored as 0", {controller(7, std::nanf(""))}, -1, 7, 0.0f, 0.0f, false},
        {"numbers are masked to 0..127", {controller(128 + 9, 0.5f)}, -1, 9, 0.5f, 0.0f, false},
        {"aftertouch mapped sets the wheel", {pressure(0.6f)}, C::kAftertouchCode, 1, 0.6f, 0.6f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each row keeps targets and wheel mappings of earlier rows out. It
        // shares the fixture's counter, which stands still throughout this test.
        C fresh(&counter, nullptr);
        // The flag starts out set and must be consumed before the events are sent; otherwise the
        // rows that expect no change would see the one left by construction.
        EXPECT_TRUE(fresh.takeChangedFlag()) << "set at construction";
        EXPECT_FALSE(fresh.takeChangedFlag()) << "taking clears it";
        if (c.mapped >= 0)
            fresh.setMappedToModWheel(c.mapped, true);
        for (const Ostra::MidiRecord& r : c.events)
            fresh.processMidiEvent(r);
        EXPECT_FLOAT_EQ(fresh.getControllerValue(c.controller), c.target);
        EXPECT_FLOAT_EQ(fresh.getControllerValue(1), c.wheelTarget);
        EXPECT_EQ(fresh.takeChangedFlag(), c.changed);
        EXPECT_EQ(fresh.getSmoothedValue(c.controller), 0.0f) << "nothing moves before a smoothing";
    }
    // The fixture's controller has no mapping, so this pressure reaches the aftertouch value
    // directly and can be read without a sub-block in between.
    sources.processMidiEvent(pressure(0.3f));
    EXPECT_FLOAT_EQ(sources.getAftertouch(), 0.3f) << "aftertouch is not smoothed";
    // Reading a number beyond 127 gives 0, whereas an event with such a number is masked into
    // range.
    EXPECT_EQ(sources.getControllerValue(200), 0.0f);
}

TEST_F(MidiModSourceController, SmoothingMovesOncePerSubBlock)
{
    send({controller(1, 1.0f), controller(7, 1.0f)});
    // A step covers 5 percent of the distance left to the target. From 0 towards 1 that is 0.05,
    // then 0.05 + 0.05 * 0.95 = 0.0975.
    const float expected[] = {0.05f, 0.0975f};
    for (float value : expected) {
        subBlock();
        C::smoothControllers(64, &sources);  // a second routed source in the same sub-block
        EXPECT_NEAR(sources.getSmoothedValue(1), value, 1e-6f);
        EXPECT_NEAR(sources.getInverseValue(1), 1.0f - value, 1e-6f);
        EXPECT_NEAR(sources.getSmoothedValue(7), value, 1e-6f);
    }
    // An idle controller only gathers the anti-denormal constant.
    EXPECT_NEAR(sources.getSmoothedValue(2), 0.0f, 1e-18f);
    // Exact equality holds because the gathered constant is far too small to change a float near
    // 1: one minus it rounds back to 1.
    EXPECT_EQ(sources.getInverseValue(2), 1.0f);

    Ostra::MidiRecord bend;
    bend.kind = Ostra::MidiRecord::kPitchBend;
    bend.valueA.valueFloat = -1.0f;
    // The bend sets a target too, so it still reads 0 here and reaches -0.05 after one step of 5
    // percent towards -1.
    send({bend});
    EXPECT_EQ(sources.getPitchBend(), 0.0f);
    // This sub-block also moves the controllers a third time, which the last check of the test
    // counts on.
    subBlock();
    EXPECT_NEAR(sources.getPitchBend(), -0.05f, 1e-6f);

    // Without a sub-block the values stand still and catch up afterwards.
    C::smoothControllers(64, &sources);
    // Three factors of 0.95 stand for the three sub-blocks so far, giving 0.142625. The call just
    // above ran at an unchanged counter value and adds no fourth.
    EXPECT_NEAR(sources.getSmoothedValue(1), 1.0f - 0.95f * 0.95f * 0.95f, 1e-6f);
}

TEST_F(MidiModSourceController, KeyTrackOfNotes)
{
    struct Case {
        const char* name;
        uint8_t low;
        int32_t note;
        float track;
        float inverse;
    };
    // The track is the note less 5, measured from the centre 31 and divided by the span on its
    // side, then clamped to -1..1. Note 20 gives 15, and (15 - 31) / (31 - 0) = -16/31; note 68
    // gives 63, and (63 - 31) / (96 - 31) = 32/65. With a note present the inverse is 1 minus the
    // track's magnitude, so it peaks at the centre. Without one the track is 0 and the inverse -1.
    const Case cases[] = {
        {"note 36 at the centre 31", 0, 36, 0.0f, 1.0f},
        {"note 5 at the low end", 0, 5, -1.0f, 0.0f},
        {"note 101 at the high end", 0, 101, 1.0f, 0.0f},
        {"note 20 below", 0, 20, -16.0f / 31.0f, 15.0f / 31.0f},
        {"note 68 above", 0, 68, 32.0f / 65.0f, 33.0f / 65.0f},
        {"note 4 clamped", 0, 4, -1.0f, 0.0f},
        {"a zero span counts as 1", 31, 35, -1.0f, 0.0f},
        {"every lower note too", 31, 10, -1.0f, 0.0f},
        {"no note", 0, -1, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sources.setKeyTrackLow(c.low);
        sources.setVoiceNote(3, c.note);
        EXPECT_NEAR(sources.getKeyTrack(3), c.track, 1e-6f);
        EXPECT_NEAR(sources.getInverseKeyTrack(3), c.inverse, 1e-6f);
        // The row without a note has no note-on to send, so the global slot is compared just for
        // real notes.
        if (c.note >= 0) {
            sources.processMidiEvent(noteOn(c.note));
            EXPECT_NEAR(sources.getKeyTrack(kGlobal), c.track, 1e-6f) << "a note-on writes the global slot";
            EXPECT_NEAR(sources.getInverseKeyTrack(kGlobal), c.inverse, 1e-6f);
        }
    }
    // The last row left slot 3 with note -1, which the slot stores as an unsigned byte value.
    EXPECT_EQ(sources.getNote(3), 255) << "-1 is kept as 255";

    // A setter recomputes the slots from their notes.
    sources.setKeyTrackLow(0);
    // Note 36 less 5 is 31. With the centre moved to 21 and the high end at 96 the track is (31 -
    // 21) / (96 - 21) = 10/75. Once the high end is 21 as well, the span counts as 1 and the
    // quotient 10 is clamped to 1.
    sources.setVoiceNote(5, 36);
    sources.setKeyTrackCenter(21);
    EXPECT_NEAR(sources.getKeyTrack(5), 10.0f / 75.0f, 1e-6f);
    sources.setKeyTrackHigh(21);
    EXPECT_NEAR(sources.getKeyTrack(5), 1.0f, 1e-6f) << "a zero span above";
}

TEST_F(MidiModSourceController, ResetAndNoteOffLeaveSlotsWithoutANote)
{
    // Voice slot 0, the global slot and controller 4 get values other than their defaults first,
    // so the checks after reset() can tell clearing from never having been written.
    sources.setVoiceNote(0, 60);
    sources.setVoiceVelocity(0, 0.5f);
    send({noteOn(60, 0.5f), controller(4, 1.0f)});
    subBlock();
    sources.reset();
    // One used voice slot, one untouched voice slot and the global slot have to look the same
    // after a reset.
    for (int32_t s : {0, 40, kGlobal}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(sources.getNote(s), -1);
        EXPECT_EQ(sources.getKeyTrack(s), 0.0f);
        // A slot without a note has two forms. Reset leaves note -1 and inverse 1, while a
        // note-off or setVoiceNote with -1 leaves note 255 and inverse -1. Code that reads the
        // inverse must expect both.
        EXPECT_EQ(sources.getInverseKeyTrack(s), 1.0f);
        EXPECT_EQ(sources.getVelocity(s), 0.0f);
    }
    EXPECT_EQ(sources.getSmoothedValue(4), 0.0f);
    EXPECT_EQ(sources.getControllerValue(4), 0.0f);
    EXPECT_EQ(sources.getHeldNotes(), 0);
    EXPECT_TRUE(sources.takeChangedFlag());

    // Idle slots keep having no note when the key-track notes change.
    sources.setKeyTrackCenter(40);
    sources.setKeyTrackLow(12);
    sources.setKeyTrackHigh(100);
    EXPECT_EQ(sources.getKeyTrack(7), 0.0f);
    EXPECT_EQ(sources.getInverseKeyTrack(7), 1.0f);
    EXPECT_EQ(sources.getInverseKeyTrack(kGlobal), 1.0f);
    EXPECT_EQ(sources.getKeyTrackCenter(), 40) << "reset keeps the key-track notes";

    send({noteOn(50), noteOff(50)});
    EXPECT_EQ(sources.getNote(kGlobal), 255);
    EXPECT_EQ(sources.getKeyTrack(kGlobal), 0.0f);
    EXPECT_EQ(sources.getInverseKeyTrack(kGlobal), -1.0f);
    // Recomputing skips the 255 form as well, so the inverse is not turned back into the 1 that a
    // reset gives.
    sources.setKeyTrackCenter(31);
    EXPECT_EQ(sources.getInverseKeyTrack(kGlobal), -1.0f) << "after a note-off it stays at -1";
}

TEST_F(MidiModSourceController, HeldNotesAndPolyphonicCount)
{
    // Three note-ons are followed by four note-offs. The surplus one must not take the count to
    // -1, which would make the next chord count one note short.
    send({noteOn(60), noteOn(61), noteOn(62), noteOff(60), noteOff(61), noteOff(62), noteOff(63)});
    EXPECT_EQ(sources.getHeldNotes(), 0) << "never below 0";
    EXPECT_EQ(sources.getPolyphonicCount(), 0.0f);
    // The value is (held notes - 1) / 7, limited to 1. A single note gives 0, two give 1/7, eight
    // reach 1 and the ninth stays there.
    const float expected[] = {0.0f, 1.0f / 7.0f, 2.0f / 7.0f, 3.0f / 7.0f, 4.0f / 7.0f, 5.0f / 7.0f, 6.0f / 7.0f, 1.0f, 1.0f};
    for (int32_t n = 0; n < 9; ++n) {
        send({noteOn(40 + n)});
        EXPECT_NEAR(sources.getPolyphonicCount(), expected[n], 1e-6f) << n + 1 << " notes";
    }
    // The nine notes from the loop above are still held on the first pass, so the first event
    // clears eleven and the second clears two.
    for (int32_t kind : {int32_t(Ostra::MidiRecord::kAllNotesOff), int32_t(Ostra::MidiRecord::kAllSoundsOff)}) {
        send({noteOn(60), noteOn(61), ofKind(kind)});
        EXPECT_EQ(sources.getHeldNotes(), 0);
        EXPECT_EQ(sources.getPolyphonicCount(), 0.0f);
    }
}

TEST_F(MidiModSourceController, AlternateAndIncrementsClimbOverTheNoteOns)
{
    // The alternate value starts at 1, so the first advance turns it to 0.
    EXPECT_EQ(sources.getAlternate(), 1.0f);
    struct Step {
        float alternate;
        float by2;
        float by3;
        float by16;
    };
    // After n advances an increment with period k reads ((n mod k) + 1) / k. For k = 3 the start
    // is 1/3, followed by 2/3, 1 and 1/3 again. The call itself returns the increment with period
    // 16.
    const Step steps[] = {
        {0.0f, 1.0f, 2.0f / 3.0f, 2.0f / 16.0f},
        {1.0f, 0.5f, 1.0f, 3.0f / 16.0f},
        {0.0f, 1.0f, 1.0f / 3.0f, 4.0f / 16.0f},
    };
    for (const Step& s : steps) {
        const float by16 = sources.advanceNoteCounters();
        EXPECT_EQ(sources.getAlternate(), s.alternate);
        EXPECT_FLOAT_EQ(sources.getIncrement(0), s.by2);
        EXPECT_FLOAT_EQ(sources.getIncrement(1), s.by3);
        EXPECT_FLOAT_EQ(by16, s.by16);
    }
    // Each counter returns to its start after k note-ons.
    const int32_t periods[C::kNumIncrements] = {2, 3, 4, 6, 8, 12, 16};
    for (int32_t k = 0; k < C::kNumIncrements; ++k) {
        C fresh(&counter, nullptr);
        std::vector<float> seen;
        // Two full periods are recorded, so a value can be compared with the one k advances later.
        // The extremes then pin the range to 1/k..1, with 0 not part of it.
        for (int32_t n = 0; n < 2 * periods[k]; ++n) {
            fresh.advanceNoteCounters();
            seen.push_back(fresh.getIncrement(k));
        }
        for (int32_t n = 0; n < periods[k]; ++n)
            EXPECT_EQ(seen[size_t(n)], seen[size_t(n + periods[k])]) << "by " << periods[k];
        EXPECT_FLOAT_EQ(*std::max_element(seen.begin(), seen.end()), 1.0f);
        EXPECT_FLOAT_EQ(*std::min_element(seen.begin(), seen.end()), 1.0f / float(periods[k]));
    }
    sources.reset();
    // Three advances were made in the steps above, and 3 mod 3 = 0 puts the increment by 3 back at
    // its start of 1/3.
    EXPECT_EQ(sources.getNoteCounter(), 3u) << "reset keeps the counters";
    EXPECT_FLOAT_EQ(sources.getIncrement(1), 1.0f / 3.0f);
}

TEST_F(MidiModSourceController, RandomValuesHaveTheirResolutionAndRepeatFromASeed)
{
    // Records eight values per voice: four rolled for the voice, then four that a note-on writes
    // to the global slot. The 40 voices give 320 numbers, and the checks further down rely on this
    // 4 + 4 pattern to tell the two sorts apart.
    auto roll = [&] {
        std::vector<float> out;
        for (int32_t v = 0; v < 40; ++v) {
            const float d = sources.rollVoiceRandoms(v);
            EXPECT_EQ(d, sources.getRandom(C::kRandomD, v));
            for (int32_t r = 0; r < C::kNumRandoms; ++r) {
                out.push_back(sources.getRandom(r, v));
                EXPECT_EQ(sources.getRandom(r, v), sources.getRandom(r, kGlobal)) << "the global slot follows";
            }
            send({noteOn(60)});
            for (int32_t r = 0; r < C::kNumRandoms; ++r)
                out.push_back(sources.getRandom(r, kGlobal));
        }
        return out;
    };
    seedBothGenerators(12345);
    const std::vector<float> first = roll();
    // The same seed has to be set again before the second run, since the first one advanced the
    // generators.
    seedBothGenerators(12345);
    EXPECT_EQ(roll(), first);
    seedBothGenerators(777);
    EXPECT_NE(roll(), first);

    int32_t distinct = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        // Voice values are multiples of 1/1024 below 1, which a float holds exactly, hence the
        // tolerance of 0. Note-on values are multiples of 1/65535 and may reach 1. Their rounding
        // error grows to about 0.002 when scaled back up, which 5e-3 covers.
        const bool voiceValue = (i % 8) < 4;
        const float scale = voiceValue ? 1024.0f : 65535.0f;
        // A float holds k / 65535 to within half a unit in 2^24 of 1.
        const double x = double(first[i]) * scale;
        EXPECT_NEAR(x, std::round(x), voiceValue ? 0.0 : 5e-3) << i;
        EXPECT_GE(first[i], 0.0f);
        if (voiceValue)
            EXPECT_LT(first[i], 1.0f);
        else
            EXPECT_LE(first[i], 1.0f);
        // Counts changes between neighbouring values; more than 160 of the 320 entries must differ
        // from the one before.
        distinct += i > 0 && first[i] != first[i - 1];
    }
    EXPECT_GT(distinct, int32_t(first.size()) / 2) << "the values move";
}

// A seed is the generator's first use: seeding at first use later leaves it where it is; a step
// is multiplier * state + 1.
TEST(SharedRandomGenerator, ASeedIsTheFirstUseAndAStepFollowsTheGenerator)
{
    SharedRandomGenerator generator;
    constexpr uint32_t kTick = 1000;
    generator.seedFromTick(kTick);
    // The low six bits of the tick pick the multiplier: 1000 & 63 = 40, so entry 40 is used. The
    // product wraps at 32 bits, as unsigned arithmetic does.
    const uint32_t seeded = kTick * kLFORandomMultipliers[kTick & 63];
    EXPECT_EQ(generator.current(), seeded);
    generator.ensureSeeded();
    EXPECT_EQ(generator.current(), seeded);
    generator.step();
    // The multiplier is chosen anew from the low six bits of the current state, so it can change
    // from step to step.
    EXPECT_EQ(generator.current(), kLFORandomMultipliers[seeded & 63] * seeded + 1u);

    SharedRandomGenerator unused;
    // A fixed tick makes the lazy seeding predictable; 77 & 63 = 13 selects the multiplier. The
    // source is taken out again before the check, so later tests do not run on a frozen tick.
    Merra::installTickCountSource([] { return uint32_t(77); });
    unused.ensureSeeded();
    Merra::installTickCountSource(nullptr);
    EXPECT_EQ(unused.current(), 77u * kLFORandomMultipliers[77 & 63]) << "seeded from the tick count";
}

TEST_F(MidiModSourceController, MappingFlags)
{
    EXPECT_FALSE(sources.anyMappedToModWheel());
    // A number outside the table is ignored and not masked as in an event, so 200 does not end up
    // mapping 200 & 127 = 72.
    sources.setMappedToModWheel(200, true);
    EXPECT_FALSE(sources.isMappedToModWheel(200));
    EXPECT_FALSE(sources.anyMappedToModWheel()) << "200 changes nothing";
    sources.setMappedToModWheel(C::kAftertouchCode, true);
    EXPECT_TRUE(sources.isMappedToModWheel(C::kAftertouchCode));
    EXPECT_FALSE(sources.isMappedToModWheel(0));
    EXPECT_TRUE(sources.anyMappedToModWheel());
    // The flag for aftertouch is cleared before 127, the highest controller number, is set, so the
    // combined query has to find the mapping at the very end of the controller range.
    sources.setMappedToModWheel(C::kAftertouchCode, false);
    sources.setMappedToModWheel(127, true);
    EXPECT_TRUE(sources.isMappedToModWheel(127));
    EXPECT_TRUE(sources.anyMappedToModWheel());
    sources.reset();
    EXPECT_TRUE(sources.isMappedToModWheel(127)) << "reset keeps the flags";
}

// ---- The sources as the matrix holds them ---------------------------------------------------

class MidiModSourceRegistration : public testing::Test {
protected:
    CModHandler& matrix() { return engine.matrix(); }
    C& sources() { return *engine.dispatcher().getMidiSources(); }
    // Gives null for an unknown name, so a test can also check that a source is absent.
    const ModSourceEntry* entryOf(const char* name)
    {
        const int32_t i = matrix().findSourceIndexByName(name);
        return i >= 0 ? matrix().getSourceEntry(i) : nullptr;
    }

    enginetest::EngineTestHarness engine;
};

TEST_F(MidiModSourceRegistration, TheTableInItsOrder)
{
    struct Row {
        const char* name;
        const char* display;
        const char* group;
        int32_t kind;
        int32_t order;
        bool perVoice;
    };
    const Row rows[] = {
        {"MMX_MIDI_VELO", "Midi Velocity", "MIDI", 40, 40, true},
        {"MMX_MIDI_KEY", "Midi Keytrack", "MIDI", 50, 50, true},
        {"MMX_MIDI_INV_KEY", "Midi Inv. Keytrack", "MIDI", 51, 51, true},
        {"MMX_MIDI_PITCHBEND", "PitchBend", "MIDI", 30, 30, false},
        {"MMX_MIDI_AFTERTOUCH", "Midi Aftertouch", "MIDI", 24948, 60, false},
        {"MMX_MIDI_CC1", "ModWheel", "MIDI", 1, 10, false},
        {"MMX_MIDI_CC1INVERSE", "ModWheel inverse", "MIDI", 1, 10, false},
        {"MMX_MIDI_CC2", "Breath Controller", "MIDI", 2, 70, false},
        {"MMX_MIDI_CC4", "Foot Controller", "MIDI", 4, 100, false},
        {"MMX_MIDI_CC8", "Midi CC8", "MIDI", 8, 200, false},
        {"MMX_MIDI_CC10", "Midi CC10", "MIDI", 10, 201, false},
        {"MMX_MIDI_CC11", "Expression", "MIDI", 11, 80, false},
        {"MMX_MIDI_CC64", "Sustain Pedal", "MIDI", 64, 90, false},
        {"MMX_MIDI_CC70", "Midi CC70", "MIDI", 70, 202, false},
        {"MMX_MIDI_CC71", "Midi CC71", "MIDI", 71, 203, false},
        {"MMX_MIDI_CC72", "Midi CC72", "MIDI", 72, 204, false},
        {"MMX_MIDI_CC73", "Midi CC73", "MIDI", 73, 205, false},
        {"MMX_MIDI_CC74", "Midi CC74", "MIDI", 74, 206, false},
        {"MMX_MIDI_CC75", "Midi CC75", "MIDI", 75, 207, false},
        {"MMX_MIDI_POLY", "MIDI Polyphonic count", "MIDI", 0, 210, false},
        {"MMX_MATH_ALT", "Alternate", "Math", 0, 0, false},
        {"MMX_MATH_RND", "Random A", "Math", 0, 1000, true},
        {"MMX_MATH_RND_B", "Random B", "Math", 0, 1000, true},
        {"MMX_MATH_RND_C", "Random C", "Math", 0, 1000, true},
        {"MMX_MATH_RND_D", "Random D", "Math", 0, 1000, true},
        {"MMX_INC2", "Increment 2", "Math", 0, 10, false},
        {"MMX_INC3", "Increment 3", "Math", 0, 11, false},
        {"MMX_INC4", "Increment 4", "Math", 0, 12, false},
        {"MMX_INC6", "Increment 6", "Math", 0, 13, false},
        {"MMX_INC8", "Increment 8", "Math", 0, 14, false},
        {"MMX_INC12", "Increment 12", "Math", 0, 15, false},
        {"MMX_INC16", "Increment 16", "Math", 0, 16, false},
    };
    // Rows are looked up from this index onwards, so the sources must be registered as one
    // unbroken run in this order. Inserting a source in the middle shifts the rows that follow.
    const int32_t first = matrix().findSourceIndexByName(rows[0].name);
    ASSERT_GE(first, 0);
    for (int32_t i = 0; i < int32_t(std::size(rows)); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const ModSourceEntry* entry = matrix().getSourceEntry(first + i);
        ASSERT_NE(entry, nullptr);
        const mod_source_t* s = entry->record;
        EXPECT_EQ(std::string(s->name), row.name) << "in table order";
        EXPECT_EQ(std::string(s->displayName), row.display);
        EXPECT_EQ(entry->groupName, row.group);
        EXPECT_EQ(s->kindArgument, row.kind);
        EXPECT_EQ(s->orderNumber, row.order);
        EXPECT_EQ(s->perVoice, row.perVoice ? 1 : 0);
        EXPECT_EQ(s->owner, nullptr);
        if (row.perVoice) {
            ASSERT_NE(s->voiceIndex, nullptr);
            EXPECT_EQ(*s->voiceIndex, 80) << "global targets read the global slot";
        }
        // The polyphonic count is the one row registered without a block callback and its
        // argument; the other rows all point at the same controller object.
        const bool poly = std::string(row.name) == "MMX_MIDI_POLY";
        EXPECT_EQ(s->callbackArgument, poly ? nullptr : &sources());
        EXPECT_EQ(s->blockCallback, poly ? nullptr : &C::smoothControllers);
        // Only the row with controller 64 carries hooks for first use and last release.
        const bool pedal = row.kind == 64;
        EXPECT_EQ(s->firstUseHook != nullptr, pedal);
        EXPECT_EQ(s->lastReleaseHook != nullptr, pedal);
    }
    EXPECT_EQ(entryOf("MMX_MIDI_CC7"), nullptr) << "controller 7 has no source";

    // The records read the controller's values.
    sources().processMidiEvent(noteOn(36, 0.25f));
    sources().setVoiceNote(9, 101);
    sources().setVoiceVelocity(9, 0.75f);
    EXPECT_EQ(matrix().findSourceByName("MMX_MIDI_VELO")->values[kGlobal], 0.25f);
    EXPECT_EQ(matrix().findSourceByName("MMX_MIDI_VELO")->values[9], 0.75f);
    EXPECT_EQ(matrix().findSourceByName("MMX_MIDI_KEY")->values[9], 1.0f);
    EXPECT_EQ(matrix().findSourceByName("MMX_MIDI_INV_KEY")->values[kGlobal], 1.0f);
    sources().advanceNoteCounters();
    EXPECT_EQ(matrix().findSourceByName("MMX_INC3")->values[0], 2.0f / 3.0f);
    EXPECT_EQ(matrix().findSourceByName("MMX_MATH_ALT")->values[0], 0.0f);
}

TEST_F(MidiModSourceRegistration, TheSustainPedalSourceTakesThePedalWhileRouted)
{
    CModuleDispatcher& dispatcher = engine.dispatcher();
    mod_source_t* pedal = matrix().findSourceByName("MMX_MIDI_CC64");
    mod_target_t* target = matrix().findTargetByName("AMP_ 1_Volume");
    ASSERT_NE(pedal, nullptr);
    ASSERT_NE(target, nullptr);
    // The flag is on while no slot uses the pedal source, and the rest of the test starts from
    // that.
    ASSERT_TRUE(dispatcher.getMidiSourceFlag());

    const int32_t a = matrix().getNumSlots();
    matrix().addRoute(pedal, target, 0);
    EXPECT_FALSE(dispatcher.getMidiSourceFlag()) << "the first slot called it with 0";
    // Setting the flag by hand makes a repeated hook call visible: a second call with 0 would
    // clear it again.
    dispatcher.setMidiSourceFlag(true);
    matrix().addRoute(pedal, target, 0);
    EXPECT_TRUE(dispatcher.getMidiSourceFlag()) << "the second slot called nothing";
    ASSERT_EQ(matrix().getNumSlots(), a + 2);

    // The same trick in the other direction. With the flag off, a release that came too early
    // would show as true.
    dispatcher.setMidiSourceFlag(false);
    matrix().setSlotSource(a, -1);
    EXPECT_FALSE(dispatcher.getMidiSourceFlag()) << "one slot still uses it";
    matrix().setSlotSource(a + 1, -1);
    EXPECT_TRUE(dispatcher.getMidiSourceFlag()) << "the last release called it with 1";
}

}  // namespace
