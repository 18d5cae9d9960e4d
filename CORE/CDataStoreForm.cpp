// The data store's binary form: "core" (or "corZ"), three header words, then one "subc" record
// per entry in creation order. Little-endian, no padding.
#include "CORE/CDataStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "CORE/CFastFile.h"
#include "CORE/CompressedBlob.h"
#include "CORE/DataStoreScrambleTable.h"
#include "CORE/IStreamInterface.h"
#include "CORE/LittleEndian.h"
#include "CORE/XorTable.h"

namespace Core {

namespace {

constexpr uint32_t kHeaderLength = 16;
constexpr uint32_t kMagicLength = 4;
constexpr uint32_t kHeaderWordVersion = 8;
// Deflate cannot expand by more than about 1032 to 1: a blob that claims more is damaged, and
// the reader does not allocate for it.
constexpr uint64_t kMaxInflateRatio = 1032;

void appendWord(uint8_t*& p, uint32_t w)
{
    write_le32(p, w);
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
        payload += 10 + entry->folderLength + entry->keyLength + entry->size;
    const uint64_t formLength = kHeaderLength + payload;
    if (formLength > UINT32_MAX)
        throw std::bad_alloc();

    uint8_t* form = pool_alloc(formLength);
    uint8_t* out = form;
    std::memcpy(out, "core", kMagicLength);
    out += kMagicLength;
    appendWord(out, kHeaderWordVersion);
    appendWord(out, 0);
    appendWord(out, static_cast<uint32_t>(payload));
    for (const Entry* entry : allEntries) {
        std::memcpy(out, "subc", 4);
        out += 4;
        *out++ = entry->folderLength;
        std::memcpy(out, entry->folder(), entry->folderLength);
        out += entry->folderLength;
        *out++ = entry->keyLength;
        std::memcpy(out, entry->key(), entry->keyLength);
        out += entry->keyLength;
        appendWord(out, entry->size);
        std::memcpy(out, entry->data(), entry->size);
        out += entry->size;
    }

    uint32_t length32 = static_cast<uint32_t>(formLength);
    if (compress) {
        // Also "corZ" when the blob did not pay and the header words stay as they are.
        uint32_t packed = length32 - kMagicLength;
        compress_blob(form + kMagicLength, packed);
        length32 = kMagicLength + packed;
        std::memcpy(form, "corZ", kMagicLength);
    }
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
    if (length < kMagicLength)
        return false;
    std::vector<uint8_t> expanded;
    const uint8_t* form = copy.data();
    uint32_t formLength = length;
    if (std::memcmp(form, "corZ", kMagicLength) == 0) {
        // Read as it expands: a preset's expanded form is about half the size of its entries,
        // and both at once would be the top of an instance's load.
        BlobReader reader;
        if (sound_blob_size(copy) != 0 &&
            reader.open(copy.data() + kMagicLength, length - kMagicLength - kBlobHeaderBytes))
            return read_expanding_records(reader, sound_blob_size(copy));
        if (expand_form(copy, expanded)) {
            form = expanded.data();
            formLength = static_cast<uint32_t>(expanded.size());
        }
    } else if (std::memcmp(form, "core", kMagicLength) != 0) {
        return false;
    }
    if (formLength < kHeaderLength)
        return false;
    if (read_le32(form + 4) != kHeaderWordVersion || read_le32(form + 8) != 0)
        return false;
    read_records(form, formLength);
    return true;
}

uint32_t CDataStore::sound_blob_size(const std::vector<uint8_t>& form)
{
    // A "corZ" form whose compression did not pay has the header words right behind the magic:
    // it is no blob, and the caller reads it as it is.
    if (form.size() < kMagicLength + kBlobHeaderBytes)
        return 0;
    const uint32_t compressedLength = static_cast<uint32_t>(form.size()) - kMagicLength - kBlobHeaderBytes;
    const uint32_t uncompressed = blob_uncompressed_size(form.data() + kMagicLength);
    if (uncompressed > compressedLength * kMaxInflateRatio + 64)
        return 0;
    return uncompressed;
}

bool CDataStore::expand_form(const std::vector<uint8_t>& form, std::vector<uint8_t>& expanded)
{
    const uint32_t uncompressed = sound_blob_size(form);
    if (uncompressed == 0)
        return false;
    const uint32_t compressedLength = static_cast<uint32_t>(form.size()) - kMagicLength - kBlobHeaderBytes;
    expanded.assign(kMagicLength + static_cast<size_t>(uncompressed), 0);
    std::memcpy(expanded.data(), "corZ", kMagicLength);
    uint32_t produced = uncompressed;
    if (expand_blob(form.data() + kMagicLength, compressedLength, expanded.data() + kMagicLength, produced) != 0)
        return false;
    expanded.resize(kMagicLength + static_cast<size_t>(std::min(produced, uncompressed)));
    return true;
}

template <typename Take>
void CDataStore::read_records_from(Take&& take, uint64_t remaining)
{
    // take(into, n) copies the next n bytes, false when the source ends first. Each value goes
    // straight into its entry.
    while (remaining > 0) {
        uint8_t magic[4];
        if (remaining < 4 || !take(magic, 4) || std::memcmp(magic, "subc", 4) != 0)
            return;
        uint64_t offset = 4;
        char names[2][kMaxNameLength];
        uint8_t lengths[2] = {};
        for (int i = 0; i < 2; ++i) {
            if (offset + 1 > remaining || !take(&lengths[i], 1))
                return;
            offset += 1;
            if (lengths[i] > kMaxNameLength || offset + lengths[i] > remaining || !take(names[i], lengths[i]))
                return;
            offset += lengths[i];
        }
        uint8_t sizeBytes[4];
        if (offset + 4 > remaining || !take(sizeBytes, 4))
            return;
        offset += 4;
        const uint32_t size = read_le32(sizeBytes);
        if (size > remaining - offset)
            return;
        Entry* entry =
            add_entry(std::string_view(names[0], lengths[0]), std::string_view(names[1], lengths[1]), nullptr, size);
        if (!take(entry->data(), size)) {
            // The source ended inside the value: the expanded form would not have held it.
            remove_from_lists(entry);
            return;
        }
        remaining -= offset + size;
    }
}

void CDataStore::read_records(const uint8_t* form, uint32_t length)
{
    // Every record must lie wholly inside the stated payload and the input.
    const uint64_t remaining = std::min<uint64_t>(read_le32(form + 12), length - kHeaderLength);
    const uint8_t* p = form + kHeaderLength;
    read_records_from(
        [&p](void* into, uint32_t n) {
            std::memcpy(into, p, n);
            p += n;
            return true;
        },
        remaining);
}

bool CDataStore::read_expanding_records(BlobReader& reader, uint32_t uncompressed)
{
    uint8_t words[kHeaderLength - kMagicLength];
    if (reader.read(words, sizeof words) != sizeof words || read_le32(words) != kHeaderWordVersion ||
        read_le32(words + 4) != 0)
        return false;
    // The payload cannot be longer than the content the header states; content that ends
    // earlier ends the records there, as the expanded form would.
    const uint64_t remaining = std::min<uint64_t>(read_le32(words + 8), uncompressed - sizeof words);
    read_records_from([&reader](void* into, uint32_t n) { return reader.read(into, n) == n; }, remaining);
    // Content that does not expand whole loads nothing, as before it was read at all.
    if (reader.finish())
        return true;
    clear();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Files and streams

bool CDataStore::save_to_file(const char* path)
{
    void* form = nullptr;
    uint32_t length = 0;
    save_to_memory(&form, &length);
    // The buffer is the pool's: the file object must not free it.
    CFastFile file;
    return file.write_all_path(path, form, length, 0) == length;
}

bool CDataStore::load_from_file(const char* path)
{
    CFastFile file;
    uint64_t size = 0;
    void* content = file.read_all_path(path, &size);
    if (!content || size == 0 || size > UINT32_MAX) {
        std::free(content);
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(content);
    std::vector<uint8_t> copy(bytes, bytes + size);
    std::free(content);
    clear();
    // Content that is not a sound form makes the load fail, with nothing loaded.
    if (load_form(std::move(copy)))
        return true;
    clear();
    return false;
}

void CDataStore::load_from_stream(IStreamInterface* stream)
{
    if (!stream)
        return;
    const int32_t size = stream->size();
    if (size < 1)
        return;
    std::vector<uint8_t> copy(static_cast<size_t>(size));
    const int32_t got = stream->read(copy.data(), size);
    clear();
    // A stream that delivers less than its size gives what it delivered.
    copy.resize(static_cast<size_t>(std::clamp(got, 0, size)));
    if (!copy.empty())
        load_form(std::move(copy));
}

}  // namespace Core
