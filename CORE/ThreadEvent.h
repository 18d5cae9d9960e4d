#pragma once

#include <atomic>
#include <mutex>

#include "platform/os/OsEvent.h"

namespace Core::Threads {

// A manual-reset event with a shortcut flag: once signalled, waits return without a kernel call
// until the next reset.
class ThreadEvent {
public:
    ThreadEvent();
    virtual ~ThreadEvent();
    ThreadEvent(const ThreadEvent&) = delete;
    ThreadEvent& operator=(const ThreadEvent&) = delete;

    void set();
    void reset();
    // Resets a signalled event without ever blocking: false while the event is clear or another
    // thread is setting or resetting it. For a real-time thread that must not wait.
    bool try_reset();
    // Counts as signalled without touching the event: the first wait of a completion signal passes.
    void mark_signalled();
    // Returns at once when signalled; otherwise blocks in 50 ms slices until set. A thread asked
    // to stop by kill_thread also leaves the wait. Never clears the flag.
    void wait();

    const char16_t* getName() const { return record->name; }

private:
    struct Record {
        os::EventHandle created;
        os::EventHandle opened;  // set, reset and wait use only this one
        char16_t name[260];
    };

    Record* record;
    std::atomic<bool> signalled{false};
    // Keeps the flag and the event in step: a reset that overtakes a set halfway would leave
    // the event set with the flag clear, and the next wait would pass at once.
    std::mutex stateLock;
};

}  // namespace Core::Threads
