/*
 * Drives the slot edits of CModHandler one at a time and checks what each leaves behind: the slot
 * records, the sources' use counts, the route table and the strength target and shape that a slot
 * holds. A test adds sources and targets through the fixture, edits slots by index or by addRoute,
 * and runs processBlock where the effect on a target's numbers matters. The hooks write to one
 * shared vector, which is emptied before the step under test so that only that step's calls are
 * compared. The last tests look at the slot memory itself: what a clear leaves in it and which
 * pages the edits touch.
 */
#include "source/modmatrix/CModHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ModMatrixTestSupport.h"
#include "CORE/CDataStore.h"
#include "support/PageWriteCounter.h"

using modtest::kShapedHalf;
using modtest::MatrixFixture;

namespace {

// What the use-count hooks heard, in order: "A+" for a first use of source A, "A-" for a last
// release.
std::vector<std::string> heard;
// Both hooks append to the same vector, so the order between one source's first use and another's
// last release can be compared, not just how often each ran.
void recordFirstUse(mod_source_t* source) { heard.push_back(std::string(source->name) + "+"); }
void recordLastRelease(mod_source_t* source) { heard.push_back(std::string(source->name) + "-"); }

class CModHandlerEditing : public MatrixFixture {
protected:
    // The vector is a global and outlives a test, while gtest builds a new fixture object for each
    // one; clearing here keeps one test's entries out of the next.
    CModHandlerEditing() { heard.clear(); }

    // Sources made here are logged in the shared vector. Those made with plain addSource are not,
    // so tests that check use counts alone use that.
    mod_source_t* hookedSource(const char* name)
    {
        mod_source_t* source = addSource(name);
        source->firstUseHook = recordFirstUse;
        source->lastReleaseHook = recordLastRelease;
        return source;
    }

