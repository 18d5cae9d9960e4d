#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CQuorvelEditor;

// The editor's named states (selected tabs, open overlays): small byte blocks under names of
// up to 255 characters, kept with the preset.
class CEditorStateList {
public:
    static constexpr size_t kMaxNameLength = 255;

    struct Entry {
        std::string name;
        std::vector<uint8_t> data;
    };

    // Replaces the data of the entry of that name, else appends one; a longer name is cut.
    void set(const void* data, int32_t length, const char* name);
    // The entry of that name, or null.
    const Entry* find(const char* name) const;
    const std::vector<Entry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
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
