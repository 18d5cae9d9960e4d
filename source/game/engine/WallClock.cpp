#include "source/game/engine/WallClock.h"

#include <atomic>
#include <chrono>

namespace Zapfield {

namespace {

std::atomic<const IWallClock*> installedClock{nullptr};

}  // namespace

int64_t wallClockMs()
{
    if (const IWallClock* clock = installedClock.load(std::memory_order_acquire))
        return clock->nowMs();
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
}

void setWallClock(const IWallClock* clock) { installedClock.store(clock, std::memory_order_release); }

}  // namespace Zapfield
