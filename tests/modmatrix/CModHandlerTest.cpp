/*
 * Exercises the modulation matrix from its records up to the compiled route table. Sources and
 * targets are registered in groups, slots join a source to a target, and a rebuild turns the slots
 * into routes, accumulator nodes and a list of sources with block callbacks. The tests set up
 * values, counters or flags that a wrong step would disturb, act, then read the slots, entries and
 * table back. Ownership is part of what they check: a registered record belongs to the matrix, a
 * removed one to the caller. The last two tests count written memory pages instead of looking at
 * results.
 */
#include "source/modmatrix/CModHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ModMatrixTestSupport.h"
#include "support/PageWriteCounter.h"
#include "support/engine/TestModule.h"

using modtest::kShapedHalf;
using modtest::MatrixFixture;

namespace {

class CModHandlerTest : public MatrixFixture {};

// Returns an empty list for a missing group as well, so a test that must tell whether the group
// exists asks hasGroup instead.
std::vector<int32_t> membersOf(const std::vector<ModGroup>& groups, const std::string& name)
{
    for (const ModGroup& g : groups)
        if (g.name == name)
            return g.members;
    return {};
}

bool hasGroup(const std::vector<ModGroup>& groups, const std::string& name)
{
    for (const ModGroup& g : groups)
        if (g.name == name)
            return true;
    return false;
}

// The hooks receive nothing but the source, so the counts live outside the tests. A test sets its
// counter to zero before it acts, since the value would otherwise carry over from an earlier one.
int32_t firstUses = 0;
int32_t lastReleases = 0;
void countFirstUse(mod_source_t*) { ++firstUses; }
void countLastRelease(mod_source_t*) { ++lastReleases; }

int32_t blockCalls = 0;
void countBlock(int32_t, void*) { ++blockCalls; }

// ---------------------------------------------------------------------------------------------
// Records and registration

TEST(ModRecords, CreationFillsTheGivenFieldsAndLeavesTheRest)
{
    float values[81] = {};
    int marker = 0;
    mod_source_t* source = createModSource(nullptr, "SRC", "Source", values, &marker, 74, 30, countBlock);
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->name, "SRC");
    EXPECT_STREQ(source->displayName, "Source");
    EXPECT_EQ(source->values, values);
    EXPECT_EQ(source->callbackArgument, &marker);
    EXPECT_EQ(source->kindArgument, 74);
    EXPECT_EQ(source->orderNumber, 30);
    EXPECT_EQ(source->enabled, 1);
    EXPECT_EQ(source->perVoice, 0);
    EXPECT_EQ(source->useCount, 0);
    EXPECT_EQ(source->aliasName[0], 0);
    EXPECT_EQ(source->locateCallback, nullptr);
    locateModSource(source);  // none installed: nothing
    // The callback stores the record it was given through its argument, so the check below sees
    // both that it ran and which source it got. The argument must be set before the call, as the
    // lambda writes through it.
    source->locateCallback = [](mod_source_t* located, void* argument) {
        *static_cast<mod_source_t**>(argument) = located;
    };
    mod_source_t* located = nullptr;
    source->locateArgument = &located;
    locateModSource(source);
    EXPECT_EQ(located, source);
    locateModSource(nullptr);
    safeFree(source);

    mod_target_t* target = createModTarget(nullptr, "TGT", "Target", values, &marker, -1, 3, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->offsets, nullptr);
    EXPECT_EQ(target->defaultSlotMode, 0);
    EXPECT_EQ(target->moduleKind(), -1);
    EXPECT_EQ(target->moduleIndex(), -1);
    EXPECT_EQ(target->parameterId(), -1);
    EXPECT_EQ(target->shownPeakValue, 0.0f);
    EXPECT_EQ(target->lastShownValue, 0.0f);
    EXPECT_EQ(target->lastShownOffset, 0.0f);
    safeFree(target);

    // A target needs an array for its values: without one, creation returns null. Freeing null is
    // allowed, as the next line shows.
    EXPECT_EQ(createModTarget(nullptr, "TGT", "Target", nullptr, nullptr, -1, 0, nullptr), nullptr);
    safeFree(nullptr);
}

