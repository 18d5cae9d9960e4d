/*
 * Keeps binary values under folder and key names, in memory carved from pool blocks that are freed
 * together. add_entry lays out an entry and puts it in three lists: all entries, the current
 * folder's and those under its folder hash. set_folder rebuilds the current list, which the
 * lookups then search by hash, so the folder must be chosen before a lookup. Removing or replacing
 * an entry changes the lists but returns no pool memory. Copying a store duplicates its blocks and
 * translates the entry pointers to the same offsets.
 */
#include "CORE/CDataStore.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

#include "platform/os/OsVirtualMemory.h"

namespace Core {

namespace {

// Gives a view of at most 64 bytes that need not be zero-terminated; null becomes the empty name.
std::string_view cut(const char* text)
{
    if (!text)
        return {};
    return std::string_view(text, strnlen(text, CDataStore::kMaxNameLength));
}

}  // namespace

CDataStore::CDataStore(int flags)
    : scramble((flags & kFlagScramble) != 0), compress((flags & kFlagCompress) != 0)
{
    set_folder();
}

CDataStore::~CDataStore() { clear(); }

// ---------------------------------------------------------------------------------------------
// Hash and pool

uint64_t CDataStore::hash_names(std::string_view folder, std::string_view key)
{
    // Overflow wraps modulo 2^64. With an empty key the result is the folder's own hash: "a" gives
    // 5381 * 33 + 97 = 177670.
    uint64_t h = 5381;
    // Bytes count as signed 8-bit values, as the stored forms were hashed.
    for (char c : folder)
        h = h * 33 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(c)));
    for (char c : key)
        h = h * 33 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(c)));
    return h;
}

uint64_t CDataStore::hash_key(const char* folder, const char* key) { return hash_names(cut(folder), cut(key)); }

CDataStore::Block* CDataStore::find_pool_block(int32_t carved)
{
    // The first block with room wins, so small entries can still fill the tail of an older block.
    for (Block* block : pool)
        if (block->remaining >= carved)
            return block;
    // Each new block is twice the last: most stores hold a module's few values, and the whole
    // zero-filled megabyte each of them took cost more than the values themselves.
    int32_t grown = kFirstBlockCapacity;
    // An empty pool gets 16000 bytes, the third block 64000, and from the seventh on 1024000. A
    // request above that gets a block of exactly its size.
    for (size_t i = 0; i < pool.size() && grown < kLargestBlockCapacity; ++i)
        grown = std::min(grown * 2, kLargestBlockCapacity);
    const int32_t capacity = std::max(carved, grown);
    // A large block in zero pages of its own: what it never carves is never resident, and freeing
    // it leaves no hole in the heap among the blocks made while it stood (a preset's load).
    const size_t bytes = sizeof(Block) + static_cast<size_t>(capacity);
    const bool mapped = bytes >= kMappedBlockBytes;
    void* memory = mapped ? os::reserveZeroPages(bytes) : std::calloc(bytes, 1);
    if (!memory)
        throw std::bad_alloc();
    Block* block = static_cast<Block*>(memory);
    // Both sources hand out zeroed memory, so just the counts need setting.
    block->used = 0;
    block->remaining = capacity;
    block->capacity = capacity;
    block->mapped = mapped ? 1 : 0;
    add_pool_block(block);
    return block;
}

void CDataStore::free_pool_block(Block* block)
{
    // The release must match how the block was obtained, and the mapped size is worked out again
    // from capacity, so neither field may change while a mapped block lives.
    if (block->mapped)
        os::releaseZeroPages(block, sizeof(Block) + static_cast<size_t>(block->capacity));
    else
        std::free(block);
}

void CDataStore::add_pool_block(Block* block)
{
    // Until the pool lists the block nothing else owns it, so a failing push_back would leak it.
    try {
        pool.push_back(block);
    } catch (...) {
        free_pool_block(block);
        throw;
    }
}

uint8_t* CDataStore::pool_alloc(uint64_t request)
{
    // At least one byte and at most 16 beyond the request; blocks are never reused before they
    // are freed, so that byte stays zero.
    const uint64_t carved = request / 16 * 16 + 16;
    // The block counts are int32_t, so a larger request must fail before the cast.
    if (carved > static_cast<uint64_t>(INT32_MAX))
        throw std::bad_alloc();
    Block* block = find_pool_block(static_cast<int32_t>(carved));
    uint8_t* start = block->bytes() + block->used;
    block->used += static_cast<int32_t>(carved);
    block->remaining -= static_cast<int32_t>(carved);
    return start;
}

// ---------------------------------------------------------------------------------------------
// Entries

