#pragma once

// The wall clock by which the game times its chord windows and input delays: the system clock
// in whole milliseconds since 1 January 1970, unless another clock is set. It follows changes
// of the system clock.

#include <cstdint>

namespace Zapfield {

// A clock read in place of the system clock while it is set; read from the MIDI and GUI
// threads alike.
class IWallClock {
public:
    virtual int64_t nowMs() const = 0;

protected:
    ~IWallClock() = default;
};

int64_t wallClockMs();
// Null gives the system clock back. Not owned.
void setWallClock(const IWallClock* clock);

}  // namespace Zapfield