// Each name keeps the room of its text or the room asked for, within its field's capacity; a
// rewrite is cut to the room and clears what a longer text left behind.
TEST(ModTargetRecords, NamesKeepTheRoomTheyWereMadeWith)
{
    float value = 0.0f;
    const std::string longText(400, 'x');
    struct Case {
        const char* what;
        const char* name;
        const char* displayName;
        ModTargetNaming naming;
        std::string keptName;
        std::string keptDisplay;
        std::string keptAlias;
        // Room counts characters without the closing zero: "Target" gets 6, and a display name
        // never gets more than 255.
        int32_t displayRoom;
    };
    const Case cases[] = {
        {"short texts", "TGT", "Target", {}, "TGT", "Target", "", 6},
        {"none", nullptr, nullptr, {}, "", "", "", 0},
        {"cut to the fields", longText.c_str(), longText.c_str(), {.alias = longText.c_str()},
         std::string(127, 'x'), std::string(255, 'x'), std::string(63, 'x'), 255},
        {"room asked for", "S", "Slot", {.alias = "OLD", .displayRoom = 254}, "S", "Slot", "OLD", 254},
        {"more room than the field", "S", "Slot", {.nameRoom = 500, .displayRoom = 500}, "S", "Slot", "", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Owning the record here frees it even when a check below ends the test early.
        std::unique_ptr<mod_target_t, void (*)(void*)> target(
            createModTarget(nullptr, c.name, c.displayName, &value, nullptr, -1, 0, nullptr, c.naming), &safeFree);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(std::string(target->name), c.keptName);
        EXPECT_EQ(std::string(target->displayName), c.keptDisplay);
        EXPECT_EQ(std::string(target->aliasName), c.keptAlias);
        EXPECT_EQ(target->displayName.room(), c.displayRoom);
        // A longer text is cut to the room (the sanitizer sees any write past it).
        target->displayName.assign(longText.c_str());
        // In the case without texts the room is 0, so the expected string is empty and the long
        // text leaves no trace.
        EXPECT_EQ(std::string(target->displayName), std::string(size_t(c.displayRoom), 'x'));
        target->name.assign(longText.c_str());
        EXPECT_EQ(std::strlen(target->name), size_t(target->name.room()));
        target->displayName.assign("ab");
        // The cut matters for room 0 alone, where "ab" can't be kept; the other cases have room
        // for both characters.
        EXPECT_EQ(std::string(target->displayName), std::string("ab").substr(0, size_t(c.displayRoom)));
        target->displayName.assign(nullptr);
        EXPECT_STREQ(target->displayName, "");
    }
    // A record that was zeroed instead of created has no room for names. It still reads as an
    // empty text, and assigning to it changes nothing.
    mod_target_t loose{};
    EXPECT_STREQ(loose.name, "");
    EXPECT_EQ(loose.name.room(), 0);
    loose.name.assign("nothing to keep it in");
    EXPECT_STREQ(loose.name, "");
}

TEST_F(CModHandlerTest, OwnRecordsComeFirst)
{
    // One empty target and 256 strength targets, one per slot, take the first 257 places.
    ASSERT_GE(matrix().getNumTargets(), 257);
    EXPECT_EQ(matrix().getSourceEntry(0)->record, matrix().getEmptySource());
    EXPECT_STREQ(matrix().getEmptySource()->displayName, "---");
    EXPECT_EQ(matrix().getEmptySource()->enabled, 0);
    mod_target_t* empty = matrix().getEmptyTarget();
    EXPECT_EQ(matrix().getTargetEntry(0)->record, empty);
    EXPECT_EQ(empty->values, empty->offsets);
    EXPECT_EQ(matrix().getTargetEntry(0)->groupName, "NO_GROUP");

    // Entry 0 is the empty target, so slot i sits at entry 1 + i. The internal name counts from 0
    // and the shown one from 1: i = 17 gives entry 18, "MMX_SLOT_17_STRENGTH" and "Slot 18
    // Strength".
    for (int32_t i : {0, 17, 255}) {
        SCOPED_TRACE(i);
        ModTargetEntry* entry = matrix().getTargetEntry(1 + i);
        mod_target_t* t = entry->record;
        EXPECT_EQ(t, matrix().getStrengthTarget(i));
        EXPECT_EQ(std::string(t->name), "MMX_SLOT_" + std::to_string(i) + "_STRENGTH");
        EXPECT_EQ(std::string(t->displayName), "Slot " + std::to_string(i + 1) + " Strength");
        EXPECT_EQ(t->kindArgument, i);
        EXPECT_EQ(t->orderNumber, i);
        EXPECT_EQ(t->perVoice, 1);
        EXPECT_EQ(t->defaultSlotMode, 1);
        EXPECT_EQ(t->moduleKind(), 0x6D6D78);
        EXPECT_EQ(t->userData, &matrix());
        EXPECT_EQ(entry->groupName, "Mod Matrix Slot");
        EXPECT_EQ(entry->inactive, 1);
    }
}

TEST_F(CModHandlerTest, RegistrationGroupsInOrderOfFirstUse)
{
    // The engine has registered groups of its own, so the test counts from here instead of
    // expecting fixed positions.
    const size_t before = matrix().getAllSourceGroups().size();
    const int32_t first = matrix().getNumSources();
    addSource("LFO_1");
    addSource("LFO_2");
    addSource("KEYS_VELO", "Keys");
    const std::vector<ModGroup>& groups = matrix().getAllSourceGroups();
    ASSERT_EQ(groups.size(), before + 2);
    EXPECT_EQ(groups[0].name, "NO_GROUP");
    EXPECT_EQ(groups[before].name, "LFO");
    EXPECT_EQ(groups[before].members, (std::vector<int32_t>{first, first + 1}));
    EXPECT_EQ(groups[before + 1].name, "Keys");

    // A name that differs only after its 64th character joins the group.
    const std::string base(64, 'G');
    addTarget("T1", (base + "one").c_str());
    addTarget("T2", (base + "two").c_str());
    // membersOf compares whole names, so finding both members under the first name also shows that
    // the group kept that name uncut.
    EXPECT_EQ(membersOf(matrix().getAllTargetGroups(), base + "one").size(), 2u);

    // Borrows a value array from the sources added above, so at least one of them must exist by
    // now.
    mod_source_t* none = createModSource(nullptr, "NG", "NG", storage.front().value, nullptr, 0, 0, nullptr);
    EXPECT_EQ(matrix().registerSource(none, nullptr)->groupName, "NO_GROUP");
    EXPECT_EQ(matrix().registerSource(nullptr, "LFO"), nullptr);
}

TEST_F(CModHandlerTest, InactiveOwnerMarksTheEntryAndRegistrationSetsTheCore)
{
    enginetest::TestModule idle("LFO %i", kModuleLFO, 1);
    // Switched off before anything is registered: the entries take the owner's state at
    // registration, with no call to refreshActiveFlags.
    idle.setActive(false);
    addSource("LFO_2", "LFO", false, &idle);
    mod_target_t* target = addTarget("LFO_2_Rate", "LFO", false, &idle);
    // New entries go to the end of the list, so the one just added has the last index.
    EXPECT_EQ(matrix().getSourceEntry(matrix().getNumSources() - 1)->inactive, 1);
    EXPECT_EQ(matrix().findTargetEntry(target)->inactive, 1);
    EXPECT_EQ(target->core, &engine.core());
    enginetest::TestModule busy("LFO %i", kModuleLFO, 0);
    addSource("LFO_1", "LFO", false, &busy);
    EXPECT_EQ(matrix().getSourceEntry(matrix().getNumSources() - 1)->inactive, 0);
}

// ---------------------------------------------------------------------------------------------
// Removing targets and routes

TEST_F(CModHandlerTest, RemovingTheThirdOfFiveTargetsRenumbersTheGroup)
{
    std::vector<mod_target_t*> targets;
    for (int i = 0; i < 5; ++i)
        targets.push_back(addTarget(("FX_" + std::to_string(i)).c_str(), "FX 1"));
    // The five targets were appended last, so with n entries they hold n - 5 to n - 1 and the
    // third is n - 3.
    const int32_t j = matrix().getNumTargets() - 3;  // the third one's index
    // The effect host's eight slot gains lead the group.
    std::vector<int32_t> expected;
    for (int32_t s = 0; s < 8; ++s)
        expected.push_back(matrix().findTargetIndexByName(("fx_mmx_bus1_slot" + std::to_string(s) + "_gain").c_str()));
    // Removing the third moves the fourth and fifth down from j + 1 and j + 2 to j and j + 1. The
    // gains lie earlier in the list and keep their indices. A group whose members were not
    // renumbered would point at wrong entries.
    for (int32_t k : {j - 2, j - 1, j, j + 1})
        expected.push_back(k);
    mod_source_t* source = addSource("LFO_1");
    const int32_t slot = route(source, targets[2]);

    matrix().removeTarget(targets[2]);
    EXPECT_EQ(membersOf(matrix().getAllTargetGroups(), "FX 1"), expected);
    EXPECT_EQ(matrix().getTargetEntry(j)->record, targets[3]);
    // The slot loses its target but keeps its source, unlike with removeRoutesToTarget, which
    // empties both.
    EXPECT_EQ(matrix().getSlot(slot)->source, source);
    EXPECT_EQ(matrix().getSlot(slot)->target, nullptr);
    EXPECT_NE(matrix().getRouteTable(), nullptr);
    // Freed after the removal, when neither the list nor a slot refers to the record any more.
    safeFree(targets[2]);

    // The last member takes its group with it.
    mod_target_t* alone = addTarget("SOLO", "Lonely");
    matrix().removeTarget(alone);
    EXPECT_FALSE(hasGroup(matrix().getAllTargetGroups(), "Lonely"));
    safeFree(alone);
}

TEST_F(CModHandlerTest, RemovingATargetFindsItByIdentityNotByName)
{
    mod_target_t* first = addTarget("TWIN");
    mod_target_t* second = addTarget("TWIN");
    const int32_t count = matrix().getNumTargets();
    mod_source_t* source = addSource("LFO_1");
    // Two slots lead to targets that differ in nothing but their pointer. A search by name would
    // take out the first and leave a route to the one about to be freed.
    route(source, first);
    route(source, second);
    matrix().removeTarget(second);
    EXPECT_EQ(matrix().getNumTargets(), count - 1);
    EXPECT_NE(matrix().findTargetEntry(first), nullptr);
    EXPECT_EQ(matrix().findTargetEntry(second), nullptr);
    const mod_route_table_t* table = matrix().getRouteTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->routeCount, 1);
    EXPECT_EQ(table->routes[0].target, first);
    safeFree(second);

    // A target the matrix never had still leaves a compiled table behind.
    float value = 0.0f;
    // Shares its name with a target that is still registered. The unchanged count below shows that
    // the namesake stays.
    mod_target_t* stranger = createModTarget(nullptr, "TWIN", "TWIN", &value, nullptr, -1, 0, nullptr);
    matrix().removeTarget(stranger);
    EXPECT_NE(matrix().getRouteTable(), nullptr);
    EXPECT_EQ(matrix().getNumTargets(), count - 1);
    safeFree(stranger);
}

