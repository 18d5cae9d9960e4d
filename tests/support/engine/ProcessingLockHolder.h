#pragma once

// Another thread holds a core's processing lock from construction until release(), as a load's
// refresh or an edit between blocks does.

#include <atomic>
#include <thread>

#include "CORE/Lock.h"
#include "source/engine/CQuorvel.h"

namespace enginetest {

class ProcessingLockHolder {
public:
    explicit ProcessingLockHolder(CQuorvel& core)
        : thread_([this, &core] {
              Core::Threads::lock(*core.getProcessingLock());
              held_ = true;
              while (!released_.load())
                  std::this_thread::yield();
              Core::Threads::unlock(*core.getProcessingLock());
          })
    {
        while (!held_.load())
            std::this_thread::yield();
    }
    ~ProcessingLockHolder() { release(); }
    ProcessingLockHolder(const ProcessingLockHolder&) = delete;
    ProcessingLockHolder& operator=(const ProcessingLockHolder&) = delete;

    void release()
    {
        released_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> held_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

}  // namespace enginetest
