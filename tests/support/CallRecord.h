#pragma once

// What a recording implementation of a product interface was asked to do: the last kCapacity
// calls, each an operation name (a constant text) and two numbers. It never allocates or locks,
// so the audio thread may record into it while another thread records too.

#include <atomic>
#include <cstdint>
#include <cstring>

namespace testsupport {

class CallRecord {
public:
    static constexpr int32_t kCapacity = 4096;

    void record(const char* operation, int32_t a = 0, int32_t b = 0)
    {
        const uint32_t slot = next_.fetch_add(1, std::memory_order_relaxed) % kCapacity;
        calls_[slot].a.store(a, std::memory_order_relaxed);
        calls_[slot].b.store(b, std::memory_order_relaxed);
        calls_[slot].operation.store(operation, std::memory_order_release);
    }

    // Over the calls still held.
    int32_t count(const char* operation) const
    {
        int32_t n = 0;
        for (const Call& call : calls_) {
            const char* name = call.operation.load(std::memory_order_acquire);
            if (name && std::strcmp(name, operation) == 0)
                ++n;
        }
        return n;
    }

    // The first number of the latest call of the operation, or fallback when none is held.
    int32_t lastArgument(const char* operation, int32_t fallback = -1) const
    {
        const int64_t position = lastPosition(operation);
        return position < 0 ? fallback : calls_[position % kCapacity].a.load(std::memory_order_relaxed);
    }

    // The second number of the latest call of the operation, or fallback when none is held.
    int32_t lastSecondArgument(const char* operation, int32_t fallback = -1) const
    {
        const int64_t position = lastPosition(operation);
        return position < 0 ? fallback : calls_[position % kCapacity].b.load(std::memory_order_relaxed);
    }

    // The recording position of the latest call of the operation (later calls lie higher), or
    // -1 when none is held.
    int64_t lastPosition(const char* operation) const
    {
        const uint32_t end = next_.load(std::memory_order_relaxed);
        const uint32_t held = end < kCapacity ? end : kCapacity;
        for (uint32_t i = 1; i <= held; ++i) {
            const Call& call = calls_[(end - i) % kCapacity];
            const char* name = call.operation.load(std::memory_order_acquire);
            if (name && std::strcmp(name, operation) == 0)
                return int64_t(end - i);
        }
        return -1;
    }

    void clear()
    {
        for (Call& call : calls_)
            call.operation.store(nullptr, std::memory_order_relaxed);
        next_.store(0, std::memory_order_relaxed);
    }

private:
    struct Call {
        std::atomic<const char*> operation{nullptr};
        std::atomic<int32_t> a{0};
        std::atomic<int32_t> b{0};
    };

    Call calls_[kCapacity];
    std::atomic<uint32_t> next_{0};
};

}  // namespace testsupport
