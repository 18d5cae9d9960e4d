/*
 * Drives the first shaper module of an engine harness and checks its curves, EQ bands, glides,
 * modulation targets and stored state. Tests write parameter positions straight into the preset
 * holder's array or go through the host parameter, start a voice with noteOn, then push 64-sample
 * blocks through renderVoice and compare the output or the per-voice state. Order matters: a
 * position set before noteOn is where the note starts, while one set afterwards is approached
 * block by block. The state tests send the module through a data store and back, or hand it stores
 * with missing and unusable keys.
 */
#include "source/engine/shaper/CShaperModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/shaper/ShaperCurveTable.h"
#include "source/engine/voices/voice_t.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/StoredValue.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

namespace {

using S = CShaperModule;

// Each test gets a newly built harness, so nothing carries over between tests. The parameters
// pointer aliases the preset holder's row for shaper 0, the same values the module under test
// reads, so a plain array write changes the module's input.
class ShaperModuleTest : public ::testing::Test {
protected:
    ShaperModuleTest()
        : parameters(harness.presets().shaperParams[0]), module(harness.dispatcher().getShaperModule(0))
    {
        module->prepareVoices();
        module->resetToDefaults();
    }

    // Each call makes a new voice_t, even for a pool position used before. The position selects
    // the module's per-voice state and modulation amounts, so two voices made with the same
    // position share both.
    voice_t* voiceAt(int32_t position, float velocity = 1.0f)
    {
        voices.push_back(std::make_unique<voice_t>());
        voice_t* v = voices.back().get();
        v->poolPosition = position;
        v->velocity = velocity;
        return v;
    }

    // One block of the given left and right signal through the module; returns the output.
    std::pair<std::vector<float>, std::vector<float>> render(voice_t* voice, std::vector<float> left,
                                                             std::vector<float> right)
    {
        // The module works in place on these by-value copies, which leaves the caller's input
        // intact for comparison. Only the left length is passed on, so both channels must have the
        // same number of samples.
        float* block[2] = {left.data(), right.data()};
        module->renderVoice(voice, block, int32_t(left.size()));
        return {left, right};
    }

    std::vector<float> renderMono(voice_t* voice, const std::vector<float>& in) { return render(voice, in, in).first; }