TEST_F(CModHandlerTest, ATargetListedTwiceIsFreedOnceAndRemovedFromBothGroups)
{
    const int32_t count = matrix().getNumTargets();
    mod_target_t* kept = addTarget("LISTED_TWICE_KEPT", "FIRST GROUP");
    ModTargetEntry* second = matrix().registerTarget(kept, "SECOND GROUP");
    ASSERT_NE(second, nullptr);
    // The first entry stays the owner. Without this flag, releasing the records would free the
    // same target twice.
    second->notOwning = 1;
    mod_target_t* removed = addTarget("LISTED_TWICE_REMOVED", "FIRST GROUP");
    matrix().registerTarget(removed, "SECOND GROUP")->notOwning = 1;
    // Two targets with two listings each make four entries; the count goes by entries, not by
    // records.
    EXPECT_EQ(matrix().getNumTargets(), count + 4);
    EXPECT_EQ(membersOf(matrix().getAllTargetGroups(), "SECOND GROUP").size(), 2u);

    // A single call drops both listings of the record, so the count falls by two and each group
    // loses one member.
    matrix().removeTarget(removed);
    EXPECT_EQ(matrix().getNumTargets(), count + 2);
    EXPECT_EQ(matrix().findTargetEntry(removed), nullptr);
    EXPECT_EQ(membersOf(matrix().getAllTargetGroups(), "SECOND GROUP").size(), 1u);
    safeFree(removed);
    // The matrix frees the kept one once when it goes (a second free shows under ASan).
    matrix().releaseRecords();
    EXPECT_EQ(matrix().getNumTargets(), 0);
}

