#pragma once

#include "platform/vst3/IPluginFactory.h"

// The module's VST3 entry points. GetPluginFactory hands out the one factory of the process,
// with one more reference on every call; InitDll gives the VST3 layer the module handle; both
// InitDll and ExitDll answer true.
extern "C" {
__attribute__((visibility("default"))) vst3::IPluginFactory* GetPluginFactory();
__attribute__((visibility("default"))) bool InitDll();
__attribute__((visibility("default"))) bool ExitDll();
}
