#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Core {

// A fixed ring of N items (a power of two) that any number of threads push to and one thread at
// a time pops from, without locks or allocation: what the audio thread hands to another thread,
// or another thread to the audio thread. A push into a full ring fails and leaves it as it was.
template <typename T, size_t N>
class BoundedQueue {
    static_assert(N >= 2 && (N & (N - 1)) == 0, "the ring is indexed by a wrapping counter");

public:
    BoundedQueue()
    {
        for (size_t i = 0; i < N; ++i)
            cells_[i].sequence.store(i, std::memory_order_relaxed);
    }
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    bool push(const T& item)
    {
        size_t position = tail_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[position & (N - 1)];
            // A cell is a producer's when its sequence equals the position, the consumer's when
            // it is one past.
            const intptr_t lag = intptr_t(cell.sequence.load(std::memory_order_acquire)) - intptr_t(position);
            if (lag == 0) {
                if (tail_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    cell.item = item;
                    cell.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            } else if (lag < 0) {
                return false;
            } else {
                position = tail_.load(std::memory_order_relaxed);
            }
        }
    }

    // The consumer's look: whether pop would find an item now.
    bool hasItem() const { return cells_[head_ & (N - 1)].sequence.load(std::memory_order_acquire) == head_ + 1; }

    // One consumer at a time.
    bool pop(T& item)
    {
        if (!hasItem())
            return false;
        Cell& cell = cells_[head_ & (N - 1)];
        item = cell.item;
        cell.sequence.store(head_ + N, std::memory_order_release);
        head_ += 1;
        return true;
    }

private:
    struct Cell {
        std::atomic<size_t> sequence{0};
        T item{};
    };

    Cell cells_[N];
    alignas(64) std::atomic<size_t> tail_{0};
    alignas(64) size_t head_ = 0;
};

}  // namespace Core
