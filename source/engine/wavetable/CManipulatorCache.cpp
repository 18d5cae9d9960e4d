#include "source/engine/wavetable/CManipulatorCache.h"

#include <algorithm>
#include <cstring>

#include "CORE/TraceLines.h"
#include "platform/os/OsVirtualMemory.h"
#include "source/engine/wavetable/ManipulatorKeyIndex.h"

namespace {

constexpr uint64_t kInvalidWord = ~uint64_t(0);

bool isInvalidKey(const uint64_t* key) { return key[0] == kInvalidWord && key[1] == kInvalidWord && key[2] == kInvalidWord; }

uint64_t field(double value) { return static_cast<uint64_t>(static_cast<int32_t>(value)) & 0xFFFFu; }

uint64_t shortKeyWord(float a1, int32_t m1, float a2, int32_t m2, float a3, int32_t m3, float a4, int32_t m4)
{
    const uint64_t f1 = field((double(a1) + 1.0) * 512.0) + field(double(m1) * 1025.0);
    const uint64_t f2 = field((double(a2) + 1.0) * 512.0) + field(double(m2) * 1025.0);
    const uint64_t f3 = field(double(a3) * 1023.0 + double(m3) * 1024.0);
    const uint64_t f4 = field(double(a4) * 4023.0 + double(m4) * 8048.0);
    return (f1 & 0xFFFFu) | (f2 & 0xFFFFu) << 16 | f3 << 32 | f4 << 48;
}

}  // namespace

void makeManipulatorKey(ManipulatorCacheKey* key, float a1, int32_t m1, float a2, int32_t m2, float a3, int32_t m3,
                        float a4, int32_t m4, uint64_t sourceWord)
{
    key->words[0] = shortKeyWord(a1, m1, a2, m2, a3, m3, a4, m4);
    key->words[1] = 0;
    key->words[2] = sourceWord;
}

void makeManipulatorKeyFull(ManipulatorCacheKey* key, float a1, int32_t m1, float a2, int32_t m2, float a3,
                            int32_t m3, float a4, int32_t m4, int32_t m5, float a5, float a6, float a7,
                            uint64_t sourceWord)
{
    key->words[0] = shortKeyWord(a1, m1, a2, m2, a3, m3, a4, m4);
    const uint64_t f5 = field(double(a5) * 1024.0 + double(m5) * 1025.0);
    const uint64_t f6 = field(double(a6) * 1024.0);
    const uint64_t f7 = field(double(a7) * 1024.0);
    key->words[1] = f5 | f6 << 16 | f7 << 32;
    key->words[2] = sourceWord;
}

CManipulatorCache::CManipulatorCache(int tableLength)
    : index_(std::make_unique<ManipulatorKeyIndex>(entries_.get(), static_cast<int32_t>(kCapacity))),
      tableLength_(tableLength > 0 ? tableLength : kTableLength)
{
    Core::Threads::create_lock(lock_);
    blockBytes_ = static_cast<size_t>(kCapacity) * static_cast<size_t>(tableLength_) * sizeof(float);
    block_ = static_cast<float*>(os::reserveZeroPages(blockBytes_));
    // Without storage the cache stays empty: every insert is dropped.
    if (!block_)
        blockBytes_ = 0;
}

CManipulatorCache::~CManipulatorCache()
{
    {
        Core::Threads::ScopedLock guard(&lock_);
        count_ = 0;
        os::releaseZeroPages(block_, blockBytes_);
        block_ = nullptr;
    }
    Core::Threads::destroy_lock(lock_);
}

void CManipulatorCache::clear() { clearRequested_.store(true, std::memory_order_release); }

void CManipulatorCache::takeClearRequest()
{
    if (clearRequested_.load(std::memory_order_acquire) && clearRequested_.exchange(false, std::memory_order_acq_rel))
        invalidateAll();
}

