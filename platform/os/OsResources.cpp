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
