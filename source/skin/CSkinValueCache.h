#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>

namespace Merra {

// A skin reader's parsed values and item records, by a 64-bit key of the name and a suffix
// (scalars use none, items their type word). Grows only; lives as long as its reader.
class CSkinValueCache {
public:
    CSkinValueCache() = default;
    CSkinValueCache(const CSkinValueCache&) = delete;
    CSkinValueCache& operator=(const CSkinValueCache&) = delete;

    // FNV-1a over the name's bytes followed by the suffix's (null: none), folded to h ^ (h >> 32).
    // Names with equal keys share one entry.
    static uint64_t cacheKey(const char* name, const char* suffix);

    // Every scalar kind of a name shares one entry, so an entry whose byte count is not the one
    // asked for counts as a miss: nothing is copied and the caller parses again.
    bool lookupBytes(const char* name, const char* suffix, void* out, int32_t size) const;
    // An entry already held under the key stays as it was.
    void storeBytes(const char* name, const char* suffix, const void* value, int32_t size);

    // Values are kept as plain byte copies, so only types that survive one can be cached.
    template <typename T>
    bool lookup(const char* name, const char* suffix, T& out) const
    {
        static_assert(std::is_trivially_copyable_v<T>, "cached values are byte copies");
        return lookupBytes(name, suffix, &out, static_cast<int32_t>(sizeof(T)));
    }
    template <typename T>
    void store(const char* name, const char* suffix, const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "cached values are byte copies");
        storeBytes(name, suffix, &value, static_cast<int32_t>(sizeof(T)));
    }

    bool empty() const { return values.empty(); }
    size_t size() const { return values.size(); }

private:
    struct stored_t {
        int32_t size = 0;
        std::unique_ptr<uint8_t[]> bytes;
    };
    std::map<uint64_t, stored_t> values;
};

}  // namespace Merra
