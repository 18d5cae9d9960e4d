#pragma once

// The per-kind index of content files: the folders registered with a list and one fixed-size
// record per file found in them.

#include <cstddef>
#include <string>
#include <vector>

class CExpansion;
class SharedContentLock;

// One registered folder: an expansion's folder inside it, or a plain folder path.
struct ContentFolder {
    CExpansion* expansion = nullptr;  // not owned; none for a plain folder
    std::string folder;
};

// One listed file. The texts live in fixed fields; a longer text is cut to fit, never written
// past its field.
struct ContentListEntry {
    static constexpr size_t kNameCapacity = 64;
    static constexpr size_t kPathCapacity = 2048;

    CExpansion* expansion = nullptr;  // not owned; none for a plain folder
    char name[kNameCapacity] = {};
    char expansionName[kNameCapacity] = {};
    char path[kPathCapacity] = {};
    char reference[kPathCapacity] = {};
    std::string folder;

    // The new file name, in the registered folder itself; the reference keeps the file's folder.
    void rename(const char* newFileName);
};

// True when the first entry's path sorts before the second's (natural order, case ignored).
bool lessContentPath(const ContentListEntry& a, const ContentListEntry& b);

// Copies the text into a fixed field, cut to fit and zero-terminated.
void copyIntoField(char* field, size_t capacity, const char* text);

// No lock of its own: its owner keeps readers and writers apart. The manager's lists carry the
// manager's lock so that a reader off the GUI thread can take a consistent copy.
class ContentList {
public:
    explicit ContentList(SharedContentLock* guard = nullptr) : guard(guard) {}

    void clear();
    // Registers the (expansion, folder) pair once and lists its files; sorts by path when asked
    // and the folder is new.
    void addFolder(CExpansion* expansion, const char* folder, bool sortAfter);
    // Replaces the entries of the pair with a fresh listing, appended unsorted.
    void addFolderFiles(CExpansion* expansion, const char* folder);
    // Lists every registered folder again and sorts by reference.
    void rebuild();
    void sortByReference();
    void removeExpansion(const CExpansion* expansion);
    // The entries as they stand, copied under the owner's lock when the list has one.
    void copyEntries(std::vector<ContentListEntry>& out) const;

    // Swaps the contents, not the owner's lock.
    void swapContents(ContentList& other) noexcept;

    std::vector<::ContentFolder> folders;
    std::vector<ContentListEntry> entries;

private:
    SharedContentLock* guard;
};
