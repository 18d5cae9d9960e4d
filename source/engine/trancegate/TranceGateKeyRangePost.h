#pragma once

#include <atomic>
#include <cstdint>

// A gate's key range set on the editor thread while the host renders: both notes go into one
// atomic word, so the render's next block takes the pair whole and a key-range edit never holds
// the engine.
class TranceGateKeyRangePost {
public:
    void post(int32_t startNote, int32_t endNote)
    {
        word_.store(kPosted | (uint64_t(uint32_t(endNote) & kNoteMask) << 32) | uint64_t(uint32_t(startNote)),
                    std::memory_order_release);
    }

    // Under the processing lock: the range posted last, once; false when none waits.
    bool take(int32_t& startNote, int32_t& endNote)
    {
        const uint64_t word = word_.exchange(0, std::memory_order_acq_rel);
        if (!(word & kPosted))
            return false;
        startNote = int32_t(uint32_t(word & 0xFFFFFFFFu));
        endNote = int32_t(uint32_t((word >> 32) & kNoteMask));
        return true;
    }

private:
    static constexpr uint64_t kPosted = uint64_t(1) << 63;
    static constexpr uint64_t kNoteMask = 0x7FFFFFFFu;
    std::atomic<uint64_t> word_{0};
};
