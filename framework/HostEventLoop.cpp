#include "framework/HostEventLoop.h"

#include <atomic>

#include "framework/IHostEventLoop.h"

namespace Ostra::HostEventLoop {
namespace {

// Atomic: hosts idle their editors on threads of their own choosing.
std::atomic<IHostEventLoop*> installedLoop{nullptr};

}  // namespace

void install(IHostEventLoop* loop) { installedLoop.store(loop); }

int idleFromHost()
{
    IHostEventLoop* loop = installedLoop.load();
    return loop ? loop->idleFromHost() : 0;
}

std::vector<int> eventDescriptors()
{
    IHostEventLoop* loop = installedLoop.load();
    return loop ? loop->eventDescriptors() : std::vector<int>{};
}

}  // namespace Ostra::HostEventLoop
