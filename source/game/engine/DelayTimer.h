#pragma once

// A millisecond stopwatch on the wall clock: a screen starts it when it acts on a key and
// ignores keys while it runs. Never started, it has started at 1970, so it is not running.

#include <cstdint>

namespace Zapfield {

class DelayTimer {
public:
    DelayTimer();

    void setDuration(int64_t ms);
    void start();
    // Also stores the time since the start in elapsed.
    bool isRunning();

    int64_t startTime;
    int64_t elapsed;
    int64_t duration;
};

}  // namespace Zapfield
