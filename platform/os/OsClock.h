#pragma once

#include <cstdint>

namespace os {

// High-resolution counter and its ticks per second (the performance counter's stand-in).
int64_t performanceCounter();
int64_t performanceFrequency();

}  // namespace os
