#pragma once

#include <cstdint>

namespace Merra {

// The system's millisecond tick: 32 bits, wraps after about 49.7 days.
uint32_t getTickCount();

// Replaces the tick source, for a host or test that keeps time of its own; null puts the
// system's tick back.
using TickCountSource = uint32_t (*)();
void installTickCountSource(TickCountSource source);

}  // namespace Merra
