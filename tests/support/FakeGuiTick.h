#pragma once

// A GUI tick that stands where the test puts it: a fixture sets fakeTick, then installs
// readFakeTick with Merra::installTickCountSource.

#include <cstdint>

namespace guitest {

inline uint32_t fakeTick = 0;
inline uint32_t readFakeTick() { return fakeTick; }

}  // namespace guitest
