/*
 * Hash table from key to slots, with the slots of one key chained in a doubly linked list. A
 * bucket stores only the head of its chain, the lowest slot, and the key itself is read from the
 * cache entry. Adding and removing touch the buckets only when a chain's head changes; otherwise
 * they just relink neighbours. Removing a key's last slot closes the gap in the probe run, so no
 * deletion markers are needed.
 */
#include "source/engine/wavetable/ManipulatorKeyIndex.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int32_t kNone = -1;

bool sameKey(const uint64_t* a, const uint64_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

}  // namespace

ManipulatorKeyIndex::ManipulatorKeyIndex(const ManipulatorCacheEntry* entries, int32_t capacity)
    : entries_(entries), capacity_(capacity)
{
    // At most a third full: probes stay short.
    const uint32_t buckets = std::bit_ceil(static_cast<uint32_t>(std::max(capacity, 1)) * 3u);
    // The bucket count is a power of two, so masking replaces the modulo: capacity 10 gives 32
    // buckets and mask 31.
    bucketMask_ = buckets - 1;
    buckets_ = os::ZeroPageArray<int32_t>(buckets);
    next_ = os::ZeroPageArray<int32_t>(static_cast<size_t>(capacity_));
    previous_ = os::ZeroPageArray<int32_t>(static_cast<size_t>(capacity_));
}

void ManipulatorKeyIndex::clear()
{
    // Writing zeros would make the pages of an index that never held a key resident.
    if (held_ == 0)
        return;
    // The links may stay stale, because add() writes both links of a slot before they are read.
    std::fill(buckets_.get(), buckets_.get() + bucketMask_ + 1, 0);
    held_ = 0;
}

uint32_t ManipulatorKeyIndex::homeOf(const uint64_t* key) const
{
    uint64_t h = key[0] * 0x9E3779B97F4A7C15ull;
    h ^= (key[1] + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= (key[2] + 0x165667B19E3779F9ull) * 0x85EBCA77C2B2AE63ull;
    h ^= h >> 29;
    return static_cast<uint32_t>(h) & bucketMask_;
}

// Gives the bucket of the key or, if it is absent, the empty bucket where it would go. The loop
// ends because distinct keys never outnumber the slots, so empty buckets remain.
int32_t ManipulatorKeyIndex::bucketOf(const uint64_t* key) const
{
    for (uint32_t b = homeOf(key);; b = (b + 1) & bucketMask_) {
        const int32_t slot = slotIn(b);
        if (slot == kNone || sameKey(keyOf(slot), key))
            return static_cast<int32_t>(b);
    }
}

int32_t ManipulatorKeyIndex::lowestSlotOf(const ManipulatorCacheKey& key) const
{
    return slotIn(static_cast<uint32_t>(bucketOf(key.words)));
}

void ManipulatorKeyIndex::add(int32_t slot)
{
    ++held_;
    const uint32_t bucket = static_cast<uint32_t>(bucketOf(keyOf(slot)));
    const int32_t head = slotIn(bucket);
    // A new lowest slot becomes the head, which also covers a new key. With chain 3, 8, adding 1
    // takes this path and adding 5 links between 3 and 8.
    if (head == kNone || slot < head) {
        next_[slot] = head;
        previous_[slot] = kNone;
        if (head != kNone)
            previous_[head] = slot;
        setSlotIn(bucket, slot);
        return;
    }
    int32_t before = head;
    while (next_[before] != kNone && next_[before] < slot)
        before = next_[before];
    next_[slot] = next_[before];
    previous_[slot] = before;
    if (next_[before] != kNone)
        previous_[next_[before]] = slot;
    next_[before] = slot;
}

void ManipulatorKeyIndex::remove(int32_t slot)
{
    --held_;
    const int32_t after = next_[slot];
    if (previous_[slot] != kNone) {
        next_[previous_[slot]] = after;
        if (after != kNone)
            previous_[after] = previous_[slot];
        return;
    }
    // Only a head needs its bucket, so the entry's key must still be unchanged here.
    uint32_t hole = static_cast<uint32_t>(bucketOf(keyOf(slot)));
    if (after != kNone) {
        previous_[after] = kNone;
        setSlotIn(hole, after);
        return;
    }
    // The key's last slot: the buckets after it that probed past it move back into the hole.
    setSlotIn(hole, kNone);
    for (uint32_t b = (hole + 1) & bucketMask_; slotIn(b) != kNone; b = (b + 1) & bucketMask_) {
        const uint32_t home = homeOf(keyOf(slotIn(b)));
        const uint32_t fromHome = (b - home) & bucketMask_;
        const uint32_t fromHole = (b - hole) & bucketMask_;
        // Moves an entry only if its home is not after the hole, else probing would miss it. With
        // the hole at 5 and an entry at 7, home 4 moves it (3 >= 2) and home 6 leaves it (1 < 2).
        if (fromHome >= fromHole) {
            setSlotIn(hole, slotIn(b));
            setSlotIn(b, kNone);
            hole = b;
        }
    }
}
