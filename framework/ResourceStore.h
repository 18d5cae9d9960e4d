#pragma once

// The process-wide access point to the resource archives built into the module. Every thread
// opens at most one archive for itself, reads named resources from it and closes it again;
// threads never see each other's archive. All calls act on the calling thread's archive only.

#include <cstdint>

namespace Ostra::ResourceStore {

// A resource's data and size, as one value.
struct ResourceHolder {
    void* data;
    int32_t size;
};

// Opens the archive (a "RESOURCE2" archive, or else the older chunk container) for the calling
// thread; the bytes must stay valid until the close. A thread that has one open keeps it.
void openArchive(const void* bytes, int64_t size);
// True when the calling thread has an archive open.
bool isArchiveOpen();
// Closes the calling thread's archive, freeing whatever it handed out; nothing when none.
void closeArchive();

// The named resource, or null. From a "RESOURCE2" archive (names compared with A-Z folded) a
// new buffer that releaseResource gives back; from the chunk container (case matters) its data
// in place. With no archive open the size is left untouched.
void* getResource(const char* name, int32_t* size);
// {null, 0} for a null name or when no archive is open.
ResourceHolder getResourceHolder(const char* name);
// Gives back data from getResource; other pointers are ignored.
void releaseResource(void* data);
void releaseHolder(const ResourceHolder& holder);

// True when an entry's name equals the name with A-Z folded.
bool hasResource(const char* name);
// The entry's name; null outside 0 .. count - 1, an empty text when no archive is open.
const char* getResourceName(int index);
int getResourceCount();
// The data of entry index, found by its name: in place for the chunk container, a new buffer
// to give back for a "RESOURCE2" archive. An empty text when no archive is open (size
// untouched), null for an index out of range.
void* getResourceByIndex(int index, int32_t* size);

}  // namespace Ostra::ResourceStore
