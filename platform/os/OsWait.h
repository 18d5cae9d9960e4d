#pragma once

#include <cstdint>

namespace os {

// Results of the waits on threads and events, in the numbering callers already know.
constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 258;
constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;

// Time-out value that waits without limit.
constexpr uint32_t kInfinite = 0xFFFFFFFFu;

}  // namespace os
