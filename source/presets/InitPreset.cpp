// The init preset: where its data comes from (the "DefaultPreset" file or the built-in entry),
// the short-lived process-wide cache in front of both, and a module's reset to its part of it.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "CORE/CDataStore.h"
#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "CORE/Lock.h"
#include "framework/ResourceStore.h"
#include "framework/ResourcePackAccess.h"
#include "CORE/TickCount.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr const char kBuiltInEntry[] = "init/init preset.qrvl";
constexpr uint64_t kCacheLifetimeMs = 5000;

// Shared by every instance and thread; the lock covers testing, refilling and copying, so no
// thread copies what another frees at expiry. The tree is the data decoded, made on first use:
// every module of a new instance resets from it.
struct InitPresetCache {
    InitPresetCache() { Core::Threads::create_lock(lock); }
    ~InitPresetCache()
    {
        delete[] data;
        Core::Threads::destroy_lock(lock);
    }
    void release()
    {
        delete[] data;
        data = nullptr;
        size = 0;
        tree.reset();
    }
    Core::Threads::Lock lock{};
    std::unique_ptr<Core::CDataStore> tree;
    uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t lastUse = 0;
};

InitPresetCache& cache()
{
    static InitPresetCache instance;
    return instance;
}

uint8_t* copyBytes(const void* bytes, uint64_t size)
{
    if (!bytes || size == 0)
        return nullptr;
    auto* copy = new (std::nothrow) uint8_t[size];
    if (copy)
        std::memcpy(copy, bytes, size);
    return copy;
}

// The whole file; nothing when it cannot be read (the built-in entry does not stand in).
void fillFromFile(InitPresetCache& c, const std::string& path)
{
    Core::CFastFile file;
    uint64_t size = 0;
    void* bytes = file.read_all_path(path.c_str(), &size);
    c.data = copyBytes(bytes, size);
    c.size = c.data ? size : 0;
    std::free(bytes);
}

void fillFromArchive(InitPresetCache& c)
{
    Merra::beginResourcePackAccess();
    int32_t size = 0;
    void* bytes = Ostra::ResourceStore::getResource(kBuiltInEntry, &size);
    c.data = bytes && size > 0 ? copyBytes(bytes, static_cast<uint64_t>(size)) : nullptr;
    c.size = c.data ? static_cast<uint64_t>(size) : 0;
    Ostra::ResourceStore::releaseResource(bytes);
    Merra::endResourcePackAccess();
}

// Refills the cache when it is empty or expired and counts this as a use; the caller holds the lock.
void useCache(InitPresetCache& c, bool builtInOnly)
{
    // A tick count that wrapped since the last use also counts as expired.
    if (c.data && static_cast<uint64_t>(Merra::getTickCount()) - c.lastUse > kCacheLifetimeMs)
        c.release();
    if (!c.data) {
        const std::string path = CConfigStore::getValue("DefaultPreset");
        if (!builtInOnly && !path.empty() && Core::file_exists(path.c_str()))
            fillFromFile(c, path);
        else
            fillFromArchive(c);
    }
    c.lastUse = Merra::getTickCount();
}

// Counts as a use of the cache, as every reset does.
void touchInitPreset()
{
    InitPresetCache& c = cache();
    Core::Threads::ScopedLock guard(&c.lock);
    useCache(c, false);
}

// The decoded init preset, decoded on first use; null when there is no data. The caller holds
// the lock.
const Core::CDataStore* usedInitPresetTree(InitPresetCache& c)
{
    useCache(c, false);
    if (!c.data || c.size == 0 || c.size > UINT32_MAX)
        return nullptr;
    if (!c.tree) {
        auto tree = std::make_unique<Core::CDataStore>(0);
        tree->set_scramble(true);
        tree->set_compress(true);
        tree->load_from_memory(c.data, static_cast<uint32_t>(c.size));
        c.tree = std::move(tree);
    }
    return c.tree.get();
}

// A copy of the decoded init preset in the store; false when there is no data.
bool copyInitPresetTree(Core::CDataStore& store)
{
    InitPresetCache& c = cache();
    Core::Threads::ScopedLock guard(&c.lock);
    const Core::CDataStore* tree = usedInitPresetTree(c);
    if (!tree)
        return false;
    store.copy_from(*tree);
    return true;
}

}  // namespace

uint8_t* CQuorvelPreset::buildInitPresetData(uint64_t* size, bool builtInOnly)
{
    InitPresetCache& c = cache();
    Core::Threads::ScopedLock guard(&c.lock);
    useCache(c, builtInOnly);
    uint8_t* copy = copyBytes(c.data, c.size);
    if (size)
        *size = copy ? c.size : 0;
    return copy;
}

void CQuorvelPreset::releaseInitPresetCache()
{
    InitPresetCache& c = cache();
    Core::Threads::ScopedLock guard(&c.lock);
    c.release();
    c.lastUse = 0;
}

void CQuorvelPreset::releaseInitPresetTree()
{
    InitPresetCache& c = cache();
    Core::Threads::ScopedLock guard(&c.lock);
    c.tree.reset();
}

bool CQuorvelPreset::holdsInitPresetTree()
{
    InitPresetCache& c = cache();
    Core::Threads::ScopedLock guard(&c.lock);
    return c.tree != nullptr;
}

bool CQuorvelPreset::copyInitPresetTree(Core::CDataStore* store) { return store && ::copyInitPresetTree(*store); }

bool CQuorvelPreset::copyInitPresetFolders(Core::CDataStore* store, std::initializer_list<const char*> folders)
{
    if (!store)
        return false;
    InitPresetCache& c = cache();
    Core::Threads::ScopedLock guard(&c.lock);
    const Core::CDataStore* tree = usedInitPresetTree(c);
    if (!tree)
        return false;
    for (const char* folder : folders)
        store->append_folder_from(*tree, folder);
    return true;
}

void CBasicModule::resetFromInitPreset(CBasicModule* module)
{
    if (!module)
        return;
    // The envelopes and pitch modules that every instance resets while it is built read
    // nothing from it: copying the decoded preset for each of them cost a module build a fifth
    // of its time.
    if (!module->readsModulePreset()) {
        touchInitPreset();
        return;
    }
    Core::CDataStore store(0);
    if (copyInitPresetTree(store)) {
        store.set_folder("%s", "");
        module->loadModulePreset(&store);
    }
}
