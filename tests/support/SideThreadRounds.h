#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace testsupport {

// Whether a loop meant to run `rounds` rounds beside a side thread goes on with round `round`.
// A loaded machine may not start the side thread before a short loop ends, so the rounds end only
// once the side thread has counted at least once; the far bound keeps a side thread that never
// runs a failure instead of a hang. The look is relaxed, so that it orders nothing between the
// two threads for the thread sanitizer.
inline bool roundsGoOnBeside(int32_t round, int32_t rounds, const std::atomic<int32_t>& sideCount)
{
    if (round < rounds)
        return true;
    return sideCount.load(std::memory_order_relaxed) == 0 && round < rounds * 1000;
}

// For a thread whose own work has a fixed length: before it ends, it waits until the thread
// beside it has counted at least once, for at most a minute (a failure then, not a hang). The
// look is relaxed, as above.
inline void awaitCountBeside(const std::atomic<int32_t>& sideCount)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (sideCount.load(std::memory_order_relaxed) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

}  // namespace testsupport
