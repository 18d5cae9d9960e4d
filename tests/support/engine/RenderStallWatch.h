#pragma once

// For a render at a host's block pace beside another thread: which blocks came so late after
// the one before that the engine took the host for stopped, when another thread may rightly
// take the engine, and which faded blocks such a hold explains: a run of faded blocks that
// begins within that gap after a late one, however long a loaded machine then keeps the
// holding thread. Call blockStarts() right before each block and blockEnded() after it.
//
// The engine stamps a block somewhere inside the call, so a stall inside the call (before its
// stamp) widens the engine's gap unseen at the call's start: a block counts as late when its
// end comes more than the gap after the start of the block before, the widest the engine's gap
// can have been.

#include <chrono>
#include <cstdint>

#include "source/engine/RenderActivity.h"

namespace testsupport {

class RenderStallWatch {
public:
    using Clock = std::chrono::steady_clock;

    // A little short of the engine's own window, which is timed inside the call.
    static constexpr auto kHostStoppedGap =
        std::chrono::microseconds(RenderActivity::kShortestWaitMicroseconds * 9 / 10);

    void blockStarts()
    {
        previousStart_ = lastStart_;
        lastStart_ = Clock::now();
        ++blocks_;
    }
    void blockEnded(bool faded)
    {
        if (blocks_ > 1 && Clock::now() - previousStart_ > kHostStoppedGap) {
            ++lateBlocks_;
            lastLateStart_ = lastStart_;
        }
        if (!faded) {
            inFadeRunAfterStall_ = false;
            return;
        }
        ++fadedBlocks_;
        inFadeRunAfterStall_ = inFadeRunAfterStall_ || (lateBlocks_ > 0 && lastStart_ - lastLateStart_ <= kHostStoppedGap);
        if (inFadeRunAfterStall_)
            ++fadedAfterStall_;
    }

    int32_t blocks() const { return blocks_; }
    int32_t lateBlocks() const { return lateBlocks_; }
    int32_t fadedBlocks() const { return fadedBlocks_; }
    // The faded blocks no hold taken while the host looked stopped explains.
    int32_t unexplainedFades() const { return fadedBlocks_ - fadedAfterStall_; }

private:
    int32_t blocks_ = 0;
    int32_t lateBlocks_ = 0;
    int32_t fadedBlocks_ = 0;
    int32_t fadedAfterStall_ = 0;
    bool inFadeRunAfterStall_ = false;
    Clock::time_point previousStart_{};
    Clock::time_point lastStart_{};
    Clock::time_point lastLateStart_{};
};

}  // namespace testsupport
