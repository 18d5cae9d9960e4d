#pragma once

#include <cstdint>

// Time as the expansion manager's deferred pass sees it: the real tick counter and sleeps, or a
// test's clock that runs the 20-second wait in a moment.
class DeferredPassClock {
public:
    virtual ~DeferredPassClock() = default;
    virtual uint64_t nowMs() = 0;
    virtual void sleepMs(int32_t milliseconds) = 0;

    // The tick counter and Core's sleep.
    static DeferredPassClock& system();
};
