#pragma once

// Drives the GUI timer thread pass by pass: it becomes the thread's sleep and the GUI tick
// source. Each pass lets the sleeping thread go once and waits until it sleeps again or has
// stopped; the sleep moves the clock on by the tick the thread slept.

#include <cstdint>

namespace testsupport {

class TimerStepper {
public:
    explicit TimerStepper(uint32_t startTick = 100000);
    // Lets dead entries go and stops the timer thread; the real sleep and tick come back.
    ~TimerStepper();
    TimerStepper(const TimerStepper&) = delete;
    TimerStepper& operator=(const TimerStepper&) = delete;

    // One pass; false when no timer thread is waiting to run one.
    bool pass();
    // Passes until the thread stops or the count is reached; returns how many ran.
    int passes(int count);
    uint32_t now() const;
    void advance(uint32_t ms);
};

}  // namespace testsupport