    // Declared ahead of parameters and module because members are initialised in declaration order
    // and both pointers are taken from the harness.
    enginetest::EngineTestHarness harness;
    float* parameters;
    CShaperModule* module;
    // Owning through unique_ptr keeps the pointers handed out by voiceAt valid when the vector
    // grows.
    std::vector<std::unique_ptr<voice_t>> voices;
};

float frequencyOf(double position) { return float(40.0 + std::pow(position, 4.0) * (16000.0 - 40.0)); }

// The three header values are the same on every call, so two results can differ only through what
// saveState writes. The bytes are copied out before the store goes out of scope.
std::vector<uint8_t> savedBytes(CShaperModule& module)
{
    Core::CDataStore store;
    store.set_folder("shaper");
    putStoredInt(&store, "shaper version", 100);
    putStoredInt(&store, "num_params_per_shaper", 8);
    putStoredInt(&store, "num_shaper", 4);
    module.saveState(&store);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

void loadBytes(CShaperModule& module, const std::vector<uint8_t>& bytes)
{
    Core::CDataStore store;
    store.load_from_memory(bytes.data(), uint32_t(bytes.size()));
    module.loadState(&store, -1, 0);
}

// A state of shaper 0 holding only the given keys.
void loadKeys(CShaperModule& module, const std::string& model, bool withModel, float driveCurve, bool withDrive)
{
    // A key whose flag is off is left out of the store altogether, which is a different case from
    // storing an empty text or a zero.
    Core::CDataStore store;
    store.set_folder("shaper/shaper%i/parameters", 0);
    if (withModel)
        store.set_data("model", model.data(), uint32_t(model.size()));
    if (withDrive)
        putStoredFloat(&store, "drive_curve", driveCurve);
    module.loadState(&store, -1, 0);
}

// With the level at 0 the output must equal the input exactly, sample for sample, so the
// comparison has no tolerance.
TEST_F(ShaperModuleTest, DefaultsLeaveEveryBlockDry)
{
    EXPECT_STREQ(module->getName(), "SHAPER 1");
    EXPECT_EQ(module->getCurveNumber(), 0);
    EXPECT_STREQ(module->getModelName(), "IDSOFT");
    EXPECT_STREQ(harness.presets().shaperModelNames[0], "IDSOFT") << "the slot is the preset holder's";
    EXPECT_EQ(parameters[S::kLevel], 0.0f);
    EXPECT_FLOAT_EQ(parameters[S::kEq1Gain], 0.5f);
    EXPECT_FLOAT_EQ(parameters[S::kEq1Freq], (1000.0f - 40.0f) / (16000.0f - 40.0f));
    voice_t* voice = voiceAt(3);
    module->noteOn(voice);
    const std::vector<float> in = testsupport::noise(64, 5, 0.7f);
    for (int32_t b = 0; b < 5; ++b)
        EXPECT_EQ(renderMono(voice, in), in);
    EXPECT_EQ(module->getActiveVoice(0), 3);
}

TEST_F(ShaperModuleTest, LevelGlidesByFivePercentPerBlockAndSnapsAtTheFourHundredthBlock)
{
    voice_t* voice = voiceAt(0);
    module->noteOn(voice);
    parameters[S::kLevel] = 1.0f;
    const std::vector<float> silence(64, 0.0f);
    ShaperVoiceState& state = module->getVoiceState(0);
    for (int32_t n = 1; n <= 401; ++n) {
        renderMono(voice, silence);
        if (n == 1 || n == 10 || n == 60) {
            EXPECT_NEAR(state.smoothedLevel, 1.0 - std::pow(0.95, n), 1e-5) << n;
        }
        // Close to 1 the 5% step becomes smaller than half a float step and is rounded away, so
        // the glide alone does not arrive. The loop therefore runs one block further, to 401,
        // where the snap makes the level exactly 1.
        if (n == 400) {
            EXPECT_LT(state.smoothedLevel, 1.0f) << "single precision stalls a step short";
        }
    }
    EXPECT_EQ(state.smoothedLevel, 1.0f) << "snapped once the counter passed 400";
}

// noteOn takes the frequencies over at once, without a glide from whatever the voice state held
// before.
TEST_F(ShaperModuleTest, ANoteStartsAtTheCurrentFrequenciesAndLaterChangesGlide)
{
    const float g1 = 0.6f, g2 = 0.3f;
    parameters[S::kEq1Freq] = g1;
    parameters[S::kEq2Freq] = g2;
    voice_t* voice = voiceAt(1);
    module->noteOn(voice);
    ShaperVoiceState& state = module->getVoiceState(1);
    EXPECT_NEAR(state.eq1Frequency, frequencyOf(g1), 0.01f);
    EXPECT_NEAR(state.eq2Frequency, frequencyOf(g2), 0.01f);

    parameters[S::kEq1Freq] = 0.8f;
    module->invalidateSettings();
    renderMono(voice, std::vector<float>(64, 0.0f));
    // The glide runs on the 0..1 position, not on the frequency, at 2% of the remaining distance
    // per block: 0.6 goes to 0.604 and then to 0.60792. Band two's target did not change, so its
    // position has to stay put.
    EXPECT_NEAR(state.eq1Position, g1 + (0.8 - g1) * 0.02, 1e-6);
    renderMono(voice, std::vector<float>(64, 0.0f));
    const double second = g1 + (0.8 - g1) * 0.02;
    EXPECT_NEAR(state.eq1Position, second + (0.8 - second) * 0.02, 1e-6);
    EXPECT_NEAR(state.eq2Position, g2, 1e-6);
}

TEST_F(ShaperModuleTest, EqOnlyBandGainsMeasureAtTheirFrequency)
{
    module->setCurveById("IDEQ");
    parameters[S::kLevel] = 1.0f;
    // Inverse of frequencyOf: the fourth root of 960 / 15960 is about 0.495, which puts the band
    // centre on the 1000 Hz test sine, where the full band gain can be measured.
    parameters[S::kEq1Freq] = float(std::pow((1000.0 - 40.0) / (16000.0 - 40.0), 0.25));
    parameters[S::kEq1Q] = 0.5f;
    const std::vector<float> in = testsupport::sine(1000.0, 44100.0, 64 * 80, 0.25f);
    struct Case {
        float gainPosition;
        double expectedDb;
    };
    // -24, -12 and 0 dB: no compensation; +12 dB at Q position 0.5: 12 - (6 + 4.8).
    for (const Case& c : {Case{0.0f, -24.0}, Case{0.25f, -12.0}, Case{0.5f, 0.0}, Case{0.75f, 12.0 - 10.8}}) {
        SCOPED_TRACE(c.expectedDb);
        // The gain position maps linearly to (p - 0.5) * 48 dB, so 0.25 gives -12 and 0.75 gives
        // +12, of which the compensation leaves 1.2. It is set before noteOn so that each case
        // starts its note with its own gain.
        parameters[S::kEq1Gain] = c.gainPosition;
        voice_t* voice = voiceAt(2);
        module->noteOn(voice);
        std::vector<float> out;
        // The input holds 64 * 80 samples, a whole number of blocks, so the piece's end iterator
        // stays within the vector.
        for (size_t done = 0; done < in.size(); done += 64) {
            const std::vector<float> piece(in.begin() + long(done), in.begin() + long(done + 64));
            const std::vector<float> shaped = renderMono(voice, piece);
            out.insert(out.end(), shaped.begin(), shaped.end());
        }
        const double db = 20.0 * std::log10(testsupport::rms(out, 2048) / testsupport::rms(in, 2048));
        EXPECT_NEAR(db, c.expectedDb, 0.1);
    }
}

// Both switch directions must clear the memory, and for all voices, since no note has been started
// here. Nothing is rendered between planting the values and reading them, so the zeros can only
// come from setSplitState.
TEST_F(ShaperModuleTest, SplitSwitchClearsTheEqMemoryOfEveryVoice)
{
    for (bool on : {true, false}) {
        for (int32_t v = 0; v < S::kNumVoices; ++v) {
            module->getVoiceState(v).eq1.state[0].y1 = 0.5f;
            module->getVoiceState(v).eq2.state[1].x2 = -0.25f;
        }
        module->setSplitState(on);
        EXPECT_EQ(module->getSplitState(), on ? 1 : 0);
        for (int32_t v = 0; v < S::kNumVoices; ++v) {
            ASSERT_EQ(module->getVoiceState(v).eq1.state[0].y1, 0.0f) << v;
            ASSERT_EQ(module->getVoiceState(v).eq2.state[1].x2, 0.0f) << v;
        }
    }
}

TEST_F(ShaperModuleTest, SplitOnBandTwoLeavesTheLeftChannel)
{
    module->setCurveById("IDEQ");
    module->setSplitState(true);
    parameters[S::kLevel] = 1.0f;
    const std::vector<float> in = testsupport::noise(64, 9, 0.5f);
    // Each run starts a new note at the same pool position with the same input, so band two's gain
    // is the only intended difference. Filter memory or smoothing surviving from the first run
    // would also break the exact match of the left channels.
    auto run = [&](float band2Gain) {
        parameters[S::kEq2Gain] = band2Gain;
        voice_t* voice = voiceAt(4);
        module->noteOn(voice);
        std::vector<float> left, right;
        for (int32_t b = 0; b < 8; ++b) {
            auto [l, r] = render(voice, in, in);
            left.insert(left.end(), l.begin(), l.end());
            right.insert(right.end(), r.begin(), r.end());
        }
        return std::make_pair(left, right);
    };
    // A cut: a boost would change the EQ-only make-up gain, which acts on both channels.
    const auto flat = run(0.5f);
    const auto cut = run(0.1f);
    EXPECT_EQ(flat.first, cut.first);
    EXPECT_NE(flat.second, cut.second);
}

TEST_F(ShaperModuleTest, TargetsCarryTheirNamesGroupAndRouteModes)
{
    // Target names count shapers from 1 while moduleIndex counts from 0, so module index 3 carries
    // SHP_4. The host parameter's internal name, checked in a later test, counts from 0 instead.
    const char* const names[] = {"SHP_1_Level",  "SHP_1_EQ1Gain", "SHP_1_EQ1Freq", "SHP_1_EQ1Q",
                                 "SHP_1_EQ2Gain", "SHP_1_EQ2Freq", "SHP_1_EQ2Q",   "SHP_1_Velo"};
    CModHandler& matrix = harness.matrix();
    for (int32_t j = 0; j < 8; ++j) {
        SCOPED_TRACE(names[j]);
        mod_target_t* target = module->getModTarget(j);
        ASSERT_NE(target, nullptr);
        EXPECT_STREQ(target->name, names[j]);
        EXPECT_EQ(matrix.findTargetByName(names[j]), target);
        // Entries 2 and 5 are the two band frequencies; they alone default to slot mode 1.
        EXPECT_EQ(target->defaultSlotMode, (j == 2 || j == 5) ? 1 : 0);
        EXPECT_EQ(target->moduleKind(), kParamKindShaper);
        EXPECT_EQ(target->moduleIndex(), 0);
        EXPECT_EQ(target->parameterId(), j);
        ModTargetEntry* entry = matrix.findTargetEntry(target);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->groupName, "Shaper 1");
    }
    EXPECT_STREQ(module->getModTarget(0)->displayName, "SHP1 Drive");
    EXPECT_STREQ(harness.dispatcher().getShaperModule(3)->getModTarget(7)->name, "SHP_4_Velo");
}

TEST_F(ShaperModuleTest, AnAmountOfOneOnOneVoiceMakesOnlyThatVoiceWet)
{
    module->setCurveById("IDFUZZ");
    voice_t* wet = voiceAt(5);
    voice_t* dry = voiceAt(6);
    module->noteOn(wet);
    module->noteOn(dry);
    // Amounts are indexed by pool position, so entry 5 belongs to the wet voice alone. The level
    // parameter itself stays at 0, and the target's callback is called by hand because the amount
    // was written directly into the array.
    module->getModAmounts(S::kLevel)[5] = 1.0f;
    mod_target_t* target = module->getModTarget(S::kLevel);
    target->changeCallback(target);
    const std::vector<float> in = testsupport::sine(441.0, 44100.0, 64, 0.8f);
    const std::vector<float> shaped = renderMono(wet, in);
    // Level 1 drives by 1600: everything but the zero crossings clips at half scale.
    int32_t clipped = 0;
    for (size_t i = 0; i < in.size(); ++i)
        if (std::fabs(in[i]) * 1600.0f > 1.05f) {
            ASSERT_EQ(shaped[i], in[i] > 0.0f ? 0.5f : -0.5f) << i;
            ++clipped;
        }
    // A 441 Hz sine has 100 samples per period, so 64 samples hold at most two zero crossings and
    // at least 62 must clip. The count keeps the loop above from passing without having checked
    // anything.
    EXPECT_GT(clipped, 60);
    EXPECT_EQ(renderMono(dry, in), in);
}

// setNormalized must reach the array the module reads, and the very next block must already make
// the first 5% step, from 0 to 0.05.
TEST_F(ShaperModuleTest, AHostWriteStartsTheGlideInTheNextBlock)
{
    CQuorvelParam* level = harness.core().getModuleParam(kParamKindShaper, 0, S::kLevel);
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->getInternalName()->get(), "SHP_0_Level");
    voice_t* voice = voiceAt(7);
    module->noteOn(voice);
    level->setNormalized(1.0, 0);
    EXPECT_EQ(parameters[S::kLevel], 1.0f);
    renderMono(voice, std::vector<float>(64, 0.0f));
    EXPECT_NEAR(module->getVoiceState(7).smoothedLevel, 0.05f, 1e-6f);
    EXPECT_NEAR(module->getVoiceState(7).updateLevel, 0.05f, 1e-6f);
}

