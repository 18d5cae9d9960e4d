/*
 * Drives the effects manager through a complete core and checks its bookkeeping: which buses are
 * on, where they are routed, the order they run in, and the delays that keep parallel paths in
 * step. A change of route, activity, bypass or slot content has to carry through to the values
 * derived from it, so the tests make a change and then read the bus records, the processing order
 * or the output enables. put() writes a slot record directly and then has the bus latency
 * refreshed, since the write by itself triggers nothing. The last test pushes samples from a route
 * buffer to the output channels.
 */
#include "source/fx/CFXManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FXTestEffects.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/fx/CFXBusModule.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace {

using fxtest::LatencyEffect;

// The manager as the dispatcher builds it: with its core, keeper and matrix.
class CFXManagerTest : public ::testing::Test {
protected:
    CFXManager& fx() { return *core.getDispatcher()->getFXManager(); }
    // Puts an effect into a slot record as the slot loading will.
    LatencyEffect* put(int32_t bus, int32_t slot, int32_t latency)
    {
        // The slot owns the effect from here on: removal and module resets delete it, and the
        // deletions counter records that.
        auto* effect = new LatencyEffect(latency, &deletions);
        FXSlotRecord* record = fx().getSlotRecord(bus, slot);
        record->effect = effect;
        record->effectId = 32;
        fx().updateBusLatency(bus);
        return effect;
    }
    void activate(int32_t bus, bool active) { fx().getBusModule(bus)->setActive(active); }
    // The alignment is the delay a bus needs, in frames; the wrap limit of its delay line is what
    // the line provides. The two can differ, as 2500 against 1999 in the clamping test.
    int32_t alignment(int32_t bus) { return fx().getBusRecord(bus)->alignment; }
    int32_t alignDelay(int32_t bus) { return fx().getBusRecord(bus)->alignDelay.wrapLimit; }
    int32_t inputDelay(int32_t bus) { return fx().getBusRecord(bus)->inputDelay.wrapLimit; }
    std::vector<int32_t> order()
    {
        const int32_t* o = fx().getProcessingOrder();
        return std::vector<int32_t>(o, o + CFXManager::kNumBuses);
    }

    CQuorvel core{nullptr};
    int32_t deletions = 0;
};

TEST_F(CFXManagerTest, StartsWithItsBusesModulesAndRoutes)
{
    // Bus 1 is on: the voices' default route feeds it, and the dispatcher switches it on.
    const bool active[] = {true, true, false, false, false, true, true, true};
    // Route -1 is the main output and 0 the master bus, so bus 5 leaves past the master effects
    // while buses 1 to 4, 6 and 7 feed them.
    const int32_t routes[] = {-1, 0, 0, 0, 0, -1, 0, 0};
    const char* names[] = {"MST.FX", "FX1", "FX2", "FX3", "FX4", "FX5", "Send FX Bus", "SEND_RACK"};
    const bool removable[] = {false, false, true, true, true, true, false, true};
    for (int32_t b = 0; b < CFXManager::kNumBuses; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(fx().isBusActive(b), active[b]);
        EXPECT_EQ(fx().getBusModule(b)->isActive(), active[b]) << "module and record agree";
        EXPECT_EQ(fx().getBusRoute(b), routes[b]);
        EXPECT_STREQ(fx().getBusModule(b)->getName(), names[b]);
        EXPECT_EQ(fx().getBusModule(b)->canRemove(), removable[b]);
        EXPECT_EQ(fx().getBusModule(b)->getModuleType(), b == 6 || b == 7 ? 15 : 13);
        EXPECT_EQ(fx().getBusModule(b)->getModuleTag(), b == 7 ? kSendRackTag : 0);
        for (int32_t s = 0; s < CFXManager::kNumSlots; ++s) {
            EXPECT_STREQ(fx().getSlotPresetName(b, s), "---");
            EXPECT_EQ(fx().getEffect(b, s), nullptr);
        }
    }
    for (int32_t k = 0; k < CFXManager::kNumSends; ++k) {
        CFXSendBusModule* send = fx().getSendModule(k);
        EXPECT_EQ(send->getName(), "S" + std::to_string(k + 1));
        EXPECT_EQ(send->getIndex(), k);
        EXPECT_EQ(send->getModuleTag(), kSendRackTag);
        EXPECT_TRUE(send->canRemove());
    }
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(fx().getBlockSize(), 512);
    EXPECT_FALSE(fx().isBusInSendMode(0));
    // Set in the records directly: the flag can be stored for bus 0 as well, and isBusInSendMode
    // leaves that bus out when asked.
    fx().getBusRecord(0)->sendMode = true;
    fx().getBusRecord(3)->sendMode = true;
    EXPECT_FALSE(fx().isBusInSendMode(0)) << "the master bus never counts as a send bus";
    EXPECT_TRUE(fx().isBusInSendMode(3));
}

