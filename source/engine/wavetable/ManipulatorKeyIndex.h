#pragma once

#include <cstdint>

#include "platform/os/OsVirtualMemory.h"
#include "source/engine/wavetable/CManipulatorCache.h"

// The manipulator cache's slots by key: for each key the slots that hold it, lowest first, so a
// lookup answers what a walk from slot 0 finds first, without the walk. Fixed arrays of zero
// pages made at construction: adding and removing never allocate (the audio thread renders rows),
// and an index that never holds a key costs no memory.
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
    int32_t slotIn(uint32_t bucket) const { return buckets_[bucket] - 1; }
    void setSlotIn(uint32_t bucket, int32_t slot) { buckets_[bucket] = slot + 1; }

    const ManipulatorCacheEntry* entries_;
    int32_t capacity_;
    uint32_t bucketMask_;
    // Linear probing; a bucket holds the lowest slot of its key plus one, 0 when empty, so that
    // fresh zero pages are empty buckets.
    os::ZeroPageArray<int32_t> buckets_;
    // The slots of one key in rising order; a slot's links are written when it is added.
    os::ZeroPageArray<int32_t> next_;
    os::ZeroPageArray<int32_t> previous_;
    // Slots held: an index holding none has every bucket empty already.
    int32_t held_ = 0;
};
