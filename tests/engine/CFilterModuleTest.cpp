/*
 * Exercises the filter module inside an engine test harness: its parameter rules, modulation,
 * smoothing, stored state and rendered sound. The usual path is to write a normalized value into
 * the module's parameter cells, apply it, start a note, render 64 frames and read what the voice's
 * bank was given. The cells are shared memory, so a test may also write one without applying it to
 * see what the module picks up by itself. Order matters: a note start jumps the smoothers onto
 * their parameters, while rendering moves them gradually and only when the block counter has
 * advanced. Persistence tests pass settings through an in-memory store into a second module, and
 * comparison tests feed two modules the same voice and noise.
 */
#include "source/engine/modules/CFilterModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/engine/filters/FilterTypeTable.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/StoredValue.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"

namespace {

using M = CFilterModule;

// Holds the harness and two pointers into it, so a test body can change the module through its
// cells or through its methods. Every test gets a new fixture and therefore starts from the
// defaults.
class FilterModuleTest : public ::testing::Test {
protected:
    // The module set's first filter, on its value cells in the core's preset holder.
    FilterModuleTest() : parameters(harness.presets().filterParams[0]), module(harness.dispatcher().getFilterModule(0))
    {
        // The cells live in the preset holder and not in the module, so they are brought to known
        // values before a test reads or changes them.
        module->resetToDefaults();
    }

    void set(int32_t parameter, float normalized)
    {
        // The cell is written first because applyParameter receives only the index and has to find
        // the new value in the cell.
        parameters[parameter] = normalized;
        module->applyParameter(parameter);
    }

    // Starts a note and passes it to the module under test. A second module that is to filter the
    // same voice needs its own noteOn call.
    voice_t* startVoice(int32_t key = 60, float velocity = 1.0f)
    {
        voice_t* voice = harness.startNote(0, key, 32);
        // Set before noteOn, so that the note start already sees the velocity the test asked for.
        voice->velocity = velocity;
        module->noteOn(voice, 0);
        return voice;
    }

    // One rendered block of noise; returns the cutoff the voice's bank was given. nextBlock
    // false: another voice of the same block.
    float renderAndReadCutoff(voice_t* voice, float envelope = 0.0f, bool nextBlock = true)
    {
        // The smoothers take one step per counter value. Rendering a second voice of the same
        // block must leave the counter alone, or the smoothers would run ahead.
        if (nextBlock)
            ++*harness.core().getSubBlockCounter();
        // The envelope level is written straight into the voice, so expected cutoffs follow from a
        // chosen number and not from envelope timing.
        voice->filterEnvelopeValue = envelope;
        std::vector<float> left = testsupport::noise(64, 1, 0.5f);
        std::vector<float> right = left;
        module->renderVoice(voice, left.data(), right.data(), 64);
        // Banks are indexed by the voice's pool position, so two sounding voices have separate
        // settings to read.
        return module->getBank(voice->poolPosition).getTarget(CFilterBank::kCutoff);
    }

