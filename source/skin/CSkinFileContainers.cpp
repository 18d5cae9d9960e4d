#include "source/skin/CSkinFileContainers.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "framework/BuiltinArchives.h"
#include "framework/CResourceArchive.h"
#include "framework/ResourcePackAccess.h"
#include "framework/ResourceStore.h"
#include "lib/Merra_CBitmap.h"

namespace Merra {

namespace {

// Names come from skin texts and match the archive's names literally, case ignored: a name
// beginning with '#' is an ordinary name here, never a pattern.
bool readZipEntry(Core::CFastFile& file, const char* name, void** buffer, int32_t* length)
{
    if (!buffer)
        return false;
    *buffer = nullptr;
    if (length)
        *length = 0;
    if (!name)
        return false;
    for (const Core::CFastFile::ZipEntry* entry = file.get_entries(); entry; entry = entry->next) {
        if (!Core::equals_nocase(entry->name, name))
            continue;
        uint64_t size = 0;
        void* data = file.read_entry_data(entry, &size);
        if (data && size > uint64_t(std::numeric_limits<int32_t>::max())) {
            std::free(data);
            return false;
        }
        *buffer = data;
        if (length)
            *length = data ? int32_t(size) : 0;
        return data && size > 0;
    }
    return false;
}

}  // namespace

bool CSkinFileContainer_RESOURCE::readFile(const char* name, void** buffer, int32_t* length)
{
    if (!name || !buffer)
        return false;
    beginResourcePackAccess();
    int32_t size = 0;
    void* data = Ostra::ResourceStore::getResource(name, &size);
    bool stored = false;
    if (data && size >= 0) {
        void* copy = std::malloc(size > 0 ? size_t(size) : 1);
        if (copy) {
            std::memcpy(copy, data, size_t(size));
            *buffer = copy;
            if (length)
                *length = size;
            stored = true;
        }
    }
    Ostra::ResourceStore::releaseResource(data);
    endResourcePackAccess();
    return stored && size > 0;
}

void CSkinFileContainer_RESOURCE::freeBuffer(void* buffer) { std::free(buffer); }

CSkinFileContainer_RESOURCE_ZIP* CSkinFileContainer_RESOURCE_ZIP::create(const char* name, const void* data,
                                                                         int32_t size)
{
    auto* container = new CSkinFileContainer_RESOURCE_ZIP();
    container->name = name ? name : "";
    container->adopt(data, size);
    return container;
}

CSkinFileContainer_RESOURCE_ZIP* CSkinFileContainer_RESOURCE_ZIP::createFromMainPack(const char* name, const char* entry,
                                                                                     const void* data, int32_t size)
{
    CSkinFileContainer_RESOURCE_ZIP* container = create(name, data, size);
    if (container->image && entry)
        container->packEntry = entry;
    return container;
}

void CSkinFileContainer_RESOURCE_ZIP::adopt(const void* data, int32_t size)
{
    if (!data || size <= 0)
        return;
    image = static_cast<uint8_t*>(std::malloc(size_t(size)));
    if (!image)
        return;
    std::memcpy(image, data, size_t(size));
    imageSize = size;
    file.open_zip_memory(image, uint64_t(imageSize));
}

CSkinFileContainer_RESOURCE_ZIP::~CSkinFileContainer_RESOURCE_ZIP()
{
    file.close();
    std::free(image);
}

void CSkinFileContainer_RESOURCE_ZIP::releaseCopy()
{
    if (packEntry.empty() || !image)
        return;
    file.close();
    std::free(image);
    image = nullptr;
    imageSize = 0;
    released = true;
}

bool CSkinFileContainer_RESOURCE_ZIP::holdCopy()
{
    if (!released)
        return true;
    released = false;
    // An archive of our own: the calling thread may have another one open in the store.
    const Ostra::BuiltinArchiveData main = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kMain);
    Ostra::CResourceArchive pack(main.data, main.size);
    int32_t size = 0;
    void* data = pack.extract(packEntry.c_str(), &size);
    adopt(data, size);
    pack.release(data);
    return image != nullptr;
}

bool CSkinFileContainer_RESOURCE_ZIP::readFile(const char* fileName, void** buffer, int32_t* length)
{
    if (!holdCopy()) {
        if (buffer)
            *buffer = nullptr;
        if (length)
            *length = 0;
        return false;
    }
    return readZipEntry(file, fileName, buffer, length);
}

void CSkinFileContainer_RESOURCE_ZIP::freeBuffer(void* buffer) { std::free(buffer); }

CSkinFileContainer_DiskArchive::CSkinFileContainer_DiskArchive(const char* path, uint32_t xorSeed)
    : name(Core::get_file_title_str(path))
{
    if (xorSeed)
        file.set_xor_seed(xorSeed);
    file.open_zip_path(path);
}

bool CSkinFileContainer_DiskArchive::readFile(const char* fileName, void** buffer, int32_t* length)
{
    return readZipEntry(file, fileName, buffer, length);
}

void CSkinFileContainer_DiskArchive::freeBuffer(void* buffer) { std::free(buffer); }

ISkinFileContainer* CSkinFileContainer_ZIPFile::create(const char* path)
{
    if (!path || !Core::file_exists(path))
        return new CSkinFileContainer_RESOURCE();
    return new CSkinFileContainer_ZIPFile(path);
}

ISkinFileContainer* CSkinFileContainer_QuorvelSkinFile::create(const char* path)
{
    if (!path || !Core::file_exists(path))
        return new CSkinFileContainer_RESOURCE();
    return new CSkinFileContainer_QuorvelSkinFile(path);
}

CBitmap* loadBitmap(ISkinFileContainer* container, const char* name)
{
    if (!container)
        return nullptr;
    void* buffer = nullptr;
    int32_t length = 0;
    container->readFile(name, &buffer, &length);
    if (!buffer || length <= 0) {
        container->freeBuffer(buffer);
        return nullptr;
    }
    auto* bitmap = new CBitmap(buffer, size_t(length));
    container->freeBuffer(buffer);
    return bitmap;
}

}  // namespace Merra
