#include "source/game/engine/WallClock.h"

#include <atomic>
#include <chrono>
#include <limits>

namespace Zapfield {

namespace {

constexpr int64_t kSystemClock = std::numeric_limits<int64_t>::min();

// Read from the MIDI and GUI threads alike.
std::atomic<int64_t> testClockMs{kSystemClock};

}  // namespace

int64_t wallClockMs()
{
    const int64_t fixed = testClockMs.load(std::memory_order_relaxed);
    if (fixed != kSystemClock)
        return fixed;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
}

void setWallClockForTest(std::optional<int64_t> ms)
{
    testClockMs.store(ms.value_or(kSystemClock), std::memory_order_relaxed);
}

}  // namespace Zapfield