TEST_F(CFXManagerTest, SlotGainTargetsWaitInactiveUnderTheBusNames)
{
    CModHandler* matrix = core.getDispatcher()->getModHandler();
    mod_target_t* target = fx().getBusRecord(2)->gainTargets[3];
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->name, "fx_mmx_bus2_slot3_gain");
    EXPECT_STREQ(target->displayName, "Slot 4 gain");
    // The target points into the bus record itself, so the record must keep its address for as
    // long as the target is registered.
    EXPECT_EQ(target->values, &fx().getBusRecord(2)->modAmount[3]);
    EXPECT_EQ(target->offsets, &fx().getBusRecord(2)->modOffset[3]);
    EXPECT_EQ(target->moduleKind(), 15);
    EXPECT_EQ(target->moduleIndex(), 2);
    EXPECT_EQ(target->parameterId(), 3);
    ModTargetEntry* entry = matrix->findTargetEntry(target);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->inactive, 1);
    EXPECT_EQ(entry->groupName, "FX 2");
}

TEST_F(CFXManagerTest, RoutesAreCheckedBeforeTheyAreStored)
{
    struct Row {
        const char* name;
        int32_t preBus, preTarget;  // a route set first (bus -1: none)
        int32_t bus, target, stored;
    };
    // In the loop row bus 1 already feeds bus 2, so sending 2 into 1 would close a circle and the
    // main output (-1) is stored instead. With bus 1 on output 10 the same request ends at an
    // output and is stored as asked.
    const Row rows[] = {
        {"the master bus only reaches the main output", -1, 0, 0, 10, -1},
        {"a bus into itself", -1, 0, 2, 2, -1},
        {"a loop through bus 1", 1, 2, 2, 1, -1},
        {"a chain that ends at an output", 1, 10, 2, 1, 1},
        {"an unknown target feeds the master bus", -1, 0, 3, 11, 0},
        {"a large one too", -1, 0, 3, 99, 0},
        {"a negative one too", -1, 0, 3, -7, 0},
        {"an auxiliary output", -1, 0, 3, 40, 40},
        {"the send rack into a bus", -1, 0, 7, 4, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the default routes back before a row, since a route left by the row before could
        // turn a valid request into a loop.
        for (int32_t b = 1; b < CFXManager::kNumBuses; ++b)
            fx().setBusRoute(b, b == 5 ? -1 : 0);
        if (row.preBus >= 0)
            fx().setBusRoute(row.preBus, row.preTarget);
        fx().setBusRoute(row.bus, row.target);
        EXPECT_EQ(fx().getBusRoute(row.bus), row.stored);
    }
    fx().setBusRoute(8, 0);  // ignored
    fx().setBusRoute(-1, 0);

    char text[32];
    const std::pair<int32_t, const char*> names[] = {{3, "FX3"}, {-1, "MAIN OUTPUT"}, {10, "AUX 1"}, {40, "AUX 4"},
                                                     {0, "MASTER FX"}};
    for (const auto& [target, name] : names) {
        CFXManager::getRouteTargetName(target, text, sizeof(text));
        EXPECT_STREQ(text, name);
    }
}

TEST_F(CFXManagerTest, AuxiliaryOutputsFollowTheRoutes)
{
    const uint8_t* enables = core.getOutputEnables();
    ASSERT_EQ(enables[2], 0);
    // Auxiliary targets are multiples of ten, and a tenth of the target is the index of its
    // enable: 20 switches enables[2], 40 switches enables[4].
    fx().setBusRoute(3, 20);
    EXPECT_EQ(enables[2], 1);
    fx().setBusRoute(4, 20);
    // One of two users leaves, so the enable must follow from all routes and not from the changed
    // route alone.
    fx().setBusRoute(3, 0);
    EXPECT_EQ(enables[2], 1) << "bus 4 still uses pair 2";
    fx().setBusRoute(4, 0);
    EXPECT_EQ(enables[2], 0);
}

TEST_F(CFXManagerTest, BusesRunAfterTheBusesThatFeedThem)
{
    fx().setBusRoute(4, 3);
    fx().setBusRoute(3, 2);
    fx().setBusRoute(2, 1);
    // The order can be read as taking, at each step, the lowest bus whose feeders have all run,
    // with the master bus at the end. Here 1, 2 and 3 wait along the chain, so 4 comes first.
    EXPECT_EQ(order(), (std::vector<int32_t>{4, 3, 2, 1, 5, 6, 7, 0}));
    // The send rack feeding bus 1 counts too.
    fx().setBusRoute(7, 1);
    EXPECT_EQ(order(), (std::vector<int32_t>{4, 3, 2, 5, 6, 7, 1, 0}));
    // Routes to outputs place nothing.
    fx().setBusRoute(7, 30);
    fx().setBusRoute(4, -1);
    EXPECT_EQ(order(), (std::vector<int32_t>{3, 2, 1, 4, 5, 6, 7, 0}));
}

TEST_F(CFXManagerTest, OutputsOfBusesThatMeetAreAligned)
{
    for (int32_t b = 0; b < CFXManager::kNumBuses; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(inputDelay(b), 0);
        EXPECT_EQ(alignDelay(b), 0);
        EXPECT_EQ(fx().getBusRecord(b)->directDelay.wrapLimit, 0);
    }
    EXPECT_EQ(fx().getRouteRecord(0)->delay.wrapLimit, 0);

    // Buses 1 and 2 both end in the master bus. Bus 1 arrives 66 frames late, so bus 2 is held
    // back by 66 and bus 1 by 0.
    put(1, 0, 66);
    activate(1, true);
    activate(2, true);
    EXPECT_EQ(alignment(2), 66);
    EXPECT_EQ(alignDelay(2), 66);
    EXPECT_EQ(alignment(1), 0);
    EXPECT_EQ(inputDelay(1), 0);
    EXPECT_EQ(inputDelay(2), 0);
    EXPECT_EQ(inputDelay(0), 66) << "the sends into the master bus wait for FX1";
    // Bus 5 meets the master bus at the output, which arrives 66 late.
    EXPECT_EQ(alignment(5), 66);
    EXPECT_EQ(fx().getOutputLatency(), 66);
    // Bus 3 is off at this point, and its direct path is still held back by the same 66 frames.
    EXPECT_EQ(fx().getBusRecord(3)->directDelay.wrapLimit, 66);
    EXPECT_EQ(fx().getRouteRecord(11)->latency, 66);
    EXPECT_EQ(fx().getRouteRecord(11)->delay.wrapLimit, 66);
}

TEST_F(CFXManagerTest, ALoneSourceDropsItsAlignment)
{
    put(3, 0, 66);
    activate(1, true);
    activate(2, true);
    activate(3, true);
    fx().setBusRoute(2, 1);
    fx().setBusRoute(3, 1);
    EXPECT_EQ(alignment(2), 66);
    EXPECT_EQ(alignment(3), 0);
    EXPECT_EQ(inputDelay(1), 66);
    // With bus 3 off, bus 2 is the one source left in bus 1 and has nothing to wait for; keeping
    // its 66 frames would add latency for no gain.
    activate(3, false);
    EXPECT_EQ(fx().getBusRoute(3), 1) << "nothing routed into FX3, so no bus moves";
    EXPECT_EQ(alignment(2), 0);
    EXPECT_EQ(alignDelay(2), 0);
}

TEST_F(CFXManagerTest, AnAuxiliaryRouteMeetsTheMainOutput)
{
    put(1, 0, 66);
    activate(1, true);
    // Bus 1 no longer feeds the master bus, yet its 66 frames still set the output latency:
    // auxiliary and main outputs leave together, so buses 0 and 5 wait for it.
    fx().setBusRoute(1, 10);
    EXPECT_EQ(fx().getOutputLatency(), 66);
    EXPECT_EQ(alignment(0), 66);
    EXPECT_EQ(alignment(5), 66);
    EXPECT_EQ(alignment(1), 0);
}

TEST_F(CFXManagerTest, LongLatenciesClampToTheLine)
{
    put(1, 0, 2000);
    put(1, 1, 500);
    activate(1, true);
    activate(2, true);
    // The latencies of a bus's slots add up: 2000 + 500 = 2500. The alignment keeps the full
    // figure, while the delay line stops at 1999.
    EXPECT_EQ(fx().getBusRecord(1)->latency, 2500);
    EXPECT_EQ(alignment(2), 2500);
    EXPECT_EQ(alignDelay(2), 1999);
}

TEST_F(CFXManagerTest, BypassedEffectsAddNoLatency)
{
    LatencyEffect* effect = put(1, 0, 66);
    activate(1, true);
    activate(2, true);
    fx().setSlotBypass(1, 0, true);
    EXPECT_TRUE(fx().isSlotBypassed(1, 0));
    EXPECT_TRUE(effect->getBypass());
    EXPECT_EQ(fx().getBusRecord(1)->latency, 0);
    EXPECT_EQ(alignment(2), 0);
    fx().setSlotBypass(1, 0, false);
    EXPECT_EQ(alignment(2), 66);

    fx().setSlotBypass(1, 4, true);
    EXPECT_FALSE(fx().isSlotBypassed(1, 4)) << "an empty slot keeps its bypass";
}

TEST_F(CFXManagerTest, LeavingBusBypassClearsTheLinesAndResetsTheEffects)
{
    LatencyEffect* first = put(2, 0, 0);
    LatencyEffect* second = put(2, 5, 0);
    FXBusRecord* bus = fx().getBusRecord(2);
    // What each line holds: the ring positions its delay reads (a line without delay reads none,
    // so each is given one, as a latency compensation would).
    std::vector<FXDelayLine*> delaying = {&bus->inputDelay, &bus->alignDelay, &bus->directDelay};
    for (size_t i = 0; i < delaying.size(); ++i)
        delaying[i]->setDelay(3 + int32_t(i));
    auto fill = [&delaying] {
        for (FXDelayLine* line : delaying) {
            // Marks the first position on the left and the last one in use on the right, so a
            // clear that misses either end or either channel is caught. Three lines with two marks
            // give a sum of 6.
            line->left[0] = 1.0f;
            line->right[line->wrapLimit] = 1.0f;
        }
    };
    auto held = [&delaying] {
        float sum = 0.0f;
        for (FXDelayLine* line : delaying)
            for (int32_t i = 0; i <= line->wrapLimit; ++i)
                sum += line->left[i] + line->right[i];
        return sum;
    };
    const float filled = 2.0f * float(delaying.size());
    fill();
    fx().setBusBypass(2, true);
    EXPECT_TRUE(fx().isBusBypassed(2));
    EXPECT_EQ(held(), filled) << "entering bypass clears nothing";
    EXPECT_EQ(first->resets, 0);
    fx().setBusBypass(2, true);
    EXPECT_EQ(held(), filled);
    fx().setBusBypass(2, false);
    EXPECT_EQ(held(), 0.0f);
    EXPECT_EQ(first->resets, 1);
    EXPECT_EQ(second->resets, 1);
    fx().setBusBypass(2, false);
    EXPECT_EQ(first->resets, 1) << "only leaving bypass resets";
}

TEST_F(CFXManagerTest, RemovalEmptiesTheSlotAndDeletesTheEffect)
{
    FXSlotRecord* empty = fx().getSlotRecord(1, 0);
    empty->gain = 0.9f;
    empty->bypass = true;
    // The flag is set by hand, without selectEditorSlot, so the current slot takes it in when
    // removeEffect works it out again.
    fx().getSlotRecord(1, 3)->editorVisible = true;
    fx().removeEffect(1, 0);
    EXPECT_FLOAT_EQ(fx().getSlotGain(1, 0), 0.5f);
    EXPECT_FALSE(fx().isSlotBypassed(1, 0));
    EXPECT_EQ(fx().getCurrentEditorSlot(1), 3) << "recomputed from the shown editors";

    put(1, 2, 66);
    activate(1, true);
    activate(2, true);
    fx().selectEditorSlot(1, 2);
    std::snprintf(fx().getSlotPresetName(1, 2), FXSlotRecord::kPresetNameBytes, "Warm");
    ASSERT_EQ(alignment(2), 66);
    fx().removeEffect(1, 2);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(fx().getEffect(1, 2), nullptr);
    EXPECT_STREQ(fx().getSlotPresetName(1, 2), "---");
    EXPECT_FALSE(fx().getSlotRecord(1, 2)->editorVisible);
    EXPECT_EQ(fx().getCurrentEditorSlot(1), -1) << "selecting slot 2 hid slot 3, so no editor is left";
    EXPECT_EQ(fx().getBusRecord(1)->latency, 0);
    EXPECT_EQ(alignment(2), 0) << "the latencies follow the removal";
}

TEST_F(CFXManagerTest, EditorSelectionNeedsAnEffect)
{
    put(4, 1, 0);
    put(4, 6, 0);
    fx().selectEditorSlot(4, 1);
    EXPECT_EQ(fx().getCurrentEditorSlot(4), 1);
    fx().selectEditorSlot(4, 6);
    EXPECT_EQ(fx().getCurrentEditorSlot(4), 6);
    EXPECT_FALSE(fx().getSlotRecord(4, 1)->editorVisible);
    EXPECT_TRUE(fx().getSlotRecord(4, 6)->editorVisible);

    fx().selectEditorSlot(4, 3);  // empty
    EXPECT_EQ(fx().getCurrentEditorSlot(4), 6);
    EXPECT_TRUE(fx().getSlotRecord(4, 6)->editorVisible);

    // A slot of -1 clears the current slot and leaves the visible flags alone, so
    // getVisibleEditorSlot still finds slot 6.
    fx().selectEditorSlot(4, -1);
    EXPECT_EQ(fx().getCurrentEditorSlot(4), -1);
    EXPECT_TRUE(fx().getSlotRecord(4, 6)->editorVisible) << "the editors stay as they were";
    EXPECT_EQ(fx().getVisibleEditorSlot(4), 6);
}

TEST_F(CFXManagerTest, DeactivatedBusSendsItsFeedersToTheMasterBus)
{
    activate(1, true);
    activate(2, true);
    activate(3, true);
    fx().setBusRoute(1, 2);
    fx().setBusRoute(3, 2);
    fx().setBusRoute(4, 40);
    fx().getBusInputBuffer(2)[0][10] = 1.0f;
    activate(2, false);
    EXPECT_FALSE(fx().isBusActive(2));
    EXPECT_FALSE(fx().getBusModule(2)->isActive());
    EXPECT_EQ(fx().getBusRoute(1), 0);
    EXPECT_EQ(fx().getBusRoute(3), 0);
    EXPECT_EQ(fx().getBusRoute(4), 40);
    EXPECT_EQ(fx().getBusInputBuffer(2)[0][10], 0.0f) << "the input pair is cleared";
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(core.getOutputEnables()[4], 1);
}

TEST_F(CFXManagerTest, ModuleResetsEmptyTheirSlots)
{
    put(3, 0, 0);
    put(3, 7, 0);
    put(7, 2, 0);
    put(7, 5, 0);
    // Send k stands for slot k of bus 7, so resetting send 5 empties slot 5 and leaves slot 2
    // alone.
    fx().getSendModule(5)->resetToDefaults();
    EXPECT_EQ(fx().getEffect(7, 5), nullptr);
    EXPECT_NE(fx().getEffect(7, 2), nullptr);
    EXPECT_FALSE(fx().getSendModule(5)->isActive()) << "an empty send is switched off in the keeper";
    fx().getBusModule(3)->resetToDefaults();
    EXPECT_EQ(fx().getEffect(3, 0), nullptr);
    EXPECT_EQ(fx().getEffect(3, 7), nullptr);
    fx().getBusModule(7)->resetToDefaults();
    EXPECT_EQ(fx().getEffect(7, 2), nullptr);
    EXPECT_EQ(deletions, 4);
}

TEST_F(CFXManagerTest, DrumRoutesReachTheirOutputPairs)
{
    std::vector<std::vector<float>> storage(34, std::vector<float>(64, 0.0f));
    float* channels[34];
    for (int32_t c = 0; c < 34; ++c)
        channels[c] = storage[size_t(c)].data();
    float** pair = fx().getRouteBuffer(3);
    // One sample at the start of the left side and one at the end of the right show that the whole
    // block and both sides are carried; route 3 lands in channels 16 and 17.
    pair[0][0] = 0.5f;
    pair[1][63] = -0.25f;
    // The mark tells the manager that the pair holds sound; it is dropped again once the pair is
    // mixed.
    fx().markRouteUsed(3);
    fx().processBuses(channels, 64);
    EXPECT_EQ(channels[16][0], 0.5f);
    EXPECT_EQ(channels[17][63], -0.25f);
    EXPECT_EQ(pair[0][0], 0.0f) << "consumed";
    EXPECT_FALSE(fx().getRouteRecord(3)->used);
    fx().setSoloMask(2);
    // Channel 16 still holds 0.5 from the first pass, so adding the pair would show as 1.0. The
    // pair is emptied all the same, or its old sound could come out after the solo ends.
    pair[0][0] = 0.5f;
    fx().mixRoute(3, channels, 64, 0);
    EXPECT_EQ(channels[16][0], 0.5f) << "a solo keeps the drum routes out";
    EXPECT_EQ(pair[0][0], 0.0f);
}

}  // namespace
