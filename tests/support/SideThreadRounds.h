#pragma once

#include <atomic>
#include <cstdint>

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

}  // namespace testsupport
