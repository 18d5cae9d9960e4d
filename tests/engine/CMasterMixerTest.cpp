/*
 * Checks the gains, meters and saved state of CMasterMixer against blocks of repeatable noise. A
 * gain starts at its stored value and ramps across the first block, so where a test needs a steady
 * gain it renders a warm-up block first and then compares sample for sample. The mixer works in
 * place, so the dry reference is a second helper object built from the same seeds. Meter tests add
 * levels to accumulators, close the block with processMeters and then read the display. State
 * tests pass bytes through a CDataStore, and the last test reaches the mixer through the engine
 * harness.
 */
#include "source/engine/modules/CMasterMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/StoredValue.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

namespace {

using X = CMasterMixer;
constexpr int32_t kFrames = 64;

// The 34 output channels, each filled with its own noise.
struct Outputs {
    std::vector<std::vector<float>> data;
    // Points into the inner vectors of data, so a copied Outputs would still point at the samples
    // of its source. Build a new one instead.
    float* channels[34];

    Outputs()
    {
        for (int32_t c = 0; c < 34; ++c) {
            // The seed depends on the channel alone, so two Outputs hold equal samples and one can
            // serve as the untouched input of the other. When data grows, the inner vectors are
            // moved and keep their buffers, so pointers taken earlier stay valid.
            data.push_back(testsupport::noise(kFrames, uint32_t(c + 1), 0.5f));
            channels[c] = data.back().data();
        }
    }
};

struct VoiceBlock {
    std::vector<float> left = testsupport::noise(kFrames, 11, 0.8f);
    std::vector<float> right = testsupport::noise(kFrames, 12, 0.8f);
    // Must stay below left and right: members are initialized in declaration order, and this takes
    // their addresses.
    float* block[2] = {left.data(), right.data()};
};

// Returns the mixer's state as a byte vector, so two states can be compared with ==. The bytes are
// copied out before the local store is destroyed.
std::vector<uint8_t> savedBytes(CMasterMixer& mixer)
{
    Core::CDataStore store;
    mixer.saveState(&store);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace

TEST(CMasterMixer, InitialValuesGiveUnityAfterTheFirstBlockRampsFromHalf)
{
    // Entry p switches channels 2p and 2p + 1. Channel 2, checked below, belongs to pair 1 and so
    // needs the second flag; the remaining fifteen entries are zero.
    uint8_t enables[17] = {1, 1};
    CMasterMixer mixer(nullptr, enables);
    Outputs first;
    const Outputs input;
    mixer.process(first.channels, kFrames);
    // The last gain starts at the stored 0.5: the first block ramps from 0.5 to 1.
    for (int32_t i = 0; i < kFrames; ++i)
        ASSERT_FLOAT_EQ(first.channels[2][i], input.channels[2][i] * (0.5f + 0.5f * float(i) / kFrames)) << i;
    EXPECT_EQ(mixer.getLastGain(X::kMaster), 1.0f);

    // The gain has now arrived at 1, so every channel must come back bit for bit, whether its pair
    // is scaled or left alone.
    Outputs second;
    mixer.process(second.channels, kFrames);
    for (int32_t c = 0; c < 34; ++c)
        ASSERT_EQ(second.data[size_t(c)], input.data[size_t(c)]) << c;
    // The volume is twice the stored value: 0.5 * 2 = 1.
    EXPECT_EQ(mixer.getModulatedVolume(), 1.0f);
}

TEST(CMasterMixer, VoiceSumsScaleByTheirFixedFactors)
{
    CMasterMixer mixer(nullptr, nullptr);
    struct Row {
        const char* name;
        void (CMasterMixer::*render)(float**, int32_t);
        float factor;
    };
    const Row rows[] = {{"oscillators", &CMasterMixer::renderOscillatorSum, 0.15848932f},
                        {"drum kit", &CMasterMixer::renderDrumKitSum, 0.31622776f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VoiceBlock warmUp;
        (mixer.*row.render)(warmUp.block, kFrames);  // ramps from 0.5 down to the factor
        // At frame 0 the ramp has not moved yet, so the first sample is scaled by the starting 0.5
        // and not by the row's factor.
        EXPECT_NEAR(warmUp.left[0], VoiceBlock().left[0] * 0.5f, 1e-7f);
        VoiceBlock voice;
        const VoiceBlock dry;
        (mixer.*row.render)(voice.block, kFrames);
        // Exact equality holds only because the ramp ended with the warm-up block and one constant
        // factor now applies to the whole block.
        for (int32_t i = 0; i < kFrames; ++i)
            ASSERT_EQ(voice.left[size_t(i)], dry.left[size_t(i)] * row.factor) << i;
    }
}

// Runs the one-pass call and the separate sum followed by a hand-written add on two mixers with
// the same history, and demands identical bits from both.
TEST(CMasterMixer, SteadySumIntoABusMatchesTheSumAndAnAddAlsoForUnevenBlocks)
{
    struct Row {
        bool drumKit;
        int32_t frames;
    };
    // 61, 62 and 3 frames leave 1, 2 and 3 over after whole groups of four, so a loop that works
    // in groups has its remainder checked too.
    const Row rows[] = {{false, 64}, {false, 61}, {true, 62}, {true, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << (row.drumKit ? "drum kit " : "oscillators ") << row.frames);
        CMasterMixer fused(nullptr, nullptr);
        CMasterMixer apart(nullptr, nullptr);
        const auto sum = row.drumKit ? &CMasterMixer::renderDrumKitSum : &CMasterMixer::renderOscillatorSum;
        VoiceBlock warmFused;
        VoiceBlock warmApart;
        (fused.*sum)(warmFused.block, kFrames);  // the first block ramps; the gain then holds
        (apart.*sum)(warmApart.block, kFrames);

        VoiceBlock voice;
        VoiceBlock expected;
        std::vector<float> bus[2] = {testsupport::noise(kFrames, 21, 0.4f), testsupport::noise(kFrames, 22, 0.4f)};
        std::vector<float> expectedBus[2] = {bus[0], bus[1]};
        float* busChannels[2] = {bus[0].data(), bus[1].data()};
        // Must succeed before anything is compared: a refused call leaves both blocks as they
        // were.
        ASSERT_TRUE(fused.addSteadySumInto(row.drumKit, voice.block, busChannels, row.frames));
        (apart.*sum)(expected.block, row.frames);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < row.frames; ++i)
                expectedBus[c][size_t(i)] += expected.block[c][i];
        // The voice block is scaled in place as well as added to the bus. Whole vectors are
        // compared, so for short rows the frames past the block must also match.
        EXPECT_EQ(voice.left, expected.left);
        EXPECT_EQ(voice.right, expected.right);
        EXPECT_EQ(bus[0], expectedBus[0]);
        EXPECT_EQ(bus[1], expectedBus[1]);
        EXPECT_NE(bus[0], testsupport::noise(kFrames, 21, 0.4f)) << "the voice was added";
        if (row.frames < kFrames) {
            EXPECT_EQ(bus[0][size_t(kFrames - 1)], testsupport::noise(kFrames, 21, 0.4f)[size_t(kFrames - 1)])
                << "nothing past the block";
        }
    }
}

TEST(CMasterMixer, SteadySumLeavesBothBlocksAloneWhenTheGainMovesOrMetersRun)
{
    CMasterMixer mixer(nullptr, nullptr);
    VoiceBlock warm;
    // Without this block the gain would still be ramping, and the first refusal below would not
    // show that metering alone causes it.
    mixer.renderOscillatorSum(warm.block, kFrames);
    const VoiceBlock dry;
    VoiceBlock voice;
    std::vector<float> bus[2] = {std::vector<float>(kFrames, 0.25f), std::vector<float>(kFrames, 0.25f)};
    float* busChannels[2] = {bus[0].data(), bus[1].data()};

    mixer.setMetering(true);
    EXPECT_FALSE(mixer.addSteadySumInto(false, voice.block, busChannels, kFrames));
    mixer.setMetering(false);
    // Metering is off again, so only the moved gain can cause the next refusal: the target rises
    // while the last rendered gain stays where the warm-up left it.
    mixer.setModulation(X::kOscillators, 0.5f, 0.0f);
    EXPECT_FALSE(mixer.addSteadySumInto(false, voice.block, busChannels, kFrames));
    EXPECT_EQ(voice.left, dry.left);
    EXPECT_EQ(voice.right, dry.right);
    EXPECT_EQ(bus[0], std::vector<float>(kFrames, 0.25f));
    EXPECT_EQ(bus[1], std::vector<float>(kFrames, 0.25f));
}

TEST(CMasterMixer, ModulationDrivesAVolumeToItsEnds)
{
    // Three different values, so reading the wrong volume would show in the results.
    float stored[3] = {0.2f, 0.9f, 0.5f};
    CMasterMixer mixer(stored, nullptr);
    mixer.setModulation(X::kMaster, 1.0f, 0.0f);
    EXPECT_EQ(mixer.getModulatedVolume(), 2.0f);
    mixer.setModulation(X::kMaster, -1.0f, 0.0f);
    EXPECT_EQ(mixer.getModulatedVolume(), 0.0f);
    mixer.setModulation(X::kMaster, 0.5f, 0.0f);
    // Positive modulation covers a share of the distance left up to 1: 0.2 + 0.8 * 0.5 = 0.6,
    // doubled to 1.2. A plain sum would give 0.7 and so 1.4.
    EXPECT_NEAR(mixer.getModulatedVolume(), (0.2f + 0.8f * 0.5f) * 2.0f, 1e-6f);
    mixer.setModulation(X::kMaster, 0.0f, NAN);
    EXPECT_EQ(mixer.getModulatedVolume(), 0.0f) << "a modulation that is not a number silences";
}

TEST(CMasterMixer, DisabledPairsAreNeitherScaledNorMetered)
{
    // The master's 0.25 gives a gain of 0.5. The warm-up block ramps from 0.25 to 0.5, and the
    // second block then holds 0.5 exactly.
    float stored[3] = {0.25f, 0.5f, 0.5f};
    uint8_t enables[17] = {1, 1, 0};
    CMasterMixer mixer(stored, enables);
    Outputs warmUp;
    mixer.process(warmUp.channels, kFrames);
    Outputs out;
    const Outputs input;
    mixer.process(out.channels, kFrames);
    for (int32_t i = 0; i < kFrames; ++i) {
        ASSERT_EQ(out.channels[2][i], input.channels[2][i] * 0.5f) << "pair 1 is on";
        ASSERT_EQ(out.channels[4][i], input.channels[4][i]) << "pair 2 is off";
    }
    EXPECT_EQ(out.channels[0][0], input.channels[0][0] * 0.5f) << "the main pair is always on";

    // The output meter takes the largest peaks of the enabled pairs only.
    Outputs metered;
    for (int32_t c = 0; c < 34; ++c)
        std::fill(metered.data[size_t(c)].begin(), metered.data[size_t(c)].end(), 0.1f);
    // If the disabled pair counted, the left meter would read 0.9. It must stay at the 0.1 that
    // fills the other channels, while the negative sample below counts by its magnitude and gives
    // 0.4 on the right.
    metered.channels[4][10] = 0.9f;  // pair 2, off
    metered.channels[3][20] = -0.4f;  // pair 1 right
    mixer.processMeters(metered.channels, kFrames);
    EXPECT_FLOAT_EQ(mixer.getDisplayedMeter(X::kOutputMeterSlot, 0), 0.1f);
    EXPECT_FLOAT_EQ(mixer.getDisplayedMeter(X::kOutputMeterSlot, 1), 0.4f);
}

// The output stage measures the main pair in its own pass and hands the peaks in: they stand
// for the main pair, and the enabled pairs beside it still count.
TEST(CMasterMixer, MainPeaksFromTheCallerStandForTheMainPair)
{
    struct Row {
        const char* name;
        bool pairOneOn;
        float given[2];  // read only with give
        // Kept apart from the values because given peaks of zero mean a silent main pair, whereas
        // a null pointer makes the mixer measure the pair itself.
        bool give;
        float expected[2];
    };
    // The main pair's buffers peak at 0.3 and 0.2, so the given 0.05 shows that they are not
    // measured again. With pair 1 on, each side takes the larger peak: left max(0.6, 0.1) = 0.6,
    // right max(0.05, 0.7) = 0.7. Given silence leaves pair 1's own 0.1 and 0.7.
    const Row rows[] = {
        {"measured here", false, {}, false, {0.3f, 0.2f}},
        {"given, pairs beside off", false, {0.6f, 0.05f}, true, {0.6f, 0.05f}},
        {"given, pair 1 on and louder on the right", true, {0.6f, 0.05f}, true, {0.6f, 0.7f}},
        {"given silence, pair 1 on", true, {0.0f, 0.0f}, true, {0.1f, 0.7f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uint8_t enables[17] = {1, uint8_t(row.pairOneOn ? 1 : 0)};
        CMasterMixer mixer(nullptr, enables);
        Outputs out;
        for (int32_t c = 0; c < 34; ++c)
            std::fill(out.data[size_t(c)].begin(), out.data[size_t(c)].end(), 0.1f);
        out.channels[0][5] = -0.3f;
        out.channels[1][7] = 0.2f;
        out.channels[3][9] = -0.7f;   // pair 1 right
        out.channels[8][2] = 0.9f;    // pair 4, off
        mixer.processMeters(out.channels, kFrames, row.give ? row.given : nullptr);
        EXPECT_EQ(mixer.getDisplayedMeter(X::kOutputMeterSlot, 0), row.expected[0]);
        EXPECT_EQ(mixer.getDisplayedMeter(X::kOutputMeterSlot, 1), row.expected[1]);
    }
}

TEST(CMasterMixer, MeteringOffMirrorsTheAccumulatorsOfTheLastBlock)
{
    CMasterMixer mixer(nullptr, nullptr);
    Outputs out;
    // A slot is a left and right accumulator that callers add to during a block; processMeters
    // moves it to the display.
    mixer.getMeterSlot(5)[0] += 0.3f;
    mixer.getMeterSlot(5)[1] += 0.2f;
    VoiceBlock voice;
    mixer.renderOscillatorSum(voice.block, kFrames);
    mixer.processMeters(out.channels, kFrames);
    EXPECT_EQ(mixer.getDisplayedMeter(5, 0), 0.3f);
    EXPECT_EQ(mixer.getDisplayedMeter(5, 1), 0.2f);
    EXPECT_EQ(mixer.getDisplayedMeter(X::kOscillatorSumMeterSlot, 0), 0.0f) << "voice sums unmetered";
    mixer.processMeters(out.channels, kFrames);
    EXPECT_EQ(mixer.getDisplayedMeter(5, 0), 0.0f) << "the accumulators were cleared";
    // An index outside the slots yields null and no pointer into neighbouring memory.
    EXPECT_EQ(mixer.getMeterSlot(27), nullptr);
    EXPECT_EQ(mixer.getMeterSlot(-1), nullptr);
}

TEST(CMasterMixer, MeteringOnHoldsPeaksThatFallBy0Point9999PerFrame)
{
    CMasterMixer mixer(nullptr, nullptr);
    VoiceBlock warm;  // past the first ramps, unmetered
    // One block passes through both sums, since only the gain that each leaves behind matters
    // here.
    mixer.renderOscillatorSum(warm.block, kFrames);
    mixer.renderDrumKitSum(warm.block, kFrames);
    mixer.setMetering(true);
    Outputs out;

    VoiceBlock osc;
    VoiceBlock drum;
    mixer.renderOscillatorSum(osc.block, kFrames);
    mixer.renderDrumKitSum(drum.block, kFrames);
    mixer.getMeterSlot(3)[0] += 0.5f;
    mixer.processMeters(out.channels, kFrames);
    // The sum was scaled in place, so this peak already includes the factor, as the meter does.
    EXPECT_FLOAT_EQ(mixer.getDisplayedMeter(X::kOscillatorSumMeterSlot, 0), testsupport::peak(osc.left));
    EXPECT_FLOAT_EQ(mixer.getDisplayedMeter(X::kDrumKitSumMeterSlot, 1), testsupport::peak(drum.right));
    EXPECT_FLOAT_EQ(mixer.getDisplayedMeter(3, 0), 0.5f);

    // Nothing added: the display falls by 0.9999^frames per block.
    for (int32_t b = 0; b < 3; ++b) {
        float silent[34][kFrames] = {};
        float* channels[34];
        for (int32_t c = 0; c < 34; ++c)
            channels[c] = silent[c];
        mixer.processMeters(channels, kFrames);
    }
    // Three blocks are 192 frames: 0.5 * 0.9999^192 is about 0.4905.
    EXPECT_NEAR(mixer.getDisplayedMeter(3, 0), 0.5 * std::pow(0.9999, 3.0 * kFrames), 1e-6);
}

TEST(CMasterMixer, MeteringOffShowsEachBlocksLevelsAlsoAfterAFallingStretch)
{
    CMasterMixer mixer(nullptr, nullptr);
    Outputs out;
    // Plays one block with the given level in slot 3 and returns what is then displayed. It relies
    // on processMeters clearing the accumulator; otherwise the second 0.5 would read 1.0.
    auto blockWith = [&](float level) {
        mixer.getMeterSlot(3)[0] += level;
        mixer.processMeters(out.channels, kFrames);
        return mixer.getDisplayedMeter(3, 0);
    };
    EXPECT_EQ(blockWith(0.5f), 0.5f);
    EXPECT_EQ(blockWith(0.5f), 0.5f) << "the same level again";
    mixer.setMetering(true);
    EXPECT_LT(blockWith(0.0f), 0.5f) << "falling";
    mixer.setMetering(false);
    // The display had fallen to about 0.5 * 0.9999^64 = 0.4968. Skipping the update because 0.5
    // equals the last unmetered level would leave that value standing.
    EXPECT_EQ(blockWith(0.5f), 0.5f) << "the level it showed before the fall";
    EXPECT_EQ(blockWith(0.0f), 0.0f);
}

TEST(CMasterMixer, SaveLoadSaveAndTheRampAfterALoad)
{
    float stored[3] = {0.8f, 0.3f, 0.6f};
    CMasterMixer mixer(stored, nullptr);
    const std::vector<uint8_t> first = savedBytes(mixer);

    float otherStored[3] = {0.5f, 0.5f, 0.5f};
    CMasterMixer other(otherStored, nullptr);
    Outputs warm;
    // Brings the last gain to 1, so the load has something to reset.
    other.process(warm.channels, kFrames);
    Core::CDataStore store;
    store.load_from_memory(first.data(), uint32_t(first.size()));
    other.loadState(&store);
    // The mixer works on the caller's array, so the loaded values appear there.
    EXPECT_NEAR(otherStored[0], 0.8f, 1e-6f);
    EXPECT_NEAR(otherStored[1], 0.3f, 1e-6f);
    EXPECT_EQ(savedBytes(other), first);

    // The first block after the load ramps from the stored 0.8 to the gain 1.6.
    EXPECT_EQ(other.getLastGain(X::kMaster), otherStored[0]);
    Outputs out;
    const Outputs input;
    other.process(out.channels, kFrames);
    // At frame 0 the factor is 0.8, at frame 9 it is 0.8 + 0.8 * 9 / 64 = 0.9125, and at frame 63
    // it is 1.5875.
    for (int32_t i = 0; i < kFrames; i += 9)
        EXPECT_NEAR(out.channels[0][i], input.channels[0][i] * (0.8f + 0.8f * float(i) / kFrames), 1e-6f) << i;
}

TEST(CMasterMixer, AnotherVersionOrCountKeepsTheValuesButRestartsTheSmoothers)
{
    float stored[3] = {0.8f, 0.3f, 0.6f};
    CMasterMixer writer(stored, nullptr);
    const std::vector<uint8_t> saved = savedBytes(writer);
    struct Row {
        const char* name;
        const char* key;
        int32_t value;
    };
    const Row rows[] = {{"version 99", "version", 99}, {"four parameters", "num_params", 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CDataStore store;
        store.load_from_memory(saved.data(), uint32_t(saved.size()));
        // Selects the mixer's folder, so that the update below changes its header entry and leaves
        // the rest of the saved state intact.
        store.set_folder("master mixer");
        const int32_t changed = row.value;
        store.update_data(row.key, &changed, 4);
        float values[3] = {0.2f, 0.5f, 0.5f};
        CMasterMixer mixer(values, nullptr);
        Outputs warm;
        // Settles the smoother on 0.2, so the write that follows leaves a clear gap.
        for (int32_t b = 0; b < 5; ++b)
            mixer.process(warm.channels, kFrames);
        values[0] = 0.9f;  // a host write the smoother has not reached yet
        mixer.process(warm.channels, kFrames);
        // Guards the test itself: had the smoother already arrived, the check after the load would
        // prove nothing.
        ASSERT_NE(mixer.getSmoothedValue(X::kMaster), 0.9f);
        mixer.loadState(&store);
        // The host's 0.9 survives and the saved 0.8 is not taken over. The smoother jumps to 0.9,
        // and the last gain restarts from the stored value, not from its double.
        EXPECT_EQ(values[0], 0.9f);
        EXPECT_EQ(values[1], 0.5f);
        EXPECT_EQ(mixer.getSmoothedValue(X::kMaster), 0.9f);
        EXPECT_EQ(mixer.getLastGain(X::kMaster), 0.9f);
    }
    // Hostile: a quick-load block of the wrong size and no records keeps the defaults, finite.
    Core::CDataStore store;
    store.set_folder("master mixer");
    putStoredInt(&store, "version", 100);
    putStoredInt(&store, "num_params", 3);
    store.set_folder("master mixer/parameters");
    const uint8_t junk[7] = {0xff, 0xff, 0xff, 0x7f, 1, 2, 3};
    store.set_data("quick_load", junk, sizeof junk);
    float values[3] = {0.1f, 0.1f, 0.1f};
    CMasterMixer mixer(values, nullptr);
    mixer.loadState(&store);
    // Accepts any finite value from 0 to 1, not just the 0.1 set above.
    for (float v : values)
        EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << v;
}

TEST(CMasterMixer, TheDispatcherWiresTargetsAndMeterSlots)
{
    enginetest::EngineTestHarness harness;
    CModHandler& matrix = harness.matrix();
    // The names are listed in the order of their parameter ids, 0 to 2, so the counter must
    // advance with each name.
    int32_t parameter = 0;
    for (const char* name : {"MixMasterVolume", "MixOscillatorsVolume", "MixDrumKitVolume"}) {
        SCOPED_TRACE(name);
        mod_target_t* target = matrix.findTargetByName(name);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->perVoice, 0);
        EXPECT_EQ(target->moduleKind(), kParamKindMixer);
        EXPECT_EQ(target->parameterId(), parameter);
        ++parameter;
    }
    CModuleDispatcher& dispatcher = harness.dispatcher();
    CMasterMixer* mixer = dispatcher.getMasterMixer();
    // Compares addresses, not levels: what a channel adds through the dispatcher must land in the
    // mixer's own slot.
    for (int32_t owner = 0; owner < 8; ++owner)
        EXPECT_EQ(dispatcher.getChannelMeter(owner), mixer->getMeterSlot(owner)) << owner;
    // A route's value reaches the volume: the matrix writes the target's value array.
    matrix.findTargetByName("MixMasterVolume")->values[0] = -1.0f;
    // A modulation of -1 pulls the volume to 0 whatever is stored, so the harness's initial value
    // does not matter. No block runs between the write and this read.
    EXPECT_EQ(mixer->getModulatedVolume(), 0.0f);
    matrix.findTargetByName("MixMasterVolume")->values[0] = 0.0f;
}
