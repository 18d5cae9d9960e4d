#pragma once

// The MIDI messages on their way to the game: four bytes each, pushed by the core's threads and
// taken by the game's tick. Neither side ever waits: a full queue drops the message, and one
// that a sender is still writing waits for the next drain.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

class GameMidiQueue {
public:
    static constexpr size_t kCapacity = 1024;

    GameMidiQueue()
    {
        for (size_t i = 0; i < kCapacity; ++i)
            cells_[i].sequence.store(i, std::memory_order_relaxed);
    }
    GameMidiQueue(const GameMidiQueue&) = delete;
    GameMidiQueue& operator=(const GameMidiQueue&) = delete;

    // Any thread. False when the queue is full.
    bool push(uint32_t message)
    {
        size_t position = write_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[position & kMask];
            const size_t sequence = cell.sequence.load(std::memory_order_acquire);
            const auto lag = std::ptrdiff_t(sequence) - std::ptrdiff_t(position);
            if (lag == 0) {
                if (write_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                    break;
            } else if (lag < 0) {
                return false;
            } else {
                position = write_.load(std::memory_order_relaxed);
            }
        }
        Cell& cell = cells_[position & kMask];
        cell.message = message;
        cell.sequence.store(position + 1, std::memory_order_release);
        return true;
    }

    // The draining thread. False when nothing is ready.
    bool pop(uint32_t& message)
    {
        size_t position = read_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[position & kMask];
            const size_t sequence = cell.sequence.load(std::memory_order_acquire);
            const auto lag = std::ptrdiff_t(sequence) - std::ptrdiff_t(position + 1);
            if (lag == 0) {
                if (read_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                    break;
            } else if (lag < 0) {
                return false;
            } else {
                position = read_.load(std::memory_order_relaxed);
            }
        }
        Cell& cell = cells_[position & kMask];
        message = cell.message;
        cell.sequence.store(position + kCapacity, std::memory_order_release);
        return true;
    }

private:
    static constexpr size_t kMask = kCapacity - 1;
    static_assert((kCapacity & kMask) == 0, "the capacity is a power of two");

    // A cell is free for position p while its sequence is p, and holds p's message at p + 1.
    struct Cell {
        std::atomic<size_t> sequence{0};
        uint32_t message = 0;
    };

    std::array<Cell, kCapacity> cells_;
    alignas(64) std::atomic<size_t> write_{0};
    alignas(64) std::atomic<size_t> read_{0};
};
