#pragma once

// Which of the host's state loads another thread's looks overlapped, for the thread tests that
// run until a reader has met a few loads rather than for a fixed count: a look that began
// before a load ended and ended after it began met that load.

#include <atomic>
#include <cstdint>
#include <vector>

#include "source/engine/CQuorvel.h"
#include "support/engine/HostTrafficRig.h"

namespace enginetest {

class LoadsMet {
public:
    // The host's thread: one load, counted.
    void load(CQuorvel& core, const std::vector<uint8_t>& state)
    {
        begun_.fetch_add(1);
        restoreState(core, state);
        ended_.fetch_add(1);
    }
    // The reader: endedSoFar() before a look, looked() with it after.
    int32_t endedSoFar() const { return ended_.load(); }
    void looked(int32_t endedBefore)
    {
        const int32_t begun = begun_.load();
        if (begun > endedBefore && lastMet_.exchange(begun) != begun)
            met_.fetch_add(1);
    }
    // Loads met so far.
    int32_t count() const { return met_.load(); }

private:
    std::atomic<int32_t> begun_{0};
    std::atomic<int32_t> ended_{0};
    std::atomic<int32_t> lastMet_{0};
    std::atomic<int32_t> met_{0};
};

}  // namespace enginetest
