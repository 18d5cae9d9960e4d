/*
 * Ring buffer in which each cell's sequence number, not a comparison of the two positions, decides
 * whether it can be written or read. A push claims a position, fills the cell and publishes it; a
 * pop copies the record out and frees the cell for the next round.
 */
#include "framework/vst3/OutgoingMidiQueue.h"

OutgoingMidiQueue::OutgoingMidiQueue()
{
    for (size_t i = 0; i < kCapacity; ++i)
        cells[i].sequence.store(i, std::memory_order_relaxed);
}

bool OutgoingMidiQueue::push(const Ostra::MidiRecord& record)
{
    size_t position = writePosition.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = cells[position & (kCapacity - 1)];
        const size_t sequence = cell.sequence.load(std::memory_order_acquire);
        // Signed, so a full ring shows as negative: position 2048 meets cell 0 still at sequence
        // 1, a lead of -2047.
        const auto lead = static_cast<std::ptrdiff_t>(sequence - position);
        if (lead == 0) {
            // Claim the position; another writer may have taken it first.
            if (writePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                cell.record = record;
                // The release pairs with pop's acquire, so the reader sees the whole record.
                cell.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        } else if (lead < 0) {
            return false;  // the cell still holds a record of the previous round
        } else {
            position = writePosition.load(std::memory_order_relaxed);
        }
    }
}

bool OutgoingMidiQueue::pop(Ostra::MidiRecord& record)
{
    const size_t position = readPosition.load(std::memory_order_relaxed);
    Cell& cell = cells[position & (kCapacity - 1)];
    if (cell.sequence.load(std::memory_order_acquire) != position + 1)
        return false;
    record = cell.record;
    // Position 5 leaves 2053, the next position that maps to this cell.
    cell.sequence.store(position + kCapacity, std::memory_order_release);
    readPosition.store(position + 1, std::memory_order_relaxed);
    return true;
}

bool OutgoingMidiQueue::isEmpty() const
{
    const size_t position = readPosition.load(std::memory_order_relaxed);
    return cells[position & (kCapacity - 1)].sequence.load(std::memory_order_acquire) != position + 1;
}
