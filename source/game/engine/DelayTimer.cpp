#include "source/game/engine/DelayTimer.h"

#include "source/game/engine/WallClock.h"

namespace Zapfield {

DelayTimer::DelayTimer() : startTime(0), elapsed(0), duration(0) {}

void DelayTimer::setDuration(int64_t ms) { duration = ms; }

void DelayTimer::start() { startTime = wallClockMs(); }

bool DelayTimer::isRunning()
{
    elapsed = wallClockMs() - startTime;
    return elapsed < duration;
}

}  // namespace Zapfield
