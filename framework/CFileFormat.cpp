#include "framework/CFileFormat.h"

#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"

namespace Ostra {

bool CFileFormat::readFile(const char* path, uint8_t** data, int64_t* size)
{
    Core::CFastFile file;
    if (!path || !file.open_path(path, Core::CFastFile::kShareRead))
        return false;
    const uint64_t length = Core::get_file_size(path);
    uint8_t* bytes = new uint8_t[length ? length : 1];
    const uint64_t got = file.read(bytes, length);
    if (data)
        *data = bytes;
    else
        delete[] bytes;
    if (size)
        *size = static_cast<int64_t>(got);
    return got == length;
}

bool CFileFormat::writeFile(const char* path, const uint8_t* data, int64_t size)
{
    Core::CFastFile file;
    if (!path || size < 0 || !file.open_path(path, Core::CFastFile::kWrite))
        return false;
    return file.write(const_cast<uint8_t*>(data), static_cast<uint64_t>(size)) == static_cast<uint64_t>(size);
}

}  // namespace Ostra
