#include "source/engine/filters/CMasterFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/filters/FilterTypeTable.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/StoredValue.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

namespace {

using F = CMasterFilter;

struct Pair {
    std::vector<float> left;
    std::vector<float> right;
    float* channels[2];

    explicit Pair(std::vector<float> signal) : left(signal), right(std::move(signal))
    {
        channels[0] = left.data();
        channels[1] = right.data();
    }
};

// Renders in sub-blocks of 64 as the dispatcher does.
void renderInSubBlocks(CMasterFilter& filter, Pair& pair)
{
    for (size_t at = 0; at < pair.left.size(); at += 64) {
        float* block[2] = {pair.left.data() + at, pair.right.data() + at};
        filter.process(block, int32_t(std::min<size_t>(64, pair.left.size() - at)));
    }
}

void set(CMasterFilter& filter, int32_t number, float value)
{
    filter.getParameters()[number] = value;
    filter.applyParameter(number);
}

std::vector<uint8_t> savedBytes(CMasterFilter& filter)
{
    Core::CDataStore store;
    filter.saveState(&store);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace

TEST(CMasterFilter, StartsFromTheInitialValuesAsAnOpenEnabledLowPass)
{
    CMasterFilter filter(nullptr);
    EXPECT_TRUE(filter.isEnabled());
    EXPECT_EQ(filter.getParameters()[F::kCutoff], 1.0f);
    EXPECT_NEAR(filter.getParameters()[F::kResoMode], 1.0f / 11.0f, 1e-7f);
    EXPECT_EQ(filter.getParameters()[F::kGain], 0.5f);
    EXPECT_EQ(filter.getKeyNote(), 60);
    // Gain 0 dB: the 4.0 before and the 0.25 after the bank cancel; a low tone passes.
    Pair pair(testsupport::sine(200.0, 44100.0, 4096, 0.25f));
    renderInSubBlocks(filter, pair);
    EXPECT_NEAR(testsupport::rms(pair.left, 2048), 0.25 / std::sqrt(2.0), 0.01);
}

TEST(CMasterFilter, DisabledPassesThePairBitForBit)
{
    CMasterFilter filter(nullptr);
    set(filter, F::kGain, 1.0f);
    set(filter, F::kCutoff, 0.2f);
    set(filter, F::kEnable, 0.0f);
    EXPECT_FALSE(filter.isEnabled());
    const std::vector<float> input = testsupport::noise(1024, 7, 0.5f);
    Pair pair(input);
    renderInSubBlocks(filter, pair);
    EXPECT_EQ(pair.left, input);
    EXPECT_EQ(pair.right, input);
}

TEST(CMasterFilter, SwitchingOnRestartsTheBankAndStayingOnDoesNot)
{
    auto prepare = [](CMasterFilter& f) {
        set(f, F::kType, 5.0f / 47.0f);
        set(f, F::kCutoff, 0.4f);
        set(f, F::kResonance, 0.8f);
    };
    CMasterFilter used(nullptr);
    prepare(used);
    Pair history(testsupport::noise(64 * 20, 3, 0.5f));
    renderInSubBlocks(used, history);

    CMasterFilter fresh(nullptr);
    prepare(fresh);
    fresh.updateFilter();
    const std::vector<float> next = testsupport::noise(256, 4, 0.5f);
    Pair expected(next);
    renderInSubBlocks(fresh, expected);

    // Staying on: the resonant bank rings on from its history.
    CMasterFilter stayed(nullptr);
    prepare(stayed);
    Pair stayedHistory(testsupport::noise(64 * 20, 3, 0.5f));
    renderInSubBlocks(stayed, stayedHistory);
    stayed.applyParameter(F::kEnable);
    Pair stayedOut(next);
    renderInSubBlocks(stayed, stayedOut);
    EXPECT_NE(stayedOut.left, expected.left);

    // Enable 0 with a modulation of 0.6 switches on (0.6 > 0.5) and restarts.
    set(used, F::kEnable, 0.0f);
    EXPECT_FALSE(used.isEnabled());
    used.setTargetModulation(F::kEnable, 0.6f, 0.0f);
    used.applyParameter(F::kEnable);
    EXPECT_TRUE(used.isEnabled());
    Pair out(next);
    renderInSubBlocks(used, out);
    EXPECT_EQ(out.left, expected.left);
    EXPECT_EQ(out.right, expected.right);
}

// The smoothers' guard against denormals once moved a value resting at zero by about 1e-19 a
// block, so an idle filter was programmed anew every block.
TEST(CMasterFilter, SmoothedValuesRestingAtZeroStayAtZero)
{
    CMasterFilter filter(nullptr);
    set(filter, F::kResonance, 0.0f);
    set(filter, F::kAdditional, 0.0f);
    filter.updateFilter();
    Pair silence(std::vector<float>(64, 0.0f));
    for (int32_t block = 0; block < 1000; ++block) {
        filter.process(silence.channels, 64);
        ASSERT_EQ(filter.getBank().getTarget(CFilterBank::kResonance), 0.0f) << "block " << block;
        ASSERT_EQ(filter.getBank().getTarget(CFilterBank::kDrive), 0.0f) << "block " << block;
    }
    // A move away from zero still glides, and settles on its target.
    set(filter, F::kResonance, 0.5f);
    filter.process(silence.channels, 64);
    const float first = filter.getBank().getTarget(CFilterBank::kResonance);
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.5f);
    for (int32_t block = 0; block < 2000; ++block)
        filter.process(silence.channels, 64);
    EXPECT_EQ(filter.getBank().getTarget(CFilterBank::kResonance), 0.5f);
}

// Block by block the resonance target follows the smoother's rule to the bit: a glide of 5 %
// of the distance (plus 1e-19) a block, held at the target within 1e-12, taken to it within
// 1e-5 at every 401st step. Rests long enough to pass that step, at values the 1e-19 would and
// would not move, and glides that start from a rest and from mid-way.
TEST(CMasterFilter, TheResonanceSmootherFollowsItsRuleThroughRestsAndGlides)
{
    CMasterFilter filter(nullptr);
    set(filter, F::kResonance, 0.3f);
    filter.updateFilter();
    float value = 0.3f;
    int32_t steps = 0;
    auto modelStep = [&](float stored) {
        value = float(double(value) + 1e-19 + (double(stored) - double(value)) * double(0.05f));
        if (std::fabs(double(stored) - double(value)) < 1e-12)
            value = stored;
        if (++steps > 400) {
            if (std::fabs(stored - value) < 1e-5f)
                value = stored;
            steps = 0;
        }
    };
    struct Leg {
        float stored;
        int32_t blocks;
    };
    const Leg legs[] = {{0.3f, 450}, {0.7f, 30}, {0.2f, 900}, {1e-13f, 600}, {0.0f, 500}, {0.65f, 380}, {0.5f, 700}};
    Pair silence(std::vector<float>(64, 0.0f));
    int32_t block = 0;
    for (const Leg& leg : legs) {
        set(filter, F::kResonance, leg.stored);
        for (int32_t k = 0; k < leg.blocks; ++k, ++block) {
            filter.process(silence.channels, 64);
            modelStep(leg.stored);
            ASSERT_EQ(std::bit_cast<uint32_t>(filter.getBank().getTarget(CFilterBank::kResonance)),
                      std::bit_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f)))
                << "block " << block << ", resting on or gliding to " << leg.stored;
        }
    }
}