    // The slot setters take indices, not pointers. The lookup goes by name, so a test that uses it
    // gives its sources distinct names; the same holds for targets below.
    int32_t sourceIndex(const mod_source_t* source) { return matrix().findSourceIndexByName(source->name); }
    int32_t targetIndex(const mod_target_t* target) { return matrix().findTargetIndexByName(target->name); }
    // Takes the non-const getSlot, which hands out a pointer to write with. It does not check
    // against the count, so tests also use it to look at the empty record just past the last slot.
    mod_slot_t& slot(int32_t i) { return *matrix().getSlot(i); }
    int32_t count() { return matrix().getNumSlots(); }
};

// A drawn curve: the single point reaches its level half way along the input, bent.
void drawBend(CModMatrixShapeEnv* shape)
{
    // Both fields are written directly, so updateAllPoints comes after them and sees the two
    // together.
    shape->getPoint(0)->timeMs = 0.5;
    shape->getPoint(0)->curve = 5.0f;
    shape->updateAllPoints();
}

// ---------------------------------------------------------------------------------------------
// Appending and the counting rules

TEST_F(CModHandlerEditing, ASourceOnAnEmptyMatrixMakesSlotZeroThatRoutesOnceItHasATarget)
{
    mod_source_t* source = addSource("S");
    mod_target_t* target = addTarget("T", "FILTER 1", false, nullptr, 1);
    // An index equal to the count appends. Here that is 0, and later tests write a plain 0 on an
    // empty matrix for the same effect.
    matrix().setSlotSource(count(), sourceIndex(source));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(slot(0).state, 1);
    EXPECT_EQ(slot(0).strength, 0.0f);
    EXPECT_EQ(slot(0).lagFactor, 1.0f);
    EXPECT_EQ(slot(0).strengthTarget, matrix().getStrengthTarget(0));
    EXPECT_EQ(slot(0).shape, matrix().getShape(0));
    EXPECT_TRUE(slot(0).shape->isLinear());
    // A source alone makes a slot but no route; the count in the table rises only once the slot
    // has a target too.
    EXPECT_EQ(matrix().getRouteTable()->routeCount, 0);

    matrix().setSlotTarget(0, targetIndex(target));
    EXPECT_EQ(slot(0).mode, 1) << "the target's default mode";
    EXPECT_EQ(matrix().getRouteTable()->routeCount, 1);
    // A new slot has strength 0, so without this line the route would add nothing to the target.
    matrix().setSlotStrength(0, 1.0f);
    matrix().processBlock(64);
    valuesOf(source).value[0] = 0.5f;
    matrix().processBlock(64);
    // Mode 1 adds to the target's offset, mode 0 to its value. With strength 1 the shaped input
    // arrives unscaled.
    EXPECT_EQ(valuesOf(target).offset[0], kShapedHalf);
}

// One edit after another on the same matrix: the use counts and the hooks each edit runs.
TEST_F(CModHandlerEditing, UseCountsAndHookOrderFollowTheCountingRules)
{
    mod_source_t* a = hookedSource("A");
    mod_source_t* b = hookedSource("B");
    mod_target_t* t = addTarget("T");
    mod_target_t* u = addTarget("U");
    // The steps share one matrix and run in order, so the counts are running totals; a step
    // inserted or moved changes what the later ones must expect.
    struct Step {
        const char* name;
        std::function<void()> edit;
        std::vector<std::string> hooks;
        int32_t countA;
        int32_t countB;
    };
    const std::vector<Step> steps = {
        {"A into a new slot", [&] { matrix().setSlotSource(count(), sourceIndex(a)); }, {"A+"}, 1, 0},
        {"A again: taken before released", [&] { matrix().setSlotSource(0, sourceIndex(a)); }, {}, 1, 0},
        {"A to B: B's first use before A's release", [&] { matrix().setSlotSource(0, sourceIndex(b)); },
         {"B+", "A-"}, 0, 1},
        {"no source", [&] { matrix().setSlotSource(0, -1); }, {"B-"}, 0, 0},
        {"B held at count 0: first use, then last release",
         [&] {
             // The first call only puts B into the slot, and its own B+ is dropped from the log by
             // the clear that follows.
             matrix().setSlotSource(0, sourceIndex(b));
             heard.clear();
             // Set by hand while slot 0 still holds B. Setting B again then counts 0 to 1, which
             // runs the first-use hook, and back from 1 to 0, which runs the last-release hook.
             b->useCount = 0;
             matrix().setSlotSource(0, sourceIndex(b));
         },
         {"B+", "B-"}, 0, 0},
        {"routing A takes it", [&] { matrix().addRoute(a, t, CModHandler::kAddRouteReuse); }, {"A+"}, 1, 0},
        {"A dropped on T again: the route is there, nothing is taken",
         [&] { matrix().addRoute(a, t, CModHandler::kAddRouteReuse); }, {}, 1, 0},
        {"A reused without a target takes it again",
         [&] {
             // The null target leaves a slot that has A but routes nowhere, and the next call
             // fills that same slot with U. Two takes for one slot bring A from 1 to 3. The last
             // step confirms the reuse: after slot 1 is removed, a clear finds one slot with A and
             // goes from 3 to 2.
             matrix().addRoute(a, nullptr, CModHandler::kAddRouteReuse);
             matrix().addRoute(a, u, CModHandler::kAddRouteReuse);
         },
         {}, 3, 0},
        {"a new target releases no source", [&] { matrix().setSlotTarget(1, targetIndex(t)); }, {}, 3, 0},
        {"removing changes no count", [&] { matrix().removeSlot(1, true); }, {}, 3, 0},
        {"clearing releases every slot's source", [&] { matrix().clearAllSlots(); }, {"B-"}, 2, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Cleared for each step, unlike the use counts, so the hooks listed in a step are those of
        // its own edit.
        heard.clear();
        step.edit();
        EXPECT_EQ(heard, step.hooks);
        EXPECT_EQ(a->useCount, step.countA);
        EXPECT_EQ(b->useCount, step.countB);
    }
}

// Follows one slot from its first target to none and then to a second target, checking the mode it
// takes and the state of the target it leaves.
TEST_F(CModHandlerEditing, ANewTargetTakesItsModeAndTheOldOneIsReleased)
{
    mod_source_t* source = addSource("S");
    mod_target_t* first = addTarget("FIRST", "FILTER 1", true, nullptr, 1);
    mod_target_t* second = addTarget("SECOND", "FILTER 1", true, nullptr, 0);
    valuesOf(source).value[0] = 1.0f;
    matrix().setSlotSource(0, sourceIndex(source));
    matrix().setSlotTarget(0, targetIndex(first));
    matrix().setSlotStrength(0, 0.5f);
    matrix().processBlock(64);
    // A global source at 1.0 with strength 0.5 gives 0.5 in every voice of a per-voice target;
    // voice 40 stands for the rest.
    ASSERT_EQ(valuesOf(first).offset[40], 0.5f);
    // The peak is set by hand so that its reset is visible, and the callback count starts from 0
    // so that it covers the release alone.
    first->shownPeakOffset = 0.5f;
    valuesOf(first).callbacks = 0;

    // Index -1 means no target. No block runs before the checks below, so the old target's offset
    // and peak must be cleared by the edit itself, not by a later evaluation.
    matrix().setSlotTarget(0, -1);
    EXPECT_EQ(slot(0).mode, 1) << "no target keeps the mode";
    EXPECT_EQ(valuesOf(first).offset[40], 0.0f);
    EXPECT_EQ(first->shownPeakOffset, 0.0f);
    EXPECT_GE(valuesOf(first).callbacks, 1);

    matrix().setSlotTarget(0, targetIndex(second));
    EXPECT_EQ(slot(0).mode, 0);
    matrix().processBlock(64);
    // SECOND's default mode is 0, so the same 0.5 now arrives in value instead of offset.
    EXPECT_EQ(valuesOf(second).value[40], 0.5f);
}

// The slot's shape is drawn twice: once before it has any target, when the first target must make
// it straight again, and once after, when a change of target must leave it alone.
TEST_F(CModHandlerEditing, AFirstTargetStraightensTheSlotsShapeAndALaterOneKeepsIt)
{
    mod_source_t* source = addSource("S");
    mod_target_t* t1 = addTarget("T1");
    mod_target_t* t2 = addTarget("T2");
    matrix().setSlotSource(0, sourceIndex(source));
    drawBend(slot(0).shape);
    matrix().setSlotTarget(0, targetIndex(t1));
    EXPECT_TRUE(slot(0).shape->isLinear());
    // The first target has just straightened the curve, so it is bent again; otherwise the last
    // check would have nothing to keep.
    drawBend(slot(0).shape);
    matrix().setSlotTarget(0, targetIndex(t2));
    EXPECT_FALSE(slot(0).shape->isLinear());
}

TEST_F(CModHandlerEditing, BadIndicesChangeNothing)
{
    mod_source_t* source = addSource("S");
    matrix().setSlotSource(0, sourceIndex(source));
    const mod_route_table_t* table = matrix().getRouteTable();
    matrix().setSlotSource(-1, 0);
    // The number of sources is the first index past the end, and the next line does the same for
    // targets. An index of -1 is not tried in these places because there it means none and is a
    // valid edit.
    matrix().setSlotSource(0, matrix().getNumSources());
    matrix().setSlotTarget(0, matrix().getNumTargets());
    matrix().removeSlot(-1, true);
    // Slots run from 0 to 255, so 256 is the first index that can never name one.
    matrix().removeSlot(256, true);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(slot(0).source, source);
    EXPECT_EQ(matrix().getRouteTable(), table);
    // An index beyond the count appends at the count.
    matrix().setSlotSource(7, sourceIndex(source));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(slot(1).source, source);
}

TEST_F(CModHandlerEditing, WithEverySlotInUseAnEditThatNeedsANewSlotChangesNothing)
{
    mod_source_t* source = hookedSource("S");
    mod_target_t* target = addTarget("T");
    // One call more than there are slots. The 257th finds no room and must take no use of the
    // source either, so both numbers below stop at 256.
    for (int32_t i = 0; i < 257; ++i)
        matrix().setSlotSource(count(), sourceIndex(source));
    EXPECT_EQ(count(), 256);
    EXPECT_EQ(source->useCount, 256);
    const mod_route_table_t* table = matrix().getRouteTable();
    heard.clear();
    matrix().setSlotTarget(256, targetIndex(target));
    // Without the reuse flag a new slot is required. The matrix must find that there is none
    // before it takes the source, or the count would reach 257 and a hook might run.
    matrix().addRoute(source, target, 0);
    EXPECT_EQ(count(), 256);
    EXPECT_EQ(source->useCount, 256);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(matrix().getRouteTable(), table);
    // Every slot holds a strength target and a shape of its own.
    for (int32_t i = 0; i < 256; ++i) {
        ASSERT_EQ(slot(i).strengthTarget, matrix().getStrengthTarget(i)) << i;
        ASSERT_EQ(slot(i).shape, matrix().getShape(i)) << i;
    }
    // A slot that is in use still takes a target.
    matrix().addRoute(source, target, CModHandler::kAddRouteReuse);
    EXPECT_EQ(slot(0).target, target);
    // Filling a slot that already holds the source takes the source once more, so the count goes
    // to 257 with only 256 slots in use.
    EXPECT_EQ(source->useCount, 257);
}

// ---------------------------------------------------------------------------------------------
// Routing in one step

TEST_F(CModHandlerEditing, AddRouteFillsTheSourcesSlotWithoutATargetOrAppends)
{
    mod_source_t* s = addSource("S");
    mod_target_t* t = addTarget("T", "FILTER 1", false, nullptr, 1);
    mod_target_t* u = addTarget("U");
    matrix().setSlotSource(0, sourceIndex(s));
    matrix().setSlotSource(1, sourceIndex(s));
    // Inertia and strength get values other than a new slot's, so that the reuse below can be seen
    // to reset them: strength back to 0 and the lag factor back to 1.
    matrix().setSlotInertia(0, 0.5f);
    matrix().setSlotStrength(0, 0.7f);
    ASSERT_EQ(s->useCount, 2);

    matrix().addRoute(s, t, CModHandler::kAddRouteReuse);
    EXPECT_EQ(count(), 2) << "slot 0 is reused";
    EXPECT_EQ(slot(0).target, t);
    EXPECT_EQ(slot(0).mode, 1);
    EXPECT_EQ(slot(0).strength, 0.0f);
    EXPECT_EQ(slot(0).lagFactor, 1.0f);
    // Strength is also held per voice in effectiveStrength; voice 12 shows that this copy is reset
    // along with the slot's own strength.
    EXPECT_EQ(slot(0).effectiveStrength[12], 0.0f);
    // The number of slots stays at 2, but reuse takes the source again: 2 becomes 3.
    EXPECT_EQ(s->useCount, 3);

    // The same source and target again: the route is there already.
    matrix().setSlotStrength(0, 0.4f);
    matrix().addRoute(s, t, CModHandler::kAddRouteReuse);
    EXPECT_EQ(count(), 2) << "no second slot of the same route";
    // The 0.4 set just before survives, so dropping the same pair again does not reset the slot
    // the way filling an empty one does.
    EXPECT_EQ(slot(0).strength, 0.4f);
    EXPECT_EQ(s->useCount, 3);

    matrix().addRoute(s, u, 0);
    EXPECT_EQ(count(), 3) << "without the flag a slot is appended";
    EXPECT_EQ(slot(2).target, u);
    EXPECT_EQ(slot(2).mode, 0);

    matrix().addRoute(s, nullptr, CModHandler::kAddRouteReuse);
    // A null target is stored as the matrix's empty target, not as a null pointer. Slot 1 is
    // chosen because it is the one slot of S still without a target.
    EXPECT_EQ(slot(1).target, matrix().getEmptyTarget());
    EXPECT_EQ(slot(1).mode, 0);
    // Slots 0 and 2 are the two routes.
    EXPECT_EQ(matrix().getRouteTable()->routeCount, 2) << "the empty target routes nothing";

    // With no source there is no slot of that source to look for, so the call appends even with
    // the reuse flag.
    matrix().addRoute(nullptr, u, CModHandler::kAddRouteReuse);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(slot(3).source, nullptr);
}

// Reuse would pick slot 0, whose own strength is the target, and the slot would then modulate
// itself. The slot is emptied instead: it stays in the count with source and target both null, and
// the source keeps its use count of 1.
TEST_F(CModHandlerEditing, DroppingASourceOnItsOwnSlotsStrengthEmptiesTheSlot)
{
    mod_source_t* s = hookedSource("S");
    matrix().setSlotSource(0, sourceIndex(s));
    heard.clear();
    matrix().addRoute(s, slot(0).strengthTarget, CModHandler::kAddRouteReuse);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(slot(0).source, nullptr);
    EXPECT_EQ(slot(0).target, nullptr);
    EXPECT_EQ(s->useCount, 1) << "no count changes";
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(matrix().getRouteTable()->routeCount, 0);
}

// A source's index is the largest one found among the slots plus 1, and it is given only when the
// source has no slot yet and the reuse flag is set.
TEST_F(CModHandlerEditing, TheFirstRouteOfASourceGetsTheNextGuiSortIndex)
{
    mod_source_t* a = addSource("A");
    mod_source_t* b = addSource("B");
    mod_source_t* c = addSource("C");
    mod_target_t* t = addTarget("T");
    mod_target_t* u = addTarget("U");
    struct Step {
        const char* name;
        mod_source_t* source;
        mod_target_t* target;
        int32_t flags;
        int32_t expected;  // the source's index afterwards
    };
    // A gets 0 + 1 = 1 and B gets 1 + 1 = 2. C's first slot is made without the flag and so leaves
    // it at 0, and from then on C counts as routed and keeps that 0.
    const Step steps[] = {
        {"first source, no index above 0", a, t, CModHandler::kAddRouteReuse, 1},
        {"a second target leaves it", a, u, CModHandler::kAddRouteReuse, 1},
        {"the next source", b, t, CModHandler::kAddRouteReuse, 2},
        {"without the flag no index is given", c, t, 0, 0},
        {"a source already routed elsewhere keeps its index", c, u, CModHandler::kAddRouteReuse, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        matrix().addRoute(step.source, step.target, step.flags);
        EXPECT_EQ(step.source->guiSortIndex, step.expected);
    }
    // The search starts from slot 0's index, even when that is below 0.
    matrix().clearAllSlots();
    // The clear makes both sources unrouted again, so they qualify for a new index. A's own -5 in
    // slot 0 is the start and gives -4; then the larger of -4 and -9 gives B -3. A search that
    // began at 0 would give 1 and 2.
    a->guiSortIndex = -5;
    b->guiSortIndex = -9;
    matrix().addRoute(a, t, CModHandler::kAddRouteReuse);
    EXPECT_EQ(a->guiSortIndex, -4);
    matrix().addRoute(b, t, CModHandler::kAddRouteReuse);
    EXPECT_EQ(b->guiSortIndex, -3);
}

// ---------------------------------------------------------------------------------------------
// Removing

TEST_F(CModHandlerEditing, RemovingAMiddleSlotMovesTheLaterOnesWithTheirStrengthTargetsAndShapes)
{
    mod_source_t* s = addSource("S");
    mod_target_t* targets[4];
    for (int32_t i = 0; i < 4; ++i) {
        targets[i] = addTarget(("T" + std::to_string(i)).c_str());
        // Flag 0 makes each call append, so slot i holds target i, strength target i and shape i
        // before the removal.
        matrix().addRoute(s, targets[i], 0);
    }
    // Slots 2 and 3 get the same curve, so after the move both can be compared with the one number
    // in bent.
    drawBend(slot(2).shape);
    drawBend(slot(3).shape);
    const float bent = slot(3).shape->lookup(0.25);
    // A precondition: if the curve gave the same result as a straight one at 0.25, the later
    // checks would pass without proving anything.
    ASSERT_NE(bent, matrix().getShape(0)->lookup(0.25));

    matrix().removeSlot(1, true);
    ASSERT_EQ(count(), 3);
    // Old slot 2 is now slot 1 and old slot 3 is slot 2. They keep strength targets and shapes 2
    // and 3, so a slot's position and the index of what it holds no longer agree.
    for (int32_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slot(i).target, targets[i + 1]);
        EXPECT_EQ(slot(i).strengthTarget, matrix().getStrengthTarget(i + 1));
        EXPECT_EQ(slot(i).shape, matrix().getShape(i + 1));
        EXPECT_EQ(slot(i).shape->lookup(0.25), bent) << "the drawn curve moves along";
    }
    // The record past the new count is emptied; a pointer left there would make strength target 3
    // belong to two slots.
    EXPECT_EQ(slot(3).source, nullptr);
    EXPECT_EQ(slot(3).strengthTarget, nullptr);

    // A new slot takes what slot 1 had: the first strength target and shape no slot holds.
    matrix().addRoute(s, targets[1], 0);
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(slot(3).strengthTarget, matrix().getStrengthTarget(1));
    EXPECT_EQ(slot(3).shape, matrix().getShape(1));
    EXPECT_TRUE(slot(3).shape->isLinear());
    // Slots 1 and 2 hold shapes 2 and 3. Straightening shape 1 for the new slot must not touch
    // them, as it would if shapes were found by slot position.
    EXPECT_EQ(slot(1).shape->lookup(0.25), bent);
    EXPECT_EQ(slot(2).shape->lookup(0.25), bent);

    // An emptied matrix gives slot n shape n again.
    matrix().clearAllSlots();
    // The same source and target three times over still makes three slots, because flag 0 never
    // looks for an existing route.
    for (int32_t i = 0; i < 3; ++i)
        matrix().addRoute(s, targets[0], 0);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(slot(i).shape, matrix().getShape(i)) << i;
}

// Keeps a simple model next to the matrix: held[i] is the index that slot i should hold. Appends
// and removals are made on both, and after each round the two must agree.
TEST_F(CModHandlerEditing, AfterRemovalsEachNewSlotTakesTheFirstStrengthTargetAndShapeNoSlotHolds)
{
    mod_source_t* s = addSource("S");
    // Which strength target and shape (by index) each slot holds, as removals move them.
    std::vector<int32_t> held;
    auto append = [&] {
        std::vector<bool> taken(256, false);
        for (int32_t index : held)
            taken[static_cast<size_t>(index)] = true;
        // The first index that is not taken. With 0, 1 and 3 held, the search stops at 2.
        const int32_t expected = static_cast<int32_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
        matrix().setSlotSource(count(), sourceIndex(s));
        held.push_back(expected);
        // An ASSERT in a lambda returns from the lambda only, not from the test.
        ASSERT_EQ(count(), static_cast<int32_t>(held.size()));
        EXPECT_EQ(slot(count() - 1).strengthTarget, matrix().getStrengthTarget(expected));
        EXPECT_EQ(slot(count() - 1).shape, matrix().getShape(expected));
    };
    for (int32_t i = 0; i < 40; ++i)
        append();
    // Removals leave the holdings out of order; the appends after each fill the gaps again.
    const std::vector<std::vector<int32_t>> removals = {
        {17}, {0, 38}, {30, 20, 10, 0}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {39, 1, 22}, std::vector<int32_t>(39, 0),
    };
    for (const std::vector<int32_t>& removal : removals) {
        SCOPED_TRACE(removal.size());
        // Each index applies to the list as the earlier removals left it. In the second round,
        // removing slot 0 leaves 39 slots, so 38 is the last one; it holds index 17, which the
        // first round freed and appended again. The two appends then take 0 and 17 in that order.
        for (int32_t index : removal) {
            matrix().removeSlot(index, true);
            // Erasing shifts the later entries down by one, just as the matrix moves its later
            // slots.
            held.erase(held.begin() + index);
        }
        while (count() < 40)
            append();
        for (int32_t i = 0; i < count(); ++i) {
            ASSERT_EQ(slot(i).strengthTarget, matrix().getStrengthTarget(held[static_cast<size_t>(i)])) << i;
            ASSERT_EQ(slot(i).shape, matrix().getShape(held[static_cast<size_t>(i)])) << i;
        }
    }
    // Filled to the last slot, no two share one.
    while (count() < 256)
        append();
    // Sorting puts equal indices next to each other, so finding no equal neighbours means that the
    // 256 slots hold 256 different indices.
    std::vector<int32_t> sorted = held;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST_F(CModHandlerEditing, RemovingTheLastSlotLeavesAnAllZeroRecord)
{
    matrix().addRoute(addSource("S"), addTarget("T"), 0);
    matrix().removeSlot(0, false);
    EXPECT_EQ(count(), 0);
    const mod_slot_t zero{};
    // Comparing the whole record covers every field, including those the tests never name, so a
    // field added to the slot is checked as well.
    EXPECT_EQ(std::memcmp(&slot(0), &zero, sizeof(zero)), 0);
    EXPECT_EQ(matrix().getRouteTable()->routeCount, 0);
}

TEST_F(CModHandlerEditing, RemovingASlotReleasesItsTargetInBothArrays)
{
    mod_source_t* s = addSource("S");
    mod_target_t* t = addTarget("T", "FILTER 1", true, nullptr, 1);
    valuesOf(s).value[0] = 1.0f;
    matrix().addRoute(s, t, CModHandler::kAddRouteReuse);
    matrix().setSlotStrength(0, 0.5f);
    matrix().processBlock(64);
    ASSERT_EQ(valuesOf(t).offset[79], 0.5f);
    t->shownPeakOffset = 0.5f;
    // Set to 0 after the block, whose own callback would otherwise be counted with the removal's.
    valuesOf(t).callbacks = 0;
    matrix().removeSlot(0, true);
    // The first and the last voice. Both arrays must be cleared by the removal itself, since no
    // block runs in between.
    for (int32_t v : {0, 79}) {
        EXPECT_EQ(valuesOf(t).offset[v], 0.0f) << v;
        EXPECT_EQ(valuesOf(t).value[v], 0.0f) << v;
    }
    EXPECT_EQ(t->shownPeakOffset, 0.0f);
    EXPECT_EQ(valuesOf(t).callbacks, 1);
}

// Slots 0..3; slot 0 modulates the strength of slot 3, which routes S into T; the strength
// source moves only after slot 1 has been removed, so the moved slot must be recomputed.
TEST_F(CModHandlerEditing, AStrengthRouteFollowsItsSlotWhenRemovalsMoveIt)
{
    mod_source_t* m = addSource("M");
    mod_source_t* s = addSource("S");
    mod_target_t* t = addTarget("T");
    mod_target_t* other = addTarget("OTHER");
    valuesOf(s).value[0] = 1.0f;
    matrix().addRoute(m, other, 0);  // slot 0, given its strength target below
    matrix().addRoute(s, other, 0);
    matrix().addRoute(s, other, 0);
    matrix().addRoute(s, t, 0);
    // Slot 3's strength target can be named only once slot 3 exists, which is why slot 0 was first
    // routed to OTHER. The new target also brings its default mode, 1, checked below.
    matrix().setSlotTarget(0, targetIndex(slot(3).strengthTarget));
    matrix().setSlotStrength(0, 1.0f);
    ASSERT_EQ(slot(0).mode, 1);
    matrix().processBlock(64);
    EXPECT_EQ(valuesOf(t).value[0], 0.0f) << "strength 0, nothing from M yet";

    matrix().removeSlot(1, true);
    mod_target_t* moved = slot(2).strengthTarget;
    EXPECT_EQ(moved, matrix().getStrengthTarget(3));
    // The strength target object stays the same, and so does slot 0's pointer to it. What changes
    // is the slot number it carries, from 3 to 2, and this is how the route still reaches the
    // moved slot.
    EXPECT_EQ(moved->kindArgument, 2);
    valuesOf(m).value[0] = 0.5f;
    matrix().processBlock(64);
    // M's shaped 0.5 offsets the strength of the moved slot, which scales S.
    EXPECT_FLOAT_EQ(slot(2).effectiveStrength[0], kShapedHalf);
    matrix().processBlock(64);
    // S is 1, so T shows the strength itself: the slot's own 0 plus M's shaped 0.5.
    EXPECT_FLOAT_EQ(valuesOf(t).value[0], kShapedHalf);
}

TEST_F(CModHandlerEditing, ARouteIntoARemovedSlotsStrengthDisturbsNoOtherSlot)
{
    mod_source_t* m = addSource("M");
    mod_source_t* s = addSource("S");
    mod_target_t* t = addTarget("T");
    valuesOf(m).value[0] = 1.0f;
    valuesOf(s).value[0] = 1.0f;
    matrix().addRoute(m, t, 0);
    matrix().addRoute(s, t, 0);
    matrix().addRoute(s, t, 0);
    matrix().setSlotTarget(0, targetIndex(slot(1).strengthTarget));
    matrix().setSlotStrength(0, 1.0f);
    // Differs from the strength 0 of the removed slot, so the check at the end can tell which
    // slot's strength it sees.
    matrix().setSlotStrength(2, 0.25f);
    matrix().removeSlot(1, true);
    // Slot 0 still routes into the strength target slot 1 had; the slot moved into its place
    // keeps its own strength.
    for (int32_t block = 0; block < 3; ++block)
        matrix().processBlock(64);
    EXPECT_EQ(slot(1).effectiveStrength[0], 0.25f);
    // The slot now at position 1 holds strength target 2, while M feeds strength target 1 with a
    // full 1.0. If the route went by position, this offset would be 1 instead of 0.
    EXPECT_EQ(slot(1).strengthOffset[0], 0.0f);
}


TEST_F(CModHandlerEditing, TheEditorEditFlagLastsUntilTheNextRouteOrSlotRemoval)
{
    mod_source_t* s = addSource("S");
    mod_target_t* t = addTarget("T");
    EXPECT_FALSE(matrix().isEditorEdit());
    matrix().setEditorEdit(true);
    matrix().rebuildRouteTable();
    EXPECT_TRUE(matrix().isEditorEdit()) << "a rebuild is no edit";
    matrix().addRoute(s, t, CModHandler::kAddRouteReuse);
    EXPECT_FALSE(matrix().isEditorEdit());
    // Set again because the addRoute above has already ended the first one; the removal needs a
    // flag of its own to clear.
    matrix().setEditorEdit(true);
    matrix().removeSlot(0, true);
    EXPECT_FALSE(matrix().isEditorEdit());
}

// ---------------------------------------------------------------------------------------------
// The slots' memory

bool isAllZero(const mod_slot_t& record)
{
    const mod_slot_t zero{};
    return std::memcmp(&record, &zero, sizeof(zero)) == 0;
}

TEST_F(CModHandlerEditing, ClearingEmptiesEverySlotAnEditReachedPastTheCount)
{
    // Each edit reaches past the slots the ones before it reached, and a removal moves the record
    // after the last slot in: a clear must leave every one of them all zero.
    const struct {
        const char* edit;
        // The indices rise from case to case, so each edit goes further than any before it and an
        // extent remembered from an earlier case cannot hide a miss.
        int32_t slot;
        std::function<void(CModHandler&)> apply;
    } cases[] = {
        {"a write through the slot's pointer", 100, [](CModHandler& m) { m.getSlot(100)->curve = 3; }},
        {"strength", 120, [](CModHandler& m) { m.setSlotStrength(120, 0.5f); }},
        {"state", 150, [](CModHandler& m) { m.setSlotState(150, true); }},
        {"inertia", 200, [](CModHandler& m) { m.setSlotInertia(200, 0.5f); }},
        {"mode", 230, [](CModHandler& m) { m.setSlotMode(230, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        matrix().addRoute(addSource("S"), addTarget("T"), 0);
        // The matrix has one slot in use at this point, so the edit writes to a record far past
        // the count.
        c.apply(matrix());
        // Read through the reader's view, which hands out no pointer to write with.
        const CModHandler& reader = matrix();
        // Proves that the edit wrote something there; without this the check after the clear could
        // pass on a record that was zero all along.
        ASSERT_FALSE(isAllZero(*reader.getSlot(c.slot)));
        matrix().clearAllSlots();
        EXPECT_TRUE(isAllZero(*reader.getSlot(0)));
        EXPECT_TRUE(isAllZero(*reader.getSlot(c.slot)));
    }
}

TEST_F(CModHandlerEditing, SlotsAnEditNeverReachedAreNeitherWrittenNorReadByClearsAndStoredForms)
{
    // Counting page accesses needs support from the platform, so the test is skipped where there
    // is none.
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    mod_source_t* s = addSource("S");
    mod_target_t* t = addTarget("T");
    testsupport::PageWriteCounter counter(testsupport::PageWriteCounter::Watch::readsAndWrites);
    // The slots begin a mapping of their own; about four fit a page.
    counter.watch(&slot(0), sizeof(mod_slot_t) * CModHandler::kSlotRoom);
    for (int32_t i = 0; i < 3; ++i)
        route(s, t, 0.5f);
    Core::CDataStore store;
    matrix().writeStoredForm(&store);
    matrix().clearAllSlots();
    matrix().readStoredForm(&store);
    EXPECT_EQ(count(), 3);
    // Removing moves records down and also reads the one after the last slot. That is index 3,
    // still within the first page.
    matrix().removeSlot(1, true);
    matrix().clearAllSlots();
    // Three slots fit in the first page, so this is the only page that may be written. Storing,
    // loading or clearing by a walk over the whole room would touch further pages and show up in
    // one of the two counts.
    EXPECT_EQ(counter.pagesWritten(), 1);
    EXPECT_EQ(counter.pagesOnlyRead(), 0);
}

}  // namespace
