/*
 * Holds at most one dlopen handle, dropping the earlier module before loading another.
 */
#include "platform/os/OsLoadedModule.h"

#include <dlfcn.h>

namespace os {

LoadedModule::~LoadedModule() { unload(); }

bool LoadedModule::load(const std::string& path)
{
    unload();
    error_.clear();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror may return null, which a std::string cannot be assigned from.
        const char* reason = dlerror();
        error_ = reason ? reason : "the module could not be loaded";
        return false;
    }
    return true;
}

void LoadedModule::unload()
{
    if (handle_)
        dlclose(handle_);
    // Cleared so that a second unload, such as the destructor's, does nothing.
    handle_ = nullptr;
}

void* LoadedModule::findSymbol(const char* name) const
{
    if (!handle_ || !name)
        return nullptr;
    return dlsym(handle_, name);
}

}  // namespace os
