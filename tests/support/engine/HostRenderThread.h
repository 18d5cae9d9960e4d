#pragma once

// The host's render thread of the thread tests: blocks of 128 frames through the core until
// stopped, counting the blocks and the main pair's samples that are not finite.

#include <atomic>
#include <cstdint>
#include <thread>

#include "source/engine/CQuorvel.h"
#include "support/engine/HostTrafficRig.h"

namespace enginetest {

class HostRenderThread {
public:
    explicit HostRenderThread(CQuorvel& core)
        : thread_([this, &core] {
              TrafficBlocks block(128);
              while (!done_.load()) {
                  badSamples += block.render(core);
                  ++blocks;
              }
          })
    {
    }
    ~HostRenderThread() { stop(); }
    HostRenderThread(const HostRenderThread&) = delete;
    HostRenderThread& operator=(const HostRenderThread&) = delete;

    void waitFor(int32_t count) const
    {
        while (blocks.load() < count)
            std::this_thread::yield();
    }
    void stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    std::atomic<int64_t> badSamples{0};
    std::atomic<int32_t> blocks{0};

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace enginetest