CDataStore::Entry* CDataStore::add_entry(std::string_view folder, std::string_view key, const void* data, uint32_t size)
{
    // The lengths are stored in one byte each, and the hash must cover the same cut text that a
    // lookup hashes.
    folder = folder.substr(0, kMaxNameLength);
    key = key.substr(0, kMaxNameLength);
    // The pool carves at least one byte more, the key's terminator.
    const uint64_t length = sizeof(Entry) + uint64_t(size) + 1 + folder.size() + 1 + key.size();
    uint8_t* memory = pool_alloc(length);
    std::memset(memory, 0, length);
    Entry* entry = new (memory) Entry{};
    entry->size = size;
    entry->folderLength = static_cast<uint8_t>(folder.size());
    entry->keyLength = static_cast<uint8_t>(key.size());
    // Must agree with Entry::folder() and Entry::key(), which find the names again from size and
    // folderLength.
    char* names = reinterpret_cast<char*>(entry->data()) + size + 1;
    folder.copy(names, folder.size());
    key.copy(names + folder.size() + 1, key.size());
    entry->hash = hash_names(folder, key);
    entry->folderHash = hash_names(folder, {});
    // With null data the value stays all zero, as reserve_data hands it out.
    if (data && size > 0)
        std::memcpy(entry->data(), data, size);
    allEntries.push_back(entry);
    currentEntries.push_back(entry);
    index_by_folder(entry);
    return entry;
}

void CDataStore::index_by_folder(Entry* entry) { entriesByFolderHash[entry->folderHash].push_back(entry); }

CDataStore::Entry* CDataStore::find_by_hash(std::string_view folder, std::string_view key)
{
    // Names are not compared: equal hashes are the same key.
    const uint64_t hash = hash_names(folder.substr(0, kMaxNameLength), key.substr(0, kMaxNameLength));
    for (Entry* entry : currentEntries)
        if (entry->hash == hash)
            return entry;
    return nullptr;
}

void CDataStore::remove_from_lists(Entry* entry)
{
    // The order of the remaining entries is kept, because lookups take the first match. The
    // entry's bytes stay in the pool, so pointers to them remain readable.
    allEntries.erase(std::remove(allEntries.begin(), allEntries.end(), entry), allEntries.end());
    currentEntries.erase(std::remove(currentEntries.begin(), currentEntries.end(), entry), currentEntries.end());
    std::vector<Entry*>& sameFolder = entriesByFolderHash[entry->folderHash];
    sameFolder.erase(std::remove(sameFolder.begin(), sameFolder.end(), entry), sameFolder.end());
}

void CDataStore::set_folder(const char* format, ...)
{
    // The name is emptied before the arguments are formatted, so an argument must not point at the
    // text from get_folder().
    currentFolder[0] = 0;
    if (format) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(currentFolder, sizeof currentFolder, format, arguments);
        va_end(arguments);
    }
    currentEntries.clear();
    // Null differs from an empty string: null lists every entry, while "" lists just those whose
    // folder name is empty.
    if (!format) {
        currentEntries = allEntries;
        return;
    }
    const auto sameHash = entriesByFolderHash.find(hash_names(cut(currentFolder), {}));
    if (sameHash == entriesByFolderHash.end())
        return;
    // Different names can share a hash, so the text decides.
    for (Entry* entry : sameHash->second)
        if (std::strcmp(entry->folder(), currentFolder) == 0)
            currentEntries.push_back(entry);
}

void* CDataStore::reserve_data(const char* key, uint32_t size)
{
    return add_entry(currentFolder, cut(key), nullptr, size)->data();
}

void CDataStore::set_data(const char* key, const void* data, uint32_t size) { add_entry(currentFolder, cut(key), data, size); }

void CDataStore::set_string(const char* key, const std::string& text)
{
    add_entry(currentFolder, cut(key), text.data(), static_cast<uint32_t>(text.size()));
}

void CDataStore::set_text(const char* key, const char* text)
{
    if (!text || !*text)
        return;
    add_entry(currentFolder, cut(key), text, static_cast<uint32_t>(std::strlen(text)));
}

void CDataStore::get_data(const char* key, void** data, uint32_t* size)
{
    // A found value of size 0 still gives a non-null pointer, which tells it from a missing key.
    Entry* entry = find_by_hash(currentFolder, cut(key));
    if (data)
        *data = entry ? entry->data() : nullptr;
    if (size)
        *size = entry ? entry->size : 0;
}

void CDataStore::get_string(const char* key, std::string* text)
{
    if (!text)
        return;
    text->clear();
    if (Entry* entry = find_by_hash(currentFolder, cut(key)))
        text->assign(reinterpret_cast<const char*>(entry->data()), entry->size);
}

bool CDataStore::has_key(const char* key) { return find_by_hash(currentFolder, cut(key)) != nullptr; }

