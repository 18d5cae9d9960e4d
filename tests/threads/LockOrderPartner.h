#pragma once

// A second thread for the lock-order tests: it takes the processing lock, then the frame lock,
// as the documented order has it, over and over, while the GUI thread's input runs. A GUI step
// that waits for the processing lock inside the frame lock deadlocks against it sooner or later.
// The thread checker cannot tell, as these locks are mostly taken by a try in their spin, so a
// watchdog ends the process with a message when the GUI thread makes no progress for a minute.
// Between its turns it naps: a GUI step holds the frame lock for far longer, so the thread is
// still back, holding the processing lock, before the step ends; without the nap it took both
// locks again before the woken GUI thread could run, and the GUI waited for seconds per step.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "CORE/Lock.h"
#include "lib/Merra_CFrame.h"

namespace threadtest {

class LockOrderPartner {
public:
    LockOrderPartner(Core::Threads::Lock* processing, Merra::CFrame* frame)
        : processing_(processing), frame_(frame), partner_([this] { run(); }), watchdog_([this] { watch(); })
    {
        while (steps_.load() == 0)
            std::this_thread::yield();
    }
    ~LockOrderPartner()
    {
        done_.store(true);
        partner_.join();
        watchdog_.join();
    }
    LockOrderPartner(const LockOrderPartner&) = delete;
    LockOrderPartner& operator=(const LockOrderPartner&) = delete;

    // GUI thread: one more step done, for the watchdog.
    void progressed() { progress_.fetch_add(1); }
    int64_t steps() const { return steps_.load(); }
    // Turns in which the thread, holding the processing lock, found the frame lock taken and
    // waited for it: what a GUI step that waits for the processing lock under the frame lock
    // deadlocks against.
    int64_t frameWaits() const { return frameWaits_.load(); }

private:
    void run()
    {
        while (!done_.load()) {
            {
                Core::Threads::ScopedLock processing(processing_);
                if (!frame_->tryLock()) {
                    frameWaits_.fetch_add(1);
                    frame_->lock();
                }
                steps_.fetch_add(1);
                frame_->unlock();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    void watch()
    {
        constexpr auto kLimit = std::chrono::seconds(60);
        int64_t seen = progress_.load();
        auto since = std::chrono::steady_clock::now();
        while (!done_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const int64_t now = progress_.load();
            if (now != seen) {
                seen = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > kLimit) {
                std::fprintf(stderr, "deadlock: the GUI thread waits for the processing lock inside the frame lock\n");
                std::abort();
            }
        }
    }

    Core::Threads::Lock* processing_;
    Merra::CFrame* frame_;
    std::atomic<bool> done_{false};
    std::atomic<int64_t> steps_{0};
    std::atomic<int64_t> frameWaits_{0};
    std::atomic<int64_t> progress_{0};
    std::thread partner_;
    std::thread watchdog_;
};

}  // namespace threadtest
