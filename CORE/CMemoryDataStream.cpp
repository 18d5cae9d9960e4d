/*
 * Moves bytes between a caller's buffer and a fixed block. Reads and writes share one position and
 * one copy routine, transfer, so a read after a write continues behind the written bytes. The code
 * keeps the distance from base to current plus remaining equal to block_size; whatever moves one
 * must move the other.
 */
#include "CORE/CMemoryDataStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CORE/VectorOps.h"

namespace Core {

CMemoryDataStream::CMemoryDataStream(void* buffer, int32_t size_, int32_t ownership_)
    : base(static_cast<uint8_t*>(buffer)), current(base), block_size(size_), remaining(size_), ownership(ownership_)
{
}

CMemoryDataStream::~CMemoryDataStream()
{
    if (ownership == kOwnedMalloc)
        std::free(base);
    else if (ownership == kOwnedVector)
        vec_free(base);
}

void CMemoryDataStream::reset(void* buffer, int32_t size_)
{
    base = static_cast<uint8_t*>(buffer);
    current = base;
    block_size = size_;
    remaining = size_;
}

int32_t CMemoryDataStream::read(void* buffer, int32_t count) { return transfer(buffer, current, count); }

int32_t CMemoryDataStream::write(const void* buffer, int32_t count) { return transfer(current, buffer, count); }

int32_t CMemoryDataStream::transfer(void* to, const void* from, int32_t count)
{
    // With 3 bytes remaining and a count of 10 this gives 3; a negative count gives 0, so the
    // position cannot run backwards here.
    const int32_t moved = std::max(0, std::min(remaining, count));
    if (moved > 0)
        std::memcpy(to, from, static_cast<size_t>(moved));
    current += moved;
    remaining -= moved;
    return moved;
}

int32_t CMemoryDataStream::seek(int32_t offset, int32_t origin)
{
    // Positions are worked out as offsets from the base, in 64 bits so no sum can overflow.
    const int64_t here = current - base;
    int64_t target = 0;
    switch (origin) {
    case 0:
        if (offset < 0)
            return -1;
        target = offset;
        break;
    case 1:
        target = here + offset;
        break;
    case 2:
        if (offset > 0)
            return -1;
        target = int64_t(block_size) + offset;
        break;
    default:
        return -1;
    }
    // A target equal to block_size is allowed and means at end. In a block of 100, origin 2 with
    // offset -10 gives target 90 and leaves 10 remaining.
    if (target < 0 || target > block_size)
        return -1;
    current = base + target;
    remaining = static_cast<int32_t>(block_size - target);
    return 0;
}

}  // namespace Core
