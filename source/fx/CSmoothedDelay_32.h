#pragma once

#include <cstdint>

#include "CORE/Lock.h"

// The mono line of the multimode delay: its delay glides towards the last target through a very
// slow one-pole smoother (a time constant of 10,000 samples), so that a change of delay time
// bends the pitch instead of clicking; the read position is fractional and linearly interpolated.
// A whole-number delay d delays by d + 1 samples.
class CSmoothedDelay_32 {
public:
    CSmoothedDelay_32() = default;
    ~CSmoothedDelay_32();
    CSmoothedDelay_32(const CSmoothedDelay_32&) = delete;
    CSmoothedDelay_32& operator=(const CSmoothedDelay_32&) = delete;

    // Every field zero, no buffer, no lock. Frees a buffer from an earlier allocate.
    void init();
    // Not real-time. Under the lock, when there is one: grows the line to `samples` (a smaller or
    // equal request keeps it), restarting both positions and jumping the delay to its target.
    // False when the line could not grow; it then keeps its old buffer and state.
    bool allocate(int32_t samples);
    // Both positions to 0, the delay jumps to its target, the buffer reads as zero. The zeroing
    // itself is spread over the following blocks, ahead of every read of a cell that was not
    // written since (the whole line is megabytes long, and a note resets it on the audio thread).
    void reset();
    // Samples; the whole part of the value, limited to the longest delay the line holds.
    void setDelay(float samples);
    // Filters the mono block in place; nothing happens without a buffer.
    void process(float* samples, int32_t frames);

    // The largest target: the line holds capacity - 1 positions and writes before it reads, so
    // its longest delay is capacity - 2 samples.
    int32_t longestTarget() const { return capacity > 3 ? capacity - 3 : 0; }
    // Before a block: zeroes the cells it may read that still hold sound from before the last
    // reset, and a share of the rest.
    void clearAhead();

    float smoothedDelay = 0.0f;  // samples
    float targetDelay = 0.0f;    // samples, always whole
    float* buffer = nullptr;     // capacity + 20 floats
    int32_t writePosition = 0;
    int32_t capacity = 0;
    int32_t secondPosition = 0;  // cleared with the write position; nothing reads it
    // After a reset: cells from the write position up to here still hold sound from before it;
    // the cells from here to the capacity are zero. Capacity or less when nothing is pending.
    int32_t clearedFrom = 0;
    // The owner's, held only while the buffer is reallocated; null for none.
    Core::Threads::Lock* lock = nullptr;
};
