/*
 * Supplies PNG bytes from a file or from memory. The two resource streams look up their block in
 * the constructor and pass it to setData, and the inherited read then serves it. A failed lookup
 * leaves isOpen false.
 */
#include "lib/Merra_PNGStreams.h"

#include <cstring>

#include "framework/ModuleEntry.h"
#include "framework/ResourceStore.h"
#include "platform/os/OsResources.h"

namespace Merra {

PNGFileStream::PNGFileStream(const char* path) : file_(path ? std::fopen(path, "rb") : nullptr) {}

PNGFileStream::~PNGFileStream()
{
    if (file_)
        std::fclose(file_);
}

size_t PNGFileStream::read(uint8_t* buffer, size_t count)
{
    // Item size 1 makes the result a byte count, so a short tail is reported exactly.
    return file_ ? std::fread(buffer, 1, count, file_) : 0;
}

PNGMemoryStream::PNGMemoryStream(const void* data, size_t size)
{
    setData(data, size);
}

void PNGMemoryStream::setData(const void* data, size_t size)
{
    // Blocks beyond 4 GiB are no PNG this decoder takes; they read as empty.
    if (size > UINT32_MAX) {
        data_ = nullptr;
        size_ = 0;
        return;
    }
    data_ = static_cast<const uint8_t*>(data);
    size_ = uint32_t(size);
    position_ = 0;
}

size_t PNGMemoryStream::read(uint8_t* buffer, size_t count)
{
    // With size_ 10 and position_ 8, 2 bytes remain, so a request for 4 copies nothing.
    if (!data_ || count > size_ - position_)
        return 0;
    std::memcpy(buffer, data_ + position_, count);
    position_ += uint32_t(count);
    return count;
}

PNGResourceStream::PNGResourceStream(const CResourceDescription& resource)
{
    uint64_t size = 0;
    const void* data = resource.byName ? os::findTypedResource(Ostra::getModuleHandle(), "PNG", resource.name, &size)
                                       : os::findTypedResource(Ostra::getModuleHandle(), "PNG", resource.id, &size);
    if (data && size > 0)
        setData(data, size_t(size));
}

PNGNewResourceStream::PNGNewResourceStream(const char* name)
{
    int32_t size = 0;
    resource_ = name ? Ostra::ResourceStore::getResource(name, &size) : nullptr;
    if (resource_ && size > 0)
        setData(resource_, size_t(size));
}

PNGNewResourceStream::~PNGNewResourceStream()
{
    // Tests the pointer alone, so an entry of size 0, which never reached setData, is still given
    // back.
    if (resource_)
        Ostra::ResourceStore::releaseResource(resource_);
}

}  // namespace Merra
