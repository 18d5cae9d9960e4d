#pragma once

#include <cstdint>

namespace Ostra {

constexpr uint32_t kProcessAttach = 1;

// Keeps the module handle and path at process attach; returns 1 for every reason.
int32_t DllMain(void* module, uint32_t reason, void* reserved);

// Set once at load and never cleared.
void* getModuleHandle();
const char* getModulePath();  // UTF-8, "" before the module is attached

}  // namespace Ostra
