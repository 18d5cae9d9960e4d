/*
 * Serves skin files by joining the root folder and the requested name, handing each out as a
 * malloc'ed copy that the caller returns through freeBuffer.
 */
#include "FolderSkinContainer.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace skintool {

bool FolderSkinContainer::readFile(const char* name, void** buffer, int32_t* length)
{
    *buffer = nullptr;
    // Both results are reset first, so every failure below leaves null and 0.
    if (length)
        *length = 0;
    std::ifstream in(root + "/" + name, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file counts as a failure, as does one too long for the int32_t length.
    if (bytes.empty() || bytes.size() > size_t(std::numeric_limits<int32_t>::max()))
        return false;
    *buffer = std::malloc(bytes.size());
    if (!*buffer)
        return false;
    std::memcpy(*buffer, bytes.data(), bytes.size());
    if (length)
        *length = static_cast<int32_t>(bytes.size());
    return true;
}

void FolderSkinContainer::freeBuffer(void* buffer) { std::free(buffer); }

}  // namespace skintool
