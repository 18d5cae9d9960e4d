#pragma once

#include <cstdint>

namespace Ostra {

// Measures elapsed time on the high-resolution counter (the core's load meter).
class CPerformanceTimer {
public:
    CPerformanceTimer();
    void start();
    void stop();
    double elapsedMs() const { return static_cast<double>(end_ - start_) * millisecondsPerCount_; }

private:
    int64_t start_ = 0;
    int64_t end_ = 0;
    double millisecondsPerCount_;
};

}  // namespace Ostra
