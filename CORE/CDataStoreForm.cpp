// The data store's binary form: "core" (or "corZ"), three header words, then one "subc" record
// per entry in creation order. Little-endian, no padding.
#include "CORE/CDataStore.h"

#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "CORE/DataStoreScrambleTable.h"
#include "CORE/XorTable.h"

static_assert(std::endian::native == std::endian::little, "the form is written in host order");

namespace Core {

namespace {

constexpr uint32_t kHeaderLength = 16;
constexpr uint32_t kMagicLength = 4;
constexpr uint32_t kHeaderWordVersion = 8;

uint32_t readWord(const uint8_t* p)
{
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

void writeWord(uint8_t*& p, uint32_t w)
{
    std::memcpy(p, &w, sizeof w);
    p += sizeof w;
}

// Everything behind the magic; the magic itself stays readable.
void scrambleForm(uint8_t* form, uint32_t length)
{
    if (length > kMagicLength)
        apply_xor_table(form + kMagicLength, length - kMagicLength, data_store_scramble_table(),
                        kDataStoreScrambleTableLength);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

void CDataStore::save_to_memory(void** data, uint32_t* length)
{
    uint64_t payload = 0;
    for (const Entry* entry : allEntries)
        payload += 10 + std::strlen(entry->folder) + std::strlen(entry->key) + entry->size;
    const uint64_t formLength = kHeaderLength + payload;
    if (formLength > UINT32_MAX)
        throw std::bad_alloc();

    uint8_t* form = pool_alloc(formLength);
    uint8_t* out = form;
    std::memcpy(out, "core", kMagicLength);
    out += kMagicLength;
    writeWord(out, kHeaderWordVersion);
    writeWord(out, 0);
    writeWord(out, static_cast<uint32_t>(payload));
    for (const Entry* entry : allEntries) {
        const uint8_t folderLength = static_cast<uint8_t>(std::strlen(entry->folder));
        const uint8_t keyLength = static_cast<uint8_t>(std::strlen(entry->key));
        std::memcpy(out, "subc", 4);
        out += 4;
        *out++ = folderLength;
        std::memcpy(out, entry->folder, folderLength);
        out += folderLength;
        *out++ = keyLength;
        std::memcpy(out, entry->key, keyLength);
        out += keyLength;
        writeWord(out, entry->size);
        std::memcpy(out, entry->data(), entry->size);
        out += entry->size;
    }

    uint32_t length32 = static_cast<uint32_t>(formLength);
    if (scramble)
        scrambleForm(form, length32);
    if (data)
        *data = form;
    if (length)
        *length = length32;
}

// ---------------------------------------------------------------------------------------------
// Reading

void CDataStore::load_from_memory(const void* data, uint32_t length)
{
    // Copied before the pool goes: the input may be a form this store saved.
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy;
    if (bytes)
        copy.assign(bytes, bytes + length);
    clear();
    if (!copy.empty())
        load_form(std::move(copy));
}

bool CDataStore::load_form(std::vector<uint8_t> copy)
{
    const uint32_t length = static_cast<uint32_t>(copy.size());
    if (scramble)
        scrambleForm(copy.data(), length);
    if (length < kMagicLength || std::memcmp(copy.data(), "core", kMagicLength) != 0)
        return false;
    const uint8_t* form = copy.data();
    if (length < kHeaderLength)
        return false;
    if (readWord(form + 4) != kHeaderWordVersion || readWord(form + 8) != 0)
        return false;
    read_records(form, length);
    return true;
}

void CDataStore::read_records(const uint8_t* form, uint32_t length)
{
    // Every record must lie wholly inside the stated payload and the input.
    uint64_t remaining = std::min<uint64_t>(readWord(form + 12), length - kHeaderLength);
    const uint8_t* p = form + kHeaderLength;
    while (remaining > 0) {
        if (remaining < 4 || std::memcmp(p, "subc", 4) != 0)
            return;
        uint64_t offset = 4;
        auto name = [&](std::string_view& text) {
            if (offset + 1 > remaining)
                return false;
            const uint8_t n = p[offset++];
            if (n > kMaxNameLength || offset + n > remaining)
                return false;
            text = std::string_view(reinterpret_cast<const char*>(p + offset), n);
            offset += n;
            return true;
        };
        std::string_view folder, key;
        if (!name(folder) || !name(key) || offset + 4 > remaining)
            return;
        const uint32_t size = readWord(p + offset);
        offset += 4;
        if (size > remaining - offset)
            return;
        add_entry(folder, key, p + offset, size);
        offset += size;
        p += offset;
        remaining -= offset;
    }
}

}  // namespace Core
