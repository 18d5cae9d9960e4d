#include "CORE/TickCount.h"

#include <atomic>

#include "platform/os/OsThread.h"

namespace Merra {

namespace {

std::atomic<TickCountSource> installedSource{nullptr};

}  // namespace

uint32_t getTickCount()
{
    const TickCountSource source = installedSource.load(std::memory_order_acquire);
    return source ? source() : os::tickCount();
}

void installTickCountSource(TickCountSource source) { installedSource.store(source, std::memory_order_release); }

}  // namespace Merra
