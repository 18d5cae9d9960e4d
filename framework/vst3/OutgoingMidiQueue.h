#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "framework/MidiRecord.h"

// The notes the core sends to the host between two blocks. The audio thread (notes of the
// arpeggiators during process) and the editor's thread append; the audio thread drains after
// process. Neither side ever waits: a full queue refuses the record, and a record that another
// thread is still writing is left for the next drain.
class OutgoingMidiQueue {
public:
    static constexpr size_t kCapacity = 2048;

    OutgoingMidiQueue();

    // Any thread. False when the queue is full.
    bool push(const Ostra::MidiRecord& record);
    // The draining thread only. False when there is nothing to take.
    bool pop(Ostra::MidiRecord& record);
    // True when a drain right now would find nothing.
    bool isEmpty() const;

private:
    static_assert((kCapacity & (kCapacity - 1)) == 0, "the capacity is a power of two");

    // A cell is free for position p while its sequence is p, and holds the record of position p
    // once its sequence is p + 1.
    struct Cell {
        std::atomic<size_t> sequence;
        Ostra::MidiRecord record;
    };

    std::array<Cell, kCapacity> cells;
    alignas(64) std::atomic<size_t> writePosition{0};
    alignas(64) std::atomic<size_t> readPosition{0};
};
