#pragma once

// A fixture for the AAX wrapper tests: installs a factory of fake cores with chosen parameters
// and builds initialised wrappers with their own fake controllers.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AAXFakeController.h"
#include "AAXFakeCore.h"
#include "framework/PluginFactory.h"
#include "framework/PluginInfo.h"
#include "framework/aax/Ostra_AAX_Wrapper.h"

struct AAXWrapperFixture : testing::Test {
    static inline std::vector<AAXFakeCore::ParameterSpec> nextParameters;
    static inline AAXFakeCore* lastCore = nullptr;
    static inline bool refuseCores = false;

    static Ostra::IPluginBase* makeCore(Ostra::OstraCallback* callback, uint32_t /*id*/)
    {
        if (refuseCores)
            return nullptr;
        lastCore = new AAXFakeCore(callback, nextParameters);
        return lastCore;
    }

    void SetUp() override
    {
        nextParameters = {{"Cutoff", true, 0.25f}, {"Hidden", false, 0.5f}, {"Resonance", true, 0.0f}};
        lastCore = nullptr;
        refuseCores = false;
        Ostra::installPluginInstanceFactory(&makeCore);
    }
    void TearDown() override { Ostra::installPluginInstanceFactory(nullptr); }

    struct Instance {
        AAXFakeController controller;
        std::unique_ptr<Ostra::Ostra_AAX_Wrapper> wrapper;
        AAXFakeCore* core = nullptr;
        AAX_Result initResult = kAAX_Success;
    };

    // A wrapper for the record (the product by default), initialised with its controller.
    std::unique_ptr<Instance> makeInstance(const Ostra::PluginInfo& record = Ostra::productPluginInfo())
    {
        lastCore = nullptr;
        auto instance = std::make_unique<Instance>();
        instance->wrapper = std::make_unique<Ostra::Ostra_AAX_Wrapper>(record);
        instance->initResult = instance->wrapper->Initialize(&instance->controller);
        instance->core = lastCore;
        return instance;
    }
};
