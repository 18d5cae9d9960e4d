#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Merra {

// One slot that carries a plain record from the core's MIDI path to the GUI thread: the newest
// post wins, a take never sees a half-written record, and neither side waits or allocates.
// Posts must not overlap (the core's processing lock serialises them); takes come from one
// thread. A take that meets a post in progress gives nothing and the next take has it.
template <typename T>
class MidiMailbox {
    static_assert(std::is_trivially_copyable_v<T>, "the slot copies bytes");
    static constexpr size_t kWords = (sizeof(T) + 7) / 8;

public:
    void post(const T& value)
    {
        uint64_t words[kWords] = {};
        std::memcpy(words, &value, sizeof(T));
        const uint32_t sequence = sequence_.load(std::memory_order_relaxed);
        sequence_.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (size_t i = 0; i < kWords; ++i)
            words_[i].store(words[i], std::memory_order_relaxed);
        sequence_.store(sequence + 2, std::memory_order_release);
    }

    // True with the newest record when one was posted since the last successful take.
    bool take(T& out)
    {
        const uint32_t before = sequence_.load(std::memory_order_acquire);
        if (before == taken_ || (before & 1u) != 0)
            return false;
        uint64_t words[kWords];
        for (size_t i = 0; i < kWords; ++i)
            words[i] = words_[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) != before)
            return false;
        std::memcpy(&out, words, sizeof(T));
        taken_ = before;
        return true;
    }

private:
    std::atomic<uint32_t> sequence_{0};
    std::atomic<uint64_t> words_[kWords] = {};
    uint32_t taken_ = 0;  // the taking thread's
};

}  // namespace Merra
