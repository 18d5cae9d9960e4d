/*
 * Checks the handler behind the modulation matrix, from editing slots to tearing the instance
 * down. One fixture works on sources and targets made by hand, the other on modules registered
 * through the engine's keeper, so that activation, removal and replacement reach the matrix. A
 * typical test adds a route, sets its strength, runs a block and reads the target's arrays; it
 * then makes one change and reads the slots, the published route table and the arrays again. Slot
 * edits show in the table at once, while new sums need another processBlock.
 */
#include "source/modmatrix/CModHandler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ModMatrixTestSupport.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/fx/CFXManager.h"
#include "support/engine/TestModule.h"

using modtest::kShapedHalf;
using modtest::MatrixFixture;

namespace {

class CModHandlerAccessors : public MatrixFixture {
protected:
    // Group members are indices into the target list, so tests turn a target into its index by
    // name. The name has to be unique within the matrix for the index to belong to this very
    // target.
    int32_t targetIndex(const mod_target_t* target) { return matrix().findTargetIndexByName(target->name); }
    mod_slot_t& slot(int32_t i) { return *matrix().getSlot(i); }
};

// A module of a test type that offers one per-voice target "TST_%2i_Level" and one source
// "TST_%2i_Out", named with its index + 1 as the modules name theirs.
class RoutedModule : public enginetest::TestModule {
public:
    RoutedModule(int32_t type, int32_t index) : TestModule("TEST %i", type, index) {}

    void registerAtModMatrix(CModHandler* handler) override
    {
        char name[64];
        // The index is padded to width two with a blank, so index 2 gives "TST_ 3_Level".
        // Neighbouring instances then differ in a single position, which is what the replacement
        // lookup relies on.
        std::snprintf(name, sizeof(name), "TST_%2i_Level", getIndex() + 1);
        target = createModTarget(this, name, name, values, this, -1, 0, nullptr);
        // The offsets array is attached separately and before registration, so the matrix receives
        // a target that already has both arrays and is marked per voice.
        target->offsets = offsets;
        target->perVoice = 1;
        handler->registerTarget(target, "TEST");
        std::snprintf(name, sizeof(name), "TST_%2i_Out", getIndex() + 1);
        // The source reads the single member output, so a test sets the modulation value by
        // assigning to it.
        source = createModSource(this, name, name, &output, this, 0, 0, nullptr);
        handler->registerSource(source, "TEST");
    }

    // One element per voice; tests pick an element such as 9 or 30 to see that the sum of a global
    // source reaches voices beyond the first.
    float values[80] = {};
    float offsets[80] = {};
    float output = 0.0f;
    mod_target_t* target = nullptr;
    mod_source_t* source = nullptr;
};

// Modules first: the engine, destroyed before them, clears the values of their sources.
struct Modules {
    // Held by pointer, so the addresses that tests and the matrix keep stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<RoutedModule>> modules;
};

// Base classes are destroyed in reverse order of their listing, so Modules has to stand before
// MatrixWorld for the modules to outlive the engine.
class CModHandlerReactions : public ::testing::Test, protected Modules, public modtest::MatrixWorld {
protected:
    // Registers the module's ends before setting its active state, so the keeper's announcement
    // concerns a target and a source the matrix already holds. The module stays owned by the
    // fixture; the returned pointer is for use within the test.
    RoutedModule* addModule(int32_t index, bool active)
    {
        modules.push_back(std::make_unique<RoutedModule>(kModuleSample, index));
        RoutedModule* module = modules.back().get();
        engine.keeper().addModule(module);
        module->registerAtModMatrix(&matrix());
        engine.keeper().setModuleActive(module, active);
        return module;
    }

    mod_slot_t& slot(int32_t i) { return *matrix().getSlot(i); }

