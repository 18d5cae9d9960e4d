/*
 * Checks what CBasicModule gives to the modules built on it: the name made from a format, the
 * active flag, and the list of sounding voices ordered from oldest to newest. Most cases use a
 * bare TestModule, which also counts resets and holds one setting. Counting the active modules of
 * a type needs a whole engine, because that answer comes through the core's keeper.
 */
#include "source/engine/modules/CBasicModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "source/engine/modules/ModuleType.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/TestModule.h"

using enginetest::TestModule;

namespace {

// Reads the list by position, oldest voice first, so a comparison checks the order as well as the
// contents.
std::vector<int32_t> listOf(CBasicModule& module)
{
    std::vector<int32_t> voices;
    for (int32_t i = 0; i < module.getNumActiveVoices(); ++i)
        voices.push_back(module.getActiveVoice(i));
    return voices;
}

}  // namespace

TEST(CBasicModule, NameIsTheFormatAppliedToIndexPlusOne)
{
    struct Row {
        const char* format;
        int32_t index;
        const char* name;
    };
    // Indices count from 0 and names from 1, so index 3 gives LFO 4. A format without a
    // placeholder is used as it stands.
    const Row rows[] = {
        {"LFO %i", 3, "LFO 4"},
        {"SHAPER %i", 0, "SHAPER 1"},
        {"Master Filter", 0, "Master Filter"},
        {"STP SQ%i", 7, "STP SQ8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        TestModule module(row.format, kModuleLFO, row.index);
        EXPECT_STREQ(module.getName(), row.name);
        EXPECT_EQ(module.getIndex(), row.index);
    }
}

TEST(CBasicModule, SetNameRewritesAndCutsAt127Characters)
{
    TestModule module("LFO %i", kModuleLFO, 0);
    module.setName("%s-%d", "Wobble", 7);
    EXPECT_STREQ(module.getName(), "Wobble-7");
    // The format asks for 200 digits, and the name keeps the first 127 of them.
    module.setName("%0200d", 1);
    EXPECT_EQ(std::strlen(module.getName()), 127u);
}

TEST(CBasicModule, FreshModuleIsActiveUnlinkedWithBaseAnswers)
{
    TestModule module("AMP %i", kModuleAmp, 2);
    EXPECT_TRUE(module.isActive());
    EXPECT_EQ(module.getModuleType(), kModuleAmp);
    EXPECT_EQ(module.getLinkedModule(), nullptr);
    EXPECT_EQ(module.getModuleTag(), 0);
    // The qualified call picks the base version, so an override in TestModule could not answer in
    // its place.
    EXPECT_EQ(module.CBasicModule::canRemove(), true);
    EXPECT_EQ(module.getNumActiveVoices(), 0);
    EXPECT_EQ(module.getOldestVoice(), -1);
    EXPECT_EQ(module.getNewestVoice(), -1);
    module.setActive(false);
    EXPECT_FALSE(module.isActive());
}

TEST(CBasicModule, AFlagKeptInAGroupWordTakesItsValueAndEachModuleOnlyItsOwnBit)
{
    TestModule on("SHAPER %i", kModuleShaper, 0, 0);
    TestModule off("SHAPER %i", kModuleShaper, 1, 0);
    // Cleared before the flag moves into the shared word, so the test shows that the old value is
    // carried over and not replaced by a default.
    off.setActive(false);
    ActiveModuleBits bits;
    on.keepActiveIn(bits, 1u << 3);
    off.keepActiveIn(bits, 1u << 9);
    EXPECT_EQ(bits.load(), 1u << 3) << "each flag as it was";
    EXPECT_TRUE(on.isActive());
    EXPECT_FALSE(off.isActive());

    off.setActive(true);
    // Bits 3 and 9 together are 8 + 512 = 520; turning one module on leaves the other's bit as it
    // was.
    EXPECT_EQ(bits.load(), (1u << 3) | (1u << 9));
    on.setActive(false);
    // The second call must change nothing; an implementation that flipped the bit would turn the
    // module on again here.
    on.setActive(false);
    EXPECT_EQ(bits.load(), 1u << 9);
    EXPECT_FALSE(on.isActive());
    EXPECT_TRUE(off.isActive());
}

TEST(CBasicModule, ReAddedVoiceBecomesNewestAndNeverOccursTwice)
{
    TestModule module("AMP %i", kModuleAmp, 0);
    // Adding 3 again takes it from the front and puts it at the end, so 3, 5, 3 leaves 5, 3 and a
    // count of two.
    for (int32_t voice : {3, 5, 3})
        module.addActiveVoice(voice);
    EXPECT_EQ(listOf(module), (std::vector<int32_t>{5, 3}));
    EXPECT_EQ(module.getOldestVoice(), 5);
    EXPECT_EQ(module.getNewestVoice(), 3);
    EXPECT_EQ(module.getNumActiveVoices(), 2);
}

TEST(CBasicModule, RemovalKeepsTheOrderOfTheRest)
{
    TestModule module("AMP %i", kModuleAmp, 0);
    for (int32_t voice : {1, 2, 3, 4})
        module.addActiveVoice(voice);
    module.removeActiveVoice(2);
    EXPECT_EQ(listOf(module), (std::vector<int32_t>{1, 3, 4}));
    module.removeActiveVoice(9);  // absent: nothing changes
    EXPECT_EQ(listOf(module), (std::vector<int32_t>{1, 3, 4}));
    module.clearActiveVoices();
    EXPECT_EQ(module.getNumActiveVoices(), 0);
    EXPECT_EQ(module.getNewestVoice(), -1);
}

TEST(CBasicModule, PositionsOutsideTheListGiveMinusOne)
{
    TestModule module("AMP %i", kModuleAmp, 0);
    module.addActiveVoice(7);
    module.addActiveVoice(8);
    EXPECT_EQ(module.getActiveVoice(-1), -1);
    // The count itself is the first position past the end, so this checks the upper bound exactly.
    EXPECT_EQ(module.getActiveVoice(module.getNumActiveVoices()), -1);
    EXPECT_EQ(module.getActiveVoice(1), 8);
}

TEST(CBasicModule, HoldsAllEightyVoicesAndIgnoresOthers)
{
    TestModule module("AMP %i", kModuleAmp, 0);
    // Voices go in from 79 down to 0, so age and number run in opposite directions and the oldest
    // voice cannot be mistaken for the lowest.
    for (int32_t voice = 79; voice >= 0; --voice)
        module.addActiveVoice(voice);
    // Valid voices are 0 to 79, so both of these are refused even though they are not in the list.
    module.addActiveVoice(80);
    module.addActiveVoice(-1);
    EXPECT_EQ(module.getNumActiveVoices(), 80);
    EXPECT_EQ(module.getOldestVoice(), 79);
    EXPECT_EQ(module.getNewestVoice(), 0);
    // The list is full here, so the voice's old entry has to make room for the new one.
    module.addActiveVoice(79);  // moves to the newest end, the count stays
    EXPECT_EQ(module.getNumActiveVoices(), 80);
    EXPECT_EQ(module.getNewestVoice(), 79);
    EXPECT_EQ(module.getOldestVoice(), 78);
}

TEST(CBasicModule, CountsActiveModulesOfItsTypeThroughTheCoresKeeper)
{
    enginetest::EngineTestHarness engine;
    // The dispatcher registered eight oscillators; only the first starts active.
    COscillator& first = engine.oscillator(0);
    EXPECT_EQ(first.countActiveOfSameType(&engine.core()), 1);
    // The change goes through the keeper, and the next count made by another oscillator already
    // includes it.
    engine.keeper().setModuleActive(&engine.oscillator(5), true);
    EXPECT_EQ(first.countActiveOfSameType(&engine.core()), 2);
    // Without a core there is no keeper to ask, and the count is 0.
    EXPECT_EQ(first.countActiveOfSameType(nullptr), 0);
}

TEST(CBasicModule, ResetToDefaultsWithoutInitPresetLeavesTheModule)
{
    TestModule module("SHAPER %i", kModuleShaper, 1, 42);
    module.addActiveVoice(4);
    module.resetToDefaults();
    // The reset hook ran once, while the setting and the voice list stayed as they were.
    EXPECT_EQ(module.resets, 1);
    EXPECT_EQ(module.setting, 42);
    EXPECT_EQ(module.getNumActiveVoices(), 1);
}
