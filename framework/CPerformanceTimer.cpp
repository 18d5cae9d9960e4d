#include "framework/CPerformanceTimer.h"

#include "platform/os/OsClock.h"

namespace Ostra {

CPerformanceTimer::CPerformanceTimer()
    : millisecondsPerCount_(1000.0 / static_cast<double>(os::performanceFrequency()))
{
}

void CPerformanceTimer::start() { start_ = os::performanceCounter(); }

void CPerformanceTimer::stop() { end_ = os::performanceCounter(); }

}  // namespace Ostra
