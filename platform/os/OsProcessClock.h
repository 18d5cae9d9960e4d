#pragma once

#include <cstdint>

namespace os {

// Milliseconds since the process started, on a monotonic clock read once at start-up;
// 32 bits wide, so it wraps after about 49.7 days.
uint32_t processClockMs();

}  // namespace os
