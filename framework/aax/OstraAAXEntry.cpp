#include "framework/aax/OstraAAXEntry.h"

#include <new>

#include "framework/aax/Ostra_AAX_Wrapper.h"

namespace {

template <typename Call>
AAX_Result guarded(Call call)
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return kAAX_ErrorNullObject;
    } catch (...) {
        return kAAX_ErrorInvalidArgument;
    }
}

}  // namespace

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) { return Ostra::Ostra_AAX_Wrapper::describe(collection); }

AAX_Result ACFRegisterPlugin(const AAX_CCollection** definition)
{
    return guarded([&] { return AAX_CModule::RegisterPlugin(&GetEffectDescriptions, definition); });
}

AAX_Result ACFRegisterComponent(uint32_t index, const AAX_SEffectRecord** effect)
{
    return guarded([&] { return AAX_CModule::RegisterComponent(index, effect); });
}

AAX_Result ACFGetClassFactory(uint32_t index, AAX_CModule::ClassFactory* factory)
{
    return guarded([&] { return AAX_CModule::GetClassFactory(index, factory); });
}

AAX_Result ACFCanUnloadNow() { return AAX_CModule::CanUnloadNow(); }

AAX_Result ACFStartup() { return guarded([] { return AAX_CModule::Startup(); }); }

AAX_Result ACFShutdown() { return guarded([] { return AAX_CModule::Shutdown(); }); }

AAX_Result ACFGetSDKVersion(uint64_t* version) { return AAX_CModule::GetSDKVersion(version); }