TEST_F(CModHandlerTest, RemovingRoutesRebuildsOnlyWhenASlotChanged)
{
    mod_source_t* source = addSource("LFO_1");
    mod_target_t* used = addTarget("USED");
    mod_target_t* unused = addTarget("UNUSED");
    const int32_t slot = route(source, used);
    const mod_route_table_t* table = matrix().getRouteTable();
    matrix().removeRoutesToTarget(unused);
    // The same table pointer as before is taken as the sign that no rebuild happened.
    EXPECT_EQ(matrix().getRouteTable(), table);
    matrix().removeRoutesToTarget(nullptr);
    EXPECT_EQ(matrix().getRouteTable(), table);
    matrix().removeRoutesToTarget(used);
    EXPECT_EQ(matrix().getSlot(slot)->source, nullptr);
    EXPECT_EQ(matrix().getSlot(slot)->target, nullptr);
    ASSERT_NE(matrix().getRouteTable(), nullptr);
    EXPECT_EQ(matrix().getRouteTable()->routeCount, 0);
    // Removing routes empties the slot but doesn't give the source back, so its count no longer
    // matches the slots that use it; clearAllSlots, by contrast, does release sources.
    EXPECT_EQ(source->useCount, 1) << "use counts are left alone";
}

TEST_F(CModHandlerTest, AfterReleasingTheRecordsRemovalReturnsAtOnce)
{
    float value = 0.0f;
    // Never registered, so releasing the matrix's records doesn't free it and it can still be
    // passed in afterwards.
    mod_target_t* late = createModTarget(nullptr, "LATE", "LATE", &value, nullptr, -1, 0, nullptr);
    matrix().releaseRecords();
    EXPECT_EQ(matrix().getNumTargets(), 0);
    EXPECT_EQ(matrix().getRouteTable(), nullptr);
    // With its records gone the matrix has no table, and neither call may build a new one. While
    // the records exist, removing an unknown target does leave a table behind.
    matrix().removeTarget(late);
    matrix().updateStrengthTargets();
    EXPECT_EQ(matrix().getRouteTable(), nullptr);
    safeFree(late);
}

TEST_F(CModHandlerTest, ActiveFlagsFollowTheOwnersAndTargetValuesAreCleared)
{
    enginetest::TestModule lfo("LFO %i", kModuleLFO, 0);
    mod_source_t* source = addSource("LFO_1", "LFO", false, &lfo);
    mod_target_t* target = addTarget("CUT", "FILTER 1", true, &lfo);
    // Values that are not zero, so that the zeros found later must come from the refresh.
    valuesOf(target).value[5] = 0.3f;
    valuesOf(target).offset[5] = 0.4f;
    lfo.setActive(false);
    // Switching a module off doesn't reach the entries by itself; this call copies the state over
    // and clears values and offsets of the targets on the way.
    matrix().refreshActiveFlags();
    EXPECT_EQ(matrix().getSourceEntry(matrix().getNumSources() - 1)->inactive, 1);
    EXPECT_EQ(matrix().findTargetEntry(target)->inactive, 1);
    EXPECT_EQ(valuesOf(target).value[5], 0.0f);
    EXPECT_EQ(valuesOf(target).offset[5], 0.0f);
    (void)source;

    valuesOf(target).value[79] = 0.5f;
    valuesOf(target).offset[79] = 0.6f;
    // Clears less than refreshActiveFlags does: the values go, the offsets stay.
    matrix().clearTargetValues();
    EXPECT_EQ(valuesOf(target).value[79], 0.0f);
    EXPECT_EQ(valuesOf(target).offset[79], 0.6f) << "offsets are left alone";
}

// Targets whose values and offsets sit in pages nothing wrote yet (an oscillator's rows, for
// one): refreshing the flags leaves those pages unwritten and still clears a written target.
TEST_F(CModHandlerTest, RefreshingTheFlagsWritesNoPageOfTargetValuesThatHoldOnlyZeros)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    // With four-byte floats this is 1024 per page.
    constexpr size_t kPageFloats = 4096 / sizeof(float);
    constexpr size_t kTargets = 4;
    testsupport::PageWriteCounter counter;
    // Two pages per target, one for values and one for offsets, so 8192 floats for the four. The
    // array is made after the counter, which can then watch its pages.
    os::ZeroPageArray<float> rows{2 * kTargets * kPageFloats};
    std::vector<mod_target_t*> targets;
    for (size_t t = 0; t < kTargets; ++t) {
        mod_target_t* target = addTarget(("ROW_" + std::to_string(t)).c_str(), "FILTER 1", true);
        // Target t gets page 2t for its values and page 2t + 1 for its offsets. As no two rows
        // share a page, a single needless write shows in the count.
        target->values = rows.get() + 2 * t * kPageFloats;
        target->offsets = target->values + kPageFloats;
        targets.push_back(target);
    }
    // Taken after the registrations, so that pages written while setting up don't count.
    const long before = counter.pagesWritten();
    matrix().refreshActiveFlags();
    EXPECT_EQ(counter.pagesWritten(), before) << "pages of zero values written";

    // Negative zero compares equal to 0.0f although its bits are not all zero, so a test for zero
    // by value would leave it in place. It sits at the last voice, so a scan that stops early
    // misses it too.
    targets[2]->values[CModHandler::kNumVoices - 1] = -0.0f;
    // Here the values are all zero and just the first offset is not: offsets have to be looked at
    // in their own right.
    targets[3]->offsets[0] = 0.25f;
    matrix().refreshActiveFlags();
    for (const mod_target_t* target : targets)
        for (int32_t v = 0; v < CModHandler::kNumVoices; ++v) {
            // The equality check below would accept -0.0f, so the sign is checked separately.
            EXPECT_FALSE(std::signbit(target->values[v])) << v;
            EXPECT_EQ(target->values[v], 0.0f) << v;
            EXPECT_EQ(target->offsets[v], 0.0f) << v;
        }
}

// ---------------------------------------------------------------------------------------------
// Compiling the route table

