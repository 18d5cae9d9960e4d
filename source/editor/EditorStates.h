#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CQuorvelEditor;

namespace Core {
class CDataStore;
}

// One named view state of the editor: its length is fixed when it is first stored, and the
// record never moves or shrinks while the editor lives.
struct editor_state_t {
    static constexpr int32_t kNameBytes = 256;  // 255 characters and the terminator

    char name[kNameBytes] = {};
    int32_t length = 0;
    // length bytes and one spare zero byte.
    std::unique_ptr<uint8_t[]> data;
};

// The editor's named states (selected tabs, open overlays) in creation order, kept with the
// preset. Pages store on the GUI thread while a preset write or a host state load may run on
// another: one lock serialises them, so a value is never saved or restored half-written.
class CEditorStateList {
public:
    static constexpr size_t kMaxNameLength = 255;

    // Copies at most the record's length: a name keeps the length it was created with. A new
    // name (a longer one is cut) gets a zeroed record of length bytes.
    void set(const void* data, int32_t length, const char* name);
    // The first data byte of the record, or a new record of length 1.
    void setByte(uint8_t value, const char* name);
    // The record, its bytes copied to output (unless null); null when the name is not stored.
    const editor_state_t* get(void* output, const char* name) const;
    // At most capacity bytes into output; false when the name is not stored.
    bool read(void* output, size_t capacity, const char* name) const;
    size_t size() const;
    const editor_state_t* at(size_t index) const;

    // Into the store's "EDITOR_STATES" folder, which stays current, replacing entries of the
    // same names.
    void save(Core::CDataStore* store) const;
    // Every record is zeroed, then takes its entry of the folder when that has its length.
    // Names the list does not have are ignored.
    void load(Core::CDataStore* store);

private:
    editor_state_t* findLocked(const char* name) const;
    editor_state_t* createLocked(int32_t length, const char* name);

    mutable std::mutex lock_;
    std::vector<std::unique_ptr<editor_state_t>> records_;
};

namespace Merra {

// The name is formatted printf-style into 256 bytes (a longer one is cut); 4 bytes at value are
// stored under it. Nothing without an editor.
void storeEditorState(CQuorvelEditor* editor, const void* value, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The 4 bytes stored under the formatted name go to value; value stays as it was when the name
// is not stored. A stored block of another length fills at most the 4 bytes.
void restoreEditorState(CQuorvelEditor* editor, void* value, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace Merra
