#include "platform/aax/AAX_CModule.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {

struct Registration {
    std::mutex lock;
    int32_t startups = 0;
    std::unique_ptr<AAX_CCollection> collection;
    AAX_Result result = kAAX_Success;
};

Registration& registration()
{
    static Registration instance;
    return instance;
}

std::atomic<int32_t> liveObjects{0};

}  // namespace

AAX_Result AAX_CModule::Startup()
{
    Registration& state = registration();
    std::lock_guard<std::mutex> guard(state.lock);
    ++state.startups;
    return kAAX_Success;
}

AAX_Result AAX_CModule::Shutdown()
{
    Registration& state = registration();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.startups == 0)
        return kAAX_ErrorInvalidArgument;
    if (--state.startups == 0) {
        state.collection.reset();
        state.result = kAAX_Success;
    }
    return kAAX_Success;
}

AAX_Result AAX_CModule::RegisterPlugin(DescriptionFunction describe, const AAX_CCollection** definition)
{
    if (!describe || !definition)
        return kAAX_ErrorInvalidArgument;
    Registration& state = registration();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.collection) {
        auto collection = std::make_unique<AAX_CCollection>();
        state.result = describe(collection.get());
        state.collection = std::move(collection);
    }
    *definition = state.collection.get();
    return state.result;
}

AAX_Result AAX_CModule::RegisterComponent(uint32_t index, const AAX_SEffectRecord** effect)
{
    if (!effect)
        return kAAX_ErrorInvalidArgument;
    *effect = nullptr;
    Registration& state = registration();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.collection)
        return kAAX_ErrorNotRegistered;
    if (index >= state.collection->effects().size())
        return kAAX_ErrorInvalidArgument;
    *effect = &state.collection->effects()[index];
    return kAAX_Success;
}

AAX_Result AAX_CModule::GetClassFactory(uint32_t index, ClassFactory* factory)
{
    if (!factory)
        return kAAX_ErrorInvalidArgument;
    const AAX_SEffectRecord* effect = nullptr;
    const AAX_Result result = RegisterComponent(index, &effect);
    if (result != kAAX_Success)
        return result;
    factory->createEffectParameters = effect->createEffectParameters;
    factory->createGUI = effect->createGUI;
    return kAAX_Success;
}

AAX_Result AAX_CModule::CanUnloadNow() { return liveObjects.load() == 0 ? kAAX_Success : kAAX_ErrorInUse; }

AAX_Result AAX_CModule::GetSDKVersion(uint64_t* version)
{
    if (!version)
        return kAAX_ErrorInvalidArgument;
    *version = kAAX_LayerVersion;
    return kAAX_Success;
}

void AAX_CModule::ObjectCreated() { liveObjects.fetch_add(1); }

void AAX_CModule::ObjectDestroyed() { liveObjects.fetch_sub(1); }

int32_t AAX_CModule::LiveObjects() { return liveObjects.load(); }
