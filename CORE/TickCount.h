#pragma once

#include <cstdint>

namespace Merra {

// The system's millisecond tick: 32 bits, wraps after about 49.7 days.
uint32_t getTickCount();

// Test seam: replaces the tick source; null puts the system's tick back.
using TickCountSource = uint32_t (*)();
void installTickCountSource(TickCountSource source);

}  // namespace Merra
