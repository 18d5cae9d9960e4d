// Slot order within a bus: swaps and moves with their effects, selection and target names.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FXStateTestSupport.h"
#include "source/modmatrix/ModRecords.h"

namespace {

using namespace fxstate;
using fxtest::placeEffect;
using fxtest::ProbeEffect;

// Tests compare effect pointers to see where each slot's contents ended up. fillBus returns the
// starting pointers, order turns the present state into indices of that list, and expectPlaces
// checks that slot numbers and target names were renewed along with the move.
class CFXManagerSlotsTest : public FXStateFixture {
protected:
    // Eight probes with one parameter target each, the bus emptied first.
    std::vector<CInsertFX*> fillBus(int32_t b)
    {
        std::vector<CInsertFX*> effects;
        for (int32_t s = 0; s < CFXManager::kNumSlots; ++s) {
            fx().removeEffect(b, s);
            auto* probe = new ProbeEffect(1.0f, 1);
            placeEffect(fx(), b, s, probe, kClipper);
            // Targets are registered explicitly, so that expectPlaces has a targets[0] to read for
            // every slot.
            fx().registerSlotTargets(b, s, probe);
            effects.push_back(probe);
        }
        return effects;
    }
    // For each slot, which of the original slots its effect came from.
    std::vector<int32_t> order(int32_t b, const std::vector<CInsertFX*>& effects)
    {
        // A slot whose effect is not in the list, or that is empty, yields effects.size(), which
        // is 8 here, because find then returns end().
        std::vector<int32_t> out;
        for (int32_t s = 0; s < CFXManager::kNumSlots; ++s)
            out.push_back(int32_t(std::find(effects.begin(), effects.end(), fx().getEffect(b, s)) - effects.begin()));
        return out;
    }
    // Every effect knows its slot, and its target is named after it.
    void expectPlaces(int32_t b)
    {
        for (int32_t s = 0; s < CFXManager::kNumSlots; ++s) {
            SCOPED_TRACE(s);
            CInsertFX* effect = fx().getEffect(b, s);
            // A fatal failure leaves this helper but not the calling test: the remaining slots go
            // unchecked and the test runs on.
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(effect->getSlotIndex(), s);
            ASSERT_NE(slot(b, s).targets, nullptr);
            mod_target_t* target = slot(b, s).targets[0].target;
            ASSERT_NE(target, nullptr);
            // The internal name counts slots from 0 and the display name from 1: slot 2 of bus 1
            // gives "I_FX_BUS1_SLOT2_P0" and "SLOT3 Par0".
            EXPECT_EQ(std::string(target->name), "I_FX_BUS" + std::to_string(b) + "_SLOT" + std::to_string(s) + "_P0");
            EXPECT_EQ(std::string(target->displayName), "SLOT" + std::to_string(s + 1) + " Par0");
        }
    }
};

TEST_F(CFXManagerSlotsTest, AMovePutsTheSlotRightAfterTheTargetAndTheShownEditorFollows)
{
    struct Row {
        int32_t from;
        int32_t to;
        std::vector<int32_t> order;
    };
    // Moving towards the front lands at to + 1, so 5 after 1 ends at index 2. Moving towards the
    // back lands at to itself, since the slots in between close the gap: 1 after 5 ends at index
    // 5. A target of -1 means the front.
    const Row rows[] = {
        {5, 1, {0, 1, 5, 2, 3, 4, 6, 7}}, {1, 5, {0, 2, 3, 4, 5, 1, 6, 7}}, {5, -1, {5, 0, 1, 2, 3, 4, 6, 7}},
        {5, 4, {0, 1, 2, 3, 4, 5, 6, 7}}, {5, 5, {0, 1, 2, 3, 4, 5, 6, 7}}, {0, 7, {1, 2, 3, 4, 5, 6, 7, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " after " << row.to);
        const std::vector<CInsertFX*> effects = fillBus(1);
        fx().selectEditorSlotWithView(1, row.from, nullptr);
        fx().moveSlot(1, row.from, row.to);
        EXPECT_EQ(order(1, effects), row.order);
        expectPlaces(1);
        // The moved slot was the one selected, so the shown editor belongs where its effect
        // landed: index 2 for {5, 1}, index 7 for {0, 7}.
        const int32_t shown = int32_t(std::find(row.order.begin(), row.order.end(), row.from) - row.order.begin());
        EXPECT_EQ(fx().getCurrentEditorSlot(1), shown);
        for (int32_t s = 0; s < CFXManager::kNumSlots; ++s)
            EXPECT_EQ(slot(1, s).editorVisible, s == shown) << s;
    }
}

TEST_F(CFXManagerSlotsTest, ASwapExchangesWholeSlotsAndASwapOntoItselfStillRecords)
{
    const std::vector<CInsertFX*> effects = fillBus(2);
    fx().setSlotGain(2, 0, 0.25f);
    fx().setSlotBypass(2, 6, true);
    fx().selectEditorSlotWithView(2, 6, nullptr);
    // Gain was set on slot 0, bypass and editor on slot 6. Each must turn up at the other end of
    // the swap, not stay with the slot number.
    fx().swapSlots(2, 0, 6);
    EXPECT_EQ(order(2, effects), (std::vector<int32_t>{6, 1, 2, 3, 4, 5, 0, 7}));
    expectPlaces(2);
    EXPECT_EQ(fx().getSlotGain(2, 6), 0.25f);
    EXPECT_TRUE(fx().isSlotBypassed(2, 0));
    EXPECT_EQ(fx().getCurrentEditorSlot(2), 0);

    const int32_t steps = undo().getStepCount();
    // One markChanged allows one undo step. The swap of 3 with itself uses it up although the
    // order stays the same, so the later swap of 1 and 2 adds none.
    fx().markChanged();
    fx().swapSlots(2, 3, 3);
    EXPECT_EQ(order(2, effects), (std::vector<int32_t>{6, 1, 2, 3, 4, 5, 0, 7}));
    ASSERT_EQ(undo().getStepCount(), steps + 1);
    const char* name = nullptr;
    undo().getStepName(undo().getCurrentIndex(), &name);
    EXPECT_STREQ(name, "swap fx slot");
    EXPECT_FALSE(fx().getRecordUndo());
    fx().swapSlots(2, 1, 2);
    EXPECT_EQ(undo().getStepCount(), steps + 1) << "one step per markChanged";
}

TEST_F(CFXManagerSlotsTest, SlotsOutsideTheBusMoveNothing)
{
    const std::vector<CInsertFX*> effects = fillBus(1);
    fx().markChanged();
    // Each call breaks one bound: source 8, target 8, source -1, swap partner -1, bus 9. A target
    // of -1 is missing here because moveSlot accepts it as the front.
    fx().moveSlot(1, 8, 0);
    fx().moveSlot(1, 2, 8);
    fx().moveSlot(1, -1, 3);
    fx().swapSlots(1, 0, -1);
    fx().swapSlots(9, 0, 1);
    EXPECT_EQ(order(1, effects), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The flag is expected to be down after the refused calls, even though markChanged came first
    // and the order did not change.
    EXPECT_FALSE(fx().getRecordUndo());
}

}  // namespace
