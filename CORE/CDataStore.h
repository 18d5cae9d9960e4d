#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Core {

class BlobReader;
class IStreamInterface;

// Keyed store of binary values behind presets, module states, undo steps, kits, editor states
// and the host's state blob. Every value lies under a folder name and a key; a folder name is
// plain text of at most 64 characters in which "/" means nothing to the store. Lookups search
// the current folder's entries by a 64-bit hash of folder and key and take the first match, and
// adding never replaces. Entries are also listed by their folder's hash, so that a folder switch
// looks at that folder's entries only. Entries are carved from pool blocks that double in size up
// to about a megabyte, so a store of a few values asks for little memory; every pointer the store
// hands out stays valid until it is cleared, loaded or destroyed. One thread at a time.
class CDataStore {
public:
    static constexpr int kMaxNameLength = 64;

    // One value in pool memory: the fixed fields, its data, a zero byte (so stored text reads
    // as a zero-terminated string), then the folder and the key, each zero-terminated. The names
    // take their own length only: a preset's thousands of entries are mostly 4-byte values. The
    // data starts 16-byte aligned, as the pool carves entries.
    struct alignas(16) Entry {
        uint64_t hash;
        uint64_t folderHash;  // of the folder alone: a folder switch compares names only on a match
        uint32_t size;
        uint8_t folderLength;
        uint8_t keyLength;

        uint8_t* data() { return reinterpret_cast<uint8_t*>(this) + sizeof(Entry); }
        const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(this) + sizeof(Entry); }
        const char* folder() const { return reinterpret_cast<const char*>(data()) + size + 1; }
        const char* key() const { return folder() + folderLength + 1; }
    };

    // A pool block: the counts, then the capacity in bytes, zero-filled at creation. A block of
    // kMappedBlockBytes and more is zero pages of its own.
    struct Block {
        int32_t used;
        int32_t remaining;
        int32_t capacity;
        int32_t mapped;  // 1: zero pages of its own; also keeps the carved entries 16-byte aligned

        uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this) + sizeof(Block); }
    };

    static constexpr int kFlagCompress = 1;
    static constexpr int kFlagScramble = 2;
    static constexpr int32_t kFirstBlockCapacity = 16000;
    static constexpr int32_t kLargestBlockCapacity = 1024000;
    static constexpr size_t kMappedBlockBytes = 64 * 1024;

    explicit CDataStore(int flags = 0);
    virtual ~CDataStore();
    CDataStore(const CDataStore&) = delete;
    CDataStore& operator=(const CDataStore&) = delete;

    // printf-style; the name is cut to 64 characters. Null selects the empty folder and makes
    // lookups search every entry.
    void set_folder(const char* format = nullptr, ...) __attribute__((format(printf, 2, 3)));
    const char* get_folder() const { return currentFolder; }
    int folder_entry_count() const { return static_cast<int>(currentEntries.size()); }
    // Every folder's entries.
    int entry_count() const { return static_cast<int>(allEntries.size()); }
    // Every folder that holds an entry, once, in the order of its first entry.
    std::vector<std::string> folder_names() const;

    // Adding, in the current folder.
    void* reserve_data(const char* key, uint32_t size);
    void set_data(const char* key, const void* data, uint32_t size);
    void set_string(const char* key, const std::string& text);
    // Without the terminating zero; an empty text adds nothing.
    void set_text(const char* key, const char* text);

    // Lookups in the current-folder list.
    void get_data(const char* key, void** data, uint32_t* size);
    void get_string(const char* key, std::string* text);
    bool has_key(const char* key);

    // Under another folder (null means empty), current folder untouched; the entry also joins
    // the current-folder list until the next set_folder.
    Entry* set_data_in(const char* folder, const char* key, const void* data, uint32_t size);
    // Null when missing or when the first match's size differs from expectedSize (-1: any).
    Entry* find_entry_in(const char* folder, const char* key, int32_t expectedSize);
    // Overwrites a match of the same size in place, otherwise replaces it by a new entry of
    // the current folder; false when there is no match.
    bool update_data(const char* key, const void* data, uint32_t size);

    // Frees every entry and block; the current folder name stays.
    void clear();

    // Replaces this store's content with a copy of another's: its entries in their order, its
    // current folder and its flags. Cheaper than decoding the same form again.
    void copy_from(const CDataStore& other);
    // Adds a copy of each of the other store's entries under that folder, in their order; as
    // with set_data_in they also join the current-folder list until the next set_folder. Far
    // cheaper than a whole copy when a reader needs a few folders.
    void append_folder_from(const CDataStore& other, const char* folder);

    void set_scramble(bool on) { scramble = on; }
    void set_compress(bool on) { compress = on; }

    // Binary form ("core", or "corZ" when compressed). The saved buffer belongs to the store.
    void save_to_memory(void** data, uint32_t* length);
    // Replaces the content; input that is not a sound form leaves the store empty, or holding
    // the records read before the damage.
    void load_from_memory(const void* data, uint32_t length);
    // Creates or replaces the file; true when the whole form was written. The path is taken
    // literally.
    bool save_to_file(const char* path);
    // False when the file cannot be read or is empty (the entries stay), and when its content is
    // not a sound form (the store is then empty). A form with no entries loads as true.
    bool load_from_file(const char* path);
    // Reads size() bytes from the stream's position; a stream of size 0 changes nothing.
    void load_from_stream(IStreamInterface* stream);

    // Texts are cut to 64 characters before hashing, as the entries keep them.
    static uint64_t hash_key(const char* folder, const char* key);

private:
    static uint64_t hash_names(std::string_view folder, std::string_view key);

    Entry* add_entry(std::string_view folder, std::string_view key, const void* data, uint32_t size);
    Entry* find_by_hash(std::string_view folder, std::string_view key);
    void remove_from_lists(Entry* entry);
    void index_by_folder(Entry* entry);
    uint8_t* pool_alloc(uint64_t request);
    Block* find_pool_block(int32_t carved);
    void add_pool_block(Block* block);
    static void free_pool_block(Block* block);
    Entry* relocated(const CDataStore& source, const Entry* entry) const;

    // Whether the private copy held a form with sound header words; records are read until the
    // first unsound one.
    bool load_form(std::vector<uint8_t> copy);
    void read_records(const uint8_t* form, uint32_t length);
    template <typename Take>
    void read_records_from(Take&& take, uint64_t remaining);
    // The "corZ" form with its blob expanded behind the magic; false when it holds no blob that
    // expands.
    static bool expand_form(const std::vector<uint8_t>& form, std::vector<uint8_t>& expanded);
    // The content size a "corZ" form's blob header states when it is plausible, else 0.
    static uint32_t sound_blob_size(const std::vector<uint8_t>& form);
    // The records of a "corZ" form read as its blob expands; true when the whole blob expanded.
    bool read_expanding_records(BlobReader& reader, uint32_t uncompressed);

    bool scramble = false;
    bool compress = false;
    std::vector<Entry*> allEntries;
    std::vector<Entry*> currentEntries;
    // Every entry under its folder hash, in the order of allEntries; names that share a hash share
    // a list.
    std::unordered_map<uint64_t, std::vector<Entry*>> entriesByFolderHash;
    char currentFolder[kMaxNameLength + 1] = {};
    std::vector<Block*> pool;
};

}  // namespace Core
