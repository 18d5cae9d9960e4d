/*
 * Checks the numbers that evaluation produces: a source's value goes through the slot's shape, is
 * scaled by the strength, glides by the lag factor and is summed into the target's value (mode 0)
 * or offset (mode 1). Tests write source values directly, run processBlock for all voices or
 * processVoice for one that starts, and read the target's arrays. Per-voice arrays have entries 0
 * to 79 for the voices, and a source has one more at 80 for the global value. Other tests cover
 * bypass, voices that end, and route tables that are used again after a rebuild.
 */
#include "source/modmatrix/CModHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ModMatrixTestSupport.h"
#include "support/engine/TestModule.h"

using modtest::kShapedHalf;
using modtest::MatrixFixture;

namespace {

class CModHandlerEvaluation : public MatrixFixture {
protected:
    voice_t* voiceAt(int32_t position) { return engine.pool().getVoice(position); }
};

// The callbacks report through these globals, which nothing resets between tests; a test that
// reads a counter sets it to 0 first.
int32_t blockCalls = 0;
int32_t lastFrames = -1;
void countBlock(int32_t frames, void*)
{
    ++blockCalls;
    lastFrames = frames;
}

// Keeps the arguments of the latest start along with the count, so a test can check both that the
// hook ran once and for which voice.
int32_t starts = 0;
int32_t startedVoice = -1;
int32_t startArgument = 0;
void countStart(mod_source_t*, int32_t voice, int32_t argument)
{
    ++starts;
    startedVoice = voice;
    startArgument = argument;
}

TEST_F(CModHandlerEvaluation, GlobalRouteThroughTheDefaultShape)
{
    mod_source_t* source = addSource("S");
    mod_target_t* target = addTarget("T");
    valuesOf(source).value[0] = 0.5f;
    route(source, target);
    matrix().processBlock(64);
    // The default shape's table holds 255/512 and 256/512 around 0.5 * 511.
    EXPECT_EQ(valuesOf(target).value[0], 0.4990234375f);
    EXPECT_EQ(valuesOf(target).offset[0], 0.0f);
}

TEST_F(CModHandlerEvaluation, InertiaOneGlidesByTheLagFactor)
{
    mod_source_t* source = addSource("S");
    mod_target_t* target = addTarget("T");
    valuesOf(source).value[0] = 0.5f;
    route(source, target, 1.0f, 1.0f);
    matrix().processBlock(64);
    const float first = valuesOf(target).value[0];
    // Inertia 1 gives a lag factor of 0.0016, the part of the remaining distance covered per
    // block. From rest the first block reaches 0.0016 * 0.49902 = 0.000798.
    EXPECT_NEAR(first, 0.0016f * kShapedHalf, 1e-9);
    matrix().processBlock(64);
    // The second step is slightly smaller, 0.0016 * (0.49902 - 0.000798) = 0.000797, because the
    // distance has shrunk.
    EXPECT_NEAR(valuesOf(target).value[0] - first, 0.0016f * (kShapedHalf - first), 1e-9);
}

// A rebuild reuses the table it replaces, cleared of what the routes before wrote: a gliding
// route starts again from silence, as from a new table, and a shorter table ends where it ends.
TEST_F(CModHandlerEvaluation, AReusedRouteTableStartsAsANewOne)
{
    mod_source_t* source = addSource("S");
    mod_target_t* target = addTarget("T");
    valuesOf(source).value[0] = 0.5f;
    // Three routes come first so that the gliding route under test is entry 3 of the table, an
    // entry that the shorter table afterwards does not use.
    for (const char* name : {"A", "B", "C"})
        route(source, addTarget(name), 1.0f, 1.0f);
    route(source, target, 1.0f, 1.0f);
    for (int32_t block = 0; block < 20; ++block)
        matrix().processBlock(64);
    // Twenty blocks cover 1 - 0.9984^20, about 3.15 percent of the way to 0.499, which is near
    // 0.0157. There is thus a glide state that a careless reuse would carry over.
    ASSERT_GT(valuesOf(target).value[0], 0.01f) << "the glide has moved";

    const mod_route_table_t* before = matrix().getRouteTable();
    matrix().clearAllSlots();
    route(source, target, 1.0f, 1.0f);
    const mod_route_table_t* table = matrix().getRouteTable();
    // A precondition of the test: in a newly allocated table the checks below would say nothing
    // about clearing.
    ASSERT_EQ(table, before) << "the table was not reused";
    ASSERT_EQ(table->routeCount, 1);
    // The node list ends at a null entry, so with one target the entry after it must be null, or
    // evaluation would run on into the old nodes.
    EXPECT_EQ(table->nodeList[1], nullptr);
    const mod_route_t& stale = table->routes[3];
    EXPECT_EQ(stale.source, nullptr);
    EXPECT_EQ(stale.smoothing[0], 0.0f);
    EXPECT_EQ(table->nodes[3].target, nullptr);
    matrix().processBlock(64);
    EXPECT_NEAR(valuesOf(target).value[0], 0.0016f * kShapedHalf, 1e-9) << "the glide's first step";
}

TEST_F(CModHandlerEvaluation, LinearPerVoiceRouteUsesTheValueUnchanged)
{
    mod_source_t* source = addSource("V", "LFO", true);
    mod_target_t* target = addTarget("T", "FILTER 1", true);
    for (int v = 0; v < 80; ++v)
        valuesOf(source).value[v] = 0.5f;
    // A negative value goes through as it is, which also shows that voices are read from their own
    // entries.
    valuesOf(source).value[6] = -0.25f;
    route(source, target);
    matrix().processBlock(64);
    // A linear shape between a per-voice source and a per-voice target skips the table. The lookup
    // used for a global source would have given 0.499 here.
    EXPECT_EQ(valuesOf(target).value[0], 0.5f) << "factor 1, not 511/512";
    EXPECT_EQ(valuesOf(target).value[79], 0.5f);
    EXPECT_EQ(valuesOf(target).value[6], -0.25f);
}

TEST_F(CModHandlerEvaluation, RoutesAddUpPerModeAndTellTheTargetOnce)
{
    mod_source_t* a = addSource("A");
    mod_source_t* b = addSource("B");
    mod_target_t* target = addTarget("T");
    valuesOf(a).value[0] = 0.5f;
    valuesOf(b).value[0] = 1.0f;
    route(a, target, 1.0f);
    route(b, target, 0.5f);
    // Mode 1 sends this route to the offset, so it does not reduce the sum that the two routes
    // above build in value.
    route(b, target, -1.0f, 0.0f, 1);
    valuesOf(target).callbacks = 0;
    matrix().processBlock(64);
    // 0.49902 from A plus 1.0 * 0.5 from B makes 0.99902.
    EXPECT_FLOAT_EQ(valuesOf(target).value[0], kShapedHalf + 0.5f);
    EXPECT_FLOAT_EQ(valuesOf(target).offset[0], -1.0f);
    // Three routes end in the target, but it is told once, after the sums are complete.
    EXPECT_EQ(valuesOf(target).callbacks, 1);
}

TEST_F(CModHandlerEvaluation, EachKindReadsAndWritesItsOwnSlots)
{
    mod_source_t* global = addSource("G");
    mod_source_t* voiced = addSource("V", "LFO", true);
    mod_target_t* globalTarget = addTarget("GT");
    mod_target_t* voicedTarget = addTarget("VT", "FILTER 1", true);
    valuesOf(global).value[0] = 1.0f;
    // 81 entries, the last being the global one. Each holds a hundredth of its index, so the
    // result tells which entry was read.
    for (int v = 0; v < 81; ++v)
        valuesOf(voiced).value[v] = 0.01f * v;
    valuesOf(voiced).voiceIndex = 95;  // past the last voice: the global slot
    route(voiced, globalTarget);
    route(global, voicedTarget, 0.5f);
    matrix().processBlock(64);
    // Index 95 falls back to entry 80, which holds 0.8.
    EXPECT_FLOAT_EQ(valuesOf(globalTarget).value[0], matrix().getSlot(0)->shape->lookup(0.8));
    for (int v : {0, 33, 79})
        EXPECT_FLOAT_EQ(valuesOf(voicedTarget).value[v], 0.5f) << v;

    // A negative index reads no entry at all, and the global target gets 0.
    valuesOf(voiced).voiceIndex = -4;
    matrix().processBlock(64);
    EXPECT_FLOAT_EQ(valuesOf(globalTarget).value[0], 0.0f);
    valuesOf(voiced).voiceIndex = 12;
    matrix().processBlock(64);
    EXPECT_FLOAT_EQ(valuesOf(globalTarget).value[0], matrix().getSlot(0)->shape->lookup(0.12));
}

TEST_F(CModHandlerEvaluation, StrengthModulationOfOneVoiceRaisesItsStrengthOnly)
{
    mod_source_t* lfo = addSource("LFO", "LFO", true);
    mod_source_t* velocity = addSource("VELO", "MIDI", true);
    mod_target_t* target = addTarget("T", "FILTER 1", true);
    for (int v = 0; v < 80; ++v)
        valuesOf(lfo).value[v] = 1.0f;
    valuesOf(velocity).value[3] = 1.0f;
    route(lfo, target, 0.5f);
    // The strength of slot 0 is itself a per-voice target, so velocity can raise it for one voice
    // alone.
    route(velocity, matrix().getStrengthTarget(0), 1.0f, 0.0f, 0);  // into slot 0's strength

    matrix().processBlock(64);
    const mod_slot_t* slot = matrix().getSlot(0);
    // Voice 3 goes from 0.5 to 1.0, not to the plain sum of 1.5. The other voices have velocity 0
    // and keep 0.5.
    EXPECT_EQ(slot->effectiveStrength[3], 1.0f);
    EXPECT_EQ(slot->effectiveStrength[2], 0.5f);
    EXPECT_EQ(slot->effectiveStrength[4], 0.5f);
    // Slot 0 ran before its strength moved: the next block plays it.
    matrix().processBlock(64);
    EXPECT_EQ(valuesOf(target).value[3], 1.0f);
    EXPECT_EQ(valuesOf(target).value[4], 0.5f);
}

TEST_F(CModHandlerEvaluation, BypassStopsTheBlockAndZeroesAStartingVoice)
{
    mod_source_t* source = addSource("S");
    mod_target_t* voicedTarget = addTarget("VT", "FILTER 1", true);
    mod_target_t* globalTarget = addTarget("GT");
    valuesOf(source).value[0] = 1.0f;
    route(source, voicedTarget);
    route(source, globalTarget, 1.0f, 0.0f, 1);
    matrix().processBlock(64);
    matrix().setBypass(true);
    // The source changes so that a block that still evaluated would show 0.2 instead of the 1.0
    // left from before the bypass.
    valuesOf(source).value[0] = 0.2f;
    matrix().processBlock(64);
    EXPECT_EQ(valuesOf(voicedTarget).value[5], 1.0f) << "nothing changes";
    EXPECT_EQ(valuesOf(globalTarget).offset[0], 1.0f);

    matrix().processVoice(voiceAt(5), 0);
    // The starting voice clears its own entry and leaves voice 6 alone. The global target has one
    // entry for everyone, so that is cleared as well, in both arrays.
    EXPECT_EQ(valuesOf(voicedTarget).value[5], 0.0f);
    EXPECT_EQ(valuesOf(voicedTarget).value[6], 1.0f);
    EXPECT_EQ(valuesOf(globalTarget).offset[0], 0.0f);
    EXPECT_EQ(valuesOf(globalTarget).value[0], 0.0f);
}

TEST_F(CModHandlerEvaluation, ZeroFramesComputeRoutesWithoutSourceCallbacks)
{
    mod_source_t* source = addSource("S");
    source->blockCallback = countBlock;
    mod_target_t* target = addTarget("T");
    valuesOf(source).value[0] = 1.0f;
    route(source, target);
    blockCalls = 0;
    // With 0 frames the routes are computed from the values the sources already have, and the
    // source's block callback is left out.
    matrix().processBlock(0);
    EXPECT_EQ(blockCalls, 0);
    EXPECT_EQ(valuesOf(target).value[0], 1.0f);
    matrix().processBlock(17);
    EXPECT_EQ(blockCalls, 1);
    EXPECT_EQ(lastFrames, 17);
}

TEST_F(CModHandlerEvaluation, AStartingVoiceGetsItsFullValueAtItsOwnEntryOnly)
{
    mod_source_t* source = addSource("V", "LFO", true);
    source->voiceStartHook = countStart;
    mod_target_t* target = addTarget("T", "FILTER 1", true);
    route(source, target, 1.0f, 1.0f);  // inertia 1: blocks glide, a voice start does not
    for (int v = 0; v < 80; ++v)
        valuesOf(source).value[v] = 0.5f;
    matrix().processBlock(64);
    const float gliding = valuesOf(target).value[6];
    // One block at inertia 1 covers 0.0016 of the way to 0.5, about 0.0008, far from the full
    // value that the voice start must give.
    ASSERT_LT(gliding, 0.01f);
    // The counters are set to 0 after the block so that they cover processVoice alone.
    starts = 0;
    valuesOf(target).callbacks = 0;

    matrix().processVoice(voiceAt(7), 33);
    // At a voice start even a linear shape is looked up.
    EXPECT_EQ(valuesOf(target).value[7], kShapedHalf);
    // Voices 6 and 8 are the neighbours of the starting voice; their glide must not move, not even
    // by one step.
    EXPECT_EQ(valuesOf(target).value[6], gliding);
    EXPECT_EQ(valuesOf(target).value[8], gliding);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(startedVoice, 7);
    EXPECT_EQ(startArgument, 33);
    EXPECT_EQ(valuesOf(target).callbacks, 1);
    EXPECT_EQ(matrix().getRouteTable()->routes[0].smoothing[7], kShapedHalf) << "the glide starts there";
}

TEST_F(CModHandlerEvaluation, PeakHoldsTheLargestMagnitudeAtTheOwnersNewestVoice)
{
    enginetest::TestModule owner("FILTER %i", kModuleFilter, 0);
    mod_source_t* source = addSource("V", "LFO", true);
    mod_target_t* target = addTarget("T", "FILTER 1", true, &owner);
    route(source, target, -1.0f);
    // The shown peak is read at the newest voice of the target's owner, so the owner needs an
    // active voice, here 9, the one given values below.
    owner.addActiveVoice(9);
    valuesOf(source).value[9] = 0.8f;
    matrix().processBlock(64);
    // Strength -1 makes the result negative. The peak compares magnitudes but keeps the sign.
    EXPECT_FLOAT_EQ(target->shownPeakValue, -0.8f);
    valuesOf(source).value[9] = 0.3f;
    matrix().processBlock(64);
    // The magnitude of -0.3 is below that of -0.8, so the older peak stays.
    EXPECT_FLOAT_EQ(target->shownPeakValue, -0.8f) << "held";
    // By magnitude -1000 would win over everything, so evaluation has to take a value this far
    // below as a reset and start again from the current -0.3.
    target->shownPeakValue = -1000.0f;  // reset by the editor far below
    matrix().processBlock(64);
    EXPECT_FLOAT_EQ(target->shownPeakValue, -0.3f);
}

TEST_F(CModHandlerEvaluation, NoTableMeansNoEvaluation)
{
    mod_source_t* source = addSource("S");
    mod_target_t* target = addTarget("T");
    route(source, target);
    // Drops the route table while the sources and targets are still there. The three calls below
    // must each cope with a missing table, and none may build one.
    matrix().releaseRecords();
    matrix().processBlock(64);
    matrix().processVoice(voiceAt(1), 0);
    matrix().onVoiceEnd(voiceAt(1));
    EXPECT_EQ(matrix().getRouteTable(), nullptr);
}

// The pool ends a voice: its entries of every routed per-voice target are cleared, the other
// voices keep theirs, and the target's owner forgets the voice.
TEST_F(CModHandlerEvaluation, AVoiceEndedByThePoolLeavesNoModulationBehind)
{
    mod_source_t* source = addSource("S");
    mod_target_t* target = addTarget("T", "OSC 1|General", true, &engine.oscillator(0));
    valuesOf(source).value[0] = 1.0f;
    // Mode 1, so the modulation appears in offset, with the full 1.0 for each sounding voice.
    route(source, target, 1.0f, 0.0f, 1);
    voice_t* ending = engine.startNote(0, 60, 32);
    voice_t* staying = engine.startNote(0, 64, 32);
    engine.renderSubBlock();
    ASSERT_EQ(valuesOf(target).offset[ending->poolPosition], 1.0f);
    // Read before the voice is collected, since the position is needed afterwards to look at the
    // entries it leaves behind.
    const int32_t position = ending->poolPosition;

    // Marked finished by hand; collecting then ends the voice on the pool's own path instead of by
    // a direct call to the matrix.
    ending->finished = 1;
    engine.pool().collectFinishedVoices(0, -1, nullptr);
    EXPECT_EQ(valuesOf(target).offset[position], 0.0f);
    EXPECT_EQ(valuesOf(target).value[position], 0.0f);
    EXPECT_EQ(valuesOf(target).offset[staying->poolPosition], 1.0f);
    EXPECT_EQ(engine.oscillator(0).getNumActiveVoices(), 1);
    // The ended voice must not remain the owner's newest, because that is the voice the target's
    // shown peak is read from.
    EXPECT_EQ(engine.oscillator(0).getNewestVoice(), staying->poolPosition);
}

// A rebuild fills the table the one before left behind: its routes start from rest, block for
// block as in a matrix that never had another table.
TEST_F(CModHandlerEvaluation, ARebuiltTableStartsFromRestAsANewOne)
{
    struct Routed {
        mod_source_t* source;
        mod_target_t* target;
    };
    // The world is a parameter so that the used matrix and the new one get exactly the same route.
    auto withGlide = [](MatrixWorld& world) {
        Routed routed{world.addSource("V", "LFO", true), world.addTarget("T", "FILTER 1", true)};
        world.route(routed.source, routed.target, 0.8f, 0.7f);
        return routed;
    };
    // Starts from block 0 on every call, so two sweeps of equal length feed the same input and
    // differ only in the state the routes began with.
    auto sweep = [](MatrixWorld& world, const Routed& routed, int32_t blocks) {
        std::vector<float> heard;
        for (int32_t block = 0; block < blocks; ++block) {
            for (int32_t v = 0; v < 80; ++v)
                MatrixWorld::valuesOf(routed.source).value[v] = std::sin(0.3f * float(block) + 0.1f * float(v));
            world.matrix().processBlock(64);
            for (int32_t v : {0, 7, 79})
                heard.push_back(MatrixWorld::valuesOf(routed.target).value[v]);
        }
        return heard;
    };

    const Routed kept = withGlide(*this);
    mod_source_t* other = addSource("G");
    valuesOf(other).value[0] = 0.9f;
    // A second gliding route into the same target, so the first sweep leaves glide state behind in
    // two table entries.
    const int32_t otherSlot = route(other, kept.target, 0.5f, 0.9f);
    sweep(*this, kept, 12);
    matrix().removeSlot(otherSlot, true);
    // Rebuilds once more after the removal, so the kept route has to start from rest even though
    // its slot was never touched.
    matrix().rebuildRouteTable();
    const std::vector<float> afterRebuild = sweep(*this, kept, 12);

    MatrixWorld fresh;
    const Routed alone = withGlide(fresh);
    const std::vector<float> expected = sweep(fresh, alone, 12);
    ASSERT_EQ(afterRebuild.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(afterRebuild[i], expected[i]) << "value " << i;
}

}  // namespace
