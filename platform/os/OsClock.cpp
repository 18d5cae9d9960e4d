#include "platform/os/OsClock.h"

#include <chrono>

namespace os {

int64_t performanceCounter()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t performanceFrequency() { return 1000000000; }

}  // namespace os