    // Must stay declared before the two pointers: members are initialized in declaration order,
    // and both pointers are fetched from the harness.
    enginetest::EngineTestHarness harness;
    float* parameters;
    CFilterModule* module;
};

// Maps the signed amount E in -1..1 to the stored 0..1, the inverse of E = 2x - 1. E = -0.5 is
// stored as 0.25, and E = 0 as 0.5.
float normalizedEnvAmount(float E) { return (E + 1.0f) / 2.0f; }

// k = 5c, the curve of the velocity controls.
float curve(float v, float c)
{
    // The sign of c picks the branch. For v = 0.5, c = 0.4 gives k = 2 and 1 - 3 * 0.5 / 2 = 0.25,
    // while c = -0.6 gives k = -3 and 4 * 0.5 / 2.5 = 0.8. With c = 0 the result is v itself, and
    // both branches keep 0 at 0 and 1 at 1.
    const float k = 5.0f * c;
    return k < 0.0f ? (1.0f - k) * v / (1.0f - k * v) : 1.0f - (1.0f + k) * (1.0f - v) / (1.0f + k * (1.0f - v));
}

// Produces a complete state: the folder's version and counts are written first, then the module
// adds its own records. The result is a copy, so it outlives the local store, and two states can
// be compared with ==.
std::vector<uint8_t> savedBytes(CFilterModule& module)
{
    Core::CDataStore store;
    store.set_folder("filter");
    putStoredInt(&store, "filter_version", 100);
    putStoredInt(&store, "num_params_per_filter", 12);
    putStoredInt(&store, "num_filter", 4);
    module.saveState(&store);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Reads a state made by savedBytes into the given module, which may be a different object from the
// one that wrote it.
void loadBytes(CFilterModule& module, const std::vector<uint8_t>& bytes)
{
    Core::CDataStore store;
    store.load_from_memory(bytes.data(), uint32_t(bytes.size()));
    module.loadState(&store, -1, 0);
}

TEST_F(FilterModuleTest, StartsAsTheOnePoleLowPassWithItsInitialValues)
{
    EXPECT_STREQ(module->getName(), "FILTER 1");
    EXPECT_EQ(module->getModuleType(), 2);
    EXPECT_EQ(module->getFilterType(), 0);
    EXPECT_STREQ(module->getFilterTypeId(), "OnePole-LP");
    EXPECT_EQ(parameters[M::kCutoff], 1.0f);
    // A stored 0.5 is E = 0, so by default the envelope does not move the cutoff.
    EXPECT_FLOAT_EQ(parameters[M::kCutoffEnvAmount], 0.5f);
    // The mode is stored in elevenths, so 1/11 is choice 1 of 0..11.
    EXPECT_FLOAT_EQ(parameters[M::kResoMode], 1.0f / 11.0f);
    EXPECT_EQ(harness.core().getFilterEnvelopeAssignment(0), 4);
    EXPECT_GE(testsupport::coreMessages(harness.core()).count("Notify:FilterExternalChanged"), 1);
}

TEST_F(FilterModuleTest, TypeValueSelectsTheRowAndItsBankKey)
{
    struct Row {
        float value;
        int32_t type;
        const char* id;
    };
    // The value is scaled by 47 and cut down to a whole row: 0.99 * 47 = 46.53 selects row 46,
    // where rounding would give 47. The division 5/47 must still come back as 5 despite float
    // error.
    for (const Row& row : {Row{1.0f, 47, "COMBX"}, Row{0.99f, 46, "KDR-TALKBOX"}, Row{5.0f / 47.0f, 5, "MOOG-LP4"},
                           Row{0.0f, 0, "OnePole-LP"}}) {
        SCOPED_TRACE(row.id);
        set(M::kType, row.value);
        EXPECT_EQ(module->getFilterType(), row.type);
        EXPECT_STREQ(module->getFilterTypeId(), row.id);
        // No note has been started here, so slot 79 shows that a type change reaches banks without
        // a sounding voice as well.
        EXPECT_EQ(module->getBank(79).getFilterType(), getFilterTypeTable()[row.type].bankKey);
        EXPECT_EQ(module->getModeListIndex(), row.type == 47 ? 1 : 0);
    }
    set(M::kType, normalizedFromFilterType(findFilterTypeById("MOOG-BS4")));  // no resonance-mode choice
    EXPECT_FALSE(module->isResoModeAvailable());
}

TEST_F(FilterModuleTest, FormatsCutoffResonanceModeAndEnvelopeMode)
{
    const param_descriptor_t* table = CFilterModule::getDescriptors();
    char text[kParamTextCapacity];
    // The scale is not linear: the middle of the range shows 1057.33 Hz, far below half of the
    // 22050 Hz at the top.
    table[M::kCutoff].displayCallback(text, nullptr, 0.5f, 0);
    EXPECT_STREQ(text, "1057.33Hz");
    table[M::kCutoff].displayCallback(text, nullptr, 1.0f, 0);
    EXPECT_STREQ(text, "22050.00Hz");

    // The mode's text depends on the filter's current type, so its callback needs a parameter
    // object that leads back to filter 0. The cutoff and envelope mode callbacks are called with
    // null because the value alone is enough for them.
    CQuorvelParam resoMode(&table[M::kResoMode], kParamKindFilter, 0, M::kResoMode, &harness.core(), nullptr, false);
    struct Row {
        float type;
        float value;
        const char* text;
    };
    // The display value is the step number 0..11, not the stored 0..1. Type 0 has two texts and
    // holds the last one for larger steps, so 9 still reads "Reso balanced". Type 47 uses the
    // longer list, where step 9 is "DAMP 10x", and 10.99 gives the same text as 11.
    const Row rows[] = {{0.0f, 0.0f, "Reso additive"}, {0.0f, 1.0f, "Reso balanced"}, {0.0f, 9.0f, "Reso balanced"},
                        {1.0f, 0.0f, "DAMP 1x"},        {1.0f, 9.0f, "DAMP 10x"},     {1.0f, 11.0f, "ZONED 2"},
                        {1.0f, 10.99f, "ZONED 2"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        set(M::kType, row.type);
        table[M::kResoMode].displayCallback(text, &resoMode, row.value, 0);
        EXPECT_STREQ(text, row.text);
    }
    // A parameter of a filter the core does not have (its module set has four) gets no text.
    CQuorvelParam missing(&table[M::kResoMode], kParamKindFilter, 4, M::kResoMode, &harness.core(), nullptr, false);
    table[M::kResoMode].displayCallback(text, &missing, 1.0f, 0);
    // The buffer still held "ZONED 2" from the last row, so the callback has to write the empty
    // text and not merely return.
    EXPECT_STREQ(text, "");

    table[M::kEnvMode].displayCallback(text, nullptr, 0.0f, 0);
    EXPECT_STREQ(text, "ENV ADD");
    table[M::kEnvMode].displayCallback(text, nullptr, 1.0f, 0);
    EXPECT_STREQ(text, "ENV PERCENTAGED");
    // Only steps 0 and 1 have names. A step past them clears the previous text.
    table[M::kEnvMode].displayCallback(text, nullptr, 2.0f, 0);
    EXPECT_STREQ(text, "");
}

TEST_F(FilterModuleTest, HostIdentifiersUseTheIndexAndTargetsTheIndexPlusOne)
{
    const param_descriptor_t* table = CFilterModule::getDescriptors();
    CQuorvelParam cutoff(&table[M::kCutoff], kParamKindFilter, 0, M::kCutoff, &harness.core(), nullptr, false);
    EXPECT_STREQ(cutoff.getInternalName()->get(), "FLT_ 0_Cutoff");

    // The module set registered its filters at the matrix.
    mod_target_t* target = harness.matrix().findTargetByName("FLT_ 1_Cutoff");
    // Stops the test on a missing target, because the checks below dereference the pointer.
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->displayName, "FLT1 Cutoff");
    EXPECT_EQ(target, module->getModTarget(M::kCutoff));
    // The matrix numbers module kinds on its own scale: 5 here, while getModuleType gives 2 for
    // the same filter. The module index stays zero-based although the target's name counts from
    // one.
    EXPECT_EQ(target->moduleKind(), 5);
    EXPECT_EQ(target->moduleIndex(), 0);
    EXPECT_EQ(target->parameterId(), M::kCutoff);
    EXPECT_EQ(target->perVoice, 1);
    EXPECT_EQ(target->defaultSlotMode, 1);
    EXPECT_NE(target->offsets, nullptr);
    EXPECT_EQ(harness.matrix().findTargetByName("FLT_ 1_Resonance")->defaultSlotMode, 1);
    EXPECT_EQ(harness.matrix().findTargetByName("FLT_ 1_Keytrack")->defaultSlotMode, 0);
    EXPECT_EQ(harness.matrix().findTargetByName("FLT_ 1_CutoffEnvAmount")->orderNumber, 7);
    // The selector parameters Type and EnvMode have no modulation target, and asking the module
    // for one gives null.
    EXPECT_EQ(harness.matrix().findTargetByName("FLT_ 1_Type"), nullptr);
    EXPECT_EQ(harness.matrix().findTargetByName("FLT_ 1_EnvMode"), nullptr);
    EXPECT_EQ(module->getModTarget(M::kType), nullptr);
}

// Each row starts a new note, which puts the smoothers on the values just set, so the first
// rendered block already shows the final cutoff.
TEST_F(FilterModuleTest, VelocityAndEnvelopeMoveTheCutoffAsTheirRulesSay)
{
    struct Row {
        const char* name;
        float cutoff;
        float envAmount;  // E, -1..1
        int32_t envMode;
        float envelope;
        float velocity;
        float cutVelAmount;
        float cutoffCurve;
        float expected;
    };
    // curve(0.5, 0.4) is 0.25, so the curved row expects 0.6 * 0.25 = 0.15 where the linear one
    // expects 0.3.
    const float v7 = curve(0.5f, 0.4f);
    // Add mode gives c + env * E, clamped: 0.3 + 0.6 * 0.5 = 0.6. Percentaged mode scales by the
    // room left in the direction of E: upward 0.2 + 0.8 * 0.25 = 0.4, downward 0.8 - 0.8 * 0.5 =
    // 0.4, so it cannot leave 0..1. Velocity multiplies the cutoff by 1 - a + a * curve(v): amount
    // 0.5 at velocity 0.5 gives 0.75.
    const Row rows[] = {
        {"default amount, add", 0.3f, 0.0f, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.3f},
        {"default amount, percentaged", 0.3f, 0.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.3f},
        {"percentaged full up", 0.2f, 1.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {"percentaged full down", 0.7f, -1.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
        {"percentaged half up", 0.2f, 0.5f, 1, 0.5f, 1.0f, 0.0f, 0.0f, 0.2f + 0.8f * 0.25f},
        {"percentaged half down", 0.8f, -0.5f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.8f - 0.8f * 0.5f},
        {"add", 0.3f, 0.5f, 0, 0.6f, 1.0f, 0.0f, 0.0f, 0.6f},
        {"add beyond the top", 0.8f, 1.0f, 0, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {"linear velocity", 0.6f, 0.0f, 0, 0.0f, 0.5f, 1.0f, 0.0f, 0.3f},
        {"half velocity amount", 0.6f, 0.0f, 0, 0.0f, 0.5f, 0.5f, 0.0f, 0.6f * 0.75f},
        {"curved velocity", 0.6f, 0.0f, 0, 0.0f, 0.5f, 1.0f, 0.4f, 0.6f * v7},
        {"full velocity under any curve", 0.6f, 0.0f, 0, 0.0f, 1.0f, 1.0f, -0.9f, 0.6f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        set(M::kCutoff, row.cutoff);
        set(M::kCutoffEnvAmount, normalizedEnvAmount(row.envAmount));
        set(M::kEnvMode, float(row.envMode));
        set(M::kCutoffVelAmount, row.cutVelAmount);
        module->setVelocityCurve(M::kCutoffCurve, row.cutoffCurve);
        voice_t* voice = startVoice(60, row.velocity);
        EXPECT_NEAR(renderAndReadCutoff(voice, row.envelope), row.expected, 2e-6f);
    }
}

TEST_F(FilterModuleTest, AHeldVoiceFollowsCurveAndVelocityEditsFromTheNextBlock)
{
    set(M::kCutoff, 0.6f);
    set(M::kCutoffVelAmount, 1.0f);
    module->setVelocityCurve(M::kCutoffCurve, 0.0f);
    voice_t* voice = startVoice(60, 0.5f);
    EXPECT_NEAR(renderAndReadCutoff(voice), 0.6f * 0.5f, 2e-6f);
    // The repeated block has unchanged inputs, so a result the voice has kept must equal the one
    // it computed.
    EXPECT_NEAR(renderAndReadCutoff(voice), 0.6f * 0.5f, 2e-6f);
    // The panel bends the curve while the note holds.
    module->setVelocityCurve(M::kCutoffCurve, 0.4f);
    // The curve now turns velocity 0.5 into 0.25, so the cutoff falls from 0.3 to 0.15. The next
    // edit turns it into 0.8 and gives 0.48.
    EXPECT_NEAR(renderAndReadCutoff(voice), 0.6f * curve(0.5f, 0.4f), 2e-6f);
    module->setVelocityCurve(M::kCutoffCurve, -0.6f);
    EXPECT_NEAR(renderAndReadCutoff(voice), 0.6f * curve(0.5f, -0.6f), 2e-6f);
    // The same slot's next note, at another velocity.
    voice->velocity = 0.25f;
    // The velocity changes without a noteOn call, so the module can notice it only while
    // rendering. Here curve(0.25, -0.6) is 1 / 1.75, about 0.571, which makes the cutoff about
    // 0.343.
    EXPECT_NEAR(renderAndReadCutoff(voice), 0.6f * curve(0.25f, -0.6f), 2e-6f);
}

// A held voice keeps what it made of its unsmoothed inputs while they stand; each of them changed
// after some blocks must give what a note started on the changed inputs gets from its first block.
TEST_F(FilterModuleTest, AHeldVoiceFollowsEveryInputOfItsSettingsAsANewNoteWould)
{
    // Names the way a change arrives. Parameters go through applyParameter, but matrix cells, the
    // voice's velocity and a curve cell are written directly, so no method call announces them to
    // the module.
    enum class Kind { kParameter, kMatrixValue, kMatrixOffset, kVelocity, kCurve };
    struct Row {
        const char* name;
        Kind kind;
        int32_t parameter;  // or the curve
        float value;
    };
    const Row rows[] = {
        {"cutoff velocity amount", Kind::kParameter, M::kCutoffVelAmount, 0.6f},
        {"resonance velocity amount", Kind::kParameter, M::kResonanceVel, 0.7f},
        {"additional velocity amount", Kind::kParameter, M::kVelToAdditional, 0.8f},
        {"envelope velocity amount", Kind::kParameter, M::kVelToEnvAmount, 0.9f},
        {"key track", Kind::kParameter, M::kKeytrack, 0.5f},
        {"resonance mode", Kind::kParameter, M::kResoMode, 0.0f},
        {"matrix value on the cutoff velocity amount", Kind::kMatrixValue, M::kCutoffVelAmount, 0.5f},
        {"matrix offset on the resonance velocity amount", Kind::kMatrixOffset, M::kResonanceVel, 0.4f},
        {"matrix value on the additional velocity amount", Kind::kMatrixValue, M::kVelToAdditional, 0.6f},
        {"matrix offset on the envelope velocity amount", Kind::kMatrixOffset, M::kVelToEnvAmount, 0.3f},
        {"matrix value on the key track", Kind::kMatrixValue, M::kKeytrack, 0.5f},
        {"matrix offset on the resonance mode", Kind::kMatrixOffset, M::kResoMode, 0.5f},
        {"note velocity", Kind::kVelocity, 0, 0.9f},
        {"resonance curve edited in place", Kind::kCurve, M::kResonanceCurve, 0.7f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        module->resetToDefaults();
        // Smoothed values at rest inside their range, so that both notes read the same ones.
        set(M::kCutoff, 0.6f);
        set(M::kCutoffEnvAmount, 0.8f);
        set(M::kResonance, 0.5f);
        set(M::kAdditional, 0.4f);
        set(M::kCutoffVelAmount, 0.3f);
        set(M::kResonanceVel, 0.2f);
        set(M::kVelToAdditional, 0.3f);
        set(M::kVelToEnvAmount, 0.4f);
        set(M::kKeytrack, 0.25f);
        set(M::kResoMode, 0.5f);
        // All curves are bent, so velocity 0.5 enters the settings as about 0.333 and not as
        // itself.
        for (int32_t c = 0; c < M::kNumVelocityCurves; ++c)
            module->setVelocityCurve(c, 0.2f);
        voice_t* held = startVoice(72, 0.5f);
        // Three blocks give the held voice time to work out its settings and then reuse them,
        // which is the state a late change has to break through.
        for (int32_t block = 0; block < 3; ++block)
            renderAndReadCutoff(held, 0.5f);
        // A reference to the live bank: the same name yields the old settings in the copied array
        // below and the new ones after the change.
        const CFilterBank& heldBank = module->getBank(held->poolPosition);
        const float before[] = {heldBank.getTarget(CFilterBank::kCutoff), heldBank.getTarget(CFilterBank::kResonance),
                                heldBank.getTarget(CFilterBank::kDrive), heldBank.getCutoffShift(),
                                float(heldBank.getUserWord())};

        // The fresh note starts before the change but is not rendered until after it, so its first
        // block has nothing kept from the old inputs.
        voice_t* fresh = startVoice(72, 0.5f);
        switch (row.kind) {
        case Kind::kParameter: set(row.parameter, row.value); break;
        case Kind::kMatrixValue:
        case Kind::kMatrixOffset: {
            mod_target_t* target = module->getModTarget(row.parameter);
            float* cells = row.kind == Kind::kMatrixValue ? target->values : target->offsets;
            // The matrix cells are per voice, so both slots need the same value for the comparison
            // to be fair.
            cells[held->poolPosition] = row.value;
            cells[fresh->poolPosition] = row.value;
            break;
        }
        case Kind::kVelocity:
            held->velocity = row.value;
            fresh->velocity = row.value;
            break;
        // Writes through the cell pointer and bypasses setVelocityCurve, so the render itself has
        // to see that the curve is different.
        case Kind::kCurve: *module->getVelocityCurveCell(row.parameter) = row.value; break;
        }
        // Both calls step the block counter, so the smoothers take one more step between the held
        // and the fresh voice. The banks can match exactly only because those values are at rest.
        renderAndReadCutoff(held, 0.5f);
        renderAndReadCutoff(fresh, 0.5f);

        const CFilterBank& freshBank = module->getBank(fresh->poolPosition);
        const float after[] = {heldBank.getTarget(CFilterBank::kCutoff), heldBank.getTarget(CFilterBank::kResonance),
                               heldBank.getTarget(CFilterBank::kDrive), heldBank.getCutoffShift(),
                               float(heldBank.getUserWord())};
        const float expected[] = {freshBank.getTarget(CFilterBank::kCutoff),
                                  freshBank.getTarget(CFilterBank::kResonance),
                                  freshBank.getTarget(CFilterBank::kDrive), freshBank.getCutoffShift(),
                                  float(freshBank.getUserWord())};
        // Equality alone would also hold if the change had no effect on either voice, so at least
        // one of the five settings must differ from before.
        bool moved = false;
        for (int32_t i = 0; i < 5; ++i) {
            // The same inputs give the same bits.
            EXPECT_EQ(after[i], expected[i]) << i;
            moved = moved || after[i] != before[i];
        }
        EXPECT_TRUE(moved) << "the change reached none of the bank's settings";
    }
}

TEST_F(FilterModuleTest, EnvelopeAddModeShowsTheUnclampedCutoffOffset)
{
    set(M::kCutoff, 0.8f);
    set(M::kCutoffEnvAmount, 1.0f);
    voice_t* voice = startVoice();
    EXPECT_EQ(renderAndReadCutoff(voice, 1.0f), 1.0f);
    // c = 1.8 reaches the bank clamped; the display keeps c - Cutoff = 1.0.
    EXPECT_NEAR(module->getCutoffDisplayOffset(voice->poolPosition), 1.0f, 1e-6f);
}

TEST_F(FilterModuleTest, DisplayOffsetsHoldTheirPeakAndArePostedAgainOnceThePanelTakesThem)
{
    set(M::kCutoff, 0.5f);
    set(M::kCutoffEnvAmount, 1.0f);
    set(M::kAdditional, 0.5f);
    voice_t* voice = startVoice();
    const int32_t slot = voice->poolPosition;
    // Points into the module's own slots. The test plays the panel by reading and overwriting
    // them.
    float* cutoffSlots = module->getCutoffDisplayOffsets();
    // The stored amount 1.0 is E = 1, so the posted deviation equals the envelope level, here 0.3.
    renderAndReadCutoff(voice, 0.3f);
    EXPECT_NEAR(cutoffSlots[slot], 0.3f, 1e-6f);
    // A smaller deviation leaves the held peak; the same block again leaves it too.
    renderAndReadCutoff(voice, 0.1f);
    // This block repeats the inputs of the one before, so it covers the path where nothing has
    // changed.
    renderAndReadCutoff(voice, 0.1f);
    EXPECT_NEAR(cutoffSlots[slot], 0.3f, 1e-6f);
    // The panel takes the value: the next block, the same as the last, posts its own deviation.
    cutoffSlots[slot] = -1000.0f;
    // The slot now holds the mark -1000 while the inputs are unchanged. A voice that reuses its
    // results must still look at the slot and post 0.1 again.
    renderAndReadCutoff(voice, 0.1f);
    EXPECT_NEAR(cutoffSlots[slot], 0.1f, 1e-6f);
    cutoffSlots[slot] = -1000.0f;
    module->getAdditionalDisplayOffsets()[slot] = -1000.0f;
    renderAndReadCutoff(voice, 0.1f);
    EXPECT_NEAR(cutoffSlots[slot], 0.1f, 1e-6f);
    // Nothing modulates the additional value, so its deviation is 0. The mark must be replaced by
    // that zero and not stay because there was nothing to show.
    EXPECT_EQ(module->getAdditionalDisplayOffset(slot), 0.0f);
}

TEST_F(FilterModuleTest, TalkTypesSendTheEnvelopeToTheAdditionalValue)
{
    set(M::kType, float(findFilterTypeById("TALK-BP2")) / 47.0f);
    set(M::kCutoff, 0.4f);
    set(M::kAdditional, 0.2f);
    set(M::kCutoffEnvAmount, 1.0f);
    // For this type the envelope leaves the cutoff at 0.4 and moves the additional value instead:
    // 0.2 + 0.5 * 1 = 0.7, which the bank receives as its drive target.
    voice_t* voice = startVoice();
    EXPECT_NEAR(renderAndReadCutoff(voice, 0.5f), 0.4f, 1e-6f);
    EXPECT_NEAR(module->getBank(voice->poolPosition).getTarget(CFilterBank::kDrive), 0.7f, 1e-6f);
}

TEST_F(FilterModuleTest, KeyTrackingFollowsKeyBendAndGlide)
{
    set(M::kType, 5.0f / 47.0f);
    set(M::kCutoff, 0.5f);
    struct Row {
        const char* name;
        int32_t key;
        float bend;
        bool gliding;
        float keytrack;
        float shift;
    };
    // The shift in semitones is the tracking amount times the distance from key 60: key 48 at half
    // tracking gives 0.5 * -12 = -6. A glide replaces key and bend by its current position, 60 +
    // 0.5 * 12 = 66, so the last row gives 6 and its bend of 5 does not count.
    const Row rows[] = {{"untracked", 84, 0.0f, false, 0.0f, 0.0f},   {"octave up", 72, 0.0f, false, 1.0f, 12.0f},
                        {"half tracking", 48, 0.0f, false, 0.5f, -6.0f}, {"bent", 60, 2.0f, false, 1.0f, 2.0f},
                        {"gliding", 60, 5.0f, true, 1.0f, 6.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        set(M::kKeytrack, row.keytrack);
        voice_t* voice = startVoice(row.key);
        voice->keyOffset = row.bend;
        // The glide keys are filled in for every row but count only with this flag: the bent row
        // gives 2, not the 6 of the glide position.
        voice->gliding = row.gliding ? 1 : 0;
        voice->glideFromKey = 60.0f;
        voice->glideToKey = 72.0f;
        voice->glideProgress = 0.5f;
        renderAndReadCutoff(voice);
        CFilterBank& bank = module->getBank(voice->poolPosition);
        EXPECT_FLOAT_EQ(bank.getCutoffShift(), row.shift);
        // The measured model cutoff moves by the shift.
        EXPECT_NEAR(bank.getLeftModel()->effectiveCutoff, normalizedToCutoffHz(0.5f) * std::exp2(row.shift / 12.0f),
                    0.01f);
    }
}

TEST_F(FilterModuleTest, KeyTrackingRaisesTheRenderedLevelAboveTheCutoff)
{
    set(M::kType, 5.0f / 47.0f);
    set(M::kCutoff, 0.5f);
    set(M::kKeytrack, 1.0f);
    // Renders a 4000 Hz sine through a new note on the given key. Key 60 leaves the corner near
    // 1057 Hz, well below the tone. Key 84 shifts it by 24 semitones, a factor of 4, to about 4229
    // Hz, so the tone passes far louder.
    auto levelAt = [&](int32_t key) {
        voice_t* voice = startVoice(key);
        std::vector<float> left = testsupport::sine(4000.0, 44100.0, 64 * 40, 0.5f);
        std::vector<float> right = left;
        // The buffers are filtered in place, 64 frames at a time, so the level is measured on the
        // output. The block counter is not stepped in this loop.
        for (size_t at = 0; at < left.size(); at += 64)
            module->renderVoice(voice, left.data() + at, right.data() + at, 64);
        return testsupport::rms(left, 64 * 20);
    };
    // Two octaves of tracking move a 24 dB/octave corner from about 1 kHz to 4 kHz.
    EXPECT_GT(20.0 * std::log10(levelAt(84) / levelAt(60)), 30.0);
}

TEST_F(FilterModuleTest, MatrixModulationFollowsTheModulatedValueRule)
{
    set(M::kCutoff, 0.4f);
    voice_t* voice = startVoice();
    mod_target_t* target = module->getModTarget(M::kCutoff);
    // A positive matrix value covers part of the way up to 1, giving 0.4 + 0.6 * 0.5 = 0.7. A
    // negative one covers part of the way down to 0: 0.4 - 0.4 * 0.5 = 0.2.
    target->values[voice->poolPosition] = 0.5f;
    EXPECT_NEAR(renderAndReadCutoff(voice), 0.4f + 0.6f * 0.5f, 1e-6f);
    target->values[voice->poolPosition] = -0.5f;
    EXPECT_NEAR(renderAndReadCutoff(voice), 0.2f, 1e-6f);
    target->values[voice->poolPosition] = 0.0f;
    // An offset is added as it is, without scaling by the room left: 0.4 + 0.25 = 0.65.
    target->offsets[voice->poolPosition] = 0.25f;
    EXPECT_NEAR(renderAndReadCutoff(voice), 0.65f, 1e-6f);
    // A target's callback applies only its own parameter: a changed Type value waits for
    // the Type's own application.
    parameters[M::kType] = 1.0f;
    // The cell already asks for type 47, yet the filter must stay on type 0 when the cutoff's
    // callback runs.
    module->getModTarget(M::kCutoff)->changeCallback(module->getModTarget(M::kCutoff));
    EXPECT_EQ(module->getFilterType(), 0);
}

// Each smoothed parameter takes its own matrix value and offset, clamped to 0..1.
TEST_F(FilterModuleTest, MatrixModulationOfEachSmoothedParameterReachesItsOwnSetting)
{
    struct Row {
        const char* name;
        int32_t parameter;
        float base;
        float value;
        float offset;
        float expected;  // the modulated, clamped parameter
    };
    // Value first, then offset, then the clamp. Resonance: 0.5 + 0.5 * 0.5 = 0.75, and 0.5 + 0.75
    // = 1.25 ends at 1. Additional: 0.2 - 0.1 - 0.25 = -0.15 ends at 0. Envelope amount: 0.8 * 0.5
    // = 0.4, and 0.6 + 0.4 * 0.5 = 0.8.
    const Row rows[] = {
        {"cutoff pulled down", M::kCutoff, 0.4f, -0.5f, 0.0f, 0.2f},
        {"resonance pushed up", M::kResonance, 0.5f, 0.5f, 0.0f, 0.75f},
        {"resonance offset past the top", M::kResonance, 0.5f, 0.0f, 0.75f, 1.0f},
        {"additional with an offset", M::kAdditional, 0.2f, 0.0f, 0.3f, 0.5f},
        {"additional below the bottom", M::kAdditional, 0.2f, -0.5f, -0.25f, 0.0f},
        {"envelope amount pulled down", M::kCutoffEnvAmount, 0.8f, -0.5f, 0.0f, 0.4f},
        {"envelope amount pushed up", M::kCutoffEnvAmount, 0.6f, 0.5f, 0.0f, 0.8f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        module->resetToDefaults();
        set(M::kCutoff, 0.3f);
        set(M::kResonance, 0.1f);
        set(M::kAdditional, 0.1f);
        set(M::kCutoffEnvAmount, 0.5f);
        set(row.parameter, row.base);
        voice_t* voice = startVoice();
        mod_target_t* target = module->getModTarget(row.parameter);
        target->values[voice->poolPosition] = row.value;
        target->offsets[voice->poolPosition] = row.offset;
        const float envelope = 0.5f;
        const float cutoff = renderAndReadCutoff(voice, envelope);
        const CFilterBank& bank = module->getBank(voice->poolPosition);
        // The others stay on their own values (the envelope adds env * E with E = 2 x - 1).
        const float E = 2.0f * (row.parameter == M::kCutoffEnvAmount ? row.expected : 0.5f) - 1.0f;
        const float c = row.parameter == M::kCutoff ? row.expected : 0.3f;
        EXPECT_NEAR(cutoff, c + envelope * E, 1e-6f);
        // Checking every target in every row shows that a parameter's modulation does not leak
        // into a neighbour's setting.
        EXPECT_NEAR(bank.getTarget(CFilterBank::kResonance), row.parameter == M::kResonance ? row.expected : 0.1f,
                    1e-6f);
        EXPECT_NEAR(bank.getTarget(CFilterBank::kDrive), row.parameter == M::kAdditional ? row.expected : 0.1f, 1e-6f);
    }
}

TEST_F(FilterModuleTest, SmoothersAdvanceOncePerBlockWhateverTheVoiceCount)
{
    set(M::kCutoff, 0.0f);
    voice_t* a = startVoice(60);
    voice_t* b = startVoice(64);
    // Written after both notes have started, because a later note start would jump the smoother to
    // 1 and leave no ramp to watch.
    parameters[M::kCutoff] = 1.0f;
    renderAndReadCutoff(a);
    // One step covers 0.05 of the remaining distance: 0 + 0.05 * (1 - 0) = 0.05. Index 0 is the
    // cutoff's smoother.
    EXPECT_NEAR(module->getSmoothedValue(0), 0.05f, 1e-6f);
    // The second voice of the same block sees the same step.
    EXPECT_EQ(renderAndReadCutoff(b, 0.0f, false), module->getBank(a->poolPosition).getTarget(CFilterBank::kCutoff));
    EXPECT_NEAR(module->getSmoothedValue(0), 0.05f, 1e-6f);
    renderAndReadCutoff(a);
    renderAndReadCutoff(b, 0.0f, false);
    // Two voices were rendered but the counter moved once, so there is one more step: 0.05 + 0.95
    // * 0.05 = 0.0975.
    EXPECT_NEAR(module->getSmoothedValue(0), 0.05f + 0.95f * 0.05f, 1e-6f);
    // A note start jumps them to their parameters.
    startVoice(67);
    // Exact equality holds because the note start copies the parameter. Gradual steps would still
    // be below 1.
    EXPECT_EQ(module->getSmoothedValue(0), 1.0f);
}

// The first voice's output brightness (the RMS of its first difference over its RMS) per
// block after the cutoff steps from 0.1 to 0.9, with `voices` voices rendered in every block.
std::vector<double> brightnessAfterCutoffStep(CFilterModule& module, float* parameters,
                                              enginetest::EngineTestHarness& harness, int32_t voices, int32_t blocks)
{
    // The low value is in place before the notes start, so all of them begin with the smoother
    // resting on 0.1.
    parameters[M::kCutoff] = 0.1f;
    module.applyParameter(M::kCutoff);
    std::vector<voice_t*> started;
    for (int32_t i = 0; i < voices; ++i) {
        voice_t* voice = harness.startNote(0, 48 + i % 36, 80);
        voice->velocity = 1.0f;
        module.noteOn(voice, 0);
        started.push_back(voice);
    }
    // The step comes after the last noteOn, since a note start would put the smoother on 0.9 at
    // once. It is written to the cell only.
    parameters[M::kCutoff] = 0.9f;
    // Every block and every voice gets the same noise, so a change in brightness from block to
    // block comes from the filter alone.
    const std::vector<float> input = testsupport::noise(64, 7, 0.5f);
    std::vector<double> brightness;
    for (int32_t b = 0; b < blocks; ++b) {
        // Stepped once per block, outside the voice loop. This is how the module can tell a new
        // block from another voice of the same one.
        ++*harness.core().getSubBlockCounter();
        std::vector<float> first;
        for (voice_t* voice : started) {
            std::vector<float> left = input;
            std::vector<float> right = input;
            module.renderVoice(voice, left.data(), right.data(), 64);
            // Empty only until the first voice has been rendered, so later voices add load without
            // changing what is measured.
            if (first.empty())
                first = left;
        }
        double level = 0.0;
        double change = 0.0;
        for (size_t i = 1; i < first.size(); ++i) {
            level += double(first[i]) * first[i];
            change += double(first[i] - first[i - 1]) * (first[i] - first[i - 1]);
        }
        // The lower bound keeps a silent block from dividing by zero.
        brightness.push_back(std::sqrt(change / std::max(level, 1e-30)));
    }
    // Gives the voices back, so the next run, with up to 48 of them, starts without leftovers from
    // this one.
    for (voice_t* voice : started)
        harness.releaseNote(voice);
    return brightness;
}

// The block in which the brightness first passes halfway from its first to its last value.
int32_t halfwayBlock(const std::vector<double>& brightness)
{
    // Needs a non-empty list. For ordinary numbers the first or the last entry is at least the
    // mean of the two, so the loop finds a block; -1 remains for values that do not compare, such
    // as NaN.
    const double half = (brightness.front() + brightness.back()) / 2.0;
    for (size_t b = 0; b < brightness.size(); ++b)
        if (brightness[b] >= half)
            return int32_t(b);
    return -1;
}

TEST_F(FilterModuleTest, ACutoffStepTakesTheSameTimeWhateverTheVoiceCount)
{
    constexpr int32_t kBlocks = 120;
    const std::vector<double> alone = brightnessAfterCutoffStep(*module, parameters, harness, 1, kBlocks);
    const int32_t reference = halfwayBlock(alone);
    // A smoother of factor 0.05 a block takes tens of blocks; one voice settles in the run.
    ASSERT_GT(alone.back(), 1.5 * alone.front());
    EXPECT_GE(reference, 10);
    EXPECT_LT(reference, kBlocks / 2);
    // A smoother stepped per voice would cover 1 - 0.95^48, about 91% of the way, in the first
    // block of 48 voices, and reach its half within two blocks of 8. The one-block tolerance would
    // reveal either.
    for (int32_t voices : {8, 48}) {
        SCOPED_TRACE(voices);
        const int32_t halfway = halfwayBlock(brightnessAfterCutoffStep(*module, parameters, harness, voices, kBlocks));
        EXPECT_NEAR(halfway, reference, 1);
    }
}

TEST_F(FilterModuleTest, SmoothersAtRestStayOnTheirValueAndAtZeroDriftUntilTheirCheck)
{
    // Every step adds a bias of 1e-19 toward the top: it vanishes at a value such as 0.37 but
    // lifts a smoother at 0, which every 401st step sets back on its parameter.
    set(M::kCutoff, 0.37f);
    set(M::kResonance, 0.0f);
    voice_t* voice = startVoice();
    // The note start sets the smoothers on their parameters, and each pass is one block, so render
    // counts the steps from there.
    for (int32_t render = 1; render <= 401; ++render) {
        renderAndReadCutoff(voice);
        if (render == 1 || render == 400) {
            // Index 1 is the resonance. Each step also pulls it back by 0.05 of its value, so the
            // bias levels off near 1e-19 / 0.05 = 2e-18, above 0 and below the 1e-17 limit.
            EXPECT_GT(module->getSmoothedValue(1), 0.0f) << render;
            EXPECT_LT(module->getSmoothedValue(1), 1e-17f) << render;
        }
        ASSERT_EQ(module->getSmoothedValue(0), 0.37f) << render;
    }
    // The loop ends on step 401, which must bring back exactly 0 and not just a smaller remainder.
    EXPECT_EQ(module->getSmoothedValue(1), 0.0f);
}

TEST_F(FilterModuleTest, SaveLoadSaveGivesIdenticalBytes)
{
    set(M::kType, 5.0f / 47.0f);
    set(M::kCutoff, 0.3f);
    set(M::kResonance, 0.7f);
    set(M::kAdditional, 0.25f);
    set(M::kEnvMode, 1.0f);
    module->setPostMode(2);
    module->setVelocityCurve(M::kDriveCurve, -0.5f);
    harness.core().setFilterEnvelopeAssignment(0, 2);
    const std::vector<uint8_t> first = savedBytes(*module);

    // The cells start at zero and the module is not reset to defaults, so the values checked below
    // come from the load.
    float otherParameters[M::kNumParameters] = {};
    CFilterModule other(0, otherParameters, &harness.core());
    // Moved away from the saved 2, so that finding 2 afterwards shows the load restored it. The
    // assignment belongs to the core and is shared by both modules, as they have the same index.
    harness.core().setFilterEnvelopeAssignment(0, 6);
    loadBytes(other, first);
    EXPECT_EQ(other.getFilterType(), 5);
    EXPECT_EQ(other.getPostMode(), 2);
    // A module nobody switched on or routed has no banks; made later, they get its settings.
    EXPECT_FALSE(other.hasBanks());
    other.prepareBanks();
    EXPECT_EQ(other.getBank(40).getPostMode(), 2);
    EXPECT_EQ(other.getBank(40).getFilterType(), getFilterTypeTable()[5].bankKey);
    EXPECT_EQ(other.getEnvelopeMode(), 1);
    EXPECT_EQ(other.getVelocityCurve(M::kDriveCurve), -0.5f);
    EXPECT_EQ(harness.core().getFilterEnvelopeAssignment(0), 2);
    // Compares every stored record at once, including settings not checked one by one above.
    EXPECT_EQ(savedBytes(other), first);
}

TEST_F(FilterModuleTest, LoadsStatesWrittenWithAnotherParameterCount)
{
    // An older writer with eight parameters and only a "quick_load" block.
    Core::CDataStore store;
    store.set_folder("filter");
    putStoredInt(&store, "num_params_per_filter", 8);
    store.set_folder("filter/flt0/parameters");
    // The block is read by position: entry 1 is the cutoff 0.25, entry 4 the resonance 0.75 and
    // entry 6 the additional value 0.125. Entry 0, the type, is deliberately 0 to disagree with
    // the identifier stored below.
    float values[8] = {0.0f, 0.25f, 0.5f, 0.5f, 0.75f, 0.0f, 0.125f, 0.0f};
    uint8_t bytes[32];
    for (int32_t j = 0; j < 8; ++j) {
        // The float's bits are written as little-endian words, so the block does not depend on the
        // byte order of the machine running the test.
        uint32_t bits;
        std::memcpy(&bits, &values[j], 4);
        Core::write_le32(bytes + 4 * j, bits);
    }
    store.set_data("quick_load", bytes, sizeof bytes);
    // Nine bytes: the eight characters and the end mark.
    store.set_data("type_id", "MOOG-LP4", 9);
    module->loadState(&store, -1, 0);
    EXPECT_EQ(parameters[M::kCutoff], 0.25f);
    EXPECT_EQ(parameters[M::kResonance], 0.75f);
    EXPECT_EQ(parameters[M::kAdditional], 0.125f);
    EXPECT_FLOAT_EQ(parameters[M::kResoMode], 1.0f / 11.0f);  // its default
    // The identifier wins over the block's 0.0 for the type, and the cell is rewritten to match
    // it.
    EXPECT_FLOAT_EQ(parameters[M::kType], 5.0f / 47.0f);
    EXPECT_EQ(module->getFilterType(), 5);
    EXPECT_EQ(module->getPostMode(), 0);

    // A full state read back with a count of ten still matches its records by name.
    set(M::kKeytrack, 0.6f);
    std::vector<uint8_t> saved = savedBytes(*module);
    Core::CDataStore ten;
    ten.load_from_memory(saved.data(), uint32_t(saved.size()));
    ten.set_folder("filter");
    // Replaces just the count with a little-endian 10. The twelve saved records stay in place, so
    // the count no longer agrees with them.
    ten.update_data("num_params_per_filter", "\x0a\0\0\0", 4);
    set(M::kKeytrack, 0.0f);
    module->loadState(&ten, -1, 0);
    EXPECT_FLOAT_EQ(parameters[M::kKeytrack], 0.6f);
}

TEST_F(FilterModuleTest, HostileOrMissingKeysLoadSafely)
{
    set(M::kType, 12.0f / 47.0f);
    const std::vector<uint8_t> saved = savedBytes(*module);
    struct Row {
        const char* name;
        const char* typeId;
        uint32_t typeIdSize;
        const char* post;
        float curve;
        int32_t expectedType;
        int32_t expectedPost;
        float expectedCurve;
    };
    const float nan = std::nanf("");
    // An identifier must match exactly, including case; otherwise the stored value 12/47 decides.
    // Eight bytes without an end mark still name "MOOG-LP4". Unknown post texts give mode 0.
    // Curves are clamped to -1..1, so -2 becomes -1 and 7 becomes 1, while NaN and infinity become
    // 0.
    const Row rows[] = {
        {"unknown id keeps the stored type", "NOPE", 5, "COMB", 0.5f, 12, 2, 0.5f},
        {"id without its end mark", "MOOG-LP4", 8, "DIST2", -2.0f, 5, 1, -1.0f},
        {"lower-case id", "moog-lp4", 9, "comb", 7.0f, 12, 0, 1.0f},
        {"curve not a number", "COMBX", 6, "", nan, 47, 0, 0.0f},
        {"curve infinite", "COMBX", 6, "XX", INFINITY, 47, 0, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CDataStore store;
        // Each row starts from the full valid state and overwrites three keys, so the other
        // records cannot be the cause of a difference.
        store.load_from_memory(saved.data(), uint32_t(saved.size()));
        store.set_folder("filter/flt0/parameters");
        store.update_data("type_id", row.typeId, row.typeIdSize);
        store.update_data("post_process", row.post, uint32_t(std::strlen(row.post) + 1));
        float curveValue = row.curve;
        store.update_data("kCutOffVeloCurve", &curveValue, 4);
        // Zeroed cells mean type 0, so an expected 12 can only have come from the stored state.
        float otherParameters[M::kNumParameters] = {};
        CFilterModule other(0, otherParameters, &harness.core());
        other.loadState(&store, -1, 0);
        EXPECT_EQ(other.getFilterType(), row.expectedType);
        EXPECT_EQ(other.getPostMode(), row.expectedPost);
        EXPECT_EQ(other.getVelocityCurve(M::kCutoffCurve), row.expectedCurve);
    }
    // Without the keys: post mode 0, curves 0, the assignment unchanged.
    harness.core().setFilterEnvelopeAssignment(0, 3);
    module->setPostMode(2);
    module->setVelocityCurve(M::kEnvelopeCurve, 0.7f);
    Core::CDataStore empty;
    // An empty store is not a no-op: post mode, curves and type return to their defaults, and only
    // the envelope assignment keeps its 3.
    module->loadState(&empty, -1, 0);
    EXPECT_EQ(module->getPostMode(), 0);
    EXPECT_EQ(module->getVelocityCurve(M::kEnvelopeCurve), 0.0f);
    EXPECT_EQ(harness.core().getFilterEnvelopeAssignment(0), 3);
    EXPECT_EQ(module->getFilterType(), 0);
}

TEST_F(FilterModuleTest, ModulePresetResetsTheEnvelopeAssignment)
{
    harness.core().setFilterEnvelopeAssignment(0, 1);
    Core::CDataStore store;
    // Unlike loadState, which leaves the assignment alone when the key is missing, loading a
    // module preset puts it back to 4 even from an empty store.
    module->loadModulePreset(&store);
    EXPECT_EQ(harness.core().getFilterEnvelopeAssignment(0), 4);
}

TEST_F(FilterModuleTest, CopyTakesTheParametersOnly)
{
    float otherParameters[M::kNumParameters] = {};
    CFilterModule other(1, otherParameters, &harness.core());
    other.resetToDefaults();
    set(M::kType, 1.0f);
    set(M::kCutoff, 0.2f);
    module->setVelocityCurve(M::kCutoffCurve, 0.9f);
    module->setPostMode(1);
    other.copyFrom(module);
    // The type reads back as 47, so the copied cell was also applied and not just stored.
    EXPECT_EQ(other.getFilterType(), 47);
    EXPECT_EQ(otherParameters[M::kCutoff], 0.2f);
    // The target's own curve and post mode stay at their defaults although the source has 0.9 and
    // 1.
    EXPECT_EQ(other.getVelocityCurve(M::kCutoffCurve), 0.0f);
    EXPECT_EQ(other.getPostMode(), 0);
}

TEST_F(FilterModuleTest, RemovableOnlyWhileAnotherFilterIsActive)
{
    EXPECT_FALSE(module->canRemove());
    float otherParameters[M::kNumParameters] = {};
    CFilterModule other(1, otherParameters, &harness.core());
    harness.keeper().addModule(&other);
    // Registering a second filter is not enough; it counts only once it is active.
    EXPECT_FALSE(module->canRemove());
    harness.keeper().setModuleActive(&other, true);
    EXPECT_TRUE(module->canRemove());
}

TEST_F(FilterModuleTest, IdleDisplayShowsTheModulatedOffsets)
{
    set(M::kCutoff, 0.5f);
    module->getModTarget(M::kCutoff)->values[0] = 0.5f;
    // No voice is sounding, so slot 0 stands for the panel's display: 0.5 + 0.5 * 0.5 = 0.75,
    // which is 0.25 above the parameter.
    module->refreshIdleDisplay();
    EXPECT_NEAR(module->getCutoffDisplayOffset(0), 0.25f, 1e-6f);
    EXPECT_EQ(module->getAdditionalDisplayOffset(0), 0.0f);
}

TEST_F(FilterModuleTest, EveryTypeRendersFiniteOutputFromNoise)
{
    set(M::kResonance, 1.0f);
    set(M::kAdditional, 1.0f);
    set(M::kKeytrack, 1.0f);
    set(M::kCutoffEnvAmount, 1.0f);
    // Every type runs with resonance, additional value, tracking and envelope amount at their top,
    // where a filter model is most likely to diverge.
    for (int32_t type = 0; type < kNumFilterTypes; ++type) {
        SCOPED_TRACE(getFilterTypeTable()[type].id);
        set(M::kType, normalizedFromFilterType(type));
        set(M::kResoMode, float(type % 12) / 11.0f);
        // Key 96 with full tracking shifts the cutoff up by 36 semitones, a factor of 8, on top of
        // a default cutoff already at the top of its range.
        voice_t* voice = startVoice(96, 0.8f);
        voice->filterEnvelopeValue = 0.7f;
        // Left and right get different seeds, so both channels are exercised with their own
        // signal.
        std::vector<float> left = testsupport::noise(64 * 6, uint32_t(type), 1.0f);
        std::vector<float> right = testsupport::noise(64 * 6, uint32_t(type + 100), 1.0f);
        for (size_t at = 0; at < left.size(); at += 64)
            module->renderVoice(voice, left.data() + at, right.data() + at, 64);
        EXPECT_TRUE(testsupport::allFinite(left));
        EXPECT_TRUE(testsupport::allFinite(right));
    }
}

TEST_F(FilterModuleTest, EveryTypeIsStoredAndReadBackByItsIdentifier)
{
    for (int32_t type = 0; type < kNumFilterTypes; ++type) {
        SCOPED_TRACE(getFilterTypeTable()[type].id);
        set(M::kType, normalizedFromFilterType(type));
        const std::vector<uint8_t> saved = savedBytes(*module);
        float otherParameters[M::kNumParameters] = {};
        CFilterModule other(0, otherParameters, &harness.core());
        // The target starts with zeroed cells, so each type other than 0 has to come from the
        // stored state.
        loadBytes(other, saved);
        EXPECT_EQ(other.getFilterType(), type);
        EXPECT_STREQ(other.getFilterTypeId(), getFilterTypeTable()[type].id);
    }
}


TEST_F(FilterModuleTest, BanksMadeLaterFilterAsBanksMadeFromTheStart)
{
    CFilterModule* late = harness.dispatcher().getFilterModule(1);
    ASSERT_FALSE(late->hasBanks()) << "a filter nobody switched on or routed keeps no banks";
    float* lateParameters = harness.presets().filterParams[1];
    const float types[] = {normalizedFromFilterType(5), normalizedFromFilterType(30), normalizedFromFilterType(40), 1.0f};
    for (float type : types) {
        SCOPED_TRACE(type);
        // Both modules get identical settings. In the first pass the late one has no banks yet, so
        // it must remember the type, post mode and sample rate until prepareBanks makes them.
        for (auto [m, values] : {std::pair{module, parameters}, std::pair{late, lateParameters}}) {
            values[M::kType] = type;
            values[M::kCutoff] = 0.45f;
            values[M::kResonance] = 0.8f;
            values[M::kAdditional] = 0.6f;
            m->applyParameter(M::kType);
            m->setPostMode(1);
            m->setSampleRate(48000.0f);
            m->resetVoiceStates();
        }
        late->prepareBanks();
        ASSERT_TRUE(late->hasBanks());
        voice_t* voice = startVoice(72, 0.9f);
        // startVoice informs only the fixture's module, so the late one needs its own note start
        // for the shared voice.
        late->noteOn(voice, 0);
        std::vector<float> early = testsupport::noise(64 * 8, 7, 0.8f);
        std::vector<float> later = early;
        std::vector<float> earlyRight = testsupport::noise(64 * 8, 8, 0.8f);
        std::vector<float> laterRight = earlyRight;
        for (size_t at = 0; at < early.size(); at += 64) {
            module->renderVoice(voice, early.data() + at, earlyRight.data() + at, 64);
            late->renderVoice(voice, later.data() + at, laterRight.data() + at, 64);
        }
        // Sample-exact equality: both modules ran the same arithmetic on the same input, so no
        // tolerance is needed.
        EXPECT_EQ(early, later);
        EXPECT_EQ(earlyRight, laterRight);
        // Two modules that both passed the noise through unchanged would also be equal, so the
        // output must differ from the input made with the same seed.
        EXPECT_NE(early, testsupport::noise(64 * 8, 7, 0.8f)) << "the filter ran";
        harness.releaseNote(voice);
    }
}

// The diode, talk-band, PXL, multimode and talk-box models are made in a bank when their type
// is first chosen. Chosen after notes have played, a type sounds as in a filter that chose it
// once before the notes (and went back to the ladder), through a sounding voice and a new note.
TEST_F(FilterModuleTest, TypeChosenAfterNotesPlayedSoundsAsWhenChosenBeforeThem)
{
    CFilterModule* late = harness.dispatcher().getFilterModule(1);
    float* lateParameters = harness.presets().filterParams[1];
    late->resetToDefaults();
    late->prepareBanks();
    ASSERT_TRUE(late->hasBanks());
    // The first frame where two renders part, or their length.
    const auto firstDifference = [](const std::vector<float>& a, const std::vector<float>& b) {
        // Both vectors must have the same length, as the second is read for the full length of the
        // first. A failure then reports one frame number and not two long buffers.
        return size_t(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
    };
    for (int32_t bankKey : {31, 33, 39, 52, 50}) {
        int32_t type = -1;
        // Takes the first table row with this bank key; the loop ends as soon as one is found.
        for (int32_t t = 0; t < kNumFilterTypes && type < 0; ++t)
            if (getFilterTypeTable()[t].bankKey == bankKey)
                type = t;
        ASSERT_GE(type, 0) << "no type runs the models of key " << bankKey;
        SCOPED_TRACE(getFilterTypeTable()[type].id);
        const auto choose = [&](CFilterModule* m, float* values, int32_t chosen) {
            values[M::kType] = normalizedFromFilterType(chosen);
            values[M::kCutoff] = 0.5f;
            values[M::kResonance] = 0.7f;
            values[M::kAdditional] = 0.4f;
            m->applyParameter(M::kType);
        };
        choose(module, parameters, type);
        // The fixture's module has now visited the type once and returned to type 0, while the
        // late module goes to type 0 without visiting it. This difference is what the test
        // compares.
        choose(module, parameters, 0);
        choose(late, lateParameters, 0);
        // The premise of the comparison: if the models already existed here, the late choice would
        // have nothing to make.
        ASSERT_FALSE(late->getBank(0).hasMadeModelsOf(bankKey));
        std::vector<float> early = testsupport::noise(64 * 30, 11, 0.8f);
        std::vector<float> earlyRight = testsupport::noise(64 * 30, 12, 0.8f);
        std::vector<float> later = early;
        std::vector<float> laterRight = earlyRight;
        voice_t* voice = startVoice(64, 0.9f);
        late->noteOn(voice, 0);
        // Renders the same voice through both modules over a range of frames, so the type can be
        // switched between calls while the note sounds.
        const auto render = [&](size_t from, size_t to) {
            for (size_t at = from; at < to; at += 64) {
                module->renderVoice(voice, early.data() + at, earlyRight.data() + at, 64);
                late->renderVoice(voice, later.data() + at, laterRight.data() + at, 64);
            }
        };
        render(0, 64 * 10);
        // Both modules switch in the middle of the note. Models made now must start in the same
        // state as those made before the note.
        choose(module, parameters, type);
        choose(late, lateParameters, type);
        render(64 * 10, 64 * 20);
        harness.releaseNote(voice);
        // A second note on another key and velocity checks that the models also start a new note
        // alike.
        voice = startVoice(70, 0.6f);
        late->noteOn(voice, 0);
        render(64 * 20, 64 * 30);
        harness.releaseNote(voice);
        EXPECT_TRUE(late->getBank(voice->poolPosition).hasMadeModelsOf(bankKey));
        // A result equal to the length means that no frame differs.
        EXPECT_EQ(firstDifference(early, later), early.size());
        EXPECT_EQ(firstDifference(earlyRight, laterRight), earlyRight.size());
        const std::vector<float> input = testsupport::noise(64 * 30, 11, 0.8f);
        EXPECT_NE(std::vector<float>(early.begin() + 64 * 10, early.end()),
                  std::vector<float>(input.begin() + 64 * 10, input.end()))
            << "the chosen type ran";
        // Two silent outputs would match as well, so the part after the switch must carry a
        // signal.
        EXPECT_GT(testsupport::rms(early, 64 * 10), 1e-4);
    }
}

TEST_F(FilterModuleTest, WithoutBanksRenderAndNoteStartLeaveTheVoiceAlone)
{
    float otherParameters[M::kNumParameters] = {};
    CFilterModule other(2, otherParameters, &harness.core());
    other.resetToDefaults();
    voice_t* voice = startVoice();
    // Neither call may touch a bank, since none has been made for this module.
    other.noteOn(voice, 0);
    std::vector<float> left = testsupport::noise(64, 3, 0.5f);
    std::vector<float> right = left;
    other.renderVoice(voice, left.data(), right.data(), 64);
    // The same seed recreates the input, so equality shows that the buffer was left unchanged.
    EXPECT_EQ(left, testsupport::noise(64, 3, 0.5f));
    EXPECT_EQ(right, left);
    // The answer comes from the filter type, so it is available even while there are no banks.
    EXPECT_TRUE(other.isResoModeAvailable());
}

}  // namespace
