#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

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

    // A key holds one entry per type read from it (a colour, an int and a float of one key
    // are three values), and a lookup finds only the entry of its own type: a miss copies
    // nothing and the caller parses again. The first store of a type under a key stays.
    bool lookupBytes(const char* name, const char* suffix, const std::type_info& type, void* out, int32_t size) const;
    void storeBytes(const char* name, const char* suffix, const std::type_info& type, const void* value, int32_t size);

    // Values are kept as plain byte copies, so only types that survive one can be cached.
    template <typename T>
    bool lookup(const char* name, const char* suffix, T& out) const
    {
        static_assert(std::is_trivially_copyable_v<T>, "cached values are byte copies");
        return lookupBytes(name, suffix, typeid(T), &out, static_cast<int32_t>(sizeof(T)));
    }
    template <typename T>
    void store(const char* name, const char* suffix, const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "cached values are byte copies");
        storeBytes(name, suffix, typeid(T), &value, static_cast<int32_t>(sizeof(T)));
    }

    // Item records that own texts cannot live as byte copies: they are kept as copies of the
    // record, under the same keys and types as the byte copies.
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
        if (!holds(name, suffix, typeid(T)))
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
    };

    // The type by the address of its record: a type's record is one object in the program, and
    // ordering type_index compares the types' names, which every lookup of a key read as
    // several types paid for.
    using entry_key_t = std::pair<uint64_t, const std::type_info*>;
    struct entry_order {
        bool operator()(const entry_key_t& a, const entry_key_t& b) const
        {
            if (a.first != b.first)
                return a.first < b.first;
            return std::less<const std::type_info*>()(a.second, b.second);
        }
    };
    static entry_key_t entryKey(const char* name, const char* suffix, const std::type_info& type)
    {
        return {cacheKey(name, suffix), &type};
    }

    bool holds(const char* name, const char* suffix, const std::type_info& type) const;
    const void* findRecord(const char* name, const char* suffix, const std::type_info& type) const;
    void insertRecord(const char* name, const char* suffix, const std::type_info& type, std::shared_ptr<const void> record);

    std::map<entry_key_t, stored_t, entry_order> values;
};

}  // namespace Merra
