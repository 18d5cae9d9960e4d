#pragma once

// The field's two clocks of the desktop: the caret's blink (on and off for a half period each,
// starting on at each key or click) and the count of quick clicks at one spot that makes a
// double or a triple click. Times are milliseconds of any steady clock.

#include <cstdint>

namespace gui {

class CaretBlink {
public:
    static constexpr int64_t kHalfPeriodMs = 530;

    void restart(int64_t now) { start_ = now; }
    bool visible(int64_t now) const;
    // Milliseconds until the caret next turns on or off, at least 1.
    int64_t untilChange(int64_t now) const;

private:
    int64_t start_ = 0;
};

class ClickCounter {
public:
    // The number of this click in its run: 1, 2 or 3, then 1 again.
    int press(uint64_t timeMs, int x, int y);

private:
    uint64_t lastTime_ = 0;
    int lastX_ = 0, lastY_ = 0;
    int count_ = 0;
};

}  // namespace gui
