#pragma once

#include <string>

namespace os {

// Opaque handle of a loaded module (its load address on Linux).
using ModuleHandle = void*;

// The module that contains the given code address, and its full file path.
ModuleHandle moduleContaining(const void* address);
std::string modulePath(ModuleHandle module);

// Full path of the running program's own file; empty when the system does not tell.
std::string executablePath();

// Runs the given function when the module is loaded, in place of a process-attach notice.
struct ModuleLoadHook {
    explicit ModuleLoadHook(void (*onLoad)()) { onLoad(); }
};

}  // namespace os
