#pragma once

#include <cstdint>

namespace Merra {

// The progress of an animation, 0 to 1, measured from the system tick count; a plain value
// without a thread that animating views poll while they draw.
class CAnimationTimer {
public:
    CAnimationTimer() { init(); }

    // Delay 0, duration 100 ms, no loop, not started.
    void init();
    void assign(const CAnimationTimer& other) { *this = other; }
    // Returns the tick it started at.
    uint32_t start();
    // 0 until the delay has passed, then the share of the duration; restarts past the end
    // when looping. A duration of 0 or less counts as done (1).
    float getProgress();
    // From the last getProgress: true once it has run past the end.
    bool isFinished() const;
    void finish() { current = start_ + 10000000; }

    int32_t delay;     // ms before the animation begins
    int32_t duration;  // ms
    int64_t current;   // tick of the last progress query minus the delay
    int64_t start_;    // tick at which the animation (re)started
    bool loop;
};

}  // namespace Merra
