#pragma once

#include <cstdint>
#include <vector>

#include "source/modmatrix/ModRecords.h"

// The first target added at each module address, found by open addressing: one pointer a slot,
// the key read from the target itself, a few times cheaper than a node per target. It never
// removes a target; a removal or an address change means building it anew.
class ModTargetAddressIndex {
public:
    // Empty, with room for `expected` targets before it grows.
    void reset(size_t expected)
    {
        slots_.assign(capacityFor(expected), nullptr);
        used_ = 0;
    }

    void clear()
    {
        slots_.clear();
        slots_.shrink_to_fit();
        used_ = 0;
    }

    // Keeps a target already at the address: the first one added stays the found one.
    void add(mod_target_t* target)
    {
        if (used_ + 1 > maxUsed())
            grow();
        mod_target_t*& slot = slotFor(target->moduleKind(), target->moduleIndex(), target->parameterId());
        if (!slot) {
            slot = target;
            ++used_;
        }
    }

    mod_target_t* find(int32_t kind, int32_t index, int32_t parameter) const
    {
        if (slots_.empty())
            return nullptr;
        return const_cast<ModTargetAddressIndex*>(this)->slotFor(kind, index, parameter);
    }

private:
    // At most three slots in four used, so that a probe ends soon at an empty one.
    static size_t capacityFor(size_t count)
    {
        size_t capacity = 16;
        while (capacity * 3 < count * 4)
            capacity *= 2;
        return capacity;
    }

    size_t maxUsed() const { return slots_.size() * 3 / 4; }

    static size_t hashOf(int32_t kind, int32_t index, int32_t parameter)
    {
        const uint64_t high = (uint64_t(uint32_t(kind)) << 32) | uint32_t(index);
        const uint64_t mixed = (high * 0x9E3779B97F4A7C15ull) ^ uint32_t(parameter);
        return size_t((mixed * 0xBF58476D1CE4E5B9ull) >> 32);
    }

    // The slot holding the address, or the empty slot where it would go.
    mod_target_t*& slotFor(int32_t kind, int32_t index, int32_t parameter)
    {
        const size_t mask = slots_.size() - 1;
        for (size_t at = hashOf(kind, index, parameter) & mask;; at = (at + 1) & mask) {
            mod_target_t*& slot = slots_[at];
            if (!slot || (slot->moduleKind() == kind && slot->moduleIndex() == index && slot->parameterId() == parameter))
                return slot;
        }
    }

    void grow()
    {
        std::vector<mod_target_t*> old = std::move(slots_);
        reset(old.empty() ? 0 : old.size());
        for (mod_target_t* target : old)
            if (target)
                add(target);
    }

    std::vector<mod_target_t*> slots_;
    size_t used_ = 0;
};
