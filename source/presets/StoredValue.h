#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"

// The 4-byte numbers of module states and preset sections, in the store's current folder. An
// entry of any other size reads as absent.

inline void putStoredWord(Core::CDataStore* store, const char* key, uint32_t word)
{
    uint8_t bytes[4];
    Core::write_le32(bytes, word);
    store->set_data(key, bytes, 4);
}

inline void putStoredInt(Core::CDataStore* store, const char* key, int32_t value)
{
    putStoredWord(store, key, static_cast<uint32_t>(value));
}

inline void putStoredFloat(Core::CDataStore* store, const char* key, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    putStoredWord(store, key, bits);
}

inline bool getStoredWord(Core::CDataStore* store, const char* key, uint32_t* word)
{
    const Core::CDataStore::Entry* entry = store->find_entry_in(store->get_folder(), key, 4);
    if (!entry)
        return false;
    *word = Core::read_le32(entry->data());
    return true;
}

inline bool getStoredInt(Core::CDataStore* store, const char* key, int32_t* value)
{
    uint32_t word;
    if (!getStoredWord(store, key, &word))
        return false;
    *value = static_cast<int32_t>(word);
    return true;
}

inline bool getStoredFloat(Core::CDataStore* store, const char* key, float* value)
{
    uint32_t word;
    if (!getStoredWord(store, key, &word))
        return false;
    std::memcpy(value, &word, 4);
    return true;
}

// A block of float32 values ("quick_load"), little-endian.
inline void putStoredFloats(Core::CDataStore* store, const char* key, const float* values, int32_t count)
{
    uint8_t bytes[4 * 64];
    if (count < 0 || count > 64)
        return;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], 4);
        Core::write_le32(bytes + 4 * i, bits);
    }
    store->set_data(key, bytes, static_cast<uint32_t>(4 * count));
}

// A text with its terminating zero (an empty text is one zero byte).
inline void putStoredString(Core::CDataStore* store, const char* key, const std::string& text)
{
    store->set_data(key, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

// A stored text up to its first zero, never beyond its entry; empty when missing.
inline std::string getStoredText(Core::CDataStore* store, const char* key)
{
    void* data = nullptr;
    uint32_t size = 0;
    store->get_data(key, &data, &size);
    if (!data)
        return {};
    const auto* text = static_cast<const char*>(data);
    return std::string(text, strnlen(text, size));
}

// A stored text into a fixed buffer, terminated within its entry; false when the key is missing.
inline bool readStoredText(Core::CDataStore* store, const char* key, char* out, size_t capacity)
{
    if (!store->has_key(key))
        return false;
    void* data = nullptr;
    uint32_t size = 0;
    store->get_data(key, &data, &size);
    const size_t length = data ? strnlen(static_cast<const char*>(data), std::min<size_t>(size, capacity - 1)) : 0;
    if (length)
        std::memcpy(out, data, length);
    out[length] = 0;
    return true;
}
