#pragma once

// The wall clock by which the game times its chord windows and input delays: the system clock
// in whole milliseconds since 1 January 1970. It follows changes of the system clock.

#include <cstdint>
#include <optional>

namespace Zapfield {

int64_t wallClockMs();

// For tests: a value stops the clock at those milliseconds until the next call; no value goes
// back to the system clock.
void setWallClockForTest(std::optional<int64_t> ms);

}  // namespace Zapfield
