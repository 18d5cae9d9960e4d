#pragma once

#include <atomic>
#include <cstdint>

// The lock of one voice's table row. The voice render takes it every sub-block and almost never
// finds it held (a wave load on the worker or at a voice start holds it), so a free lock costs
// one exchange and no call; a taker that finds it held sleeps on the word, as on a mutex.
class RowLock {
public:
    void lock()
    {
        uint32_t expected = kFree;
        if (!word_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            lockContended();
    }
    bool try_lock()
    {
        uint32_t expected = kFree;
        return word_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed);
    }
    void unlock()
    {
        if (word_.exchange(kFree, std::memory_order_release) == kWaitedFor)
            word_.notify_all();
    }

private:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 1;
    static constexpr uint32_t kWaitedFor = 2;  // held, and someone may sleep on it

    // Out of line: kept off the render's path.
    [[gnu::noinline]] void lockContended()
    {
        // Taken as waited for: the unlock then wakes any other sleeper.
        while (word_.exchange(kWaitedFor, std::memory_order_acquire) != kFree)
            word_.wait(kWaitedFor, std::memory_order_relaxed);
    }

    std::atomic<uint32_t> word_{kFree};
};