TEST_F(CModHandlerTest, SlotsCompileInOrderWithTheirKinds)
{
    mod_source_t* global = addSource("G");
    mod_source_t* voiced = addSource("V", "LFO", true);
    mod_target_t* globalTarget = addTarget("GT");
    mod_target_t* voicedTarget = addTarget("VT", "FILTER 1", true);
    // The routes are added so that kind and index agree: a per-voice source adds 1 and a per-voice
    // target adds 2. The last route has both and gets kind 3.
    route(global, globalTarget);
    route(voiced, globalTarget);
    route(global, voicedTarget);
    route(voiced, voicedTarget, 1.0f, 0.0f, 1);
    const mod_route_table_t* table = matrix().getRouteTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->routeCount, 4);
    for (int32_t r = 0; r < 4; ++r) {
        EXPECT_EQ(table->routes[r].kind, r);
        // The route points into the slot instead of holding a copy, so a lag factor changed in the
        // slot reaches it without a rebuild.
        EXPECT_EQ(table->routes[r].lagFactor, &matrix().getSlot(r)->lagFactor);
        EXPECT_EQ(table->routes[r].shape, matrix().getSlot(r)->shape);
    }
    EXPECT_EQ(table->routes[3].mode, 1);
    EXPECT_EQ(table->routes[4].source, nullptr) << "the walk ends here";
}

