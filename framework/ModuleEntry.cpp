#include "framework/ModuleEntry.h"

#include <string>

#include "platform/os/OsModule.h"

namespace Ostra {

namespace {

void* moduleHandle = nullptr;
std::string& modulePathStorage()
{
    static std::string path;
    return path;
}

void attachThisModule()
{
    DllMain(os::moduleContaining(reinterpret_cast<const void*>(&attachThisModule)), kProcessAttach, nullptr);
}

// Runs when the module is loaded, in place of the loader's process-attach notice.
const os::ModuleLoadHook loadHook(&attachThisModule);

}  // namespace

int32_t DllMain(void* module, uint32_t reason, void* /*reserved*/)
{
    if (reason == kProcessAttach) {
        moduleHandle = module;
        modulePathStorage() = os::modulePath(module);
    }
    return 1;
}

void* getModuleHandle() { return moduleHandle; }

const char* getModulePath() { return modulePathStorage().c_str(); }

}  // namespace Ostra
