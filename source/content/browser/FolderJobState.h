#pragma once

// What a folder view shares with its batch jobs: the lock that runs them one at a time, the
// count of jobs started and not ended, and the hand-over through which a job's hints and
// closing refresh reach the GUI loop while the view lives. Jobs hold it by shared ownership, so
// it outlives a view that is destroyed while they finish their files.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "lib/Merra_GuiHandOver.h"

namespace Merra {

class CFolderView;

struct FolderJobState {
    std::mutex jobLock;  // held by a job for its whole run
    std::atomic<bool> alive{true};
    GuiHandOver handOver;
    CFolderView* view = nullptr;  // read only by work the hand-over runs

    void jobStarted()
    {
        std::lock_guard<std::mutex> guard(countLock);
        ++started;
    }
    void jobEnded()
    {
        std::lock_guard<std::mutex> guard(countLock);
        --started;
        ended.notify_all();
    }
    void waitForJobs()
    {
        std::unique_lock<std::mutex> guard(countLock);
        ended.wait(guard, [this] { return started == 0; });
    }
    int32_t runningJobs()
    {
        std::lock_guard<std::mutex> guard(countLock);
        return started;
    }

private:
    std::mutex countLock;
    std::condition_variable ended;
    int32_t started = 0;
};

}  // namespace Merra