TEST_F(ShaperModuleTest, SaveLoadSaveGivesTheSameBytes)
{
    parameters[S::kLevel] = 0.4f;
    parameters[S::kEq2Q] = 0.8f;
    // The curve number sits in the module and the model id in the preset holder's slot, so both
    // are set to keep the saved state consistent.
    module->setCurveById("IDTABLE5");
    harness.presets().setShaperCurveName(0, "IDTABLE5");
    module->setSplitState(true);
    module->setDriveCurve(-0.25f);
    const std::vector<uint8_t> first = savedBytes(*module);
    // Moving the module away from the saved state first means the values checked below must come
    // from the loaded bytes.
    module->resetToDefaults();
    module->setSplitState(false);
    loadBytes(*module, first);
    EXPECT_EQ(module->getCurveNumber(), 11);
    EXPECT_EQ(module->getSplitState(), 1);
    EXPECT_EQ(module->getDriveCurve(), -0.25f);
    EXPECT_FLOAT_EQ(parameters[S::kLevel], 0.4f);
    EXPECT_EQ(savedBytes(*module), first);
}

// The loads follow one another on the same module, so each also shows that a missing key does not
// keep the previous value: the drive curve of 0.5 from the first load is 0 after the second.
TEST_F(ShaperModuleTest, StoredModelsAndValuesAreCheckedAsInput)
{
    loadKeys(*module, "IDTABLE3", true, 0.5f, true);
    EXPECT_EQ(module->getCurveNumber(), 9);
    EXPECT_STREQ(module->getModelName(), "IDTABLE3");
    EXPECT_EQ(module->getDriveCurve(), 0.5f);

    loadKeys(*module, "IDNOTHING", true, 0.0f, false);
    EXPECT_EQ(module->getCurveNumber(), 0);
    EXPECT_STREQ(module->getModelName(), "IDNOTHING") << "the slot keeps the text";
    EXPECT_EQ(module->getDriveCurve(), 0.0f) << "a missing drive curve is 0";
    EXPECT_EQ(module->getSplitState(), 0);

    // The 300-character id must be cut to its first 127 characters.
    const std::string longModel(300, 'x');
    loadKeys(*module, longModel, true, std::nanf(""), true);
    EXPECT_EQ(std::string(module->getModelName()), longModel.substr(0, 127));
    EXPECT_EQ(module->getDriveCurve(), 0.0f) << "a drive curve that is not a number counts as missing";

    loadKeys(*module, "", false, 0.0f, false);
    EXPECT_EQ(module->getCurveNumber(), 0) << "no model selects curve 0";
    EXPECT_FLOAT_EQ(parameters[S::kEq2Freq], (3000.0f - 40.0f) / (16000.0f - 40.0f)) << "missing values: defaults";
}

