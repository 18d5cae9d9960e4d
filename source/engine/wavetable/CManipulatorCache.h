#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "CORE/Lock.h"
#include "platform/os/OsVirtualMemory.h"

class ManipulatorKeyIndex;

// 24 bytes of quantised manipulation settings: word 0 the four short-key fields, word 1 the three
// table FM/AM fields of the full key (0 in the short key), word 2 the source's own word.
struct ManipulatorCacheKey {
    uint64_t words[3] = {0, 0, 0};
};

struct ManipulatorCacheEntry {
    uint64_t key[3];
    float* table;
    uint64_t valid;
    uint64_t stamp;
    uint64_t hits;
};

// Key fields, 16 bits each from the low end. The two amounts of -1..1 are offset to 0..1024 before
// the mode is added in steps of 1025, so that no two (mode, amount) pairs share a field value.
void makeManipulatorKey(ManipulatorCacheKey* key, float a1, int32_t m1, float a2, int32_t m2, float a3, int32_t m3,
                        float a4, int32_t m4, uint64_t sourceWord);
void makeManipulatorKeyFull(ManipulatorCacheKey* key, float a1, int32_t m1, float a2, int32_t m2, float a3,
                            int32_t m3, float a4, int32_t m4, int32_t m5, float a5, float a6, float a7,
                            uint64_t sourceWord);

// Spectra the table manipulator has already computed, keyed by the settings that made them, so a
// voice that repeats another's settings gets its spectrum by copy. Holds up to 2,500 tables; when
// full it invalidates the oldest 500 and refills their slots while the searched range climbs back.
// A lookup answers from an index of the slots by key what a walk of the searched range finds first.
//
// find and insert run on the thread that renders the manipulator's rows and take no lock. clear
// may come from any thread: it only posts a request, which the next find or insert takes first,
// so entries and the searched range never change under a running insert. All tables live in one
// block of zero pages reserved at construction, so inserting on the audio thread never allocates.
class CManipulatorCache {
public:
    static constexpr uint64_t kCapacity = 2500;
    // One spectrum: 2048 complex bins.
    static constexpr int kTableLength = 4096;
    static constexpr int32_t kRefillBatch = 500;

    explicit CManipulatorCache(int tableLength = kTableLength);
    virtual ~CManipulatorCache();
    CManipulatorCache(const CManipulatorCache&) = delete;
    CManipulatorCache& operator=(const CManipulatorCache&) = delete;

    // The cached table, or null; the caller copies from it before the next insert.
    const float* find(const ManipulatorCacheKey& key);
    // Copies n floats (at most the table length) into the cache; ignored while disabled.
    void insert(const ManipulatorCacheKey& key, const float* source, int n);
    void clear();
    void setDisabled(bool disabled) { disabled_.store(disabled, std::memory_order_relaxed); }

    uint64_t getCount() const { return count_; }
    int32_t getSearchLimit() const { return searchLimit_; }
    const ManipulatorCacheEntry& getEntry(uint64_t index) const { return entries_[index]; }
    bool hasStorage() const { return block_ != nullptr; }

private:
    void takeClearRequest();
    void invalidateAll();
    void invalidateEntry(ManipulatorCacheEntry& entry);
    void fillEntry(uint64_t slot, const ManipulatorCacheKey& key, const float* source, int n);
    const float* walkFind(const ManipulatorCacheKey& key, uint64_t last);
    float* tableOf(uint64_t slot) const { return block_ + slot * static_cast<uint64_t>(tableLength_); }

    // Zero pages: an entry costs memory only once it is filled.
    os::ZeroPageArray<ManipulatorCacheEntry> entries_{kCapacity};
    // The filled slots with a key that is no invalidated one.
    std::unique_ptr<ManipulatorKeyIndex> index_;
    uint64_t capacity_ = kCapacity;
    uint64_t count_ = 0;
    uint64_t clock_ = 0;
    int32_t searchLimit_ = 0;
    // Overlapping inserts are a caller fault; this only reports them.
    std::atomic<int32_t> busy_{0};
    std::atomic<bool> disabled_{false};
    Core::Threads::Lock lock_;
    std::atomic<bool> clearRequested_{false};
    int tableLength_;
    float* block_ = nullptr;
    size_t blockBytes_ = 0;
};
