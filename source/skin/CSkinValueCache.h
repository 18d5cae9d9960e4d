#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <typeinfo>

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

    // Item records that own texts cannot live as byte copies: they are kept as copies of the
    // record, under the same keys as the byte copies. An entry serves only a lookup of the type
    // it was stored as; byte lookups of it miss, and the first store under a key stays.
    template <typename T>
    bool lookupRecord(const char* name, const char* suffix, T& out) const
    {
        const void* record = findRecord(name, suffix, typeid(T));
        if (!record)
            return false;
        out = *static_cast<const T*>(record);
        return true;
    }
    template <typename T>
    void storeRecord(const char* name, const char* suffix, const T& value)
    {
        if (!holds(name, suffix))
            insertRecord(name, suffix, typeid(T), std::make_shared<const T>(value));
    }

    bool empty() const { return values.empty(); }
    size_t size() const { return values.size(); }

private:
    // A record entry has no bytes and the size kRecordSize, which no byte lookup asks for.
    static constexpr int32_t kRecordSize = -1;

    struct stored_t {
        int32_t size = 0;
        std::unique_ptr<uint8_t[]> bytes;
        std::shared_ptr<const void> record;
        const std::type_info* recordType = nullptr;
    };

    bool holds(const char* name, const char* suffix) const;
    const void* findRecord(const char* name, const char* suffix, const std::type_info& type) const;
    void insertRecord(const char* name, const char* suffix, const std::type_info& type, std::shared_ptr<const void> record);

    std::map<uint64_t, stored_t> values;
};

}  // namespace Merra
