/*
 * Finds a module's base address from any address inside it, and file paths from the loader's
 * records or /proc.
 */
#include "platform/os/OsModule.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace os {

ModuleHandle moduleContaining(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0)
        return nullptr;
    return info.dli_fbase;
}

std::string modulePath(ModuleHandle module)
{
    if (!module)
        return {};
    // dladdr on the module's base address names the file it was loaded from.
    Dl_info info{};
    if (dladdr(module, &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    // Resolves links and relative parts; if that fails, the loader's own name for the file is
    // returned.
    if (realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname;
}

std::string executablePath()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so one byte is kept for it.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    path[length] = 0;
    return path;
}

}  // namespace os
