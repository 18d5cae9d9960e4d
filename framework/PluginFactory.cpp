#include "framework/PluginFactory.h"

#include <atomic>
#include <new>

#include "source/engine/CQuorvel.h"

namespace Ostra {

namespace {
std::atomic<PluginInstanceFactory> installedFactory{nullptr};
}

void installPluginInstanceFactory(PluginInstanceFactory factory) { installedFactory.store(factory); }

IPluginBase* createPluginInstance(OstraCallback* callback, uint32_t uniqueId)
{
    if (PluginInstanceFactory factory = installedFactory.load())
        return factory(callback, uniqueId);
    // One product: every id gets the same core.
    return new (std::nothrow) CQuorvel(callback);
}

}  // namespace Ostra
