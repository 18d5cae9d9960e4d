#pragma once

#include <cstdint>

namespace Core {

// A tick slot holds a 32-bit millisecond tick zero-extended. The difference is taken in 64 bits,
// so a wrap of the counter between store and read (every 49.7 days) gives a very large value.
uint64_t ticks_since(const uint64_t& slot);
uint64_t read_tick_count(uint64_t& slot);
uint64_t* store_tick_count(uint64_t& slot);

}  // namespace Core