// Tables stay in place for reuse; count keeps the slots ever filled. Slots past it are never
// searched and are written whole when they fill, so they are left untouched.
void CManipulatorCache::invalidateAll()
{
    Core::Threads::ScopedLock guard(&lock_);
    for (uint64_t i = 0; i < count_; ++i) {
        entries_[i].key[0] = entries_[i].key[1] = entries_[i].key[2] = kInvalidWord;
        entries_[i].stamp = clock_;
    }
    index_->clear();
    searchLimit_ = 0;
}

void CManipulatorCache::invalidateEntry(ManipulatorCacheEntry& entry)
{
    if (!isInvalidKey(entry.key))
        index_->remove(static_cast<int32_t>(&entry - entries_.get()));
    entry.key[0] = entry.key[1] = entry.key[2] = kInvalidWord;
    entry.stamp = clock_;
}

const float* CManipulatorCache::find(const ManipulatorCacheKey& key)
{
    takeClearRequest();
    if (count_ == 0)
        return nullptr;
    const uint64_t last = std::min<uint64_t>(count_ - 1, searchLimit_ < 0 ? 0 : uint64_t(searchLimit_));
    // Invalidated slots are not indexed: only the walk finds them for the one key they match.
    if (isInvalidKey(key.words))
        return walkFind(key, last);
    const int32_t slot = index_->lowestSlotOf(key);
    if (slot < 0 || uint64_t(slot) > last)
        return nullptr;
    ManipulatorCacheEntry& entry = entries_[uint64_t(slot)];
    entry.hits += 1;
    return entry.table;
}

const float* CManipulatorCache::walkFind(const ManipulatorCacheKey& key, uint64_t last)
{
    for (uint64_t i = 0; i <= last; ++i) {
        ManipulatorCacheEntry& entry = entries_[i];
        if (entry.key[0] == key.words[0] && entry.key[1] == key.words[1] && entry.key[2] == key.words[2]) {
            entry.hits += 1;
            return entry.table;
        }
    }
    return nullptr;
}

void CManipulatorCache::fillEntry(uint64_t slot, const ManipulatorCacheKey& key, const float* source, int n)
{
    ManipulatorCacheEntry& entry = entries_[slot];
    if (slot < count_ && !isInvalidKey(entry.key))
        index_->remove(static_cast<int32_t>(slot));
    entry.table = tableOf(slot);
    const int copied = n < tableLength_ ? n : tableLength_;
    if (copied > 0)
        std::memcpy(entry.table, source, static_cast<size_t>(copied) * sizeof(float));
    entry.key[0] = key.words[0];
    entry.key[1] = key.words[1];
    entry.key[2] = key.words[2];
    if (!isInvalidKey(entry.key))
        index_->add(static_cast<int32_t>(slot));
    entry.valid = 1;
    entry.stamp = clock_;
    entry.hits = 1;
    clock_ += 1;
}

void CManipulatorCache::insert(const ManipulatorCacheKey& key, const float* source, int n)
{
    if (disabled_.load(std::memory_order_relaxed) || !block_ || !source)
        return;
    takeClearRequest();
    if (busy_.fetch_add(1, std::memory_order_acq_rel) + 1 > 1)
        Core::Trace::push(Core::Trace::Stream::kOut, "RACE!");
    if (count_ < capacity_) {
        fillEntry(count_, key, source, n);
        count_ += 1;
        searchLimit_ = static_cast<int32_t>(count_);
    } else {
        if (searchLimit_ == static_cast<int32_t>(capacity_)) {
            for (int32_t i = 0; i < kRefillBatch; ++i)
                invalidateEntry(entries_[i]);
            searchLimit_ -= kRefillBatch;
        }
        if (searchLimit_ <= 0) {
            searchLimit_ = static_cast<int32_t>(count_) - kRefillBatch;
        } else {
            const uint64_t slot = count_ - static_cast<uint64_t>(searchLimit_);
            searchLimit_ += 1;
            fillEntry(slot, key, source, n);
        }
    }
    busy_.fetch_sub(1, std::memory_order_acq_rel);
}
