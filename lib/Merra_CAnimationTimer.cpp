/*
 * Turns the tick count into a fraction of an animation's duration; current, refreshed by
 * getProgress, is what isFinished reads, so poll progress first.
 */
#include "lib/Merra_CAnimationTimer.h"

#include <algorithm>

#include "CORE/TickCount.h"

namespace Merra {

void CAnimationTimer::init()
{
    delay = 0;
    duration = 100;
    current = 0;
    start_ = 0;
    loop = false;
}

uint32_t CAnimationTimer::start()
{
    const uint32_t now = getTickCount();
    start_ = current = now;
    return now;
}

float CAnimationTimer::getProgress()
{
    const uint32_t now = getTickCount();
    // Tick arithmetic wraps as the 32-bit tick does.
    current = uint32_t(now - uint32_t(delay));
    // The signed cast makes ticks inside the delay negative, clamped to 0. Delay 50, duration 200,
    // started at 1000: tick 1150 gives 100, progress 0.5.
    const int32_t elapsed = std::clamp(int32_t(uint32_t(current - start_)), int32_t(0), std::max(duration, 0));
    if (loop && current - start_ - delay > duration)
        start_ = current = now;
    if (duration <= 0)
        return 1.0f;
    return std::clamp(float(elapsed) / float(duration), 0.0f, 1.0f);
}

bool CAnimationTimer::isFinished() const { return current - start_ - delay > duration; }

}  // namespace Merra
