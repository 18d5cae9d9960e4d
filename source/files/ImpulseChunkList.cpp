/*
 * Collects chunks from a stream in reading order and finds them by a linear search on their
 * four-byte id.
 */
#include "source/files/ImpulseChunkList.h"

#include <cstring>
#include <new>

#include "source/files/ByteOrder.h"
#include "source/files/StreamReading.h"

namespace Core {

bool ImpulseChunkList::readChunk(IStreamInterface& stream, const uint8_t* id, uint32_t size)
{
    ImpulseChunk chunk;
    std::memcpy(chunk.id, id, 4);
    chunk.size = size;
    // If memory runs out, bytes already in the payload are taken off the skip: with 400 of 1000
    // held, 600 are skipped.
    try {
        (void)readStreamBytes(stream, size, chunk.payload);
        chunks.push_back(std::move(chunk));
        return true;
    } catch (const std::bad_alloc&) {
        (void)skipStreamBytes(stream, uint64_t(size) - chunk.payload.size());
        return false;
    }
}

const ImpulseChunk* ImpulseChunkList::find(const char* id) const
{
    for (const ImpulseChunk& chunk : chunks) {
        if (is_four_cc(reinterpret_cast<const uint8_t*>(chunk.id), id))
            return &chunk;
    }
    return nullptr;
}

void skipChunkPad(IStreamInterface& stream, uint32_t size)
{
    // A 5-byte chunk takes one more byte, a 4-byte one none; a pad missing at the end is ignored.
    if (size & 1) {
        uint8_t pad;
        (void)readStreamFully(stream, &pad, 1);
    }
}

}  // namespace Core