TEST(CMasterFilter, GainScalesTheFilteredOutput)
{
    const std::vector<float> input = testsupport::noise(2048, 9, 0.2f);
    auto renderAt = [&](float gain) {
        float parameters[F::kNumParams] = {1, 1, 0, 0, 0, 1.0f / 11.0f, gain, 0};
        CMasterFilter filter(parameters);
        Pair pair(input);
        renderInSubBlocks(filter, pair);
        return testsupport::rms(pair.left);
    };
    const double unity = renderAt(0.5f);
    // The gain smoother starts at its value, so every block carries the full factor.
    EXPECT_NEAR(renderAt(0.0f) / unity, 0.25118864, 1e-4);
    EXPECT_NEAR(renderAt(1.0f) / unity, 3.9810717, 1e-3);
}

// The output stage takes the post gain into its own pass: what it gets must be process's
// output to the bit, block by block, also while the gain's smoother moves.
TEST(CMasterFilter, TheGainLeftToTheCallerGivesProcessToTheBit)
{
    struct Row {
        const char* name;
        float type;
        float gainLater;  // set after the first blocks, so the smoother moves
    };
    const Row rows[] = {
        {"one-pole, gain up", 0.0f, 1.0f},
        {"resonant ladder, gain down", 5.0f / 47.0f, 0.0f},
        {"resonant ladder, gain held", 5.0f / 47.0f, 0.5f},
    };
    const std::vector<float> input = testsupport::noise(64 * 24, 11, 0.4f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMasterFilter whole(nullptr);
        CMasterFilter deferred(nullptr);
        for (CMasterFilter* f : {&whole, &deferred}) {
            set(*f, F::kType, row.type);
            set(*f, F::kCutoff, 0.45f);
            set(*f, F::kResonance, 0.7f);
        }
        Pair a(input);
        Pair b(input);
        float firstGain = 0.0f;
        float lastGain = 0.0f;
        for (size_t at = 0; at < input.size(); at += 64) {
            if (at == 64 * 4)
                for (CMasterFilter* f : {&whole, &deferred})
                    set(*f, F::kGain, row.gainLater);
            float* blockA[2] = {a.left.data() + at, a.right.data() + at};
            float* blockB[2] = {b.left.data() + at, b.right.data() + at};
            whole.process(blockA, 64);
            float gain = 0.0f;
            ASSERT_TRUE(deferred.processBeforeGain(blockB, 64, gain));
            for (int32_t i = 0; i < 64; ++i) {
                blockB[0][i] *= gain;
                blockB[1][i] *= gain;
            }
            if (at == 0)
                firstGain = gain;
            lastGain = gain;
        }
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.right, b.right);
        EXPECT_NE(a.left, input) << "the pair was filtered";
        // 0 dB is the 0.25 that takes back the 12 dB the models see; the gain handed out then
        // follows the smoother towards the new setting.
        EXPECT_FLOAT_EQ(firstGain, 0.25f);
        if (row.gainLater > 0.5f)
            EXPECT_GT(lastGain, 0.3f);
        else if (row.gainLater < 0.5f)
            EXPECT_LT(lastGain, 0.2f);
        else
            EXPECT_EQ(lastGain, firstGain);
    }

    // Nothing to apply where process leaves the pair as it is.
    CMasterFilter off(nullptr);
    set(off, F::kGain, 1.0f);
    set(off, F::kEnable, 0.0f);
    Pair pair(input);
    float gain = -1.0f;
    EXPECT_FALSE(off.processBeforeGain(pair.channels, 64, gain));
    EXPECT_EQ(pair.left, input);
    CMasterFilter on(nullptr);
    EXPECT_FALSE(on.processBeforeGain(pair.channels, 0, gain));
    EXPECT_FALSE(on.processBeforeGain(nullptr, 64, gain));
    EXPECT_EQ(pair.left, input);
}

