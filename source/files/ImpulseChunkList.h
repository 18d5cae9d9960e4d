#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CORE/IStreamInterface.h"

namespace Core {

// One chunk of an impulse file as read: its id, its size as the file states it and the payload
// bytes the file delivered (fewer when the file ends early).
struct ImpulseChunk {
    char id[4];
    uint32_t size;
    std::vector<uint8_t> payload;
};

// The chunks of an impulse file in file order; lookups take the first chunk of an id.
class ImpulseChunkList {
public:
    void clear() { chunks.clear(); }
    // Reads a payload of the stated size into a new chunk, in steps so that a damaged size never
    // takes more memory than the file holds. False when no buffer could be had; the payload is
    // then skipped.
    bool readChunk(IStreamInterface& stream, const uint8_t* id, uint32_t size);
    const ImpulseChunk* find(const char* id) const;
    size_t count() const { return chunks.size(); }

private:
    std::vector<ImpulseChunk> chunks;
};

// An odd-sized chunk is followed by one pad byte.
void skipChunkPad(IStreamInterface& stream, uint32_t size);

}  // namespace Core
