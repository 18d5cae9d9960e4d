/*
 * Narrows the 64-bit read to 32 bits: the size is cleared first, and a buffer of 4294967295 bytes
 * or more is freed and refused.
 */
#include "source/files/IContentFile.h"

#include <cstdlib>
#include <limits>

void* IContentFile::readData(uint32_t* size)
{
    if (size != nullptr)
        *size = 0;
    uint64_t bytes = 0;
    void* data = readData(&bytes);
    if (data != nullptr && bytes > std::numeric_limits<uint32_t>::max() - 1) {
        std::free(data);
        return nullptr;
    }
    if (data != nullptr && size != nullptr)
        *size = static_cast<uint32_t>(bytes);
    return data;
}

void IContentFile::freeData(void* data) { std::free(data); }
