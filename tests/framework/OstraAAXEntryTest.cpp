/*
 * Drives the module's exported ACF functions in the order a host would: start-up, registration,
 * class factory, instances, unload query and shut-down. The fixture wraps its tests in one
 * start-up and one shut-down, and these are counted, so a test that adds or removes one must leave
 * the count as it found it. Instances made through the class factory decide whether the module may
 * unload.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AAXFakeController.h"
#include "framework/aax/OstraAAXEntry.h"
#include "framework/aax/Ostra_AAX_Editor_Wrapper.h"
#include "framework/aax/Ostra_AAX_Wrapper.h"

// Each test starts and shuts the module down, so the registration never outlives a test.
struct OstraAAXEntryTest : testing::Test {
    void SetUp() override { ASSERT_EQ(ACFStartup(), kAAX_Success); }
    void TearDown() override { EXPECT_EQ(ACFShutdown(), kAAX_Success); }
};

TEST_F(OstraAAXEntryTest, RegistrationDescribesTheProductOnce)
{
    const AAX_CCollection* definition = nullptr;
    ASSERT_EQ(ACFRegisterPlugin(&definition), kAAX_Success);
    ASSERT_NE(definition, nullptr);
    ASSERT_EQ(definition->effects().size(), 1u);
    EXPECT_EQ(definition->effects()[0].effectId, "com.brennix.kdr_quorvel");
    EXPECT_EQ(definition->packageName(), "KDR Quorvel");

    const AAX_CCollection* again = nullptr;
    EXPECT_EQ(ACFRegisterPlugin(&again), kAAX_Success);
    EXPECT_EQ(again, definition) << "the definition stays the same until shut-down";

    const AAX_SEffectRecord* effect = nullptr;
    ASSERT_EQ(ACFRegisterComponent(0, &effect), kAAX_Success);
    EXPECT_EQ(effect, &definition->effects()[0]);
    // The previous call left effect pointing at a record, so the null below shows that a failed
    // lookup clears the output.
    EXPECT_NE(ACFRegisterComponent(1, &effect), kAAX_Success);
    EXPECT_EQ(effect, nullptr);

    AAX_CModule::ClassFactory factory;
    ASSERT_EQ(ACFGetClassFactory(0, &factory), kAAX_Success);
    // Only the function pointers are compared; no instance is created in this test.
    EXPECT_EQ(factory.createEffectParameters, Ostra::Ostra_AAX_Wrapper::createFunction(0));
    EXPECT_EQ(factory.createGUI, &Ostra::Ostra_AAX_Editor_Wrapper::create);
    EXPECT_NE(ACFGetClassFactory(1, &factory), kAAX_Success);
    EXPECT_NE(ACFGetClassFactory(0, nullptr), kAAX_Success);
    EXPECT_NE(ACFRegisterPlugin(nullptr), kAAX_Success);
}

TEST_F(OstraAAXEntryTest, TheModuleCanUnloadOnlyWithoutLiveInstances)
{
    AAX_CModule::ClassFactory factory;
    const AAX_CCollection* definition = nullptr;
    ASSERT_EQ(ACFRegisterPlugin(&definition), kAAX_Success);
    ASSERT_EQ(ACFGetClassFactory(0, &factory), kAAX_Success);
    EXPECT_EQ(ACFCanUnloadNow(), kAAX_Success);

    // The product core behind a real instance.
    AAXFakeController controller;
    std::unique_ptr<AAX_CEffectParameters> effect(factory.createEffectParameters());
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->Initialize(&controller), kAAX_Success);
    std::unique_ptr<AAX_CEffectGUI> gui(factory.createGUI());
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(ACFCanUnloadNow(), kAAX_ErrorInUse);
    // The effect and the GUI hold the module independently: with the effect gone, the GUI alone
    // still blocks unloading.
    effect.reset();
    EXPECT_EQ(ACFCanUnloadNow(), kAAX_ErrorInUse);
    gui.reset();
    EXPECT_EQ(ACFCanUnloadNow(), kAAX_Success);
}

TEST_F(OstraAAXEntryTest, ShutDownForgetsTheRegistration)
{
    const AAX_CCollection* definition = nullptr;
    ASSERT_EQ(ACFRegisterPlugin(&definition), kAAX_Success);
    // Start-ups nest: only the last shut-down forgets.
    ASSERT_EQ(ACFStartup(), kAAX_Success);
    ASSERT_EQ(ACFShutdown(), kAAX_Success);
    // The count went from 1 in SetUp to 2 and back to 1, so the registration is still there. The
    // next shut-down brings it to 0 and lookups fail.
    const AAX_SEffectRecord* effect = nullptr;
    EXPECT_EQ(ACFRegisterComponent(0, &effect), kAAX_Success);
    ASSERT_EQ(ACFShutdown(), kAAX_Success);
    EXPECT_EQ(ACFRegisterComponent(0, &effect), kAAX_ErrorNotRegistered);
    EXPECT_NE(ACFShutdown(), kAAX_Success) << "no start-up left to end";
    ASSERT_EQ(ACFStartup(), kAAX_Success);  // for TearDown
}

// Runs without the fixture, so the version query works with no start-up of its own. The suite name
// differs from the fixture's because GoogleTest does not allow TEST and TEST_F in one suite.
TEST(OstraAAXEntry, ReportsTheLayerVersion)
{
    uint64_t version = 0;
    EXPECT_EQ(ACFGetSDKVersion(&version), kAAX_Success);
    EXPECT_EQ(version, kAAX_LayerVersion);
    EXPECT_NE(ACFGetSDKVersion(nullptr), kAAX_Success);
}
