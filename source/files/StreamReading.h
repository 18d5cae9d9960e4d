#pragma once

#include <cstdint>
#include <vector>

#include "CORE/IStreamInterface.h"

namespace Core {

// Reads up to count bytes into out (replacing its contents) in steps, so that a size field of a
// damaged file never allocates more than the stream delivers. True when all count bytes came.
bool readStreamBytes(IStreamInterface& stream, uint64_t count, std::vector<uint8_t>& out);

// Reads into a fixed buffer until it is full or the stream ends; the bytes delivered.
int32_t readStreamFully(IStreamInterface& stream, void* buffer, int32_t count);

// Moves forward from the current position by count bytes, in 32-bit steps; false when the
// stream refuses a step.
bool skipStreamBytes(IStreamInterface& stream, uint64_t count);

}  // namespace Core
