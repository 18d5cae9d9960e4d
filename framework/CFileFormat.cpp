#include "framework/CFileFormat.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "CORE/FileSystem.h"
#include "platform/os/OsPath.h"

namespace Ostra {

void CFileFormat::readFile(const char* path, uint8_t** data, int32_t* size)
{
    if (!path || !data || !size)
        return;
    const uint64_t length = Core::get_file_size(path);
    if (length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return;
    std::FILE* file = std::fopen(os::nativePath(path).c_str(), "rb");
    if (!file)
        return;
    auto* bytes = static_cast<uint8_t*>(std::malloc(length > 0 ? length : 1));
    if (!bytes) {
        std::fclose(file);
        return;
    }
    // A file that shrank meanwhile hands out what could be read.
    const size_t got = length > 0 ? std::fread(bytes, 1, length, file) : 0;
    std::fclose(file);
    *data = bytes;
    *size = static_cast<int32_t>(got);
}

bool CFileFormat::writeFile(const char* path, const void* data, int32_t size)
{
    if (!path || size < 0 || (!data && size > 0))
        return false;
    std::FILE* file = std::fopen(os::nativePath(path).c_str(), "wb");
    if (!file)
        return false;
    const size_t put = size > 0 ? std::fwrite(data, 1, static_cast<size_t>(size), file) : 0;
    const bool closed = std::fclose(file) == 0;
    return closed && put == static_cast<size_t>(size);
}

void CFileFormat::freeBuffer(void* data) { std::free(data); }

}  // namespace Ostra
