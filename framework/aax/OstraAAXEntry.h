#pragma once

#include <cstdint>

#include "platform/aax/AAX_CModule.h"

// The program's description function, which the module's registration calls.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);

// The module's AAX entry points, the only AAX symbols a host sees. They run the module
// functions of our AAX layer and let no exception out.
extern "C" {
__attribute__((visibility("default"))) AAX_Result ACFRegisterPlugin(const AAX_CCollection** definition);
__attribute__((visibility("default"))) AAX_Result ACFRegisterComponent(uint32_t index, const AAX_SEffectRecord** effect);
__attribute__((visibility("default"))) AAX_Result ACFGetClassFactory(uint32_t index, AAX_CModule::ClassFactory* factory);
__attribute__((visibility("default"))) AAX_Result ACFCanUnloadNow();
__attribute__((visibility("default"))) AAX_Result ACFStartup();
__attribute__((visibility("default"))) AAX_Result ACFShutdown();
__attribute__((visibility("default"))) AAX_Result ACFGetSDKVersion(uint64_t* version);
}