TEST(CMasterFilter, TypeResoModeAndKeyNoteProgramTheBank)
{
    CMasterFilter filter(nullptr);
    Pair pair(testsupport::noise(64, 1, 0.1f));
    set(filter, F::kResoMode, 1.0f);
    renderInSubBlocks(filter, pair);
    EXPECT_EQ(filter.getBank().getUserWord(), 11);
    set(filter, F::kResoMode, 0.0f);
    renderInSubBlocks(filter, pair);
    EXPECT_EQ(filter.getBank().getUserWord(), 0);

    set(filter, F::kType, 1.0f);
    EXPECT_STREQ(filter.getTypeId(), getFilterType(47).id);
    EXPECT_EQ(filter.getBank().getFilterType(), getFilterType(47).bankKey);
    EXPECT_EQ(filter.getModeListIndex(-1), getFilterType(47).resoModeList);

    // Key tracking: unwritten the note is 60, so only the model's offset moves the cutoff.
    set(filter, F::kType, 5.0f / 47.0f);
    set(filter, F::kKeytrack, 1.0f);
    renderInSubBlocks(filter, pair);
    const float offset = filter.getBank().getLeftModel()->getKeyTrackOffset();
    EXPECT_FLOAT_EQ(filter.getBank().getCutoffShift(), offset);
    filter.setKeyNote(72);
    renderInSubBlocks(filter, pair);
    EXPECT_FLOAT_EQ(filter.getBank().getCutoffShift(), 12.0f + offset);
}

TEST(CMasterFilter, KeyNoteRaisesTheLevelAboveALowCutoff)
{
    auto levelAt = [](int32_t note) {
        CMasterFilter filter(nullptr);
        set(filter, F::kType, 5.0f / 47.0f);
        set(filter, F::kCutoff, 0.35f);
        set(filter, F::kKeytrack, 1.0f);
        filter.setKeyNote(note);
        filter.updateFilter();
        Pair pair(testsupport::sine(3000.0, 44100.0, 4096, 0.2f));
        renderInSubBlocks(filter, pair);
        return testsupport::rms(pair.left, 2048);
    };
    EXPECT_GT(levelAt(96), 2.0 * levelAt(60));
}

