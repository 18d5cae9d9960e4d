#pragma once

#include "platform/vst3/IPluginFactory.h"

// The module's VST3 entry points. GetPluginFactory hands out the one factory of the process,
// with one more reference on every call; InitDll gives the VST3 layer the module handle; both
// InitDll and ExitDll answer true. Linux hosts call ModuleEntry with the module's handle after
// loading it and ModuleExit before unloading it; both answer true.
extern "C" {
__attribute__((visibility("default"))) vst3::IPluginFactory* GetPluginFactory();
__attribute__((visibility("default"))) bool InitDll();
__attribute__((visibility("default"))) bool ExitDll();
__attribute__((visibility("default"))) bool ModuleEntry(void* sharedLibraryHandle);
__attribute__((visibility("default"))) bool ModuleExit();
}
