#pragma once

#include <atomic>
#include <cstdint>

// The active flags of a group of modules as bits of one word, so that a block asks which of
// them run with one load. Each module's flag lives in its own large object, and those flags
// share cache sets: read one by one, every sub-block loaded them again.
class ActiveModuleBits {
public:
    void set(uint32_t bits, bool on)
    {
        if (on)
            word_.fetch_or(bits, std::memory_order_relaxed);
        else
            word_.fetch_and(~bits, std::memory_order_relaxed);
    }
    uint32_t load() const { return word_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> word_{0};
};
