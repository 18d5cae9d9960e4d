#include "platform/os/OsResources.h"

#include <mutex>
#include <string>
#include <vector>

namespace os {

namespace {

struct Resource {
    std::string key;  // the name with A-Z folded
    const void* data;
    uint64_t size;
};

std::string foldedName(const char* name)
{
    std::string key(name ? name : "");
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// Built on first use, so registrations from other sources' static objects find it ready.
struct ResourceTable {
    std::mutex lock;
    std::vector<Resource> resources;
};

ResourceTable& table()
{
    static ResourceTable instance;
    return instance;
}

}  // namespace

void registerResource(const char* name, const void* data, uint64_t size)
{
    ResourceTable& resources = table();
    const std::string key = foldedName(name);
    std::lock_guard<std::mutex> guard(resources.lock);
    for (Resource& resource : resources.resources) {
        if (resource.key == key) {
            resource.data = data;
            resource.size = size;
            return;
        }
    }
    resources.resources.push_back({key, data, size});
}

const void* findResource(ModuleHandle, const char* name, uint64_t* size)
{
    if (size)
        *size = 0;
    ResourceTable& resources = table();
    const std::string key = foldedName(name);
    std::lock_guard<std::mutex> guard(resources.lock);
    for (const Resource& resource : resources.resources) {
        if (resource.key == key) {
            if (size)
                *size = resource.size;
            return resource.data;
        }
    }
    return nullptr;
}

}  // namespace os

namespace os {

const void* findTypedResource(ModuleHandle module, const char* type, const char16_t* name, uint64_t* size)
{
    if (size)
        *size = 0;
    if (!type || !name)
        return nullptr;
    std::string key = std::string(type) + "/";
    for (const char16_t* c = name; *c; ++c) {
        const uint32_t u = *c;
        // Names are plain text; a lone surrogate half is kept as its three bytes.
        if (u < 0x80) {
            key += char(u);
        } else if (u < 0x800) {
            key += char(0xC0 | (u >> 6));
            key += char(0x80 | (u & 0x3F));
        } else {
            key += char(0xE0 | (u >> 12));
            key += char(0x80 | ((u >> 6) & 0x3F));
            key += char(0x80 | (u & 0x3F));
        }
    }
    return findResource(module, key.c_str(), size);
}

const void* findTypedResource(ModuleHandle module, const char* type, uint16_t id, uint64_t* size)
{
    if (size)
        *size = 0;
    if (!type)
        return nullptr;
    const std::string key = std::string(type) + "/#" + std::to_string(id);
    return findResource(module, key.c_str(), size);
}

}  // namespace os
