#pragma once

#include <cstdint>

// What the drum kit needs of the drum sequencer: how much earlier each slot's steps play. The
// sequencer's own steps and patterns build on this record.
class CDrumKitSequencer {
public:
    static constexpr int32_t kNumSlots = 12;

    // Milliseconds, 0 or below; a slot outside 0..11 is ignored.
    void setSlotNegativeDelay(int32_t slot, float milliseconds)
    {
        if (slot >= 0 && slot < kNumSlots)
            negativeDelay_[slot] = milliseconds;
    }
    float getSlotNegativeDelay(int32_t slot) const
    {
        return slot >= 0 && slot < kNumSlots ? negativeDelay_[slot] : 0.0f;
    }

private:
    float negativeDelay_[kNumSlots] = {};
};
