#pragma once

#include <cstdint>

#include "platform/os/OsModule.h"

namespace os {

// The module's built-in data: named byte blobs that stay valid as long as the module is loaded.
// Generated sources register their blobs at start-up; lookups match names without regard to
// the case of A-Z, as resource names are matched. Registering a name again replaces its blob.
void registerResource(const char* name, const void* data, uint64_t size);

// The blob of that name, or null (size 0). All code lives in one module, so every module
// handle finds the same blobs.
const void* findResource(ModuleHandle module, const char* name, uint64_t* size);

// Registers a blob when the module loads: a static object of a generated source.
struct ResourceRegistration {
    ResourceRegistration(const char* name, const void* data, uint64_t size) { registerResource(name, data, size); }
};

}  // namespace os

namespace os {

// A resource of a type, registered as "TYPE/name" (the name in UTF-8), a numeric id as
// "TYPE/#id"; null (size 0) when there is none.
const void* findTypedResource(ModuleHandle module, const char* type, const char16_t* name, uint64_t* size);
const void* findTypedResource(ModuleHandle module, const char* type, uint16_t id, uint64_t* size);

}  // namespace os
