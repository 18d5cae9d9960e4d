#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "platform/aax/AAX_CModule.h"
#include "platform/os/OsLoadedModule.h"
#include "tests/framework/AAXFakeController.h"

namespace {

using RegisterPlugin = AAX_Result (*)(const AAX_CCollection**);
using GetClassFactory = AAX_Result (*)(uint32_t, AAX_CModule::ClassFactory*);
using ModuleCall = AAX_Result (*)();

}  // namespace

// The module as an AAX host would reach it: loaded, started, registered, one instance made
// through its class factory, and shut down again.
TEST(AAXModule, RegistersTheProductAndMakesWorkingInstances)
{
    const std::string path = hosttest::modulePath();
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    os::LoadedModule module;
    ASSERT_TRUE(module.load(path)) << module.getError();
    auto startup = reinterpret_cast<ModuleCall>(module.findSymbol("ACFStartup"));
    auto shutdown = reinterpret_cast<ModuleCall>(module.findSymbol("ACFShutdown"));
    auto canUnload = reinterpret_cast<ModuleCall>(module.findSymbol("ACFCanUnloadNow"));
    auto registerPlugin = reinterpret_cast<RegisterPlugin>(module.findSymbol("ACFRegisterPlugin"));
    auto classFactory = reinterpret_cast<GetClassFactory>(module.findSymbol("ACFGetClassFactory"));
    ASSERT_TRUE(startup && shutdown && canUnload && registerPlugin && classFactory);

    ASSERT_EQ(startup(), kAAX_Success);
    const AAX_CCollection* definition = nullptr;
    ASSERT_EQ(registerPlugin(&definition), kAAX_Success);
    ASSERT_NE(definition, nullptr);
    ASSERT_EQ(definition->effects().size(), 1u);
    const AAX_SEffectRecord& effect = definition->effects()[0];
    EXPECT_EQ(effect.effectId, "com.brennix.kdr_quorvel");
    EXPECT_EQ(effect.names.front(), "KDR Quorvel (AAX)");
    EXPECT_EQ(effect.components.size(), 2u);

    AAX_CModule::ClassFactory factory;
    ASSERT_EQ(classFactory(0, &factory), kAAX_Success);
    {
        AAXFakeController controller;
        std::unique_ptr<AAX_CEffectParameters> instance(factory.createEffectParameters());
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->Initialize(&controller), kAAX_Success);
        EXPECT_EQ(canUnload(), kAAX_ErrorInUse);
        // The product core's blob goes out as 'tAUD' and comes back.
        uint32_t size = 0;
        ASSERT_EQ(instance->GetChunkSize(AAX_FourCC("tAUD"), &size), kAAX_Success);
        std::vector<uint8_t> bytes(kAAX_ChunkHeaderSize + size);
        auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
        if (size > 0) {
            ASSERT_EQ(instance->GetChunk(AAX_FourCC("tAUD"), chunk), kAAX_Success);
            EXPECT_STREQ(chunk->name, "OstraOSChunk");
        }
        EXPECT_EQ(instance->SetChunk(AAX_FourCC("tAUD"), chunk), kAAX_Success);
    }
    EXPECT_EQ(canUnload(), kAAX_Success);
    EXPECT_EQ(shutdown(), kAAX_Success);
}
