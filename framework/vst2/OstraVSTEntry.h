#pragma once

#include "platform/vst2/VstBinaryInterface.h"

// The module's VST2 entry points, the only VST2 symbols a host sees: each creates one wrapper
// per plug-in instance and returns its effect record, or null when the host reports interface
// version 0 or the wrapper cannot be made.
extern "C" {
__attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster);
__attribute__((visibility("default"))) AEffect* MAIN(audioMasterCallback audioMaster);
}