TEST_F(ShaperModuleTest, CopyTakesCurveModelAndValuesOnly)
{
    CShaperModule* other = harness.dispatcher().getShaperModule(2);
    other->setCurveById("IDFLIP");
    harness.presets().setShaperCurveName(2, "IDFLIP");
    // Split and drive curve get non-default values in the source so that the zeros expected in the
    // destination prove they were not copied. The parameters run from 0.1 to 0.8, all different,
    // so a swapped pair would show.
    other->setSplitState(true);
    other->setDriveCurve(0.75f);
    float* otherParameters = harness.presets().shaperParams[2];
    for (int32_t j = 0; j < 8; ++j)
        otherParameters[j] = 0.1f * float(j + 1);
    module->copyFrom(other);
    EXPECT_EQ(module->getCurveNumber(), 5);
    EXPECT_STREQ(module->getModelName(), "IDFLIP");
    for (int32_t j = 0; j < 8; ++j)
        EXPECT_EQ(parameters[j], otherParameters[j]) << j;
    EXPECT_EQ(module->getSplitState(), 0);
    EXPECT_EQ(module->getDriveCurve(), 0.0f);
}

TEST_F(ShaperModuleTest, ResetGivesCurveZeroTheSoftIdAndTheDefaults)
{
    module->setCurveById("IDPOLY");
    // Seven bytes are the six letters plus the terminating null.
    std::memcpy(harness.presets().shaperModelNames[0], "IDPOLY", 7);
    for (int32_t j = 0; j < 8; ++j)
        parameters[j] = 0.9f;
    // An amount on a single voice, with no note started, must be cleared by the reset along with
    // the parameters.
    module->getModAmounts(S::kEq1Q)[12] = 0.5f;
    module->resetToDefaults();
    EXPECT_EQ(module->getCurveNumber(), 0);
    EXPECT_STREQ(module->getModelName(), "IDSOFT");
    const float expected[8] = {0.0f, 0.5f, (1000.0f - 40.0f) / 15960.0f, 0.5f, 0.5f, (3000.0f - 40.0f) / 15960.0f,
                               0.5f, 0.0f};
    for (int32_t j = 0; j < 8; ++j)
        EXPECT_FLOAT_EQ(parameters[j], expected[j]) << j;
    EXPECT_EQ(module->getModAmounts(S::kEq1Q)[12], 0.0f);
}

}  // namespace