CDataStore::Entry* CDataStore::set_data_in(const char* folder, const char* key, const void* data, uint32_t size)
{
    return add_entry(cut(folder), cut(key), data, size);
}

CDataStore::Entry* CDataStore::find_entry_in(const char* folder, const char* key, int32_t expectedSize)
{
    Entry* entry = find_by_hash(cut(folder), cut(key));
    if (!entry)
        return nullptr;
    if (expectedSize != -1 && entry->size != static_cast<uint32_t>(expectedSize))
        return nullptr;
    return entry;
}

bool CDataStore::update_data(const char* key, const void* data, uint32_t size)
{
    Entry* entry = find_by_hash(currentFolder, cut(key));
    if (!entry)
        return false;
    // Writing in place keeps pointers to the value valid and current. memmove allows data that
    // overlaps the entry itself.
    if (entry->size == size) {
        if (data)
            std::memmove(entry->data(), data, size);
        else
            std::memset(entry->data(), 0, size);
        return true;
    }
    // The data may live in the entry being replaced; the pool keeps it until the store clears.
    remove_from_lists(entry);
    // The new entry goes to the end of the lists, and pointers to the old value keep showing the
    // old bytes.
    add_entry(currentFolder, cut(key), data, size);
    return true;
}

void CDataStore::copy_from(const CDataStore& other)
{
    // Clearing first would destroy the source if it were this store.
    if (&other == this)
        return;
    // The pool must start empty, so that block i here is the copy of block i there, as relocated
    // assumes.
    clear();
    scramble = other.scramble;
    compress = other.compress;
    // Each block is copied up to what it used and left full, so entries keep their offsets and
    // later additions go to new blocks.
    for (const Block* source : other.pool) {
        const size_t bytes = sizeof(Block) + static_cast<size_t>(source->used);
        auto* block = static_cast<Block*>(std::malloc(bytes));
        if (!block)
            throw std::bad_alloc();
        std::memcpy(block, source, bytes);
        // The copied header still describes the source block. This copy is just used bytes long
        // and comes from malloc, so it must count as full and unmapped to be freed correctly.
        block->capacity = source->used;
        block->remaining = 0;
        block->mapped = 0;
        add_pool_block(block);
    }
    allEntries.reserve(other.allEntries.size());
    for (const Entry* entry : other.allEntries) {
        allEntries.push_back(relocated(other, entry));
        index_by_folder(allEntries.back());
    }
    currentEntries.reserve(other.currentEntries.size());
    for (const Entry* entry : other.currentEntries)
        currentEntries.push_back(relocated(other, entry));
    std::memcpy(currentFolder, other.currentFolder, sizeof currentFolder);
}

void CDataStore::append_folder_from(const CDataStore& other, const char* folder)
{
    // Adding to the store being read would grow the very list the loop below walks.
    if (&other == this)
        return;
    const std::string_view name = cut(folder);
    const auto sameHash = other.entriesByFolderHash.find(hash_names(name, {}));
    if (sameHash == other.entriesByFolderHash.end())
        return;
    for (const Entry* entry : sameHash->second)
        if (name == entry->folder())
            add_entry(entry->folder(), entry->key(), entry->data(), entry->size);
}

CDataStore::Entry* CDataStore::relocated(const CDataStore& source, const Entry* entry) const
{
    const auto at = reinterpret_cast<uintptr_t>(entry);
    // An entry 96 bytes into the source's block 2 lies 96 bytes into block 2 here. Just the used
    // part of a block counts as holding entries.
    for (size_t i = 0; i < source.pool.size(); ++i) {
        const auto start = reinterpret_cast<uintptr_t>(source.pool[i]) + sizeof(Block);
        if (at >= start && at < start + static_cast<uintptr_t>(source.pool[i]->used))
            return reinterpret_cast<Entry*>(reinterpret_cast<uint8_t*>(pool[i]) + sizeof(Block) + (at - start));
    }
    // Every entry is carved from its store's pool.
    std::abort();
}

std::vector<std::string> CDataStore::folder_names() const
{
    std::vector<std::string> names;
    // The views point at names in the pool, which does not change during the walk, so no text is
    // copied to test for repeats.
    std::unordered_set<std::string_view> seen;
    for (const Entry* entry : allEntries)
        if (seen.insert(entry->folder()).second)
            names.emplace_back(entry->folder());
    return names;
}

void CDataStore::clear()
{
    // The lists point into the blocks, so they are emptied along with them. Entries are plain
    // fields and need no destructor calls.
    allEntries.clear();
    currentEntries.clear();
    entriesByFolderHash.clear();
    for (Block* block : pool)
        free_pool_block(block);
    pool.clear();
}

}  // namespace Core
