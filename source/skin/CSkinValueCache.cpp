#include "source/skin/CSkinValueCache.h"

#include <cstring>

namespace Merra {

namespace {

constexpr uint64_t kFnvOffsetBasis = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

uint64_t hashBytes(uint64_t hash, const char* text)
{
    if (!text)
        return hash;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        hash ^= *p;
        hash *= kFnvPrime;
    }
    return hash;
}

}  // namespace

uint64_t CSkinValueCache::cacheKey(const char* name, const char* suffix)
{
    const uint64_t hash = hashBytes(hashBytes(kFnvOffsetBasis, name), suffix);
    return hash ^ (hash >> 32);
}

bool CSkinValueCache::lookupBytes(const char* name, const char* suffix, const std::type_info& type, void* out,
                                  int32_t size) const
{
    if (values.empty() || size < 0)
        return false;
    const auto found = values.find(entryKey(name, suffix, type));
    if (found == values.end() || found->second.size != size)
        return false;
    if (size > 0)
        std::memcpy(out, found->second.bytes.get(), static_cast<size_t>(size));
    return true;
}

void CSkinValueCache::storeBytes(const char* name, const char* suffix, const std::type_info& type, const void* value,
                                 int32_t size)
{
    if (size < 0)
        return;
    // One search finds both whether the key is held and where it goes.
    const entry_key_t key = entryKey(name, suffix, type);
    const auto place = values.lower_bound(key);
    if (place != values.end() && !values.key_comp()(key, place->first))
        return;
    stored_t stored;
    stored.size = size;
    stored.bytes = std::make_unique<uint8_t[]>(size > 0 ? static_cast<size_t>(size) : 1);
    if (size > 0)
        std::memcpy(stored.bytes.get(), value, static_cast<size_t>(size));
    values.emplace_hint(place, key, std::move(stored));
}

bool CSkinValueCache::holds(const char* name, const char* suffix, const std::type_info& type) const
{
    return values.count(entryKey(name, suffix, type)) != 0;
}

const void* CSkinValueCache::findRecord(const char* name, const char* suffix, const std::type_info& type) const
{
    if (values.empty())
        return nullptr;
    const auto found = values.find(entryKey(name, suffix, type));
    if (found == values.end() || !found->second.record)
        return nullptr;
    return found->second.record.get();
}

void CSkinValueCache::insertRecord(const char* name, const char* suffix, const std::type_info& type,
                                   std::shared_ptr<const void> record)
{
    stored_t stored;
    stored.size = kRecordSize;
    stored.record = std::move(record);
    values.emplace(entryKey(name, suffix, type), std::move(stored));
}

}  // namespace Merra