TEST(CMasterFilter, RegistersFiveGlobalTargetsAndANegativeRouteClosesTheCutoff)
{
    enginetest::EngineTestHarness harness;
    CModHandler& matrix = harness.matrix();
    for (const char* name : {"MasterFLT_Enable", "MasterFLT_Cutoff", "MasterFLT_Resonance", "MasterFLT_Additional",
                             "MasterFLT_Gain"}) {
        SCOPED_TRACE(name);
        mod_target_t* target = matrix.findTargetByName(name);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->perVoice, 0);
        EXPECT_EQ(target->moduleKind(), kParamKindMasterFilter);
    }
    EXPECT_EQ(matrix.findTargetByName("MasterFLT_Keytrack"), nullptr);
    EXPECT_EQ(matrix.findTargetByName("MasterFLT_Cutoff")->defaultSlotMode, 1);
    EXPECT_EQ(matrix.findTargetByName("MasterFLT_Gain")->defaultSlotMode, 0);

    // What a route writes: the value array and the change callback, once per block.
    CMasterFilter* filter = harness.core().getMasterFilter();
    ASSERT_NE(filter, nullptr);
    auto levelWith = [&](float modulation) {
        mod_target_t* cutoff = matrix.findTargetByName("MasterFLT_Cutoff");
        filter->updateFilter();
        Pair pair(testsupport::sine(8000.0, 44100.0, 64 * 40, 0.2f));
        for (size_t at = 0; at < pair.left.size(); at += 64) {
            cutoff->values[0] = modulation;
            cutoff->changeCallback(cutoff);
            float* block[2] = {pair.left.data() + at, pair.right.data() + at};
            filter->process(block, 64);
        }
        return testsupport::rms(pair.left, 64 * 20);
    };
    const double open = levelWith(0.0f);
    EXPECT_LT(levelWith(-0.6f), 0.5 * open);
}

TEST(CMasterFilter, SaveLoadSaveGivesIdenticalBytes)
{
    CMasterFilter filter(nullptr);
    set(filter, F::kType, 5.0f / 47.0f);
    set(filter, F::kCutoff, 0.3f);
    set(filter, F::kResonance, 0.7f);
    set(filter, F::kGain, 0.25f);
    filter.setPostMode(2);
    const std::vector<uint8_t> first = savedBytes(filter);

    CMasterFilter other(nullptr);
    Core::CDataStore store;
    store.load_from_memory(first.data(), uint32_t(first.size()));
    other.loadStateDefault(&store);
    EXPECT_STREQ(other.getTypeId(), getFilterType(5).id);
    EXPECT_EQ(other.getPostMode(), 2);
    EXPECT_EQ(other.getBank().getPostMode(), 2);
    EXPECT_NEAR(other.getParameters()[F::kCutoff], 0.3f, 1e-6f);
    EXPECT_EQ(savedBytes(other), first);
}

