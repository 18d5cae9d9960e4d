#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Core {

// A record one thread writes whole and others read whole without a lock (the render's
// readouts for the editor's displays): a sequence counter around words that are each a relaxed
// atomic. The writer never waits; a reader that meets a write under way tries again a few times
// and else gives up, keeping what it had. One writer at a time.
template <typename Record>
class PublishedRecord {
    static_assert(std::is_trivially_copyable_v<Record>);

public:
    static constexpr int32_t kReadTries = 4;

    void publish(const Record& record)
    {
        uint64_t words[kWords] = {};
        std::memcpy(words, &record, sizeof(Record));
        const uint32_t sequence = sequence_.load(std::memory_order_relaxed);
        sequence_.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (int32_t i = 0; i < kWords; ++i)
            words_[i].store(words[i], std::memory_order_relaxed);
        sequence_.store(sequence + 2, std::memory_order_release);
    }

    // False, with `record` untouched, when nothing was published yet or every try met a write.
    bool read(Record& record) const
    {
        for (int32_t attempt = 0; attempt < kReadTries; ++attempt) {
            const uint32_t before = sequence_.load(std::memory_order_acquire);
            if (before == 0)
                return false;
            if (before & 1u)
                continue;
            uint64_t words[kWords];
            for (int32_t i = 0; i < kWords; ++i)
                words[i] = words_[i].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (sequence_.load(std::memory_order_relaxed) != before)
                continue;
            std::memcpy(&record, words, sizeof(Record));
            return true;
        }
        return false;
    }

private:
    static constexpr int32_t kWords = int32_t((sizeof(Record) + sizeof(uint64_t) - 1) / sizeof(uint64_t));

    std::atomic<uint32_t> sequence_{0};
    std::atomic<uint64_t> words_[kWords];
};

}  // namespace Core
