#pragma once

// Helpers of the data store tests: saved forms as bytes, exact-length loads and lookups.

#include <string>

#include "CORE/CDataStore.h"
#include "CoreTestSupport.h"

namespace datastoretest {

using coretest::Bytes;

inline Bytes saved(Core::CDataStore& store)
{
    void* data = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&data, &length);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Bytes(bytes, bytes + length);
}

// From a heap copy of exactly length bytes, so ASan reports any read past the input.
inline void loadExact(Core::CDataStore& store, const Bytes& form, size_t length)
{
    coretest::withExactCopy(form, length, [&](const uint8_t* exact, size_t n) {
        store.load_from_memory(exact, static_cast<uint32_t>(n));
    });
}

inline void loadExact(Core::CDataStore& store, const Bytes& form) { loadExact(store, form, form.size()); }

inline std::string valueOf(Core::CDataStore& store, const char* key)
{
    std::string text;
    store.get_string(key, &text);
    return text;
}

// Every entry of the store; leaves the folder switched to "all".
inline int entryCount(Core::CDataStore& store)
{
    store.set_folder();
    return store.folder_entry_count();
}

}  // namespace datastoretest