TEST_F(CModHandlerTest, SlotsThatCannotActClearTheirTargetUnlessOnlyANameIsEmpty)
{
    struct Row {
        const char* name;
        int32_t state;
        bool disabled;
        bool emptySource;
        // Whether the unusable slot zeroes its target's values and offsets and reports it through
        // the target's callback. The empty source is the exception: the target is left as it was.
        bool cleared;
    };
    const Row rows[] = {
        {"state 0", 0, false, false, true},
        {"disabled source", 1, true, false, true},
        {"the empty source", 1, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mod_source_t* source = row.emptySource ? matrix().getEmptySource() : addSource("SRC");
        mod_target_t* target = addTarget("TGT");
        // Set before routing, because the clearing already happens while the table is compiled.
        valuesOf(target).value[0] = 0.7f;
        valuesOf(target).offset[0] = 0.2f;
        route(source, target, 1.0f, 0.0f, 0, row.state);
        // At this point the slot has been compiled as usable. Disabling the source must by itself
        // bring a table without the route, as the test asks for no rebuild.
        if (row.disabled)
            matrix().setSourceEnabled(source, false);
        const mod_route_table_t* table = matrix().getRouteTable();
        ASSERT_NE(table, nullptr);
        for (int32_t r = 0; r < table->routeCount; ++r)
            EXPECT_NE(table->routes[r].target, target);
        EXPECT_EQ(valuesOf(target).value[0], row.cleared ? 0.0f : 0.7f);
        EXPECT_EQ(valuesOf(target).offset[0], row.cleared ? 0.0f : 0.2f);
        EXPECT_EQ(valuesOf(target).callbacks > 0, row.cleared);
        // The next row routes again and compiles all slots in use, so this row's slot has to go
        // first.
        matrix().clearAllSlots();
    }
}

TEST_F(CModHandlerTest, ASourceWithBlockCallbackIsListedOnce)
{
    mod_source_t* lfo = addSource("LFO_1");
    lfo->blockCallback = countBlock;
    mod_source_t* plain = addSource("PLAIN");
    route(lfo, addTarget("A"));
    route(plain, addTarget("B"));
    route(lfo, addTarget("C"));
    const mod_route_table_t* table = matrix().getRouteTable();
    // The source fills two slots but is listed once, which keeps its callback from being run per
    // route. The one without a callback is left out, and a null entry ends the list.
    EXPECT_EQ(table->routedSources[0], lfo);
    EXPECT_EQ(table->routedSources[1], nullptr);
}

TEST_F(CModHandlerTest, RoutesIntoOneTargetShareNodesPerMode)
{
    mod_source_t* source = addSource("S");
    mod_target_t* a = addTarget("A");
    mod_target_t* b = addTarget("B");
    // Four routes need three nodes, one for each pair of target and mode: "A" in mode 0, "B" in
    // mode 0 and "A" in mode 1. Routes 0 and 2 agree in both and add into the same accumulator.
    route(source, a);
    route(source, b);
    route(source, a);
    route(source, a, 1.0f, 0.0f, 1);
    const mod_route_table_t* table = matrix().getRouteTable();
    ASSERT_NE(table->nodeList[2], nullptr);
    EXPECT_EQ(table->nodeList[3], nullptr);
    EXPECT_EQ(table->nodeList[0]->target, a);
    EXPECT_EQ(table->nodeList[1]->target, b);
    EXPECT_EQ(table->nodeList[2]->target, a);
    EXPECT_EQ(table->nodeList[0]->laterNode, 0);
    EXPECT_EQ(table->nodeList[1]->laterNode, 0);
    // Marks a node whose target already has an earlier node in the list, here "A" from node 0.
    EXPECT_EQ(table->nodeList[2]->laterNode, 1);
    EXPECT_EQ(table->routes[0].nodeAccumulator, table->routes[2].nodeAccumulator);
    EXPECT_EQ(table->routes[3].nodeAccumulator, table->nodeList[2]->accumulator);

    matrix().clearAllSlots();
    // Clearing the slots leaves the old table standing, so without this call the old nodes would
    // still be there.
    matrix().rebuildRouteTable();
    EXPECT_EQ(matrix().getRouteTable()->nodeList[0], nullptr);
}

TEST_F(CModHandlerTest, StrengthTargetsAreNamedAfterTheirSlotsRoute)
{
    mod_source_t* source = addSource("LFO_1");
    mod_target_t* target = addTarget("FLT_1_Cutoff", "FILTER 1", true);
    const int32_t slot = route(source, target);
    mod_target_t* strength = matrix().getSlot(slot)->strengthTarget;
    EXPECT_EQ(strength, matrix().getStrengthTarget(0));
    EXPECT_STREQ(strength->displayName, "GROUP LFO_1 -> FLT_1_Cutoff");
    // The strength target has no arrays of its own: it writes straight into the slot's, which is
    // how one slot can modulate the strength of another.
    EXPECT_EQ(strength->values, matrix().getSlot(slot)->strengthModulation);
    EXPECT_EQ(strength->offsets, matrix().getSlot(slot)->strengthOffset);
    EXPECT_EQ(matrix().findTargetEntry(strength)->inactive, 1) << "until the visible lists are refreshed";
    matrix().rebuildRouteTable();
    EXPECT_EQ(matrix().findTargetEntry(strength)->inactive, 0) << "offered once its slot routes";

    matrix().removeTarget(target);
    EXPECT_STREQ(strength->displayName, "GROUP LFO_1 -> FLT_1_Cutoff") << "kept without a target";
    safeFree(target);

    // 63 and 250 characters exceed the room by themselves, so the composed name is cut to 254.
    // This is the second route, hence strength target 1; the first slot still counts although its
    // target is gone.
    const std::string longName(63, 'x');
    mod_target_t* wide = addTargetNamed("WIDE", std::string(250, 'y').c_str());
    route(addSource(longName.c_str()), wide);
    EXPECT_EQ(std::strlen(matrix().getStrengthTarget(1)->displayName), 254u);
}

TEST_F(CModHandlerTest, StrengthTargetOfSlotOneIsOfferedOnlyWhileSlotOneRoutes)
{
    mod_source_t* source = addSource("S");
    route(source, addTarget("A"));
    matrix().rebuildRouteTable();
    EXPECT_EQ(matrix().findTargetEntry(matrix().getStrengthTarget(1))->inactive, 1);
    // Slot 1 now has a source without a real target, and slot 2 below a target without a source.
    // The first is offered and the second is not, so the source decides.
    route(source, nullptr);  // the "empty" target counts as a target
    route(nullptr, addTarget("B"));
    matrix().rebuildRouteTable();
    EXPECT_EQ(matrix().findTargetEntry(matrix().getStrengthTarget(0))->inactive, 0);
    EXPECT_EQ(matrix().findTargetEntry(matrix().getStrengthTarget(1))->inactive, 0);
    EXPECT_EQ(matrix().findTargetEntry(matrix().getStrengthTarget(2))->inactive, 1);
    // Brings the slot count to 0, so slot 0 is past the end and its strength is withdrawn by the
    // rebuild.
    matrix().clearAllSlots();
    matrix().rebuildRouteTable();
    EXPECT_EQ(matrix().findTargetEntry(matrix().getStrengthTarget(0))->inactive, 1) << "beyond the slot count";
}

// A slot's strength is offered through the first target named or aliased after it: later ones
// named so are left as they were, routed or not.
TEST_F(CModHandlerTest, OnlyTheFirstTargetNamedAfterASlotsStrengthIsOffered)
{
    mod_source_t* source = addSource("S");
    route(source, addTarget("A"));
    mod_target_t* sameName = addTarget("MMX_SLOT_0_STRENGTH");
    mod_target_t* aliased = addTargetNamed("RENAMED", "RENAMED", {.alias = "MMX_SLOT_1_STRENGTH"});
    // Both flags are set to the opposite of what their slot would give: slot 0 routes and would
    // yield 0, slot 1 doesn't and would yield 1. If the rebuild touched either entry, its flag
    // would flip. The matrix's own strength targets come earlier in the list and so are the first
    // with these names.
    matrix().findTargetEntry(sameName)->inactive = 1;
    matrix().findTargetEntry(aliased)->inactive = 0;
    matrix().rebuildRouteTable();
    EXPECT_EQ(matrix().findTargetEntry(matrix().getStrengthTarget(0))->inactive, 0) << "slot 0 routes";
    EXPECT_EQ(matrix().findTargetEntry(matrix().getStrengthTarget(1))->inactive, 1) << "slot 1 does not";
    EXPECT_EQ(matrix().findTargetEntry(sameName)->inactive, 1);
    EXPECT_EQ(matrix().findTargetEntry(aliased)->inactive, 0);
}

TEST_F(CModHandlerTest, AssigningFillsASlotAndTakesTheSource)
{
    mod_source_t* source = addSource("S");
    source->firstUseHook = countFirstUse;
    firstUses = 0;
    mod_target_t* target = addTarget("T");
    struct Row {
        float stored;
        float strength;
    };
    // Strength is clamped to the range from -1 to 1: 3.5 becomes 1 and -7 becomes -1, while -1 and
    // 0.25 pass unchanged.
    const Row rows[] = {{3.5f, 1.0f}, {-7.0f, -1.0f}, {-1.0f, -1.0f}, {0.25f, 0.25f}};
    for (const Row& row : rows) {
        const int32_t n = route(source, target, row.stored, 0.5f);
        const mod_slot_t* slot = matrix().getSlot(n);
        EXPECT_EQ(slot->strength, row.strength) << row.stored;
        EXPECT_FLOAT_EQ(slot->lagFactor, 0.1296f);
        // Without strength modulation a voice gets the clamped strength as it is; voice 42 stands
        // for the rest.
        EXPECT_EQ(slot->effectiveStrength[42], row.strength);
    }
    // The count goes up by one per slot, but the hook runs just when it leaves 0, so four routes
    // give one call.
    EXPECT_EQ(source->useCount, 4);
    EXPECT_EQ(firstUses, 1);
    // The fifth route lands in slot 4. A null target is replaced by the empty target, so the slot
    // doesn't hold a null pointer.
    EXPECT_EQ(route(nullptr, nullptr), 4);
    EXPECT_EQ(matrix().getSlot(4)->target, matrix().getEmptyTarget());
    EXPECT_TRUE(matrix().getSlot(4)->shape->isLinear());
}

TEST_F(CModHandlerTest, ASlotRoutedToItsOwnStrengthIsEmptied)
{
    mod_source_t* source = addSource("S");
    // The first route takes slot 0, whose strength target is number 0, so this slot would modulate
    // itself. The slot number is still returned, but source and target are emptied and the source
    // isn't counted as used.
    const int32_t n = route(source, matrix().getStrengthTarget(0), 1.0f, 0.0f, 1);
    ASSERT_EQ(n, 0);
    EXPECT_EQ(matrix().getSlot(0)->source, nullptr);
    EXPECT_EQ(matrix().getSlot(0)->target, nullptr);
    EXPECT_EQ(matrix().getRouteTable()->routeCount, 0);
    EXPECT_EQ(source->useCount, 0);
}

TEST_F(CModHandlerTest, WithEveryStrengthTargetTakenAssigningChangesNothing)
{
    mod_source_t* source = addSource("S");
    mod_target_t* target = addTarget("T");
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(route(source, target), i);
    const mod_route_table_t* table = matrix().getRouteTable();
    // Each used slot holds one of the 256 strength targets, so the next request finds none and
    // returns -1. It must give up before touching anything: use count, slot count and table
    // pointer stay as they were.
    EXPECT_EQ(route(source, target), -1);
    EXPECT_EQ(matrix().getNumSlots(), 256);
    EXPECT_EQ(source->useCount, 256);
    EXPECT_EQ(matrix().getRouteTable(), table);
    EXPECT_EQ(matrix().getSlot(256), nullptr);
}

TEST(isModRouteAllowed, MacrosAndOwnStrength)
{
    mod_source_t macro{};
    macro.moduleKind = 14;
    macro.parameterId = 2;
    mod_target_t same{};
    same.setModuleKind(14);
    same.setParameterId(2);
    // The copy has the same kind and differs in the parameter alone, so the pair below shows that
    // a route is refused when kind and parameter both agree.
    mod_target_t other = same;
    other.setParameterId(3);
    EXPECT_FALSE(isModRouteAllowed(nullptr, &macro, &same));
    EXPECT_TRUE(isModRouteAllowed(nullptr, &macro, &other));
    mod_slot_t slot{};
    slot.strengthTarget = &other;
    // The slot's own strength is refused even without a source, so this check doesn't depend on
    // the source.
    EXPECT_FALSE(isModRouteAllowed(&slot, nullptr, &other));
    EXPECT_TRUE(isModRouteAllowed(&slot, &macro, nullptr));
}

// ---------------------------------------------------------------------------------------------
// Slot accessors and lookups

TEST_F(CModHandlerTest, EffectiveStrengthFollowsStrengthModulation)
{
    struct Row {
        const char* name;
        float strength;
        float modulation;
        float offset;
        float expected;
    };
    // Modulation covers the distance left to the limit: from 0.5, -1 goes all the way down to -1,
    // where a plain sum would stop at -0.5. The offset is added and the result clamped, so 0.5 +
    // 0.8 = 1.3 becomes 1.
    const Row rows[] = {
        {"no modulation", 0.5f, 0.0f, 0.0f, 0.5f},
        {"modulation +1", 0.5f, 1.0f, 0.0f, 1.0f},
        {"modulation -1", 0.5f, -1.0f, 0.0f, -1.0f},
        {"offset 0.8, clamped", 0.5f, 0.0f, 0.8f, 1.0f},
        {"half way down", 0.0f, -0.5f, 0.0f, -0.5f},
    };
    route(addSource("S"), addTarget("T"));
    mod_slot_t* slot = matrix().getSlot(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Written before setSlotStrength, because that call works out the effective strengths.
        // Voice 3 alone is modulated; voice 4 must keep the plain strength.
        slot->strengthModulation[3] = row.modulation;
        slot->strengthOffset[3] = row.offset;
        matrix().setSlotStrength(0, row.strength);
        EXPECT_FLOAT_EQ(slot->effectiveStrength[3], row.expected);
        EXPECT_FLOAT_EQ(slot->effectiveStrength[4], row.strength);
    }
}

TEST_F(CModHandlerTest, LagFactorFromInertia)
{
    struct Row {
        float inertia;
        float lag;
    };
    // The three pairs fit (1 - 0.8 * inertia)^4: inertia 0.5 gives 0.6^4 = 0.1296 and inertia 1
    // gives 0.2^4 = 0.0016. Even full inertia leaves a factor above zero.
    for (const Row& row : {Row{0.0f, 1.0f}, Row{0.5f, 0.1296f}, Row{1.0f, 0.0016f}}) {
        // Slot 9 isn't in use; the setter works on any record of the array and doesn't need a
        // route.
        matrix().setSlotInertia(9, row.inertia);
        EXPECT_FLOAT_EQ(matrix().getSlot(9)->lagFactor, row.lag) << row.inertia;
        EXPECT_EQ(matrix().getSlot(9)->inertia, row.inertia);
    }
}

TEST_F(CModHandlerTest, GetSlotAnswersForEveryRecordOfTheArray)
{
    EXPECT_EQ(matrix().getSlot(256), nullptr);
    EXPECT_EQ(matrix().getSlot(-1), nullptr);
    route(addSource("S"), addTarget("T"));
    EXPECT_EQ(matrix().getNumSlots(), 1);
    // Indices 0 to 255 give a record even beyond the number of slots in use, which is 1 here. A
    // pointer from getSlot therefore doesn't mean that the slot routes anything.
    ASSERT_NE(matrix().getSlot(200), nullptr);
    EXPECT_EQ(matrix().getSlot(200)->source, nullptr);
}

TEST_F(CModHandlerTest, NameLookups)
{
    // The name "empty" leads to a record for sources but to null for targets, so callers of the
    // target lookup can treat null as no target.
    EXPECT_EQ(matrix().findTargetByName("empty"), nullptr);
    EXPECT_EQ(matrix().findSourceByName("empty"), matrix().getEmptySource());
    EXPECT_EQ(matrix().findSourceByName(nullptr), nullptr);
    EXPECT_EQ(matrix().findTargetByName(nullptr), nullptr);
    // The search goes entry by entry and tries name and alias on each. A second pass for aliases
    // would find the later target by its name first.
    mod_target_t* aliased = addTargetNamed("NEW_NAME", "NEW_NAME", {.alias = "OLD_NAME"});
    mod_target_t* named = addTarget("OLD_NAME");
    EXPECT_EQ(matrix().findTargetByName("OLD_NAME"), aliased) << "the alias of an earlier entry wins";
    EXPECT_EQ(matrix().findTargetByName("NEW_NAME"), aliased);
    (void)named;
    EXPECT_EQ(matrix().findTargetByName("NOTHING"), nullptr);
    EXPECT_EQ(matrix().findTargetByName("MMX_SLOT_3_STRENGTH"), matrix().getStrengthTarget(3));
}

TEST_F(CModHandlerTest, ClearingAllSlotsReleasesSourcesAndTargetsWithoutRebuilding)
{
    mod_source_t* twice = addSource("TWICE");
    mod_source_t* once = addSource("ONCE");
    twice->lastReleaseHook = countLastRelease;
    once->lastReleaseHook = countLastRelease;
    lastReleases = 0;
    mod_target_t* target = addTarget("T", "FILTER 1", true);
    route(twice, target);
    route(twice, target);
    route(once, target);
    const mod_route_table_t* table = matrix().getRouteTable();
    valuesOf(target).value[10] = 0.5f;
    target->shownPeakValue = 0.9f;
    // Reset after routing, so that the callbacks counted below come from the clearing alone.
    valuesOf(target).callbacks = 0;

    matrix().clearAllSlots();
    EXPECT_EQ(matrix().getNumSlots(), 0);
    EXPECT_EQ(twice->useCount, 0);
    EXPECT_EQ(once->useCount, 0);
    // One call per source, when its count reaches 0. The source used by two slots doesn't add a
    // second call.
    EXPECT_EQ(lastReleases, 2);
    EXPECT_EQ(valuesOf(target).value[10], 0.0f);
    EXPECT_EQ(target->shownPeakValue, 0.0f);
    // The target is cleared once for each of the three slots that lead to it, although it is the
    // same record.
    EXPECT_EQ(valuesOf(target).callbacks, 3);
    EXPECT_EQ(matrix().getRouteTable(), table) << "the caller rebuilds";
    // Frees the strength target for the next assignment; a slot that kept it would use up one of
    // the 256.
    EXPECT_EQ(matrix().getSlot(0)->strengthTarget, nullptr);
}

}  // namespace

