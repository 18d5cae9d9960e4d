#include "framework/ResourceStore.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "CORE/Lock.h"
#include "CORE/StringUtils.h"
#include "framework/CResourceArchive.h"
#include "framework/CResourceChunkFile.h"
#include "platform/os/OsThread.h"

namespace Ostra::ResourceStore {

namespace {

// One thread's open archive: exactly one of the two is set.
struct ThreadArchive {
    uint64_t thread;
    std::unique_ptr<CResourceChunkFile> chunks;
    std::unique_ptr<CResourceArchive> archive;
};

struct Store {
    Store() { Core::Threads::create_lock(lock); }
    Core::Threads::Lock lock;
    // Keyed by an id that is never reused, so a new thread never inherits an ended thread's
    // archive.
    std::map<uint64_t, ThreadArchive> archives;
};

// Created on first use and kept until the process ends, as threads may still call late.
Store& store()
{
    static Store* instance = new Store;
    return *instance;
}

// The calling thread's archive, or null; call with the lock held.
ThreadArchive* current(Store& resources)
{
    const auto found = resources.archives.find(os::currentThreadId());
    return found == resources.archives.end() ? nullptr : &found->second;
}

char g_emptyText[1] = {0};

}  // namespace

void openArchive(const void* bytes, int64_t size)
{
    Store& resources = store();
    Core::Threads::ScopedLock guard(&resources.lock);
    if (current(resources))
        return;
    ThreadArchive entry{os::currentThreadId(), nullptr, nullptr};
    if (bytes && size >= 8 && std::memcmp(bytes, "RESOURCE", 8) == 0) {
        entry.archive = std::make_unique<CResourceArchive>(bytes, size);
    } else {
        // The chunk container is unscrambled in place, so it loads from a copy.
        entry.chunks = std::make_unique<CResourceChunkFile>();
        const int32_t length = bytes && size > 0 && size <= INT32_MAX ? static_cast<int32_t>(size) : 0;
        std::vector<uint8_t> copy(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
        entry.chunks->load(copy.data(), length);
    }
    resources.archives.emplace(entry.thread, std::move(entry));
}

bool isArchiveOpen()
{
    Store& resources = store();
    Core::Threads::ScopedLock guard(&resources.lock);
    return current(resources) != nullptr;
}

void closeArchive()
{
    Store& resources = store();
    Core::Threads::ScopedLock guard(&resources.lock);
    resources.archives.erase(os::currentThreadId());
}

void* getResource(const char* name, int32_t* size)
{
    if (!name)
        return nullptr;
    Store& resources = store();
    Core::Threads::ScopedLock guard(&resources.lock);
    ThreadArchive* open = current(resources);
    if (!open)
        return nullptr;
    if (open->archive)
        return open->archive->extract(name, size);
    const uint8_t* data = nullptr;
    const int32_t length = open->chunks->find(name, &data);
    if (size)
        *size = length;
    return const_cast<uint8_t*>(data);
}

ResourceHolder getResourceHolder(const char* name)
{
    ResourceHolder holder{nullptr, 0};
    if (name)
        holder.data = getResource(name, &holder.size);
    if (!holder.data)
        holder.size = 0;
    return holder;
}

void releaseResource(void* data)
{
    Store& resources = store();
    Core::Threads::ScopedLock guard(&resources.lock);
    ThreadArchive* open = current(resources);
    if (open && open->archive)
        open->archive->release(data);
}

void releaseHolder(const ResourceHolder& holder) { releaseResource(holder.data); }

bool hasResource(const char* name)
{
    if (!name)
        return false;
    Store& resources = store();
    Core::Threads::ScopedLock guard(&resources.lock);
    const int count = getResourceCount();
    for (int index = 0; index < count; ++index)
        if (Core::equals_nocase(getResourceName(index), name))
            return true;
    return false;
}

const char* getResourceName(int index)
{
    Store& resources = store();
    Core::Threads::ScopedLock guard(&resources.lock);
    ThreadArchive* open = current(resources);
    if (!open)
        return g_emptyText;
    if (open->archive) {
        const ResourceEntry* entry = open->archive->getEntry(index);
        return entry ? entry->name : nullptr;
    }
    const ResourceChunkItem* item = open->chunks->getItem(index);
    return item ? item->name : nullptr;
}

int getResourceCount()
{
    Store& resources = store();
    Core::Threads::ScopedLock guard(&resources.lock);
    ThreadArchive* open = current(resources);
    if (!open)
        return 0;
    return open->archive ? open->archive->getEntryCount() : open->chunks->getItemCount();
}

void* getResourceByIndex(int index, int32_t* size)
{
    Store& resources = store();
    Core::Threads::ScopedLock guard(&resources.lock);
    if (!current(resources))
        return g_emptyText;
    const char* name = getResourceName(index);
    return name ? getResource(name, size) : nullptr;
}

}  // namespace Ostra::ResourceStore
