/*
 * Checks how placing an effect in a slot of the effects manager changes the targets in the
 * modulation matrix. The fixture runs a whole core, so manager and matrix are the pair the
 * dispatcher owns, and insert() creates, places and registers an effect in that order. The tests
 * look targets up by name or through the slot record and follow them through registration, removal
 * and a slot move. The last one drives a route through the matrix and measures its result in the
 * processed audio.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/FXTestEffects.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/effects/CFXClipper.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/modmatrix/ModRouteTable.h"

namespace {

using fxtest::placeEffect;
using fxtest::ProbeEffect;

class CFXManagerTargetsTest : public ::testing::Test {
protected:
    CFXManager& fx() { return *core.getDispatcher()->getFXManager(); }
    CModHandler& matrix() { return *core.getDispatcher()->getModHandler(); }
    // Made, placed and registered as the slot assignment does.
    CInsertFX* insert(int32_t bus, int32_t slot, int32_t id)
    {
        CInsertFX* effect = fx().createEffect(uint32_t(id));
        placeEffect(fx(), bus, slot, effect, id);
        fx().registerSlotTargets(bus, slot, effect);
        return effect;
    }
    // The gain target exists whether or not the slot is filled; what changes with the slot is the
    // entry's inactive flag, which the tests read through here.
    ModTargetEntry* gainEntry(int32_t bus, int32_t slot)
    {
        return matrix().findTargetEntry(fx().getBusRecord(bus)->gainTargets[slot]);
    }

    CQuorvel core{nullptr};
};

TEST_F(CFXManagerTargetsTest, AClipperOffersItsParametersUnderTheSlotsGroup)
{
    ASSERT_EQ(gainEntry(0, 0)->inactive, 1) << "an empty slot's gain is not offered";
    CInsertFX* clipper = insert(0, 0, 32);
    ASSERT_NE(clipper, nullptr);

    // Target names count buses and slots from 0, while display names and groups count slots from
    // 1, so slot 0 shows as SLOT1.
    mod_target_t* mix = matrix().findTargetByName("I_FX_BUS0_SLOT0_ClipMix");
    ASSERT_NE(mix, nullptr);
    EXPECT_STREQ(mix->displayName, "SLOT1 Dist. Mix");
    EXPECT_EQ(matrix().findTargetEntry(mix)->groupName, "Master FX|Slot 1-Clipper");
    EXPECT_EQ(mix->values, clipper->getParameter(CFXClipper::kMix));
    // The parameter is a pair of floats in the effect's own memory: the matrix puts the depth in
    // the first and the offset in the second, so the target must not outlive the effect.
    EXPECT_EQ(mix->offsets, clipper->getParameter(CFXClipper::kMix) + 1);
    EXPECT_EQ(mix->moduleKind(), 26232);
    EXPECT_EQ(mix->orderNumber, 0) << "the slot";
    EXPECT_EQ(mix->perVoice, 0);
    EXPECT_EQ(mix->kindArgument, -1);

    Ostra::ParameterProperty* property = clipper->getProperty(CFXClipper::kMix);
    EXPECT_EQ(property->ownerCode, 0x705F6678);
    EXPECT_EQ(property->getValueLabel(0x6D6D7874), mix);
    for (const char* key : {"ClipThreshold", "ClipFilter", "ClipPostGain"})
        EXPECT_NE(matrix().findTargetByName(("I_FX_BUS0_SLOT0_" + std::string(key)).c_str()), nullptr) << key;
    EXPECT_EQ(gainEntry(0, 0)->inactive, 0) << "an occupied slot's gain is offered";

    fx().removeEffect(0, 0);
    EXPECT_EQ(matrix().findTargetByName("I_FX_BUS0_SLOT0_ClipMix"), nullptr);
    EXPECT_EQ(fx().getSlotRecord(0, 0)->targets, nullptr);
    EXPECT_EQ(gainEntry(0, 0)->inactive, 1);

    insert(0, 0, 32);
    EXPECT_EQ(gainEntry(0, 0)->inactive, 0) << "shown again with the next effect";
}

TEST_F(CFXManagerTargetsTest, ParametersThatAreNotAutomatableGetNoTarget)
{
    auto* probe = new ProbeEffect(1.0f, 12, 2);
    placeEffect(fx(), 4, 6, probe, 32);
    // Counted after placing and before registering, so the difference of 10 comes from
    // registerSlotTargets alone: 12 parameters less the 2 that are not automatable.
    const int32_t before = matrix().getNumTargets();
    fx().registerSlotTargets(4, 6, probe);
    EXPECT_EQ(matrix().getNumTargets(), before + 10);
    const SlotTargetEntry* entries = fx().getSlotRecord(4, 6)->targets;
    ASSERT_NE(entries, nullptr);
    for (int32_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // The entry array keeps an element for every parameter, so index i still matches parameter
        // i; elements 10 and 11 stay null in both fields.
        const bool automatable = i < 10;
        EXPECT_EQ(entries[i].target != nullptr, automatable);
        EXPECT_EQ(entries[i].property, automatable ? probe->getProperty(i) : nullptr);
        EXPECT_EQ(probe->getProperty(i)->ownerCode, 0x705F6678) << "every property is marked";
    }
    EXPECT_STREQ(entries[9].target->name, "I_FX_BUS4_SLOT6_P9");
    EXPECT_STREQ(entries[9].target->displayName, "SLOT7 Par9");
    EXPECT_EQ(matrix().findTargetEntry(entries[9].target)->groupName, "FX4|Slot 7-Probe");
    fx().removeEffect(4, 6);
    EXPECT_EQ(matrix().getNumTargets(), before);
}

TEST_F(CFXManagerTargetsTest, AMovedEffectIsRenamedButKeepsItsGroup)
{
    CInsertFX* clipper = insert(2, 2, 32);
    FXSlotRecord* from = fx().getSlotRecord(2, 2);
    FXSlotRecord* to = fx().getSlotRecord(2, 5);
    // What a slot move does to the records.
    std::swap(from->effect, to->effect);
    // The entries travel with their effect; left behind, slot 5 would hold an effect without
    // targets to rename.
    std::swap(from->targets, to->targets);
    std::swap(from->effectId, to->effectId);
    clipper->setSlotIndex(5);
    // Called with the destination slot, because after the swap the entries hang there.
    fx().renameSlotTargets(2, 5);

    EXPECT_EQ(matrix().findTargetByName("I_FX_BUS2_SLOT2_ClipMix"), nullptr);
    mod_target_t* mix = matrix().findTargetByName("I_FX_BUS2_SLOT5_ClipMix");
    ASSERT_NE(mix, nullptr);
    EXPECT_STREQ(mix->displayName, "SLOT6 Dist. Mix");
    EXPECT_EQ(matrix().findTargetEntry(mix)->groupName, "FX 2|Slot 3-Clipper");
    EXPECT_EQ(mix->orderNumber, 2) << "the index field stays too";
}

TEST_F(CFXManagerTargetsTest, ARouteIntoATargetMovesTheEffectsOutput)
{
    CInsertFX* clipper = insert(0, 0, 32);
    Ostra::ParameterProperty* threshold = clipper->getProperty(CFXClipper::kThreshold);
    threshold->setValue(-20.0f);  // the bottom of its range: depth raises it

    mod_source_t* constant = matrix().findSourceByName("MMX_STATIC_100");
    mod_target_t* target = matrix().findTargetByName("I_FX_BUS0_SLOT0_ClipThreshold");
    ASSERT_NE(constant, nullptr);
    ASSERT_NE(target, nullptr);
    mod_slot_description_t route{1, 0.5f, 0, 0.0f, 0, constant, target};
    ASSERT_GE(matrix().assignSlotFromRecord(route), 0);
    // The route has to be in the table before processBlock evaluates it, and the block has to run
    // before the target's pair holds a depth to read.
    matrix().rebuildRouteTable();
    matrix().processBlock(64);
    const float depth = target->values[0];
    const float offset = target->offsets[0];
    // With no offset, a depth of 0.3 gives -14 dB, just under the level of 0.2 asked for at the
    // end, so a weaker route could not pass the last check.
    ASSERT_GT(depth, 0.3f);

    std::vector<std::vector<float>> storage(CFXManager::kNumChannels, std::vector<float>(64, 0.0f));
    float* channels[CFXManager::kNumChannels];
    for (int32_t c = 0; c < CFXManager::kNumChannels; ++c)
        channels[c] = storage[size_t(c)].data();
    for (int32_t block = 0; block < 2; ++block) {  // the second block is past the slot's first ramp
        float** input = fx().getBusInputBuffer(0);
        for (int32_t i = 0; i < 64; ++i)
            input[0][i] = input[1][i] = 1.0f;
        // Cleared in each round, so after the loop storage holds the second block alone.
        for (auto& channel : storage)
            std::fill(channel.begin(), channel.end(), 0.0f);
        fx().processBuses(channels, 64);
    }
    // The modulation-pair rule on a linear range: from the bottom, the depth's share of it.
    const float x = std::clamp(threshold->getNormalizedValue() + offset, 0.0f, 1.0f);
    // With a depth of 0.5 and no offset, x is 0 and b is 0.5, which puts the threshold at -10 dB,
    // a level of about 0.316.
    const float b = std::clamp(x + (1.0f - x) * depth, 0.0f, 1.0f);
    const float expected = std::pow(10.0f, (-20.0f + 20.0f * b) / 20.0f);
    EXPECT_NEAR(storage[0][63], expected, 1e-5f) << "a full-scale input clips at the modulated threshold";
    EXPECT_GT(storage[0][63], 0.2f) << "well above the unmodulated -20 dB";
}

}  // namespace