// The shape tables and strength values of all 256 slots (about 0.7 MB) stay in untouched zero
// pages until a slot uses them: building a handler writes little more than its slot records.
TEST(CModHandlerMemory, BuildingAHandlerWritesNoneOfTheSlotsShapeTablesOrStrengthValues)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    // In fresh zero pages of its own, so that the counter sees the record's writes too.
    const long written = testsupport::pagesWrittenInFreshPages(sizeof(CModHandler), [](void* place) {
        // Built in the given memory, so nothing deletes it: the destructor has to be called by
        // hand at the end of the lambda.
        auto* handler = new (place) CModHandler(nullptr, nullptr);
        const mod_target_t* strength = handler->findTargetByName("MMX_SLOT_200_STRENGTH");
        EXPECT_TRUE(strength && strength->values && strength->offsets);
        // EXPECT doesn't stop the lambda, so the loop checks the pointer again before reading, and
        // the destructor is reached in any case. Reading untouched zero pages doesn't write them.
        for (int32_t v = 0; strength && v < CModHandler::kNumVoices; ++v)
            EXPECT_EQ(strength->values[v] + strength->offsets[v], 0.0f) << v;
        handler->~CModHandler();
    });
    // A negative result means that the memory could not be had, which would otherwise pass the
    // limit below.
    ASSERT_GE(written, 0) << "no fresh pages";
    // At 4096 bytes a page the limit lets through 122 pages, or 499712 bytes; 123 are too many.
    EXPECT_LT(double(written) * 4096.0, 0.5e6) << written << " pages written";
}

// The route tables (189 KiB each) are zero pages: rebuilding the table of a handler that routes
// nothing twice (the second takes the first's table back) writes a few pages of them.
TEST(CModHandlerMemory, RebuildingAnEmptyRouteTableWritesAlmostNothing)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    // Made while the counter lives, so that it watches the handler's zero pages.
    testsupport::PageWriteCounter counter;
    auto handler = std::make_unique<CModHandler>(nullptr, nullptr);
    // The pages written by the constructor are taken off, so the limit applies to the two rebuilds
    // alone.
    const long built = counter.pagesWritten();
    handler->rebuildRouteTable();
    handler->rebuildRouteTable();
    const mod_route_table_t* table = handler->getRouteTable();
    ASSERT_NE(table, nullptr);
    // With no slot in use both lists start with their null end mark. A reused table must show that
    // too, not entries from its earlier use.
    EXPECT_EQ(table->routeCount, 0);
    EXPECT_EQ(table->nodeList[0], nullptr);
    EXPECT_EQ(table->routedSources[0], nullptr);
    // Before: each new table's pages (47).
    EXPECT_LE(counter.pagesWritten() - built, 8) << "pages written by the rebuilds";
}
