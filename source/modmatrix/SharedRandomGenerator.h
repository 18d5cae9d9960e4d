#pragma once

// A 32-bit linear congruential generator shared by every instance of the process, seeded at
// its first use from a clock (the tick count unless told). Two instances may step it from two threads: each access is
// whole, and a lost step only repeats a value.

#include <atomic>
#include <cstdint>
#include <mutex>

class SharedRandomGenerator {
public:
    // Where a first use at this tick puts the generator; counts as that first use.
    void seedFromTick(uint32_t tick);
    // Seeds from the tick count now unless it was seeded before.
    void ensureSeeded();
    // Seeds from the clock's reading now unless it was seeded before.
    void ensureSeededFrom(uint32_t (*clock)());

    uint32_t current() const { return state_.load(std::memory_order_relaxed); }
    void step()
    {
        state_.store(multiplier_.load(std::memory_order_relaxed) * current() + 1u, std::memory_order_relaxed);
    }

private:
    void store(uint32_t tick);

    std::once_flag seeded_;
    std::atomic<uint32_t> state_{0};
    std::atomic<uint32_t> multiplier_{1};
};