    // Looks for the module as owner of either end of a published route. Without a table the answer
    // is also false, so a test that needs a table to exist checks that separately.
    bool tableNames(const CBasicModule* module)
    {
        const mod_route_table_t* table = matrix().getRouteTable();
        for (int32_t r = 0; table && r < table->routeCount; ++r)
            if (table->routes[r].source->owner == module || table->routes[r].target->owner == module)
                return true;
        return false;
    }
};

// ---------------------------------------------------------------------------------------------
// Slot accessors

TEST_F(CModHandlerAccessors, FindFreeSlotHandsOutTheFirstSlotWithoutEitherEnd)
{
    mod_source_t* s = addSource("S");
    mod_target_t* t = addTarget("T");
    EXPECT_EQ(matrix().findFreeSlot(), 0);
    // Without the reuse flag, adding the same pair three times fills three slots, 0 to 2, which
    // leaves 3 as the first free one.
    for (int32_t i = 0; i < 3; ++i)
        matrix().addRoute(s, t, 0);
    EXPECT_EQ(matrix().findFreeSlot(), 3);
    // An index of -1 empties one end of the slot. A half-empty slot still counts as taken, so slot
    // 1 is handed out only after its source is cleared as well.
    matrix().setSlotTarget(1, -1);
    EXPECT_EQ(matrix().findFreeSlot(), 3) << "a source is left";
    matrix().setSlotSource(1, -1);
    EXPECT_EQ(matrix().findFreeSlot(), 1);
}

// Switching off must not wait for the next block: the route leaves the table, and the target's sum
// and shown peaks are zeroed within the call. The slot keeps its ends and strength, so switching
// on again gives the same value after one block.
TEST_F(CModHandlerAccessors, SwitchingASlotOffTakesItsModulationOutAtOnce)
{
    mod_source_t* s = addSource("S");
    mod_target_t* t = addTarget("T", "FILTER 1", true);
    valuesOf(s).value[0] = 0.5f;
    matrix().addRoute(s, t, 0);
    matrix().setSlotStrength(0, 1.0f);
    matrix().processBlock(64);
    ASSERT_EQ(valuesOf(t).value[17], kShapedHalf);
    // The peaks are set by hand to non-zero values, so reading zero later proves that the switch
    // cleared them. The callback count restarts for the same reason.
    t->shownPeakValue = 0.4f;
    t->shownPeakOffset = 0.2f;
    valuesOf(t).callbacks = 0;

    matrix().setSlotState(0, false);
    EXPECT_EQ(slot(0).state, 0);
    EXPECT_EQ(matrix().getRouteTable()->routeCount, 0);
    EXPECT_EQ(valuesOf(t).value[17], 0.0f);
    EXPECT_EQ(t->shownPeakValue, 0.0f);
    EXPECT_EQ(t->shownPeakOffset, 0.0f);
    EXPECT_GE(valuesOf(t).callbacks, 1);
    // A further block must not bring the sum back from a route that is no longer in the table.
    matrix().processBlock(64);
    EXPECT_EQ(valuesOf(t).value[17], 0.0f);

    matrix().setSlotState(0, true);
    EXPECT_EQ(matrix().getRouteTable()->routeCount, 1);
    matrix().processBlock(64);
    EXPECT_EQ(valuesOf(t).value[17], kShapedHalf);
}

TEST_F(CModHandlerAccessors, ModeChangesMoveTheSumAndTheSameModeChangesNothing)
{
    mod_source_t* s = addSource("S");
    // The last argument is the mode the target gives to a new route. With mode 1 the sum goes into
    // the offset array, with mode 0 into the value array.
    mod_target_t* t = addTarget("T", "FILTER 1", false, nullptr, 1);
    valuesOf(s).value[0] = 0.5f;
    matrix().addRoute(s, t, 0);
    matrix().setSlotStrength(0, 1.0f);
    matrix().processBlock(64);
    ASSERT_EQ(matrix().getSlotMode(0), 1);
    ASSERT_EQ(valuesOf(t).offset[0], kShapedHalf);

    // The table's address serves as a sign of a rebuild: setting the mode the slot already has
    // must keep the same table and leave the running sum alone.
    const mod_route_table_t* table = matrix().getRouteTable();
    valuesOf(t).callbacks = 0;
    matrix().setSlotMode(0, 1);
    EXPECT_EQ(matrix().getRouteTable(), table);
    EXPECT_EQ(valuesOf(t).offset[0], kShapedHalf);

    t->shownPeakOffset = 0.3f;
    // The sum in the array of the old mode is cleared during the call, since later blocks write
    // the value array and would leave a stale offset behind. The published route already carries
    // the new mode before the next block.
    matrix().setSlotMode(0, 0);
    EXPECT_EQ(matrix().getSlotMode(0), 0);
    EXPECT_EQ(valuesOf(t).offset[0], 0.0f);
    EXPECT_EQ(t->shownPeakOffset, 0.0f);
    EXPECT_EQ(valuesOf(t).callbacks, 0) << "clearing for a mode change tells nobody";
    EXPECT_EQ(matrix().getRouteTable()->routes[0].mode, 0);
    matrix().processBlock(64);
    EXPECT_EQ(valuesOf(t).value[0], kShapedHalf);
    EXPECT_EQ(valuesOf(t).offset[0], 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Lookups

TEST_F(CModHandlerAccessors, SourcesByFormattedName)
{
    mod_source_t* lfo = addSource("LFO_2_OUT");
    EXPECT_EQ(matrix().findSourceByFormat("LFO_%i_OUT", 2), lfo);
    EXPECT_EQ(matrix().findSourceByFormat("LFO_%i_OUT", 3), nullptr);
    // The empty source is registered under a name like the others, so a lookup can return it; a
    // failed lookup returns null instead. The two results must not be confused.
    EXPECT_EQ(matrix().findSourceByFormat("%s", "empty"), matrix().getEmptySource());
    EXPECT_EQ(matrix().findSourceByFormat(nullptr), nullptr);
    // A name longer than the buffer is cut, not written past it.
    const std::string longName(300, 'L');
    EXPECT_EQ(matrix().findSourceByFormat("%s%s", longName.c_str(), "LFO_2_OUT"), nullptr);
}

TEST_F(CModHandlerAccessors, TargetsByModuleParameter)
{
    // Module indices count from 0 while the names count from 1, so index 0 is "FLT_ 1" and index 3
    // is "FLT_ 4". An index past the last instance or an unknown kind gives null.
    mod_target_t* cutoff = matrix().findTarget(kParamKindFilter, 0, CFilterModule::kCutoff);
    ASSERT_NE(cutoff, nullptr);
    EXPECT_EQ(cutoff, matrix().findTargetByName("FLT_ 1_Cutoff"));
    EXPECT_EQ(matrix().findTarget(kParamKindFilter, 3, CFilterModule::kCutoff),
              matrix().findTargetByName("FLT_ 4_Cutoff"));
    mod_target_t* pitch = matrix().findTarget(kParamKindPitch, 0, 2);
    ASSERT_NE(pitch, nullptr) << "the pitch module's third parameter";
    EXPECT_EQ(pitch->moduleIndex(), 0);
    EXPECT_EQ(pitch->parameterId(), 2);
    EXPECT_EQ(matrix().findTarget(kParamKindFilter, 4, CFilterModule::kCutoff), nullptr);
    EXPECT_EQ(matrix().findTarget(99, 0, 0), nullptr);

    // The first in list order.
    mod_target_t* first = addTarget("A");
    mod_target_t* second = addTarget("B");
    for (mod_target_t* t : {first, second}) {
        // Both targets get the same address on purpose; duplicates are resolved in favour of the
        // one registered first.
        t->setModuleAddress(77, 1, 4);
    }
    EXPECT_EQ(matrix().findTarget(77, 1, 4), first);
}

// The range lookup must agree with one findTarget call per parameter, including for duplicates and
// gaps.
TEST_F(CModHandlerAccessors, ARangeOfParametersFindsWhatEachSingleLookupFinds)
{
    struct Row {
        int32_t moduleIndex;
        int32_t parameterId;
    };
    // Parameter 5 twice (the first counts), 4 only on another instance, 6 on none.
    const Row rows[] = {{1, 5}, {1, 3}, {1, 5}, {2, 4}};
    std::vector<mod_target_t*> added;
    for (const Row& row : rows) {
        mod_target_t* t = addTarget(("R" + std::to_string(added.size())).c_str());
        t->setModuleAddress(77, row.moduleIndex, row.parameterId);
        added.push_back(t);
    }
    mod_target_t* found[4];
    // The result array starts out filled with a valid target, so the null entries below prove that
    // findTargets writes null for a parameter it can't find rather than skipping the entry.
    std::fill(std::begin(found), std::end(found), added[3]);
    // Asks for four parameters from 3 on, of module 1. Parameter 3 is R1, 4 exists only on module
    // 2 and gives null, 5 is R0 rather than the later R2, and 6 gives null.
    matrix().findTargets(77, 1, 3, 4, found);
    const mod_target_t* expected[] = {added[1], nullptr, added[0], nullptr};
    for (int32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(found[k], expected[k]);
        EXPECT_EQ(found[k], matrix().findTarget(77, 1, 3 + k));
    }
    mod_target_t* filter[3];
    matrix().findTargets(kParamKindFilter, 2, CFilterModule::kCutoff, 3, filter);
    for (int32_t k = 0; k < 3; ++k) {
        ASSERT_NE(filter[k], nullptr);
        EXPECT_EQ(filter[k], matrix().findTarget(kParamKindFilter, 2, CFilterModule::kCutoff + k));
    }
}

// The search looks only at targets of the given module and counts differing positions, with a
// missing or extra character counting as one. "TST_ 3_Levex" against "TST_ 2_Level" differs in the
// digit and the last letter, so it is refused, while "TST_ 2_Leve" lacks just one character and
// matches.
TEST_F(CModHandlerAccessors, ReplacementsDifferInAtMostOnePosition)
{
    enginetest::TestModule other("TEST %i", kModuleSample, 0);
    enginetest::TestModule next("TEST %i", kModuleSample, 1);
    mod_target_t* level = addTarget("TST_ 2_Level", "TEST", false, &next);
    mod_target_t* lvl = addTarget("TST_ 2_Lvl", "TEST", false, &next);
    addTarget("TST_ 9_Gain", "TEST", false, &other);
    mod_target_t* ab1 = addTarget("AB1", "TEST", false, &next);
    addTarget("AB2", "TEST", false, &next);
    struct Row {
        const char* old;
        mod_target_t* expected;
    };
    const Row rows[] = {
        {"TST_ 3_Level", level},  // the instance digit
        {"TST_ 2_Lavel", level},  // one position, whichever
        {"TST_ 3_Levex", nullptr},
        {"TST_ 2_Leve", level},   // one shorter
        {"TST_ 2_Lev", nullptr},  // two shorter
        {"TST_ 2_Levels", level},
        {"TST_ 3_Lvl", lvl},
        {"TST_ 8_Gain", nullptr},  // only the other module has it
        {"AB3", ab1},              // the first in list order
    };
    // Targets no matrix holds, named as a stored route names them.
    float value = 0.0f;
    // The matrix doesn't own these targets, so the pointer frees them. Each temporary lives until
    // the end of the full expression, which keeps get() valid during the lookup.
    auto loose = [&](const char* name) {
        return std::unique_ptr<mod_target_t, void (*)(void*)>(
            createModTarget(nullptr, name, "", &value, nullptr, -1, 0, nullptr), &safeFree);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.old);
        EXPECT_EQ(matrix().findReplacementTarget(loose(row.old).get(), &next), row.expected);
    }
    // The name alone would match "TST_ 2_Level", but without a module there is nothing to search.
    EXPECT_EQ(matrix().findReplacementTarget(loose("TST_ 3_Level").get(), nullptr), nullptr);

    mod_source_t* out = addSource("TST_ 2_Out", "TEST", false, &next);
    // Only the name is filled in, as the source lookup too compares names against what the new
    // module owns.
    mod_source_t oldSource{};
    std::snprintf(oldSource.name, sizeof(oldSource.name), "TST_ 3_Out");
    EXPECT_EQ(matrix().findReplacementSource(&oldSource, &next), out);
    EXPECT_EQ(matrix().findReplacementSource(&oldSource, &other), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Effect-bus groups

TEST_F(CModHandlerAccessors, BusNameTableNamesTheEightBuses)
{
    const char* const* names = CFXManager::getBusNameTable();
    const std::vector<std::string> expected = {"Master FX", "FX 1",        "FX 2",        "FX 3",
                                               "FX4",       "FX5",         "Send FX Bus", "Send FX Rack"};
    std::vector<std::string> read;
    // The table ends with a null pointer, so the loop needs no count.
    for (; *names; ++names)
        read.push_back(*names);
    EXPECT_EQ(read, expected);
}

TEST_F(CModHandlerAccessors, BusGroupsSortSlotNamesByTheNumberAfterTheirFirstCharacter)
{
    // The effect host's own slot gains lead each bus group, in slot order.
    CFXManager* host = engine.dispatcher().getFXManager();
    auto hostGains = [&](int32_t bus) {
        std::vector<int32_t> indices;
        for (mod_target_t* t : host->getBusRecord(bus)->gainTargets)
            indices.push_back(targetIndex(t));
        return indices;
    };
    // "Slot %i gain" reads 0 after its first character, so such names keep their registration
    // order, whatever their numbers.
    std::vector<int32_t> gains = hostGains(1);
    // The numbers are deliberately out of order: if the sort used the slot number, the result
    // would differ from the registration order collected in gains.
    for (int32_t s : {3, 1, 2, 8, 5, 4, 7, 6}) {
        char name[64];
        char display[64];
        std::snprintf(name, sizeof(name), "test_bus1_slot%i_gain", s - 1);
        std::snprintf(display, sizeof(display), "Slot %i gain", s);
        mod_target_t* t = addTargetNamed(name, display, {}, "FX 1");
        t->setModuleAddress(15, 1, s - 1);
        matrix().findTargetEntry(t)->inactive = 1;  // hidden at first
        gains.push_back(targetIndex(t));
    }
    // Display names that carry a number after the "S".
    struct Named {
        const char* display;
        int32_t index = 0;
    };
    // Read after the "S", these give 12, 3, -1, 7 and 0: a leading blank is skipped, a minus sign
    // counts, and text without a number reads 0.
    std::vector<Named> named = {{"S12 gain"}, {"S3 gain"}, {"S-1 gain"}, {"S 7 gain"}, {"Sx gain"}};
    for (Named& n : named) {
        mod_target_t* t = addTarget(n.display, "Master FX");
        n.index = targetIndex(t);
    }
    // Not a bus: left alone.
    for (const char* display : {"S9", "S2"})
        addTarget(display, "FX 9");

    matrix().sortGroupTargets();
    // Returns an empty list for an unknown group, so a missing group fails the comparisons below
    // instead of passing unnoticed.
    auto membersOf = [&](const char* group) {
        for (const ModGroup& g : matrix().getAllTargetGroups())
            if (g.name == group)
                return g.members;
        return std::vector<int32_t>{};
    };
    EXPECT_EQ(membersOf("FX 1"), gains);
    // "S-1" reads -1; the host's gains and "Sx" read 0 and keep their registration order.
    std::vector<int32_t> byNumber = {named[2].index};
    for (int32_t index : hostGains(0))
        byNumber.push_back(index);
    for (int32_t index : {named[4].index, named[1].index, named[3].index, named[0].index})
        byNumber.push_back(index);
    EXPECT_EQ(membersOf("Master FX"), byNumber);
    EXPECT_EQ(membersOf("FX 9"), (std::vector<int32_t>{targetIndex(matrix().findTargetByName("S9")),
                                                       targetIndex(matrix().findTargetByName("S2"))}));
    // The visible groups are rebuilt from the sorted lists; the host's gains wait hidden until
    // their slots hold effects.
    const std::vector<int32_t> visible = {named[2].index, named[4].index, named[1].index, named[3].index,
                                          named[0].index};
    // Without this flag the test would pass when the group is absent from the visible list, since
    // the comparison in the loop would then never run.
    bool shown = false;
    for (int32_t g = 0; g < matrix().getNumTargetGroups(); ++g)
        if (matrix().getTargetGroup(g)->name == "Master FX") {
            EXPECT_EQ(matrix().getTargetGroup(g)->members, visible);
            shown = true;
        }
    EXPECT_TRUE(shown);

    // Sorting has to cope with records already released and must not create groups again.
    matrix().releaseRecords();
    matrix().sortGroupTargets();
    EXPECT_TRUE(matrix().getAllTargetGroups().empty());
}

// ---------------------------------------------------------------------------------------------
// Module-listener reactions

TEST_F(CModHandlerReactions, DeactivatingAModuleClearsTheEndsOfEveryInactiveModule)
{
    // The two modules each own one end in slots 0 to 3, and slot 4 joins two ends without a
    // module, so it alone must survive the deactivation.
    RoutedModule* a = addModule(0, true);
    RoutedModule* b = addModule(1, true);
    mod_source_t* x = addSource("X");
    mod_target_t* t = addTarget("T", "FILTER 1", true);
    valuesOf(x).value[0] = 0.5f;
    matrix().addRoute(a->source, t, 0);
    matrix().addRoute(x, a->target, 0);
    matrix().addRoute(b->source, t, 0);
    matrix().addRoute(x, b->target, 0);
    matrix().addRoute(x, t, 0);
    for (int32_t i = 0; i < 5; ++i)
        matrix().setSlotStrength(i, 1.0f);
    matrix().processBlock(64);
    ASSERT_EQ(a->values[9], kShapedHalf);
    ASSERT_EQ(b->values[9], kShapedHalf);

    // B goes inactive unannounced; deactivating A catches both.
    b->setActive(false);
    engine.keeper().setModuleActive(a, false);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Even slots started at a module's source and keep only their target; odd slots ended at a
        // module's target and keep only their source.
        EXPECT_EQ(slot(i).source, i % 2 ? x : nullptr);
        EXPECT_EQ(slot(i).target, i % 2 ? nullptr : t);
    }
    EXPECT_EQ(slot(4).source, x);
    EXPECT_EQ(slot(4).target, t);
    EXPECT_EQ(matrix().getRouteTable()->routeCount, 1);
    EXPECT_FALSE(tableNames(a));
    EXPECT_FALSE(tableNames(b));
    EXPECT_EQ(matrix().findTargetEntry(a->target)->inactive, 1);
    // Their targets keep no sum of the dropped routes for when they come back.
    EXPECT_EQ(a->values[9], 0.0f);
    EXPECT_EQ(b->values[9], 0.0f);

    // Activation offers the module again and restores no route.
    engine.keeper().setModuleActive(a, true);
    EXPECT_EQ(matrix().findTargetEntry(a->target)->inactive, 0);
    EXPECT_EQ(slot(1).target, nullptr);
    EXPECT_EQ(matrix().getRouteTable()->routeCount, 1);
}

TEST_F(CModHandlerReactions, RemovingAModuleClearsOnlyItsOwnEnds)
{
    RoutedModule* a = addModule(0, true);
    RoutedModule* b = addModule(1, true);
    mod_source_t* x = addSource("X");
    matrix().addRoute(x, a->target, 0);
    matrix().addRoute(x, b->target, 0);
    // Removal compares the owner and ignores the active state, unlike deactivation, so this
    // module's route must stay although the module is inactive.
    b->setActive(false);
    const mod_route_table_t* table = matrix().getRouteTable();
    matrix().moduleRemoved(modules.emplace_back(std::make_unique<RoutedModule>(kModuleSample, 5)).get(), "NULL");
    EXPECT_EQ(matrix().getRouteTable(), table) << "no slot changed, nothing rebuilt";
    matrix().moduleRemoved(a, "NULL");
    EXPECT_EQ(slot(0).target, nullptr);
    EXPECT_EQ(slot(0).source, x);
    EXPECT_EQ(slot(1).target, b->target) << "inactive, but not the removed module";
}

// The keeper removes the second of three active instances: the third's settings move into the
// second, and the third's routes follow them.
TEST_F(CModHandlerReactions, RoutesFollowTheSettingsWhenTheKeeperClosesAGap)
{
    ASSERT_EQ(engine.keeper().getModuleCount(kModuleSample), 0) << "a row of the test's own";
    RoutedModule* first = addModule(0, true);
    RoutedModule* second = addModule(1, true);
    RoutedModule* third = addModule(2, true);
    mod_source_t* x = addSource("X");
    mod_target_t* t = addTarget("T");
    valuesOf(x).value[0] = 0.5f;
    // The two outputs differ, so the value at T tells which module's source the moved route reads.
    third->output = 1.0f;
    second->output = 0.25f;
    matrix().addRoute(x, third->target, 0);
    matrix().addRoute(third->source, t, 0);
    matrix().setSlotStrength(0, 1.0f);
    matrix().setSlotStrength(1, 1.0f);
    matrix().processBlock(64);
    ASSERT_EQ(third->values[30], kShapedHalf);

    engine.keeper().deactivateModule(kModuleSample, 1);
    ASSERT_TRUE(first->isActive());
    ASSERT_TRUE(second->isActive());
    ASSERT_FALSE(third->isActive());
    EXPECT_EQ(slot(0).target, second->target);
    EXPECT_EQ(slot(1).source, second->source);
    EXPECT_FALSE(tableNames(third)) << "no published route names the third";
    EXPECT_EQ(matrix().findTargetEntry(third->target)->inactive, 1);

    matrix().processBlock(64);
    EXPECT_EQ(second->values[30], kShapedHalf);
    // The source value 0.25 arrives as 0.25 * 511 / 512, about 0.2495; the third module's output
    // of 1.0 would give far more.
    EXPECT_FLOAT_EQ(valuesOf(t).value[0], 0.25f * 511.0f / 512.0f);
    // A marker written by hand survives only if no route and no clearing pass still touches this
    // array.
    third->values[30] = 0.75f;
    matrix().processBlock(64);
    matrix().processBlock(64);
    EXPECT_EQ(third->values[30], 0.75f) << "later blocks leave the third's arrays alone";
}

// The matrix on its own, without the dispatcher's rebuild that follows a deactivation.
TEST_F(CModHandlerReactions, AReplacementRepublishesTheRoutesAtOnce)
{
    RoutedModule* second = addModule(1, true);
    RoutedModule* third = addModule(2, true);
    mod_source_t* x = addSource("X");
    valuesOf(x).value[0] = 0.5f;
    matrix().addRoute(x, third->target, 0);
    matrix().setSlotStrength(0, 1.0f);
    matrix().processBlock(64);
    // The module being replaced comes first, its successor second. "TST_ 3_Level" finds "TST_
    // 2_Level" because only the digit differs.
    matrix().moduleReplaced(third, second, "NULL");
    ASSERT_NE(matrix().getRouteTable(), nullptr);
    EXPECT_FALSE(tableNames(third));
    EXPECT_EQ(third->values[0], 0.0f) << "released: no sum left for when it comes back";
    matrix().processBlock(64);
    EXPECT_EQ(second->values[0], kShapedHalf);
    EXPECT_EQ(third->values[0], 0.0f);
}

TEST_F(CModHandlerReactions, AReplacementWithoutAMatchingNameEmptiesThatEnd)
{
    RoutedModule* second = addModule(1, true);
    enginetest::TestModule bare("BARE %i", kModuleSample, 2);
    // Against "TST_ 2_Level" this name differs in the digit and has two extra characters, so no
    // replacement is found. An empty table is then published, not a null one.
    mod_target_t* odd = addTarget("TST_ 3_LevelXY", "TEST", true, &bare);
    matrix().addRoute(addSource("X"), odd, 0);
    matrix().moduleReplaced(&bare, second, "NULL");
    EXPECT_EQ(slot(0).target, nullptr);
    ASSERT_NE(matrix().getRouteTable(), nullptr);
    EXPECT_EQ(matrix().getRouteTable()->routeCount, 0);
}

// ---------------------------------------------------------------------------------------------
// Teardown

TEST_F(CModHandlerAccessors, AfterReleasingTheTableNothingIsEvaluatedAndEverySourceReadsZero)
{
    mod_source_t* global = addSource("G");
    mod_source_t* voiced = addSource("V", "LFO", true);       // read through its voice index
    mod_source_t* plain = addSource("P", "LFO", true);
    plain->voiceIndex = nullptr;                                // 80 values only
    mod_target_t* t = addTarget("T", "FILTER 1", true);
    // The arrays are filled completely, so the checks after the release show exactly how many
    // elements each kind of source had cleared.
    for (float& v : valuesOf(global).value)
        v = 0.5f;
    for (float& v : valuesOf(voiced).value)
        v = 0.5f;
    for (float& v : valuesOf(plain).value)
        v = 0.5f;
    matrix().addRoute(global, t, 0);
    matrix().addRoute(voiced, t, 0);
    matrix().addRoute(plain, t, 0);
    matrix().processBlock(64);

    matrix().releaseRouteTable();
    EXPECT_EQ(matrix().getRouteTable(), nullptr);
    EXPECT_EQ(valuesOf(global).value[0], 0.0f);
    EXPECT_EQ(valuesOf(global).value[1], 0.5f) << "a global source has one value";
    EXPECT_EQ(valuesOf(voiced).value[79], 0.0f);
    EXPECT_EQ(valuesOf(voiced).value[80], 0.0f);
    EXPECT_EQ(valuesOf(plain).value[79], 0.0f);
    EXPECT_EQ(valuesOf(plain).value[80], 0.5f) << "no global slot";
    for (mod_source_t* s : {matrix().findSourceByName("MMX_STATIC_100"), matrix().findSourceByName("MMX_STATIC_50")})
        EXPECT_EQ(s->values[0], 0.0f) << s->name;

    // With no table, neither the block pass nor the voice pass may write to a target, so the
    // hand-set 0.9 must remain.
    valuesOf(t).value[3] = 0.9f;
    matrix().processBlock(64);
    EXPECT_EQ(valuesOf(t).value[3], 0.9f);
    voice_t* voice = engine.startNote(0, 60, 32);
    ASSERT_NE(voice, nullptr);
    valuesOf(t).value[voice->poolPosition] = 0.9f;
    matrix().processVoice(voice, 0);
    EXPECT_EQ(valuesOf(t).value[voice->poolPosition], 0.9f);
}

TEST(CModHandlerTeardown, EachInstanceHasItsOwnStaticSourcesAndGoesCleanlyWithItsRoutes)
{
    // Held by pointer so that this engine can be destroyed while the other is still alive.
    auto doomed = std::make_unique<enginetest::EngineTestHarness>();
    enginetest::EngineTestHarness survivor;
    CModHandler& matrix = doomed->matrix();
    mod_source_t* half = matrix.findSourceByName("MMX_STATIC_50");
    mod_target_t* cutoff = matrix.findTargetByName("FLT_ 1_Cutoff");
    ASSERT_NE(half, nullptr);
    ASSERT_NE(cutoff, nullptr);
    matrix.addRoute(half, cutoff, CModHandler::kAddRouteReuse);
    matrix.addRoute(matrix.findSourceByName("MMX_STATIC_100"), matrix.findTargetByName("FLT_ 2_Resonance"), 0);
    matrix.setSlotStrength(0, 0.5f);
    matrix.processBlock(64);
    // The source's 1.0 times the strength of 0.5 gives 0.5, which proves the route is live when
    // the teardown begins.
    ASSERT_EQ(cutoff->offsets[0], 0.5f);

    doomed.reset();
    // If the instances shared their static sources, zeroing them on teardown would make this read
    // 0.
    EXPECT_EQ(survivor.matrix().findSourceByName("MMX_STATIC_50")->values[0], 1.0f)
        << "another instance's teardown leaves these sources alone";
}

}  // namespace
