#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Merra {

class CBitmap;

// Skin pictures decoded once per skin and handed out to every view that asks: one process-wide
// list, only appended to and emptied whole. GUI thread only; no lock.
class CBitmapCache {
public:
    struct entry_t {
        CBitmap* bitmap = nullptr;  // never null; the cache holds its creation reference
        std::string path;           // as asked for, whole
        std::string skin_name;      // the name that was part of the key; empty for none
        uint64_t hash = 0;
    };

    // djb2 over the text with A-Z folded to a-z, wrapping in 64 bits.
    static uint64_t hashKey(const std::string& keyText);

    // The entries of the current skin, in the order they were added.
    static const std::vector<entry_t>& getEntries();
    // Entries a clear took out of use: views built for the old skin may still draw them.
    static const std::vector<entry_t>& getRetiredEntries();
};

// The picture at the skin path: from the active skin's container, else from the resource
// pack; null when neither holds it (nothing is cached then, so the next call searches again).
CBitmap* getCachedBitmap(const char* path);
// The picture of a content reference ("#ID#...") or of a file on disk, keyed with the name
// (may be null). A missing file gives an empty bitmap, which is cached; null only for a
// reference that does not resolve.
CBitmap* getCachedBitmapPair(const char* path, const char* name);
// Starts the list afresh; the old bitmaps stay alive for the views that hold them until
// destroyBitmapCache.
void clearBitmapCache();
// Destroys every bitmap, current and retired, and empties both lists; runs at exit.
void destroyBitmapCache();
// Frees a buffer that a container's or the resource pack's read handed out, and clears the
// holder; a null holder or buffer is fine.
void freeFileBuffer(void** holder);

}  // namespace Merra