TEST(CMasterFilter, LoadsOtherCountsAndHostileStatesSafely)
{
    CMasterFilter source(nullptr);
    set(source, F::kType, 12.0f / 47.0f);
    set(source, F::kCutoff, 0.6f);
    const std::vector<uint8_t> saved = savedBytes(source);

    struct Row {
        const char* name;
        const char* typeId;
        uint32_t typeIdSize;
        const char* post;
        int32_t count;
        float cutoff;
        const char* expectedType;
        int32_t expectedPost;
    };
    const Row rows[] = {
        {"COMBX loads Type 47", "COMBX", 6, "COMB", 8, 0.6f, "COMBX", 2},
        {"unknown id keeps the stored type", "NOPE", 5, "DIST2", 8, 0.6f, getFilterType(12).id, 1},
        {"id without its end mark, unknown post", "MOOG-LP4", 8, "XX", 8, 0.6f, "MOOG-LP4", 0},
        {"another parameter count", "NOPE", 5, "", 6, 0.6f, getFilterType(12).id, 0},
        {"cutoff not a number", "NOPE", 5, "DIST", 8, std::nanf(""), getFilterType(12).id, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CDataStore store;
        store.load_from_memory(saved.data(), uint32_t(saved.size()));
        store.set_folder("master_filter");
        putStoredInt(&store, "num_params_per_filter", row.count);
        store.set_folder("master_filter/parameters");
        store.update_data("type_id", row.typeId, row.typeIdSize);
        store.update_data("post_process", row.post, uint32_t(std::strlen(row.post) + 1));
        // A quick-load block of the wrong size is ignored.
        const uint8_t shortBlock[5] = {};
        if (row.count != 8)
            store.update_data("quick_load", shortBlock, sizeof shortBlock);
        if (std::isnan(row.cutoff)) {
            // Records carry plain values; a value that is not a number leaves the default.
            float quick[8];
            for (float& q : quick)
                q = row.cutoff;
            store.update_data("quick_load", quick, sizeof quick);
        }
        CMasterFilter other(nullptr);
        other.loadState(&store, 0, 0);
        EXPECT_STREQ(other.getTypeId(), row.expectedType);
        EXPECT_EQ(other.getPostMode(), row.expectedPost);
        if (std::string(row.typeId) == "COMBX") {
            EXPECT_EQ(other.getParameters()[F::kType], 1.0f);
            EXPECT_EQ(other.getModeListIndex(-1), 1);
        }
        Pair pair(testsupport::noise(64 * 8, 2, 0.5f));
        renderInSubBlocks(other, pair);
        for (float v : pair.left)
            ASSERT_TRUE(std::isfinite(v));
    }
    // Without any key: the defaults (Cutoff default 0, a closed low-pass), post mode 0.
    Core::CDataStore empty;
    CMasterFilter other(nullptr);
    other.setPostMode(2);
    other.loadState(&empty, 0, 0);
    EXPECT_EQ(other.getPostMode(), 0);
    EXPECT_EQ(other.getParameters()[F::kCutoff], 0.0f);
}

TEST(CMasterFilter, ResonanceModeTextFollowsTheMasterFiltersType)
{
    enginetest::EngineTestHarness harness;
    CMasterFilter* filter = harness.core().getMasterFilter();
    ASSERT_NE(filter, nullptr);
    const param_descriptor_t& row = CMasterFilter::descriptorTable()[F::kResoMode];
    ASSERT_NE(row.displayCallback, nullptr);
    float cell = 0.0f;
    CQuorvelParam parameter(&row, kParamKindMasterFilter, 0, 5, &harness.core(), nullptr, false, &cell);
    char text[kParamTextCapacity];
    for (const int32_t type : {0, 47}) {
        SCOPED_TRACE(type);
        set(*filter, F::kType, float(type) / 47.0f);
        const int32_t list = getFilterType(type).resoModeList;
        row.displayCallback(text, &parameter, 1.0f, 0);
        const char* expected = getFilterModeOptions(list)[1];
        EXPECT_EQ(std::string(text), std::string(expected, std::strcspn(expected, "\n")));
    }
}

// A steady block that left the filter as it found it is handed out again while the input and
// every setting stay. The references run the same blocks with every other block's zeros turned
// to -0: the same arithmetic and values, but never the input of the block before, so each block
// runs in full.
namespace {

struct EditDuringSilence {
    const char* name;
    std::function<void(CMasterFilter&)> edit;
};

// Renders input in sub-blocks of 64, calling beforeBlock with each block's number first; with
// turnZeros every other sub-block's zeros are -0. Returns left then right.
std::vector<float> renderBlocks(CMasterFilter& filter, const std::vector<float>& input, bool turnZeros,
                                const std::function<void(size_t)>& beforeBlock)
{
    Pair pair(input);
    for (size_t b = 0; b < input.size() / 64; ++b) {
        beforeBlock(b);
        float* block[2] = {pair.left.data() + 64 * b, pair.right.data() + 64 * b};
        if (turnZeros && b % 2 == 1)
            for (float* channel : block)
                for (int32_t i = 0; i < 64; ++i)
                    if (channel[i] == 0.0f)
                        channel[i] = -0.0f;
        filter.process(block, 64);
    }
    std::vector<float> both = pair.left;
    both.insert(both.end(), pair.right.begin(), pair.right.end());
    return both;
}

// Silence, then an edit, more silence and a tone.
std::vector<float> renderSilenceEditNote(const std::function<void(CMasterFilter&)>& prepare,
                                         const std::function<void(CMasterFilter&)>& edit, int32_t blocksBefore,
                                         int32_t blocksAfter, bool turnZeros)
{
    CMasterFilter filter(nullptr);
    prepare(filter);
    std::vector<float> input(size_t(64 * (blocksBefore + blocksAfter)), 0.0f);
    const std::vector<float> tone = testsupport::noise(64 * 8, 11, 0.3f);
    input.insert(input.end(), tone.begin(), tone.end());
    return renderBlocks(filter, input, turnZeros, [&](size_t b) {
        if (b == size_t(blocksBefore))
            edit(filter);
    });
}

// The first sample of a and b that differ in value, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!(a[i] == b[i]))
            return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

}  // namespace

TEST(CMasterFilter, AnEditDuringSilenceIsHeardAtTheNextNoteAsWhenEveryBlockRuns)
{
    const auto prepare = [](CMasterFilter& f) {
        set(f, F::kCutoff, 0.5f);
        set(f, F::kResonance, 0.6f);
        set(f, F::kAdditional, 0.3f);
    };
    const EditDuringSilence rows[] = {
        {"cutoff", [](CMasterFilter& f) { set(f, F::kCutoff, 0.3f); }},
        {"cutoff written without a call", [](CMasterFilter& f) { f.getParameters()[F::kCutoff] = 0.8f; }},
        {"resonance", [](CMasterFilter& f) { set(f, F::kResonance, 0.9f); }},
        {"drive", [](CMasterFilter& f) { set(f, F::kAdditional, 0.7f); }},
        {"gain", [](CMasterFilter& f) { f.getParameters()[F::kGain] = 0.9f; }},
        {"type", [](CMasterFilter& f) { set(f, F::kType, 9.0f / 47.0f); }},
        {"resonance mode", [](CMasterFilter& f) { set(f, F::kResoMode, 0.0f); }},
        {"key tracking and key note",
         [](CMasterFilter& f) {
             set(f, F::kKeytrack, 1.0f);
             f.setKeyNote(84);
         }},
        {"cutoff modulation", [](CMasterFilter& f) { f.setTargetModulation(F::kCutoff, -0.5f, 0.0f); }},
        {"post mode", [](CMasterFilter& f) { f.setPostMode(2); }},
    };
    // Notes right after the edit, in the middle of the glides, and after the smoothers' 401st
    // step has come round during the rest.
    for (const int32_t after : {1, 30, 450})
        for (const EditDuringSilence& row : rows) {
            const auto shortcut = renderSilenceEditNote(prepare, row.edit, 500, after, false);
            const auto everyBlock = renderSilenceEditNote(prepare, row.edit, 500, after, true);
            EXPECT_EQ(firstDifference(shortcut, everyBlock), -1) << row.name << ", " << after << " blocks after";
            // The edit is heard: without it the note sounds otherwise.
            const auto unedited = renderSilenceEditNote(prepare, [](CMasterFilter&) {}, 500, after, false);
            EXPECT_NE(firstDifference(shortcut, unedited), -1) << row.name << ", " << after << " blocks after";
        }
}

// A resonant tail decays into silence as it does when every block runs, down to where it rests,
// and the next note starts from there.
TEST(CMasterFilter, ARingingTailDecaysIntoSilenceAsWhenEveryBlockRuns)
{
    struct Row {
        const char* name;
        float type;
        int32_t postMode;
    };
    const Row rows[] = {{"ladder, drive post", 0.0f, 0},
                        {"ladder, oversampled drive post", 0.0f, 1},
                        {"ladder band-pass, comb post", 9.0f / 47.0f, 2},
                        {"state-variable", 5.0f / 47.0f, 0}};
    for (const Row& row : rows) {
        auto render = [&](bool turnZeros) {
            CMasterFilter filter(nullptr);
            set(filter, F::kType, row.type);
            filter.setPostMode(row.postMode);
            set(filter, F::kCutoff, 0.45f);
            set(filter, F::kResonance, 0.97f);
            set(filter, F::kAdditional, row.postMode == 0 ? 0.2f : 0.0f);
            std::vector<float> input = testsupport::noise(64 * 4, 5, 0.5f);
            input.resize(64 * 3000, 0.0f);
            const std::vector<float> note = testsupport::noise(64 * 4, 6, 0.5f);
            input.insert(input.end(), note.begin(), note.end());
            input.resize(input.size() + 64 * 200, 0.0f);
            return renderBlocks(filter, input, turnZeros, [](size_t) {});
        };
        const auto shortcut = render(false);
        const auto everyBlock = render(true);
        EXPECT_EQ(firstDifference(shortcut, everyBlock), -1) << row.name;
        // The tail is still there well into the silence.
        EXPECT_GT(testsupport::rms(shortcut.data() + 64 * 8, 64), 0.0) << row.name;
    }
}
