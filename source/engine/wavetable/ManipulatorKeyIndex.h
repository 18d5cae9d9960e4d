#pragma once

#include <cstdint>
#include <memory>

#include "source/engine/wavetable/CManipulatorCache.h"

// The manipulator cache's slots by key: for each key the slots that hold it, lowest first, so a
// lookup answers what a walk from slot 0 finds first, without the walk. Fixed arrays made at
// construction: adding and removing never allocate (the audio thread renders rows).
class ManipulatorKeyIndex {
public:
    ManipulatorKeyIndex(const ManipulatorCacheEntry* entries, int32_t capacity);

    // The lowest slot holding the key, or -1.
    int32_t lowestSlotOf(const ManipulatorCacheKey& key) const;
    // slot holds its entry's key from now on (added) or no longer (removed); the entry's key
    // words must be the slot's while either runs.
    void add(int32_t slot);
    void remove(int32_t slot);
    void clear();

private:
    int32_t bucketOf(const uint64_t* key) const;
    uint32_t homeOf(const uint64_t* key) const;
    const uint64_t* keyOf(int32_t slot) const { return entries_[slot].key; }

    const ManipulatorCacheEntry* entries_;
    int32_t capacity_;
    uint32_t bucketMask_;
    // Linear probing; a bucket holds the lowest slot of its key, -1 when empty.
    std::unique_ptr<int32_t[]> buckets_;
    // The slots of one key in rising order.
    std::unique_ptr<int32_t[]> next_;
    std::unique_ptr<int32_t[]> previous_;
};
