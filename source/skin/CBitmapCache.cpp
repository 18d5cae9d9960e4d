#include "source/skin/CBitmapCache.h"

#include <cstdlib>
#include <mutex>

#include "framework/ResourcePackAccess.h"
#include "framework/ResourceStore.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_PNGStreams.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/skin/CSkinFileContainers.h"

namespace Merra {

namespace {

struct CacheLists {
    std::vector<CBitmapCache::entry_t> entries;
    std::vector<CBitmapCache::entry_t> retired;
};

// Made on first use, so its exit routine runs before the static objects made earlier go.
CacheLists& lists()
{
    static CacheLists cache;
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(destroyBitmapCache); });
    return cache;
}

CBitmap* findByHash(uint64_t hash)
{
    for (const CBitmapCache::entry_t& entry : lists().entries)
        if (entry.hash == hash)
            return entry.bitmap;
    return nullptr;
}

CBitmap* append(CBitmap* bitmap, const char* path, std::string name, uint64_t hash)
{
    lists().entries.push_back({bitmap, path, std::move(name), hash});
    return bitmap;
}

CBitmap* loadFromResourcePack(const char* path)
{
    beginResourcePackAccess();
    CBitmap* bitmap = Ostra::ResourceStore::hasResource(path) ? new CBitmap(path, false) : nullptr;
    endResourcePackAccess();
    return bitmap;
}

CBitmap* loadContentReference(const char* path)
{
    ExpansionFile* file = CExpansionManager::getInstance().resolveContentReference(path, false);
    if (!file)
        return nullptr;
    uint32_t size = 0;
    void* data = file->readData(&size);
    auto* bitmap = new CBitmap();
    PNGMemoryStream stream(data, data ? size : 0);
    bitmap->loadPNG(&stream);
    ExpansionFile::freeData(data);
    delete file;
    return bitmap;
}

}  // namespace

uint64_t CBitmapCache::hashKey(const std::string& keyText)
{
    uint64_t hash = 5381;
    for (const char c : keyText) {
        const auto byte = static_cast<uint8_t>(c);
        hash = hash * 33 + (byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    }
    return hash;
}

const std::vector<CBitmapCache::entry_t>& CBitmapCache::getEntries() { return lists().entries; }

const std::vector<CBitmapCache::entry_t>& CBitmapCache::getRetiredEntries() { return lists().retired; }

CBitmap* getCachedBitmap(const char* path)
{
    if (!path)
        return nullptr;
    ISkinFileContainer* container = getSkinFile()->getContainer();
    const std::string name = container ? container->getName() : "";
    const uint64_t hash = CBitmapCache::hashKey(path + name);
    if (CBitmap* cached = findByHash(hash))
        return cached;
    CBitmap* bitmap = loadBitmap(container, path);
    if (!bitmap)
        bitmap = loadFromResourcePack(path);
    return bitmap ? append(bitmap, path, name, hash) : nullptr;
}

CBitmap* getCachedBitmapPair(const char* path, const char* name)
{
    if (!path)
        return nullptr;
    const std::string skinName = name ? name : "";
    const uint64_t hash = CBitmapCache::hashKey(path + skinName);
    if (CBitmap* cached = findByHash(hash))
        return cached;
    CBitmap* bitmap = CExpansionManager::isContentReference(path) ? loadContentReference(path) : new CBitmap(path, true);
    return bitmap ? append(bitmap, path, skinName, hash) : nullptr;
}

void clearBitmapCache()
{
    CacheLists& cache = lists();
    cache.retired.insert(cache.retired.end(), cache.entries.begin(), cache.entries.end());
    cache.entries.clear();
}

void destroyBitmapCache()
{
    CacheLists& cache = lists();
    for (std::vector<CBitmapCache::entry_t>* list : {&cache.entries, &cache.retired}) {
        // The cache gives up its own reference: a view still showing a cached picture keeps it.
        for (const CBitmapCache::entry_t& entry : *list)
            entry.bitmap->forget();
        list->clear();
        list->shrink_to_fit();
    }
}

void freeFileBuffer(void** holder)
{
    if (!holder)
        return;
    std::free(*holder);
    *holder = nullptr;
}

}  // namespace Merra
