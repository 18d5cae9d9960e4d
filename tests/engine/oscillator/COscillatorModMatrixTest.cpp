/*
 * Checks the link between the oscillators and the modulation matrix: which targets and sources an
 * oscillator registers, and how a routed value reaches a voice. A route leads from a source
 * through a slot into a target. The target's cells are the oscillator's own per-voice arrays, and
 * applying a target copies changed cells into the voices and flags what has to be rebuilt. The
 * fixture tests often write those cells by hand instead of routing. The two route tests build
 * their own rig, because the value behind their constant source has to be declared before the
 * matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/voices/voice_t.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "support/engine/OscillatorVoiceRig.h"

using enginetest::OscillatorVoiceRig;

namespace {

// The parameter arrays hold normalised values, so a plain value passes through its row's own
// scaling before a test stores it.
float normalizedOf(int32_t row, float plain) { return OscillatorParameterTable[row].toNormalized(plain); }

// Root mean square of the samples from index from onwards. The sum is divided by the size minus
// from, so from must be smaller than the size.
double rmsAfter(const std::vector<float>& samples, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(samples.size() - from));
}

class OscillatorModMatrix : public testing::Test {
protected:
    // prepare is called for oscillator 0 alone; the tests that look at oscillator 7 read what it
    // registered without that call.
    OscillatorModMatrix() { rig.prepare(0); }

    CModHandler& matrix() { return rig.engine().matrix(); }
    mod_target_t* target(const char* name)
    {
        // A missing name is reported with EXPECT because the ASSERT macros can only be used in
        // functions that return void.
        mod_target_t* t = matrix().findTargetByName(name);
        EXPECT_NE(t, nullptr) << name;
        return t;
    }

    OscillatorVoiceRig rig;
    // Bound to an oscillator inside rig, so it must stay declared after it: members are
    // initialised in the order of their declaration.
    COscillator& osc = rig.oscillator(0);
};

// ---- What one oscillator registers -----------------------------------------------------------

TEST_F(OscillatorModMatrix, EachOscillatorRegistersItsTargetsOnceAndThreeSampleEntries)
{
    for (int32_t index : {0, 7}) {
        SCOPED_TRACE(index);
        COscillator& o = rig.oscillator(index);
        // A set of record addresses, so a record listed under two groups counts once: 122 records
        // and 3 second listings make 125 entries.
        std::set<const mod_target_t*> records;
        int32_t entries = 0;
        int32_t secondEntries = 0;
        for (int32_t i = 0; i < matrix().getNumTargets(); ++i) {
            const ModTargetEntry* entry = matrix().getTargetEntry(i);
            // The dispatcher's send and route-gain targets of the slot are its own.
            if (entry->record->owner != &o || entry->record->moduleKind() != 3)
                continue;
            ++entries;
            records.insert(entry->record);
            // An entry marked notOwning lists a record that already has another entry, here once
            // more under the oscillator's Sample group.
            if (entry->notOwning) {
                ++secondEntries;
                EXPECT_EQ(entry->groupName, "OSC " + std::to_string(index + 1) + "|Sample");
            }
        }
        EXPECT_EQ(records.size(), 122u) << "114 parameters, pitch modifier, transpose, six volume-envelope cells";
        EXPECT_EQ(entries, 125);
        EXPECT_EQ(secondEntries, 3);
    }
}

TEST_F(OscillatorModMatrix, TargetsCarryTheirNamesCodesAndCells)
{
    COscillator& last = rig.oscillator(7);
    // A null displayName or group means that the field is not checked. The values pointer is
    // compared as an address: the matrix has to write straight into the oscillator's own cells,
    // not into a copy.
    struct Row {
        const char* name;
        const char* displayName;
        const char* group;
        int32_t parameterId;
        int32_t mode;
        uint8_t perVoice;
        const float* values;
        int32_t moduleIndex;
    };
    // Three targets act on transposition, parameter row 3, under the ids 3, 1003 and 2003. Only
    // the stepped one uses the row's cells in paramMods[3]. The other two have arrays of their
    // own, so routes into different targets do not overwrite each other.
    const Row rows[] = {
        {"OSC_ 1_Volume", "OSC1 Volume", "OSC 1|General", 0, 0, 1, osc.paramMods[0].valuesA, 0},
        {"OSC_1_Transpose_stepy", "OSC1 Transpose steppy", "OSC 1|General", 1003, 1, 1, osc.paramMods[3].valuesA, 0},
        {"OSC_1_Pitch_Modifier", "OSC1 PitchFullrange", "OSC 1|General", 2003, 1, 1, osc.pitchModifierValues, 0},
        {"OSC_ 1_Transpose", "OSC1 Transpose", "OSC 1|General", 3, 1, 1, osc.transposeValuesA, 0},
        {"OSC_ 1_FMShape", nullptr, nullptr, 33, 0, 0, osc.paramMods[33].valuesA, 0},
        {"OSC1_WT_VOL_ENV_START_LEVEL", "OSC1 WT Vol.Env.Startlevel", "OSC 1|Wavetable/Resample", 0x566F536C, 0, 0,
         &osc.tableProcessor->envModA[0], 0},
        {"OSC8_WT_VOL_ENV_END_CURVE", "OSC8 WT Vol.Env.Endcurve", "OSC 8|Wavetable/Resample", 0x566F4563, 0, 0,
         &last.tableProcessor->envModA[5], 7},
        {"OSC_ 8_Volume", "OSC8 Volume", "OSC 8|General", 0, 0, 1, last.paramMods[0].valuesA, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const mod_target_t* t = matrix().findTargetByName(row.name);
        ASSERT_NE(t, nullptr);
        if (row.displayName) {
            EXPECT_STREQ(t->displayName, row.displayName);
        }
        if (row.group) {
            EXPECT_EQ(matrix().findTargetEntry(t)->groupName, row.group);
        }
        EXPECT_EQ(t->parameterId(), row.parameterId);
        EXPECT_EQ(t->defaultSlotMode, row.mode);
        EXPECT_EQ(t->perVoice, row.perVoice);
        EXPECT_EQ(t->values, row.values);
        EXPECT_EQ(t->moduleKind(), 3);
        EXPECT_EQ(t->moduleIndex(), row.moduleIndex);
    }
    const mod_target_t* cell = matrix().findTargetByName("OSC1_WT_VOL_ENV_START_LEVEL");
    EXPECT_EQ(cell->kindArgument, 0x7774656E) << "'wten'";
    EXPECT_EQ(cell->orderNumber, 1000);
    // One cell has two inputs at the same index: values points into envModA, offsets into envModB.
    EXPECT_EQ(cell->offsets, &osc.tableProcessor->envModB[0]);
    EXPECT_EQ(matrix().findTargetByName("OSC_ 1_Volume")->orderNumber, OscillatorParameterTable[0].auxCode);
    EXPECT_EQ(matrix().findTargetByName("OSC_1_Pitch_Modifier")->orderNumber, 7);
    EXPECT_EQ(matrix().findTargetByName("OSC_ 1_Invert"), nullptr) << "not modulatable";
}

TEST_F(OscillatorModMatrix, SourcesCountFromZeroAndShowFromOne)
{
    // The kindCode column is the expected order number. Oscillator 7 lies 70 above oscillator 0
    // for the same source: the sequencer goes from 0 to 70, the linear key track from 2 to 72.
    struct Row {
        const char* name;
        const char* displayName;
        int32_t index;
        int32_t kindCode;
        bool block;
    };
    const Row rows[] = {
        {"OSC_VIBRATO_0", "OSC 1 Vibrato", 0, 1, false},
        {"OSC_SYNC_ENV_0", "OSC 1 Sync Env.", 0, 2, true},
        {"OSC_PITCH_TRACK_0", "OSC 1 Pitch Key Track (log)", 0, 2, false},
        {"OSC_PITCH_TRACK_LIN0", "OSC 1 Pitch Key Track (lin)", 0, 2, false},
        {"OSC_WT_ENV_0", "OSC 1 WT Env Seq.", 0, 0, true},
        {"OSC_WT_ENV_7", "OSC 8 WT Env Seq.", 7, 70, true},
        {"OSC_PITCH_TRACK_LIN7", "OSC 8 Pitch Key Track (lin)", 7, 72, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const mod_source_t* s = matrix().findSourceByName(row.name);
        ASSERT_NE(s, nullptr);
        COscillator& owner = rig.oscillator(row.index);
        EXPECT_STREQ(s->displayName, row.displayName);
        EXPECT_EQ(s->owner, &owner);
        EXPECT_EQ(s->perVoice, 1);
        // The source keeps the address of newestVoice, so a later change of that field shows
        // through the source without registering it again.
        EXPECT_EQ(s->voiceIndex, &owner.newestVoice);
        EXPECT_EQ(s->orderNumber, row.kindCode);
        EXPECT_EQ(s->blockCallback != nullptr, row.block);
    }
    const mod_source_t* sequencer = matrix().findSourceByName("OSC_WT_ENV_0");
    EXPECT_EQ(sequencer->values, osc.envSequencer->outputs);
    // The start and end hooks switch single sequencer voices on and off; the last test of this
    // fixture calls them by hand.
    EXPECT_NE(sequencer->voiceStartHook, nullptr);
    EXPECT_NE(sequencer->voiceEndHook, nullptr);
    EXPECT_EQ(matrix().findSourceByName("OSC_VIBRATO_0")->values, osc.vibratoModValues);
}

// ---- Routes into the targets -----------------------------------------------------------------

// The level of a held note after 96 blocks, with a constant source routed into the volume at
// the given strength (none: no route).
double heldLevel(const float* strength)
{
    float one = 1.0f;  // outlives the matrix, which zeroes its sources when it goes
    OscillatorVoiceRig rig;
    rig.prepare(0);
    CModHandler& m = rig.engine().matrix();
    mod_source_t* constant = createModSource(nullptr, "TEST_CONSTANT_SOURCE", "Test Constant", &one, nullptr, 0, 0,
                                             nullptr);
    m.registerSource(constant, "TEST");
    voice_t* voice = rig.startVoice(0, 57);
    // No level can be negative, so a rig that gives no voice fails the comparisons instead of
    // passing as silence.
    if (!voice)
        return -1.0;
    if (strength) {
        // Read before addRoute: the new route takes the next index, which is the number of slots
        // so far.
        const int32_t slot = m.getNumSlots();
        m.addRoute(constant, m.findTargetByName("OSC_ 1_Volume"), 0);
        m.setSlotStrength(slot, *strength);
    }
    // These 96 blocks are thrown away so that the level has settled; only the 16 blocks after them
    // are measured.
    rig.renderLeft(voice, 96);
    return rmsAfter(rig.renderLeft(voice, 16), 0);
}

TEST(OscillatorModMatrixRoutes, ARouteIntoTheVolumeMovesTheLevelByTheModulatedValueRule)
{
    // The volume row's default 1.0 is the middle of 0..2: n = 0.5. Mode 0 scales toward the
    // bound: 0.5 + 0.5 a, so a = -0.5 gives 0.5 and a = 0.5 gives 1.5.
    struct Row {
        const char* name;
        float strength;
        double ratio;
    };
    // With 511/512 of the source, a strength of 0.5 gives a = 0.499 and a ratio of 1.499, and -0.5
    // gives 0.501. The tolerance of 0.01 covers both.
    const Row rows[] = {{"down by half the way", -0.5f, 0.5}, {"up by half the way", 0.5f, 1.5}};
    // Both routed notes are compared with this unrouted one, so the rig's absolute level does not
    // matter. The lower bound checked next keeps silence out of the divisor.
    const double plain = heldLevel(nullptr);
    ASSERT_GT(plain, 1e-3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The slot's default response shape gives 511/512 of a full source value.
        EXPECT_NEAR(heldLevel(&row.strength) / plain, row.ratio, 0.01);
    }
}

TEST(OscillatorModMatrixRoutes, ARoutedRowReachesTheVoiceAndANoteOnClearsIt)
{
    float one = 1.0f;  // outlives the matrix, which zeroes its sources when it goes
    OscillatorVoiceRig rig;
    rig.prepare(0);
    COscillator& osc = rig.oscillator(0);
    CModHandler& m = rig.engine().matrix();
    mod_source_t* constant = createModSource(nullptr, "TEST_CONSTANT_SOURCE", "Test Constant", &one, nullptr, 0, 0,
                                             nullptr);
    m.registerSource(constant, "TEST");
    voice_t* voice = rig.startVoice(0, 57);
    ASSERT_NE(voice, nullptr);
    mod_target_t* volume = m.findTargetByName("OSC_ 1_Volume");
    ASSERT_NE(volume, nullptr);
    // The target's user data is its ParamModRecord. Taking the row from there ties the cells
    // checked below to this very target.
    const int32_t row = static_cast<ParamModRecord*>(volume->userData)->paramIndex;
    // The pool position is the voice's index in the oscillator's per-voice arrays.
    const int32_t v = voice->poolPosition;
    EXPECT_NEAR(osc.modulatedParamValue(row, v), 1.0f, 1e-6) << "the volume's default, unmodulated";

    const int32_t slot = m.getNumSlots();
    m.addRoute(constant, volume, 0);
    m.setSlotStrength(slot, 0.5f);
    // One block is enough for the matrix to write the cell: a = 0.5 * 511/512 = 0.499, so n = 0.5
    // + 0.5 * 0.499 = 0.7495, which is 1.499 in the range 0..2.
    rig.renderBlock();
    EXPECT_GT(osc.paramMods[row].valuesA[v], 0.49f) << "the matrix wrote the voice's row";
    EXPECT_NEAR(osc.modulatedParamValue(row, v), 1.5f, 0.01f) << "half the way up from the middle of 0..2";

    // Called directly and checked before another block runs: the route is still in place, so the
    // next run of the matrix would fill the cell again.
    osc.noteOnVoice(v);
    EXPECT_EQ(osc.paramMods[row].valuesA[v], 0.0f) << "a new note starts unmodulated";
    EXPECT_NEAR(osc.modulatedParamValue(row, v), 1.0f, 1e-6);
}

TEST_F(OscillatorModMatrix, AGlobalTargetReachesEveryVoiceWithOneValue)
{
    voice_t* a = rig.startVoice(0, 60);
    voice_t* b = rig.startVoice(0, 64);
    rig.renderBlock();
    mod_target_t* t = target("OSC_ 1_GranularTransient");
    ASSERT_EQ(t->perVoice, 0);
    ParamModRecord& record = osc.paramMods[160];
    // A target that is not per voice has its value in cell 0 alone. Applying it spreads cell 0
    // over the cells of all voices, but only sounding voices take it into their applied copies.
    record.valuesA[0] = 0.3f;
    record.valuesB[0] = -0.1f;
    COscillator::applyTargetToVoices(t);
    for (int32_t v = 0; v < COscillator::kNumVoices; ++v) {
        ASSERT_EQ(record.valuesA[v], 0.3f) << v;
        ASSERT_EQ(record.valuesB[v], -0.1f) << v;
    }
    for (voice_t* voice : {a, b}) {
        EXPECT_EQ(record.appliedA[voice->poolPosition], 0.3f);
        EXPECT_EQ(record.appliedB[voice->poolPosition], -0.1f);
    }
    const int32_t idle = (std::max(a->poolPosition, b->poolPosition) + 1) % COscillator::kNumVoices;
    EXPECT_EQ(record.appliedA[idle], 0.0f) << "a voice that does not sound takes nothing";
}

TEST_F(OscillatorModMatrix, OnlyChangedVoicesAreAppliedAgain)
{
    voice_t* a = rig.startVoice(0, 60);
    voice_t* b = rig.startVoice(0, 64);
    rig.renderBlock();
    const int32_t va = a->poolPosition;
    const int32_t vb = b->poolPosition;
    struct Row {
        const char* name;
        float* values;  // the target's per-voice cells
    };
    const Row rows[] = {
        {"OSC_1_Transpose_stepy", osc.paramMods[3].valuesA},
        {"OSC_1_Pitch_Modifier", osc.pitchModifierValues},
        {"OSC_ 1_Transpose", osc.transposeValuesA},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mod_target_t* t = target(row.name);
        COscillator::applyTargetToVoices(t);  // takes over what earlier rows left
        // Cleared by hand after the settling call, so a flag seen below can only come from the
        // calls that follow.
        osc.voices[va].flags = osc.voices[vb].flags = 0;
        COscillator::applyTargetToVoices(t);
        EXPECT_EQ(osc.voices[va].flags, 0u) << "nothing changed: nothing applied";
        EXPECT_EQ(osc.voices[vb].flags, 0u);
        row.values[va] = 0.25f;
        COscillator::applyTargetToVoices(t);
        EXPECT_NE(osc.voices[va].flags & OscVoice::kRebuildRow, 0u) << "its pitch is rebuilt";
        EXPECT_EQ(osc.voices[vb].flags, 0u) << "the other voice is left alone";
        // All three targets end in the applied value of row 3, whichever array they write. It
        // reads exactly 0.25 because the other two arrays are at 0 here.
        EXPECT_EQ(osc.paramMods[3].appliedA[va], 0.25f);
        EXPECT_EQ(osc.applyingModulation, 0) << "only while applying";
        // The cell is reset but not applied; the first call in the next pass does that, so the
        // rows do not add up.
        row.values[va] = 0.0f;
    }
}

TEST_F(OscillatorModMatrix, CustomShapeRefreshRebuildsOnlySpectralTablesReadingACustomShape)
{
    voice_t* voice = rig.startVoice(0, 60);
    rig.renderBlock();
    const int32_t v = voice->poolPosition;
    // The mode decides first: with modes 0 and 3 a custom selection changes nothing. With the
    // spectral modes 1 and 2 one custom shape is enough, either FM or AM. Selection 8 still counts
    // as built in, 9 and 11 as custom.
    struct Row {
        const char* name;
        float fmMode;
        float fmShape;
        float amShape;
        bool rebuilds;
    };
    const Row rows[] = {
        {"plain FM", 0.0f, 9.0f, 9.0f, false},
        {"oscillator FM", 3.0f, 10.0f, 0.0f, false},
        {"spectral FM with built-in shapes", 1.0f, 8.0f, 8.0f, false},
        {"spectral FM with a custom FM shape", 1.0f, 9.0f, 0.0f, true},
        {"spectral FM with a custom AM shape", 2.0f, 0.0f, 11.0f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows are stored without being applied, so the refresh has to read mode and shapes
        // from the parameter array itself.
        rig.params(0)[32] = normalizedOf(32, row.fmMode);
        rig.params(0)[33] = normalizedOf(33, row.fmShape);
        rig.params(0)[35] = normalizedOf(35, row.amShape);
        osc.tablesDirty = 0;
        osc.voices[v].flags = 0;
        osc.refreshCustomModShapes();
        EXPECT_EQ(osc.tablesDirty, row.rebuilds ? 1 : 0);
        EXPECT_EQ((osc.voices[v].flags & OscVoice::kRebuildRow) != 0, row.rebuilds);
    }
}

TEST_F(OscillatorModMatrix, ResettingVoiceStatesClearsTheModulationButNotTheAppliedCopies)
{
    osc.pitchModifierValues[4] = 0.5f;
    osc.transposeValuesB[4] = 0.25f;
    osc.pitchTrackLogValues[4] = 0.75f;
    osc.paramMods[12].valuesA[4] = 0.5f;
    osc.paramMods[12].valuesB[4] = 0.5f;
    osc.paramMods[12].appliedA[4] = 0.5f;
    osc.lastXCiteMode = 0.3f;
    osc.resetVoiceStates();
    EXPECT_EQ(osc.pitchModifierValues[4], 0.0f);
    EXPECT_EQ(osc.transposeValuesB[4], 0.0f);
    EXPECT_EQ(osc.pitchTrackLogValues[4], 0.0f);
    EXPECT_EQ(osc.paramMods[12].valuesA[4], 0.0f);
    EXPECT_EQ(osc.paramMods[12].valuesB[4], 0.0f);
    // The applied copy keeps 0.5 while its cell is now 0, so the difference is still there for a
    // later apply to find.
    EXPECT_EQ(osc.paramMods[12].appliedA[4], 0.5f);
    EXPECT_EQ(osc.lastXCiteMode, -1.0f);

    osc.setNoisePhaseLock(true);
    EXPECT_EQ(osc.perVoiceNoise, 1);
    EXPECT_TRUE(osc.getNoisePhaseLock());
    // This writes the same field that applyTargetToVoices has to leave at 0 when it is done.
    osc.setDispatcherFlag(true);
    EXPECT_EQ(osc.applyingModulation, 1);
    osc.setDispatcherFlag(false);
    EXPECT_EQ(osc.applyingModulation, 0);
}

TEST_F(OscillatorModMatrix, TheSequencerSourceRunsTheVoicesTheMatrixStarts)
{
    CEnvelopeSequencer& sequencer = *osc.envSequencer;
    mod_source_t* source = matrix().findSourceByName("OSC_WT_ENV_0");
    ASSERT_NE(source, nullptr);
    rig.params(0)[127] = 1.0f;  // full free speed
    sequencer.setParameter(1, 0.0f);
    // Starts voice 6 with a delay of 10 samples, which goes into the countdown and is missing from
    // the phase later on.
    source->voiceStartHook(source, 6, 10);
    EXPECT_TRUE(sequencer.voices[6].active);
    EXPECT_EQ(sequencer.voices[6].countdown, 10);
    EXPECT_EQ(sequencer.lastVoice, 6);
    // The rate is phase per sample: a whole pass takes 2205 samples, or 50 ms at 44100 Hz.
    EXPECT_NEAR(1.0 / sequencer.voices[6].rate, 2205.0, 1e-6);
    uint64_t* counter = rig.engine().core().getSubBlockCounter();
    for (int32_t b = 0; b < 20; ++b) {
        // The test does the engine's part for each block: it advances the sub-block counter, then
        // runs the callback for 64 samples.
        ++*counter;
        source->blockCallback(64, source->callbackArgument);
    }
    // 20 blocks are 1280 samples, of which the countdown uses up 10: 1270 / 2205 = 0.576 of a
    // pass.
    EXPECT_NEAR(sequencer.voices[6].phase, (20.0 * 64.0 - 10.0) / 2205.0, 1e-9);
    EXPECT_GT(sequencer.outputs[6], 0.2f) << "the rise has come a quarter of the way";
    // The cell that routes read is not the raw envelope value but lastOutput after the
    // oscillator's flip for that voice.
    EXPECT_FLOAT_EQ(sequencer.outputs[6], osc.applyEnvelopeFlip(sequencer.voices[6].lastOutput, 6));
    EXPECT_EQ(sequencer.outputs[7], 0.0f) << "a voice the matrix did not start";
    // Ending a voice must clear its output too, or a route would go on reading the last envelope
    // value.
    source->voiceEndHook(source, 6);
    EXPECT_FALSE(sequencer.voices[6].active);
    EXPECT_EQ(sequencer.outputs[6], 0.0f);
}

}  // namespace
